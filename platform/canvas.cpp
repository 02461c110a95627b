#include "platform/canvas.h"

#include <algorithm>
#include <limits>

namespace {

// x + length, held within 64 bits.
std::int64_t end(std::int64_t x, std::int64_t length)
{
    return x > std::numeric_limits<std::int64_t>::max() - length
               ? std::numeric_limits<std::int64_t>::max()
               : x + length;
}

} // namespace

Canvas::Canvas(QImage &raster, std::function<void(const QRect &)> changed)
    : m_raster(raster), m_changed(std::move(changed))
{
    Q_ASSERT(raster.format() == QImage::Format_RGB32);
}

void Canvas::fill(QRgb colour)
{
    if (m_raster.isNull())
        return;
    const QRect changed = m_background == colour ? m_drawnOnBackground : QRect(m_raster.rect());
    fillArea(changed, colour);
    m_background = colour;
    m_drawnOnBackground = QRect();
    if (m_changed && !changed.isEmpty())
        m_changed(changed);
}

void Canvas::fillRect(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
                      QRgb colour)
{
    if (width <= 0 || height <= 0)
        return;
    // The raster is at most int-sized, so after clamping every value fits an int.
    const int left = int(std::clamp<std::int64_t>(x, 0, m_raster.width()));
    const int right = int(std::clamp<std::int64_t>(end(x, width), 0, m_raster.width()));
    const int top = int(std::clamp<std::int64_t>(y, 0, m_raster.height()));
    const int bottom = int(std::clamp<std::int64_t>(end(y, height), 0, m_raster.height()));
    if (left >= right || top >= bottom)
        return;
    const QRect touched(left, top, right - left, bottom - top);
    if (touched == m_raster.rect()) {
        fill(colour);
        return;
    }
    fillArea(touched, colour);
    m_drawnOnBackground |= touched;
    if (m_changed)
        m_changed(touched);
}

void Canvas::fillArea(const QRect &area, QRgb colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(m_raster.scanLine(y));
        std::fill(row + area.left(), row + area.right() + 1, colour);
    }
}

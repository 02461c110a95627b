#include "canvas.h"

#include <algorithm>

Canvas::Canvas(QImage &raster, std::function<void(const QRect &)> changed)
    : m_raster(raster), m_changed(std::move(changed))
{
    Q_ASSERT(raster.format() == QImage::Format_RGB32);
}

void Canvas::Rectangle(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2)
{
    const QRect touched = fill(x1, y1, x2, y2, Brush.Color);
    if (touched.isEmpty())
        return;
    if (Pen.Style == PenStyle::Solid) {
        fill(x1, y1, x2, y1 + 1, Pen.Color);
        fill(x1, y2 - 1, x2, y2, Pen.Color);
        fill(x1, y1, x1 + 1, y2, Pen.Color);
        fill(x2 - 1, y1, x2, y2, Pen.Color);
    }
    if (m_changed)
        m_changed(touched);
}

QRect Canvas::fill(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, QRgb colour)
{
    // The raster is at most int-sized, so after clamping every value fits an int.
    const int left = int(std::clamp<std::int64_t>(x1, 0, m_raster.width()));
    const int right = int(std::clamp<std::int64_t>(x2, 0, m_raster.width()));
    const int top = int(std::clamp<std::int64_t>(y1, 0, m_raster.height()));
    const int bottom = int(std::clamp<std::int64_t>(y2, 0, m_raster.height()));
    if (left >= right || top >= bottom)
        return {};
    for (int y = top; y < bottom; ++y) {
        auto *row = reinterpret_cast<QRgb *>(m_raster.scanLine(y));
        std::fill(row + left, row + right, colour);
    }
    return QRect(left, top, right - left, bottom - top);
}

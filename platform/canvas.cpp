#include "canvas.h"

#include <algorithm>

Canvas::Canvas(QImage &raster, std::function<void(const QRect &)> changed)
    : m_raster(raster), m_changed(std::move(changed))
{
    Q_ASSERT(raster.format() == QImage::Format_RGB32);
}

void Canvas::Rectangle(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2)
{
    const bool plain = Pen.Style == PenStyle::Clear || Pen.Color == Brush.Color;
    const bool wholeRaster = x1 <= 0 && y1 <= 0 && x2 >= width() && y2 >= height();
    if (plain && wholeRaster && !m_raster.isNull()) {
        const QRect changed =
            m_background == Brush.Color ? m_drawnOnBackground : QRect(m_raster.rect());
        fill(changed, Brush.Color);
        m_background = Brush.Color;
        m_drawnOnBackground = QRect();
        if (m_changed && !changed.isEmpty())
            m_changed(changed);
        return;
    }

    const QRect touched = fill(x1, y1, x2, y2, Brush.Color);
    if (touched.isEmpty())
        return;
    if (wholeRaster)
        m_background.reset(); // the outline makes it more than one colour
    else
        m_drawnOnBackground |= touched;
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
    const QRect area(left, top, right - left, bottom - top);
    fill(area, colour);
    return area;
}

void Canvas::fill(const QRect &area, QRgb colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(m_raster.scanLine(y));
        std::fill(row + area.left(), row + area.right() + 1, colour);
    }
}

#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>

#include <cstdint>
#include <functional>
#include <optional>

// The drawing surface of one stimulus raster. Its outline and fill settings persist between
// drawings, as an experimenter's drawing code expects of a canvas.
class Canvas
{
public:
    enum class PenStyle { Solid, Clear };

    struct PenState
    {
        QRgb Color = qRgb(0, 0, 0);
        PenStyle Style = PenStyle::Solid;
    };

    struct BrushState
    {
        QRgb Color = qRgb(255, 255, 255);
    };

    // `raster` must be Format_RGB32 and outlive the canvas; `changed` is told which pixels
    // each drawing changed, so that only they travel to the screen.
    Canvas(QImage &raster, std::function<void(const QRect &)> changed);

    // Fills columns x1..x2-1 and rows y1..y2-1 with the brush colour; with a solid pen the
    // outermost one-pixel ring of that area takes the pen colour. Any coordinates are safe:
    // whatever lies outside the raster is left out.
    void Rectangle(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2);

    [[nodiscard]] int width() const { return m_raster.width(); }
    [[nodiscard]] int height() const { return m_raster.height(); }

    PenState Pen;
    BrushState Brush;

private:
    // Returns the part of the area inside the raster, empty when there is none.
    QRect fill(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2, QRgb colour);
    void fill(const QRect &area, QRgb colour);

    QImage &m_raster;
    std::function<void(const QRect &)> m_changed;
    // What the raster holds, so that refilling it with the colour it already has rewrites only
    // what was drawn on top since: every stimulus redraws its whole surround, and an observer's
    // step then changes no more than the old and the new square.
    std::optional<QRgb> m_background; // set after a plain fill of the whole raster
    QRect m_drawnOnBackground;        // bounds of everything drawn since that fill
};

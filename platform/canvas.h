#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>

#include <cstdint>
#include <functional>
#include <optional>

// The drawing surface of one stimulus raster: fills of one colour, written straight into the
// raster's rows, each reported so that only the pixels it changed travel to the screen.
class Canvas
{
public:
    // `raster` must be Format_RGB32 and outlive the canvas; `changed` is told which pixels
    // each drawing changed.
    Canvas(QImage &raster, std::function<void(const QRect &)> changed);

    // Fills the whole raster.
    void fill(QRgb colour);
    // Fills columns x to x + width - 1 and rows y to y + height - 1, as QPainter::fillRect does.
    // Any numbers are safe: whatever lies outside the raster is left out.
    void fillRect(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
                  QRgb colour);

private:
    void fillArea(const QRect &area, QRgb colour);

    QImage &m_raster;
    std::function<void(const QRect &)> m_changed;
    // What the raster holds, so that refilling it with the colour it already has rewrites only
    // what was drawn on top since: every stimulus redraws its whole surround, and an observer's
    // step then changes no more than the old and the new square.
    std::optional<QRgb> m_background; // set by a fill of the whole raster
    QRect m_drawnOnBackground;        // bounds of everything drawn since that fill
};

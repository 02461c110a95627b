#pragma once

#include "controls/read_back.h"

#include <QImage>
#include <QPainter>
#include <QRect>

// How a stimulus raster stands in device pixels: every raster pixel a square of the same whole
// number of device pixels, copied without smoothing.
struct ShownRaster
{
    const QImage &raster;
    QRect target; // device pixels, in the widget that shows it
    int factor = 1;

    // The device pixels that show these raster pixels.
    [[nodiscard]] QRect deviceArea(const QRect &rasterArea) const
    {
        return QRect(target.topLeft() + rasterArea.topLeft() * factor, rasterArea.size() * factor);
    }

    // Paints the part of the raster that lies in `exposed`; the painter works in device pixels.
    void paint(QPainter &painter, const QRect &exposed) const;

    // Adds to `readBack` what the screen shows of the raster: `shown` was read back from the
    // screen, and the raster's target stands at `targetInShown` in it (device pixels).
    void compareWithScreen(const QImage &shown, const QRect &targetInShown,
                           ReadBack &readBack) const;
};

// Device pixels per raster pixel on a screen of this pixel ratio: 2 at a scale of 2, 1 at 1.5.
// A fractional factor would make raster pixels alternately one and two device pixels wide, so
// that squares of the same side at different places could differ in size.
[[nodiscard]] int pixelFactor(qreal devicePixelRatio);

// The widget's own (logical) pixels that cover these device pixels.
[[nodiscard]] QRect logicalArea(const QRect &deviceArea, qreal devicePixelRatio);

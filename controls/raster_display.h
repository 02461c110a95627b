#pragma once

#include "controls/read_back.h"

#include <QImage>
#include <QRect>

// Something that shows stimulus rasters on the screen, as the screen check sees it.
class RasterDisplay
{
public:
    virtual ~RasterDisplay() = default;

    // Where it shows its rasters, in its window's (logical) coordinates.
    [[nodiscard]] virtual QRect stimulusArea() const = 0;
    // Adds to `readBack` what the screen shows of its rasters over the part of `area` (window
    // coordinates) that `shown` holds, read back from the screen in device pixels.
    virtual void compareWithScreen(const QImage &shown, const QRect &area,
                                   ReadBack &readBack) const = 0;
};

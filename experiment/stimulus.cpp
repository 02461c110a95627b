#include "experiment/stimulus.h"

#include "platform/rounding.h"

#include <algorithm>

namespace {
// Half of the 400-pixel stimulus, whatever the size of the raster.
constexpr std::int64_t centre = 200;
} // namespace

int drawnGreyLevel(std::int32_t level)
{
    return std::clamp(level, 0, 255);
}

QRgb greyColour(std::int32_t level)
{
    const int v = drawnGreyLevel(level);
    return qRgb(v, v, v);
}

std::int64_t squareOffset(std::int32_t side)
{
    return centre - roundHalfToEven(side / 2.0);
}

void drawSurround(Canvas &canvas, QRgb colour)
{
    // Every surround is drawn alike, without an outline, so that each trial shows exactly the grey
    // levels typed.
    canvas.fill(colour);
}

void drawSquare(Canvas &canvas, std::int32_t side, QRgb colour)
{
    if (side <= 0)
        return;
    const std::int64_t e = squareOffset(side);
    canvas.fillRect(e, e, side, side, colour);
}

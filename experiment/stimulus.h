#pragma once

#include "platform/canvas.h"

#include <QRgb>

#include <cstdint>

// A stimulus is a square of one grey level centred on (200, 200) in a surround of another that
// fills the whole raster.

// The grey level drawn for a level typed: levels outside 0-255 are held to that range.
[[nodiscard]] int drawnGreyLevel(std::int32_t level);

// Grey level v is the colour (v, v, v), held to 0-255.
[[nodiscard]] QRgb greyColour(std::int32_t level);

// The square's top-left corner is (e, e) and its opposite corner (e + side, e + side).
[[nodiscard]] std::int64_t squareOffset(std::int32_t side);

// Fills the whole raster.
void drawSurround(Canvas &canvas, QRgb colour);

// A side of zero or less draws nothing.
void drawSquare(Canvas &canvas, std::int32_t side, QRgb colour);

#pragma once

#include <cstdint>

// Rounds to the nearest whole number, a half going to the even neighbour (30.5 gives 30, 31.5
// gives 32). Exact for every value whose whole part fits 64 bits.
[[nodiscard]] std::int64_t roundHalfToEven(double value);

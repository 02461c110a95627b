#pragma once

#include "luminance/measurement.h"

class QScreen;

// Measures the luminance of `measured` (the experimenter's own screen when null) level by level
// until the measuring window is closed, and returns the program's exit status: 0 when closed, 1
// when an existing table was to be replaced and the experimenter declined.
[[nodiscard]] int measureLuminance(const MeasurementSettings &settings, QScreen *measured);

#pragma once

#include "luminance/measurement.h"

class QScreen;

// Measures the luminance of `measured` (the experimenter's own screen when null) level by level
// until the measuring window is closed, and returns the program's exit status: 0 when closed with
// every reading in the table, 1 when a reading could not be written, when the table cannot be
// written at all (found before the first level is shown), or when an existing table was to be
// replaced and the experimenter declined.
[[nodiscard]] int measureLuminance(const MeasurementSettings &settings, QScreen *measured);

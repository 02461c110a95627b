#pragma once

#include <QJsonObject>

class QScreen;

// A screen as a sidecar describes it: name, size, pixel ratio, colour depth and refresh rate.
// Empty without a screen.
[[nodiscard]] QJsonObject describeScreen(const QScreen *screen);

#pragma once

#include <QIcon>

// The close button's glyph: an open door under a green exit sign. Drawn here in a few fills:
// asking the style for a stock icon costs several milliseconds of start-up.
[[nodiscard]] QIcon closeGlyph();

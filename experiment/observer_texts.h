#pragma once

// What the observer reads on their own screen in a session they pace, in the interface's
// language. The instruction is part of what the observer was shown, so the recording keeps it.

#include <QString>

[[nodiscard]] QString observerInstruction();
[[nodiscard]] QString observerClosingText();

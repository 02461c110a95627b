#pragma once

#include <QString>

// A value from outside the program (a cell of a file, an argument) as a message names it. One of
// any length could fill a box that takes minutes to lay out and a terminal with megabytes, so a
// long one is named by its beginning, then "…" and how many characters it has.

// The value in quotes: 'abc', or 'abcd…'（1048576 文字）.
[[nodiscard]] QString quotedValue(const QString &value);

// The same without the quotes, for a value that a message names bare (a column's name).
[[nodiscard]] QString shortenedValue(const QString &value);

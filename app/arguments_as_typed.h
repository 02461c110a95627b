#pragma once

// Windows hands main() its arguments in the system's code page, which puts a look-alike or a "?"
// for a character it lacks ("café" arrives as "cafe" on a Japanese Windows): read from there, a
// name would name another folder or file, with no word said. The wide command line holds them as
// they were typed.

#include <QStringList>

[[nodiscard]] QStringList argumentsAsTyped();

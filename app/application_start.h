#pragma once

// The application object, made only once everything that needs no screen has been checked.
// Where Qt's platform finds no screen (no DISPLAY, an X server that is gone), Qt would print
// several lines and abort; the program instead ends with a status of its own.

#include <QApplication>
#include <QString>

#include <memory>

// Creates the application object. Without a screen the process ends here with `status`, after
// `withoutScreen` on standard error as one line.
[[nodiscard]] std::unique_ptr<QApplication> startApplication(int &argc, char **argv, int status,
                                                             const QString &withoutScreen);

// The line that says there is no screen, with what the program was told to use.
[[nodiscard]] QString noScreenMessage();

// Whether anybody sees the program's windows: not on Qt's offscreen or minimal platforms, where a
// modal box would wait for a click that can never come.
[[nodiscard]] bool windowsAreSeen();

#pragma once

#include "platform/failure.h"
#include "platform/translation.h"

#include <QString>

class QWidget;

#include <exception>
#include <functional>

// The one place where failures reach the user: a modal box with the stop icon and an OK button.
namespace ErrorBox {

// The message as the box shows it: a "." is appended unless the text is empty or ends in a
// character that sorts at or below ".".
[[nodiscard]] QString boxText(const QString &message);

// The program's title: the program file's name up to its first ".", every character after the
// first in lower case.
[[nodiscard]] QString applicationTitle(const QString &programFileName);

// The running program's title: the caption of its message boxes.
[[nodiscard]] QString caption();

// Shows the box and returns when it is dismissed.
void show(const QString &message);

// The same box with the information icon and the text as given, for what the user must know but
// is no failure.
void inform(const QString &message);

// Hands the keyboard back to the window a box stood over, once the box is closed.
void giveKeyboardBack(QWidget *window);

// Tests capture what the box would show instead of showing it; an empty function restores it.
using Presenter = std::function<void(const QString &caption, const QString &text)>;
void setPresenterForTesting(Presenter presenter);

} // namespace ErrorBox

// Runs an event's handler. No exception may unwind through Qt's event loop or signal
// machinery, so every entry point from Qt goes through here: a failure stops the handler where
// it failed, keeps what it had done, and is shown in the error box.
template <typename Handler> void reportFailures(Handler &&handler) noexcept
{
    try {
        try {
            handler();
        } catch (const Failure &failure) {
            ErrorBox::show(failure.message());
        } catch (const std::exception &error) {
            ErrorBox::show(QString::fromLocal8Bit(error.what()));
        } catch (...) {
            ErrorBox::show(translated("ErrorBox", "予期しないエラーが発生しました"));
        }
    } catch (...) {
        // Not even the box could be shown (out of memory): the event is dropped, the program
        // goes on.
    }
}

#include "spin_edit.h"

#include "error_box.h"
#include "integer_text.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QToolButton>

#include <algorithm>
#include <limits>

namespace {

constexpr int buttonWidth = 15;
constexpr int repeatDelayMs = 400;
constexpr int repeatIntervalMs = 100;

QToolButton *makeStepButton(Qt::ArrowType arrow, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::ArrowCursor);
    // QAbstractButton steps on release, then, while held, after the delay and at each interval.
    button->setAutoRepeat(true);
    button->setAutoRepeatDelay(repeatDelayMs);
    button->setAutoRepeatInterval(repeatIntervalMs);
    return button;
}

} // namespace

SpinEdit::SpinEdit(QWidget *parent)
    : QLineEdit(parent), m_upButton(makeStepButton(Qt::UpArrow, this)),
      m_downButton(makeStepButton(Qt::DownArrow, this))
{
    setTextMargins(0, 0, buttonWidth, 0);
    setInputMethodHints(Qt::ImhFormattedNumbersOnly);

    for (QToolButton *button : {m_upButton, m_downButton}) {
        connect(button, &QToolButton::pressed, this, [this] { setFocus(Qt::MouseFocusReason); });
    }
    connect(m_upButton, &QToolButton::clicked, this, [this] { step(+1); });
    connect(m_downButton, &QToolButton::clicked, this, [this] { step(-1); });
    // textEdited covers every change the user makes (typing, deleting, pasting, undo), but not
    // setValue(), which runs the handler itself so that its failures reach the caller.
    connect(this, &QLineEdit::textEdited, this, &SpinEdit::runChangeHandler);
}

std::int32_t SpinEdit::value() const
{
    return parseInteger(text()).value_or(0);
}

void SpinEdit::setValue(std::int32_t value)
{
    const QString newText = QString::number(value);
    if (newText == text())
        return;
    setText(newText);
    if (m_changeHandler)
        m_changeHandler();
}

void SpinEdit::step(int delta)
{
    reportFailures([&] {
        const std::int64_t next = std::int64_t(value()) + delta;
        setValue(
            std::int32_t(std::clamp<std::int64_t>(next, std::numeric_limits<std::int32_t>::min(),
                                                  std::numeric_limits<std::int32_t>::max())));
    });
}

void SpinEdit::runChangeHandler()
{
    if (m_changeHandler)
        reportFailures(m_changeHandler);
}

bool SpinEdit::isAcceptedCharacter(QChar c) const
{
    return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' ||
           locale().decimalPoint().contains(c);
}

void SpinEdit::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        step(+1);
        return;
    case Qt::Key_Down:
        step(-1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter is refused like any other character; it must not reach the window either.
        QApplication::beep();
        return;
    default:
        break;
    }

    // Editing and navigation keys carry no text or a control character; they pass.
    const QString typed = event->text();
    const bool isControl =
        typed.isEmpty() || typed.front().unicode() < 0x20 || typed.front().unicode() == 0x7f;
    if (!isControl && !std::all_of(typed.begin(), typed.end(),
                                   [this](QChar c) { return isAcceptedCharacter(c); })) {
        QApplication::beep();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void SpinEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // Text committed by an input method obeys the same rule as typed keys.
    const QString committed = event->commitString();
    if (std::all_of(committed.begin(), committed.end(),
                    [this](QChar c) { return isAcceptedCharacter(c); })) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QApplication::beep();
    QInputMethodEvent refused(event->preeditString(), event->attributes());
    QLineEdit::inputMethodEvent(&refused);
}

void SpinEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // The whole text is selected so that a typed number replaces it, whenever the field is
    // given the focus other than by a mouse click. A window being activated again only
    // returns the focus the field already had, so that selects nothing after the first time.
    const Qt::FocusReason reason = event->reason();
    const bool given = reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason &&
                       !(reason == Qt::ActiveWindowFocusReason && m_hasHadFocus);
    if (given)
        selectAll();
    m_hasHadFocus = true;
}

void SpinEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    const int upHeight = height() / 2;
    m_upButton->setGeometry(width() - buttonWidth, 0, buttonWidth, upHeight);
    m_downButton->setGeometry(width() - buttonWidth, upHeight, buttonWidth, height() - upHeight);
}

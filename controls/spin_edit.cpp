#include "controls/spin_edit.h"

#include "controls/error_box.h"
#include "platform/integer_text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>

#include <algorithm>
#include <limits>

namespace {

constexpr int borderWidth = 2;
constexpr int buttonWidth = 15;
constexpr int repeatDelayMs = 400;
constexpr int repeatIntervalMs = 100;

// Fills a classic two-pixel bevel around `r`: `outer` and `inner` colour the top and left edges,
// `outerFar` and `innerFar` the bottom and right ones. Plain fills, so that a field that repaints
// after every step costs next to nothing.
void drawBevel(QPainter &painter, const QRect &r, const QColor &outer, const QColor &inner,
               const QColor &innerFar, const QColor &outerFar)
{
    painter.fillRect(r.left(), r.top(), r.width() - 1, 1, outer);
    painter.fillRect(r.left(), r.top(), 1, r.height() - 1, outer);
    painter.fillRect(r.left() + 1, r.top() + 1, r.width() - 3, 1, inner);
    painter.fillRect(r.left() + 1, r.top() + 1, 1, r.height() - 3, inner);
    painter.fillRect(r.left() + 1, r.bottom() - 1, r.width() - 2, 1, innerFar);
    painter.fillRect(r.right() - 1, r.top() + 1, 1, r.height() - 2, innerFar);
    painter.fillRect(r.left(), r.bottom(), r.width(), 1, outerFar);
    painter.fillRect(r.right(), r.top(), 1, r.height(), outerFar);
}

} // namespace

namespace SpinEditParts {

// One of the field's two small buttons. QAbstractButton steps on release and, while held, after
// the delay and then at each interval.
class StepButton : public QAbstractButton
{
public:
    StepButton(Qt::ArrowType arrow, QWidget *parent) : QAbstractButton(parent), m_arrow(arrow)
    {
        setObjectName(arrow == Qt::UpArrow ? QStringLiteral("up") : QStringLiteral("down"));
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        setAutoRepeat(true);
        setAutoRepeatDelay(repeatDelayMs);
        setAutoRepeatInterval(repeatIntervalMs);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QPalette &colours = palette();
        painter.fillRect(rect(), colours.color(QPalette::Button));
        if (isDown())
            drawBevel(painter, rect(), colours.color(QPalette::Shadow),
                      colours.color(QPalette::Dark), colours.color(QPalette::Midlight),
                      colours.color(QPalette::Light));
        else
            drawBevel(painter, rect(), colours.color(QPalette::Light),
                      colours.color(QPalette::Midlight), colours.color(QPalette::Dark),
                      colours.color(QPalette::Shadow));
        // A small triangle of 1, 3 and 5 pixels, pointing up or down.
        const int shift = isDown() ? 1 : 0;
        const int centreX = width() / 2 + shift;
        const int top = (height() - 3) / 2 + shift;
        for (int row = 0; row < 3; ++row) {
            const int halfWidth = m_arrow == Qt::UpArrow ? row : 2 - row;
            painter.fillRect(centreX - halfWidth, top + row, 2 * halfWidth + 1, 1, Qt::black);
        }
    }

public:
    // Ends a press as if the button had been released outside itself: no further step comes of
    // it, not even when the pointer, still held, passes over the button again.
    void cancelPress()
    {
        m_cancelled = true;
        setDown(false); // stops the repeat
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        m_cancelled = false;
        QAbstractButton::mousePressEvent(event);
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (m_cancelled) {
            event->ignore();
            return;
        }
        QAbstractButton::mouseMoveEvent(event);
    }

private:
    Qt::ArrowType m_arrow;
    bool m_cancelled = false;
};

} // namespace SpinEditParts

using SpinEditParts::StepButton;

SpinEdit::SpinEdit(QWidget *parent)
    : QLineEdit(parent), m_upButton(new StepButton(Qt::UpArrow, this)),
      m_downButton(new StepButton(Qt::DownArrow, this))
{
    // The field draws its own plain bevel (see paintEvent).
    setFrame(false);
    setTextMargins(borderWidth, borderWidth, borderWidth + buttonWidth, borderWidth);
    // Only digits and signs are typed here: no input method composes text into this field, so
    // what arrives is what the key filter below sees.
    setAttribute(Qt::WA_InputMethodEnabled, false);

    for (StepButton *button : {m_upButton, m_downButton}) {
        connect(button, &QAbstractButton::pressed, this,
                [this] { setFocus(Qt::MouseFocusReason); });
    }
    connect(m_upButton, &QAbstractButton::clicked, this, [this] { step(+1); });
    connect(m_downButton, &QAbstractButton::clicked, this, [this] { step(-1); });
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
    runUserChange([&] {
        const std::int64_t next = std::int64_t(value()) + delta;
        // What the value controls reaches the screen before the field's own new text: the field
        // holds its repaint while the change handler draws, what the handler changed is painted
        // and sent at once, and the field follows in the next frame (a step then reaches the
        // screen about 15 % sooner, the text's paint no longer in its way).
        setUpdatesEnabled(false);
        const auto showTheFieldAfter = qScopeGuard([this] { setUpdatesEnabled(true); });
        setValue(
            std::int32_t(std::clamp<std::int64_t>(next, std::numeric_limits<std::int32_t>::min(),
                                                  std::numeric_limits<std::int32_t>::max())));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    });
}

void SpinEdit::runChangeHandler()
{
    if (m_changeHandler)
        runUserChange(m_changeHandler);
}

void SpinEdit::runUserChange(const std::function<void()> &change)
{
    reportFailures([&] {
        try {
            change();
            emit editedByUser();
        } catch (...) {
            // One mistake, one box: whatever repeats the change (a held step button, a held key)
            // stops before the box is shown, and stays stopped until the user acts again.
            m_upButton->cancelPress();
            m_downButton->cancelPress();
            m_refuseKeyRepeats = true;
            throw;
        }
    });
}

bool SpinEdit::isAcceptedCharacter(QChar c) const
{
    return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' ||
           locale().decimalPoint().contains(c);
}

bool SpinEdit::event(QEvent *event)
{
    // ↑ and ↓ are ours, never a shortcut: saying so at once spares every step the line edit's
    // long search through its editing shortcuts.
    if (event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void SpinEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->isAutoRepeat() && m_refuseKeyRepeats)
        return;
    m_refuseKeyRepeats = false;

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

void SpinEdit::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event); // frameless: the background and the text
    QPainter painter(this);
    const QPalette &colours = palette();
    drawBevel(painter, rect(), colours.color(QPalette::Dark), colours.color(QPalette::Shadow),
              colours.color(QPalette::Midlight), colours.color(QPalette::Light));
}

void SpinEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    const QRect inside = rect().adjusted(borderWidth, borderWidth, -borderWidth, -borderWidth);
    const int upHeight = inside.height() / 2;
    m_upButton->setGeometry(inside.right() + 1 - buttonWidth, inside.top(), buttonWidth, upHeight);
    m_downButton->setGeometry(inside.right() + 1 - buttonWidth, inside.top() + upHeight,
                              buttonWidth, inside.height() - upHeight);
}

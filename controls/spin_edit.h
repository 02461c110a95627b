#pragma once

#include <QLineEdit>

#include <cstdint>
#include <functional>

namespace SpinEditParts {
class StepButton;
}

// A numeric field: a line edit with a pair of small up/down buttons at its right end.
//
// Unlike QSpinBox it imposes no range and keeps whatever text the user types; the value is
// simply the text read as a whole number. Every change of the text, by the user or by
// setValue(), runs the change handler at once.
class SpinEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit SpinEdit(QWidget *parent = nullptr);

    // The text read as a whole number; 0 when the text is not one. Never fails.
    [[nodiscard]] std::int32_t value() const;

    // Replaces the text by the number's decimal text when that differs from the text there,
    // and then runs the change handler before returning. A failure of the handler propagates
    // to the caller.
    void setValue(std::int32_t value);

    // Steps the value as the user's ↑ or ↓ does, by `delta`: a change the user made.
    void step(int delta);

    // Runs after every change of the text. A failure it throws while the user is editing is
    // shown in the error box.
    void setChangeHandler(std::function<void()> handler) { m_changeHandler = std::move(handler); }

signals:
    // A change the user made (a key, a step button, typing, pasting) has been handled.
    void editedByUser();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void runChangeHandler();
    void runUserChange(const std::function<void()> &change);
    [[nodiscard]] bool isAcceptedCharacter(QChar c) const;

    SpinEditParts::StepButton *m_upButton;
    SpinEditParts::StepButton *m_downButton;
    std::function<void()> m_changeHandler;
    bool m_hasHadFocus = false;
    bool m_refuseKeyRepeats = false; // after a failure, until a key is pressed afresh
};

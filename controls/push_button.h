#pragma once

#include <QPushButton>

// A push button that Enter clicks while it has the focus, as Space does, without being a default
// button: Qt ties Enter to auto-default buttons and draws those with room for a default frame,
// while this window has no default button at all.
class PushButton : public QPushButton
{
    Q_OBJECT

public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

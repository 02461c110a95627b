#pragma once

#include <QObject>

class QWidget;

// Tells when what a widget was asked to show has been handed to the display server. Qt paints a
// window's changed widgets and flushes the frame to the display server in one go, before its event
// loop turns again; shown() comes from that next turn, so a time taken then is never earlier than
// the frame's leaving the program. When the display server puts the frame on the screen, and when
// the monitor's scan-out shows it, no program can know from here.
class FrameWatch : public QObject
{
    Q_OBJECT

public:
    FrameWatch(QWidget *painted, QObject *parent);

    // What was just drawn goes out with the widget's next paint: shown() follows that paint once.
    void expect() { m_expected = true; }

signals:
    void shown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_expected = false;
};

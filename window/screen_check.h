#pragma once

#include "controls/read_back.h"

#include <QList>
#include <QObject>
#include <QRect>
#include <QTimer>

class FrameWatch;
class RasterDisplay;
class QWidget;

// After each trial, once its drawing is on the screen and the observer has left the keys alone for
// a moment, reads back what a window shows of the stimuli and says what it found: exact, a display
// that changes the grey levels, or nothing to go by (something in the way, or nothing on the
// screen). Only what is really on the screen is compared. Once the display was found to change the
// grey levels it is not read back again. The read-back takes milliseconds, and an observer presses
// first as the stimuli appear: a key then would wait for it.
class ScreenCheck : public QObject
{
    Q_OBJECT

public:
    // `window` is read back where `displays` show their rasters; the trial is on the screen once
    // `paintedLast` has been painted after it.
    ScreenCheck(QWidget *window, QList<const RasterDisplay *> displays, QWidget *paintedLast,
                QObject *parent);

    void afterTrial();
    // The observer changed the comparison: the read-back waits until the keys rest.
    void observerActed();

signals:
    // The trial's drawing has been handed to the display server.
    void trialShown();
    // What a read-back found.
    void checked(ReadBack::Verdict verdict);

private:
    void check();
    [[nodiscard]] ReadBack::Verdict readBackStimuli() const;
    [[nodiscard]] QRect stimuliArea() const; // in the window

    QWidget *m_window;
    QList<const RasterDisplay *> m_displays;
    FrameWatch *m_frame;
    QTimer m_keysRest;
    bool m_transformed = false;
};

#pragma once

#include "platform/read_back.h"

#include <QList>
#include <QObject>
#include <QRect>

class RasterDisplay;
class QWidget;

// After each trial, once its drawing is on the screen, reads back what a window shows of the
// stimuli and says what it found: exact, a display that changes the grey levels, or nothing to go
// by (something in the way, or nothing on the screen). Only what is really on the screen is
// compared. Once the display was found to change the grey levels it is not read back again.
class ScreenCheck : public QObject
{
    Q_OBJECT

public:
    // `window` is read back where `displays` show their rasters; the trial is on the screen once
    // `paintedLast` has been painted after it.
    ScreenCheck(QWidget *window, QList<const RasterDisplay *> displays, QWidget *paintedLast,
                QObject *parent);

    void afterTrial();

signals:
    // The trial's drawing has reached the screen.
    void trialShown();
    // What a read-back found.
    void checked(ReadBack::Verdict verdict);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void check();
    [[nodiscard]] ReadBack::Verdict readBackStimuli() const;
    [[nodiscard]] QRect stimuliArea() const; // in the window

    QWidget *m_window;
    QList<const RasterDisplay *> m_displays;
    bool m_pending = false;
    bool m_transformed = false;
};

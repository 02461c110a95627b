#pragma once

#include "platform/read_back.h"

#include <QList>
#include <QObject>
#include <QRect>

class ImageControl;
class QWidget;

// After each trial, once its drawing is on the screen, reads the stimuli back and tells the
// experimenter, once per run, when the display does not show the grey levels exactly as drawn.
// Only what is really on the screen is compared; when something stands in the way (another
// window, say) nothing is said and the next trial is read back again.
class ScreenCheck : public QObject
{
    Q_OBJECT

public:
    ScreenCheck(QList<ImageControl *> images, QWidget *parent);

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

    QList<ImageControl *> m_images;
    bool m_pending = false;
    bool m_told = false;
};

#pragma once

#include <QList>
#include <QObject>
#include <QRect>

class ImageControl;
class QWidget;

// After each trial, once its drawing is on the screen, reads the stimuli back and tells the
// experimenter, once per run, when the screen does not show the grey levels exactly as drawn.
// With everything exact it says nothing.
class ScreenCheck : public QObject
{
public:
    ScreenCheck(QList<ImageControl *> images, QWidget *parent);

    void afterTrial();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void check();
    [[nodiscard]] bool stimuliShownExactly() const;
    [[nodiscard]] QRect stimuliArea() const; // in the window

    QList<ImageControl *> m_images;
    bool m_pending = false;
    bool m_told = false;
};

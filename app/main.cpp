// The experiment program: one window, served until it is closed.

#include "window/experiment_window.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // The classic flat look, for which this window was laid out: the order group's caption sits
    // on its frame, leaving its two rows their height, and a control repaints with a few plain
    // lines instead of antialiased curves, so a step reaches the screen sooner.
    QApplication::setStyle(QStringLiteral("Windows"));
    // The first trial runs while the window is built, so both stimuli are drawn before it shows.
    ExperimentWindow window;
    window.show();
    // Ask for the keyboard at once: without a window manager nobody else would give it, and the
    // observer's first ↑ must reach the comparison field.
    window.activateWindow();
    return application.exec();
}

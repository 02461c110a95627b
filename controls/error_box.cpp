#include "controls/error_box.h"

#include "controls/message_box.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

namespace {

ErrorBox::Presenter &presenterForTesting()
{
    static ErrorBox::Presenter presenter;
    return presenter;
}

} // namespace

namespace ErrorBox {

QString boxText(const QString &message)
{
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}

QString applicationTitle(const QString &programFileName)
{
    const QString name = programFileName.section(u'.', 0, 0);
    if (name.isEmpty())
        return name;
    return name.front() + name.sliced(1).toLower();
}

QString caption()
{
    return applicationTitle(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

namespace {

void present(QMessageBox::Icon icon, const QString &text)
{
    if (const Presenter &presenter = presenterForTesting()) {
        presenter(caption(), text);
        return;
    }
    QWidget *window = QApplication::activeWindow();
    // The box stands over the program's main window, even when the keyboard is in a window of
    // its own (the observer's view, say), where nobody may be there to read it.
    QWidget *mainWindow = window;
    while (mainWindow && mainWindow->parentWidget())
        mainWindow = mainWindow->parentWidget()->window();
    MessageBox box(icon, caption(), text, mainWindow);
    box.exec();
    giveKeyboardBack(window);
}

} // namespace

void show(const QString &message)
{
    present(QMessageBox::Critical, boxText(message));
}

void inform(const QString &message)
{
    present(QMessageBox::Information, message);
}

void giveKeyboardBack(QWidget *window)
{
    // A window manager would do this when the box closes; without one the keyboard would be
    // left with nobody, and the observer's next key lost.
    // The box must be gone from the screen first: ask at the next turn of the event loop.
    if (window)
        QTimer::singleShot(0, window, [window] { window->activateWindow(); });
}

void setPresenterForTesting(Presenter presenter)
{
    presenterForTesting() = std::move(presenter);
}

} // namespace ErrorBox

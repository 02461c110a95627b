#include "app/application_start.h"

#include "platform/translation.h"

#include <QGuiApplication>
#include <QList>

#include <cstdio>
#include <cstdlib>

namespace {

struct HeldMessage
{
    QtMsgType type;
    const char *category; // the name of a logging category, which lives as long as the program
    QString text;
};

int statusWithoutScreen = 1;
QByteArray lineWithoutScreen;
QList<HeldMessage> held;

// Qt's messages while its platform starts are held back: if it finds no screen, the program's
// one line is said instead of them.
void holdWhileStarting(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtFatalMsg) {
        held.append({type, context.category, text});
        return;
    }
    // Qt would abort after this message: no platform could start.
    std::fwrite(lineWithoutScreen.constData(), 1, std::size_t(lineWithoutScreen.size()), stderr);
    std::fflush(stderr);
    std::_Exit(statusWithoutScreen);
}

} // namespace

std::unique_ptr<QApplication> startApplication(int &argc, char **argv, int status,
                                               const QString &withoutScreen)
{
    statusWithoutScreen = status;
    lineWithoutScreen = (withoutScreen + u'\n').toLocal8Bit();
    const QtMessageHandler previous = qInstallMessageHandler(holdWhileStarting);
    auto application = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    installTranslation();
    for (const HeldMessage &message : std::as_const(held))
        qt_message_output(message.type, QMessageLogContext(nullptr, 0, nullptr, message.category),
                          message.text);
    held.clear();
    return application;
}

QString noScreenMessage()
{
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    const QString display = qEnvironmentVariable("DISPLAY");
    if (!platform.isEmpty() && !platform.startsWith(QStringLiteral("xcb")))
        return translated(
                   "ApplicationStart",
                   "画面がありません（no display）: QT_QPA_PLATFORM=%1 の画面につながりません")
            .arg(platform);
    if (display.isEmpty())
        return translated("ApplicationStart", "画面がありません（no display）: DISPLAY が空です");
    return translated("ApplicationStart",
                      "画面がありません（no display）: DISPLAY=%1 の画面につながりません")
        .arg(display);
}

bool windowsAreSeen()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QStringLiteral("offscreen") && platform != QStringLiteral("minimal");
}

// Writes a PNG picture for the README: the experiment window as it opens; or, with
// --observer-screen, both screens of a session with the observer's own screen side by side (the
// experimenter's, and a second X screen for --observer-screen 1). --language chooses the
// interface's language, as the program's own option does.

#include "tests/window_places.h"
#include "tests/x_session.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTextStream>
#include <QThread>

namespace {

// Grabs until two grabs 200 ms apart agree: activation, the caret and the selection come after
// the first paint.
QImage settled(XSession &session, const QRect &area, int screen)
{
    QImage shot = session.grab(area, screen);
    (void)pollUntil(
        [&] {
            QThread::msleep(200);
            const QImage now = session.grab(area, screen);
            const bool same = now == shot;
            shot = now;
            return same;
        },
        5000);
    return shot;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QTextStream err(stderr);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const bool observer = arguments.removeAll(QStringLiteral("--observer-screen")) > 0;
    QString language;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--language"));
        at >= 0 && at + 1 < arguments.size()) {
        language = arguments.takeAt(at + 1);
        arguments.removeAt(at);
    }
    if (arguments.size() != 1) {
        err << "usage: make_screenshot [--observer-screen] [--language ja|en] PICTURE.png\n";
        return 2;
    }
    const QString output = arguments.first();
    XSession::Screen screens;
    if (observer)
        screens.secondScreen = QSize(1280, 1024);
    XSession session(screens, false);
    // The save path field shows a path in a home folder, as a user sees it.
    session.setProgramEnvironment(QStringLiteral("HOME"), QStringLiteral("/home/observer"));
    QStringList options;
    if (observer)
        options << QStringLiteral("--observer-screen") << QStringLiteral("1");
    if (!language.isEmpty())
        options << QStringLiteral("--language") << language;
    session.startProgram(options);
    // The keyboard given as a click would: the window's look with it, also where the program
    // cannot take it itself (Wine, for the Windows build, without a window manager).
    const QString title = language == QStringLiteral("en")
                              ? QStringLiteral("Lightness contrast (method of adjustment)")
                              : QStringLiteral("明るさの対比実験（調整法）");
    if (pollUntil([&] { return !session.findWindow(title).isNull(); }, 60000))
        session.giveKeyboard(title);
    QPoint origin;
    if (!session.ok() || !session.waitForMainWindow(&origin)) {
        err << "the window did not appear: " << session.error() << '\n';
        return 1;
    }
    // Mapped is not yet painted: wait for the first trial's test square.
    const QPoint testSquare = origin + WindowPlaces::testSquareCentre;
    if (!pollUntil([&] { return session.grey(testSquare) == 140; })) {
        err << "the first trial was not drawn\n";
        return 1;
    }
    QImage picture;
    if (!observer) {
        picture = settled(session, QRect(origin, QSize(1008, 699)), 0);
    } else {
        // The two screens side by side, a dark line between them.
        const QRect screen(0, 0, 1280, 1024);
        picture = QImage(2 * screen.width() + 16, screen.height(), QImage::Format_RGB32);
        picture.fill(qRgb(32, 32, 32));
        QPainter painter(&picture);
        painter.drawImage(0, 0, settled(session, screen, 0));
        painter.drawImage(screen.width() + 16, 0, settled(session, screen, 1));
    }
    if (!picture.save(output)) {
        err << "cannot write " << output << '\n';
        return 1;
    }
    return 0;
}

// Writes a PNG picture for the README: the experiment window as it opens; or, with
// --observer-screen, both screens of a session with the observer's own screen side by side (the
// experimenter's, and a second X screen for --observer-screen 1).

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
    const bool observer = argc == 3 && QByteArray(argv[1]) == "--observer-screen";
    if (argc != 2 && !observer) {
        err << "usage: make_screenshot WINDOW.png | make_screenshot --observer-screen BOTH.png\n";
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[argc - 1]);
    XSession::Screen screens;
    if (observer)
        screens.secondScreen = QSize(1280, 1024);
    XSession session(screens, false);
    // The save path field shows a path in a home folder, as a user sees it.
    session.setProgramEnvironment(QStringLiteral("HOME"), QStringLiteral("/home/observer"));
    session.startProgram(observer
                             ? QStringList{QStringLiteral("--observer-screen"), QStringLiteral("1")}
                             : QStringList());
    // The keyboard given as a click would: the window's look with it, also where the program
    // cannot take it itself (Wine, for the Windows build, without a window manager).
    const QString title = QStringLiteral("明るさの対比実験（調整法）");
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

// Writes a PNG picture of the experiment window as it opens, for the README.

#include "tests/window_places.h"
#include "tests/x_session.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QThread>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: make_screenshot OUTPUT.png\n";
        return 2;
    }
    XSession session(XSession::Screen(), false);
    // The save path field shows a path in a home folder, as a user sees it.
    session.setProgramEnvironment(QStringLiteral("HOME"), QStringLiteral("/home/observer"));
    session.startProgram();
    QPoint origin;
    if (!session.ok() || !session.waitForMainWindow(&origin)) {
        err << "the window did not appear: " << session.error() << '\n';
        return 1;
    }
    const QRect window(origin, QSize(1008, 699));
    // Mapped is not yet painted: wait for the first trial's test square.
    const QPoint testSquare = origin + WindowPlaces::testSquareCentre;
    if (!pollUntil([&] { return session.grey(testSquare) == 140; })) {
        err << "the first trial was not drawn\n";
        return 1;
    }
    // Then until the window has settled: activation, the caret and the selection come after.
    QImage shot = session.grab(window);
    (void)pollUntil(
        [&] {
            QThread::msleep(200);
            const QImage now = session.grab(window);
            const bool settled = now == shot;
            shot = now;
            return settled;
        },
        5000);
    if (!shot.save(QString::fromLocal8Bit(argv[1]))) {
        err << "cannot write " << argv[1] << '\n';
        return 1;
    }
    return 0;
}

// Measures the built program as the observer meets it on an X screen (Xvfb): start-up, the time
// from a real key press to the changed pixel, a held key, and memory. Prints medians with their
// spread. A measurement, not a test: it asserts nothing.

#include "tests/window_places.h"
#include "tests/x_session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Screen positions: the window stands at its place on a screen without a window manager.
constexpr QPoint comparisonCentre =
    WindowPlaces::windowOrigin + WindowPlaces::comparisonSquareCentre;
constexpr QRect comparisonSquare(comparisonCentre - QPoint(30, 30), QSize(60, 60));

struct Spread
{
    double median, p99, min, max;
};

Spread spread(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) { return values[size_t(q * double(values.size() - 1) + 0.5)]; };
    return {at(0.5), at(0.99), values.front(), values.back()};
}

QTextStream out(stdout);

void print(const char *what, const Spread &s, const char *unit, size_t count)
{
    out << qSetFieldWidth(0) << what << ": median " << s.median << ' ' << unit << ", p99 " << s.p99
        << ", min " << s.min << ", max " << s.max << " (" << count << " runs)\n";
    out.flush();
}

// Peak resident set of a process, in MiB.
double peakResidentMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

KeyCode keycode(Display *display, const char *name)
{
    return XKeysymToKeycode(display, XStringToKeysym(name));
}

void tap(Display *display, KeyCode key)
{
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
}

// A tight poll: every XGetImage round trip is part of what is measured, nothing else is.
bool waitForGrey(XSession &session, int grey, QPoint where = comparisonCentre, int screen = 0,
                 int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (session.grey(where, screen) != grey)
        if (clock.elapsed() > timeoutMs)
            return false;
    return true;
}

// Starts the program with these arguments in the session, and waits for its first trial.
bool startSession(XSession &session, const QStringList &arguments = {})
{
    session.startProgram(arguments);
    QPoint origin;
    return session.ok() && session.waitForMainWindow(&origin) &&
           pollUntil([&] { return session.grey(comparisonCentre) == 50; });
}

// The program recording into its home folder, as an experiment runs.
QStringList recording(const XSession &session)
{
    return {QStringLiteral("--record"), session.homeFolder() + QStringLiteral("/data"),
            QStringLiteral("--observer"), QStringLiteral("bench")};
}

void measureStartUp(int runs)
{
    std::vector<double> ms;
    std::vector<double> memory;
    for (int i = 0; i < runs; ++i) {
        XSession session;
        if (!session.ok()) {
            out << "cannot start: " << session.error() << '\n';
            return;
        }
        // The first trial's comparison square on the screen ends the start-up.
        if (!pollUntil([&] { return session.grey(comparisonCentre) == 50; }, 30000)) {
            out << "the comparison square never appeared\n";
            return;
        }
        ms.push_back(double(session.nsSinceProgramStart()) / 1e6);
        memory.push_back(peakResidentMiB(session.programId()));
    }
    print("start-up to the first comparison square", spread(ms), "ms", ms.size());
    print("peak resident set after start-up", spread(memory), "MiB", memory.size());
}

enum class Setup { Plain, Recording, ObserverView };

// The observer's view on a second screen of 1600 x 1200: where its comparison square's centre is.
constexpr QSize observerScreen(1600, 1200);
constexpr QPoint observerComparisonCentre((1600 - 824) / 2 + 424 + 200, (1200 - 400) / 2 + 200);

void measureKeyToPixel(int presses, Setup setup)
{
    XSession::Screen screens;
    if (setup == Setup::ObserverView)
        screens.secondScreen = observerScreen;
    XSession session(screens, false);
    const QStringList arguments =
        setup == Setup::Recording ? recording(session)
        : setup == Setup::ObserverView
            ? QStringList{QStringLiteral("--observer-screen"), QStringLiteral("1")}
            : QStringList();
    if (!startSession(session, arguments))
        return;
    Display *display = session.display();
    const KeyCode up = keycode(display, "Up"), down = keycode(display, "Down");
    std::vector<double> us, observerUs;
    int value = 50;
    QElapsedTimer clock;
    if (setup == Setup::Plain) {
        // The floor under every figure below: one pixel read back from the server.
        std::vector<double> readUs;
        for (int i = 0; i < 200; ++i) {
            clock.start();
            (void)session.grey(comparisonCentre);
            readUs.push_back(double(clock.nsecsElapsed()) / 1e3);
        }
        print("one pixel read back (XGetImage round trip)", spread(readUs), "us", readUs.size());
    }
    for (int i = 0; i < presses; ++i) {
        const bool goUp = (i / 100) % 2 == 0; // climb 100, then come back down
        value += goUp ? 1 : -1;
        clock.start();
        XTestFakeKeyEvent(display, goUp ? up : down, True, CurrentTime);
        XFlush(display);
        if (!waitForGrey(session, value)) {
            out << "press " << i << " never reached the screen\n";
            return;
        }
        us.push_back(double(clock.nsecsElapsed()) / 1e3);
        if (setup == Setup::ObserverView) {
            if (!waitForGrey(session, value, observerComparisonCentre, 1)) {
                out << "press " << i << " never reached the observer's screen\n";
                return;
            }
            observerUs.push_back(double(clock.nsecsElapsed()) / 1e3);
        }
        XTestFakeKeyEvent(display, goUp ? up : down, False, CurrentTime);
        XSync(display, False);
    }
    const char *what = setup == Setup::Recording ? "key press to changed pixel, recording"
                       : setup == Setup::ObserverView
                           ? "key press to changed pixel in the window, observer's view shown"
                           : "key press to changed pixel";
    print(what, spread(us), "us", us.size());
    out << "  the slowest was press " << std::max_element(us.begin(), us.end()) - us.begin()
        << " (0 is the first)\n";
    if (setup == Setup::ObserverView)
        print("key press to changed pixel on the observer's screen", spread(observerUs), "us",
              observerUs.size());
}

void measureHeldKey(int events)
{
    XSession session(XSession::Screen(), false);
    if (!startSession(session))
        return;
    Display *display = session.display();
    int damageEvent = 0, damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        out << "no DAMAGE extension\n";
        return;
    }
    // Every time the program puts pixels on the screen the server reports the area.
    const Damage damage = XDamageCreate(display, session.windowId(), XDamageReportRawRectangles);
    XSync(display, False);
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
    }

    // Up and down in runs of 150 from 50, then a last climb to 250: 250 appears only at the end.
    const KeyCode up = keycode(display, "Up"), down = keycode(display, "Down");
    QElapsedTimer clock;
    clock.start();
    int sent = 0;
    for (int cycle = 0; cycle < (events - 200) / 300; ++cycle) {
        for (int i = 0; i < 150; ++i, ++sent)
            tap(display, up);
        for (int i = 0; i < 150; ++i, ++sent)
            tap(display, down);
    }
    while (sent < events) {
        tap(display, up);
        ++sent;
    }
    XFlush(display);
    const double sentMs = double(clock.nsecsElapsed()) / 1e6;
    const bool arrived = pollUntil([&] { return session.grey(comparisonCentre) == 250; }, 60000);
    const double lastMs = double(clock.nsecsElapsed()) / 1e6;

    int updates = 0;
    XSync(display, False);
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == damageEvent + XDamageNotify) {
            const auto &notify = reinterpret_cast<const XDamageNotifyEvent &>(event);
            const QRect area(WindowPlaces::windowOrigin + QPoint(notify.area.x, notify.area.y),
                             QSize(notify.area.width, notify.area.height));
            if (area.intersects(comparisonSquare))
                ++updates;
        }
    }
    XDamageDestroy(display, damage);
    out << "held key: " << sent << " events sent in " << sentMs << " ms; last value on screen "
        << (arrived ? QString::number(lastMs) + QStringLiteral(" ms") : QStringLiteral("never"))
        << " after the first; the comparison square reached the screen " << updates << " times ("
        << (updates >= sent ? "every step drawn" : "steps merged") << ")\n";
    out.flush();
}

void measureMemoryOverSteps(int steps)
{
    XSession session(XSession::Screen(), false);
    if (!startSession(session))
        return;
    Display *display = session.display();
    const double before = peakResidentMiB(session.programId());
    const KeyCode up = keycode(display, "Up"), down = keycode(display, "Down");
    // At an observer's pace: each step on the screen before the next, so that the figure shows
    // what the steps cost and not a queue of unread key events.
    // Checkpoints tell a one-time cost (glyphs first drawn, caches filled) from growth per step.
    QStringList checkpoints;
    int value = 50;
    for (int i = 0; i < steps; ++i) {
        if (i % (steps / 5) == 0)
            checkpoints << QString::number(peakResidentMiB(session.programId()), 'f', 2);
        const bool goUp = (i / 100) % 2 == 0;
        value += goUp ? 1 : -1;
        tap(display, goUp ? up : down);
        XFlush(display);
        if (!waitForGrey(session, value)) {
            out << "step " << i << " never reached the screen\n";
            return;
        }
    }
    const double after = peakResidentMiB(session.programId());
    out << "peak resident set: " << before << " MiB after start-up, " << after << " MiB after "
        << steps << " steps (growth " << after - before << " MiB; every " << steps / 5
        << " steps: " << checkpoints.join(QStringLiteral(", ")) << ")\n";
    out.flush();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    const bool quick = args.contains(QStringLiteral("--quick"));
    out.setRealNumberNotation(QTextStream::FixedNotation);
    out.setRealNumberPrecision(2);
    measureStartUp(quick ? 5 : 20);
    measureKeyToPixel(quick ? 100 : 500, Setup::Plain);
    measureKeyToPixel(quick ? 100 : 500, Setup::Recording);
    measureKeyToPixel(quick ? 100 : 500, Setup::ObserverView);
    measureHeldKey(2000);
    measureMemoryOverSteps(10000);
    return 0;
}

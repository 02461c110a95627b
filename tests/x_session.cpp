/*
 * Starts an X server on a free display, runs the program on it, feeds it XTest input and reads the
 * result back from the root window. The constructor goes from server to connection to program; a
 * failure on the way leaves a text in m_error, and startProgram() then does nothing. The window
 * and input methods share the connection m_display, and input calls end in XSync so that the
 * server has taken the input before they return. Windows are looked up by title through
 * mappedWindows(), afresh on each call. The destructor ends the program first, then the
 * connection, then the servers.
 */
#include "tests/x_session.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <poll.h>
#include <sys/prctl.h>
#include <sys/types.h>

#include <algorithm>
#include <csignal>
#include <cstdio>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

// A window without the property, or with one of another type than UTF8_STRING, gives an empty
// title.
QString windowTitle(Display *display, Window window)
{
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char *data = nullptr;
    QString title;
    // The length 1024 counts 32-bit units, so up to 4096 bytes of a title are read. For
    // UTF8_STRING the items are bytes, so count is the byte length.
    if (XGetWindowProperty(display, window, netWmName, 0, 1024, False, utf8, &type, &format, &count,
                           &remaining, &data) == Success &&
        data) {
        title = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(count));
    }
    if (data)
        XFree(data);
    return title;
}

// The server and the program must not outlive the test, however it ends: a left-over program
// would keep the test runner waiting on its output.
void dieWithParent()
{
    // Runs in the child between fork and exec, and the setting survives the exec. The kernel sends
    // the signal when the thread that forked the child ends, so a session must be started from a
    // thread that outlives it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
}

// Windows come and go between two requests (a box closing, say); Xlib's default handler would end
// the test for that. A request that failed simply finds nothing.
int ignoreXErrors(Display *, XErrorEvent *)
{
    // Xlib ignores this value. Callers learn of a failure from the request's own result, such as a
    // zero status or a null image.
    return 0;
}

// The experiment window's title, in the interface's languages.
const QStringList mainWindowTitles{QStringLiteral("明るさの対比実験（調整法）"),
                                   QStringLiteral("Lightness contrast (method of adjustment)")};

// The experiment window's title may go on with a session's progress ("… 試行 3 / 24", "…: trial
// 3 / 24").
bool titleMatches(const QString &shown, const QString &wanted)
{
    // The separator is part of the test: the English title followed by ": trial 3 / 24" matches,
    // but one followed directly by more letters does not. Titles outside mainWindowTitles must be
    // equal.
    return shown == wanted ||
           (mainWindowTitles.contains(wanted) &&
            (shown.startsWith(wanted + u' ') || shown.startsWith(wanted + QStringLiteral(": "))));
}

} // namespace

// The condition is tested before the clock, so it runs at least once even with a timeout of 0. Its
// own running time is not cut short: a condition that blocks can overrun the timeout by that much.
bool pollUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(2);
    }
    return true;
}

XSession::XSession() : XSession(Screen()) {}

// With startProgramNow false the caller can still use setProgramEnvironment() and then call
// startProgram() itself.
XSession::XSession(const Screen &screen, bool startProgramNow)
{
    if (!m_home.isValid()) {
        m_error = QStringLiteral("no temporary home folder");
        return;
    }
    // Xvfb (and Xephyr) pick a free display themselves and write its number to the descriptor
    // given.
    const auto startServer = [this](QProcess &server, const QString &program,
                                    const QStringList &arguments) -> QByteArray {
        // Must be set before start(), as it acts in the forked child.
        server.setChildProcessModifier(dieWithParent);
        // Descriptor 1 is the server's standard output, which QProcess pipes back here.
        server.start(program, QStringList{QStringLiteral("-displayfd"), QStringLiteral("1")} +
                                  arguments +
                                  QStringList{QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QByteArray number;
        // A server that exits early also ends the wait, and pollUntil() then returns true; the
        // second test for a newline tells that case from success.
        if (!pollUntil(
                [&] {
                    // The wait lets QProcess read the pipe and notice an exit without an event
                    // loop. The number may come in pieces, so it is complete only at its newline.
                    server.waitForReadyRead(50);
                    number += server.readAllStandardOutput();
                    return number.contains('\n') || server.state() == QProcess::NotRunning;
                },
                20000) ||
            !number.contains('\n')) {
            m_error = program + QStringLiteral(" did not start: ") + server.readAllStandardError();
            return {};
        }
        return number.trimmed();
    };
    const auto screenArgument = [](QSize size, int depth) {
        return QStringLiteral("%1x%2x%3").arg(size.width()).arg(size.height()).arg(depth);
    };
    QByteArray number;
    if (screen.secondMonitor) {
        // The host must hold both monitors side by side: 1280 x 1024 with 1024 x 768 gives 2304 x
        // 1024.
        const QSize both(screen.size.width() + screen.secondScreen.width(),
                         std::max(screen.size.height(), screen.secondScreen.height()));
        const QByteArray host = startServer(
            m_host, QStringLiteral("Xvfb"),
            {QStringLiteral("-screen"), QStringLiteral("0"), screenArgument(both, screen.depth)});
        if (host.isEmpty())
            return;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Xephyr is itself a client of the host, so its DISPLAY must name the host's display, not
        // the one it will serve.
        environment.insert(QStringLiteral("DISPLAY"), u':' + QString::fromLatin1(host));
        m_server.setProcessEnvironment(environment);
        // Without RandR, Wine takes the monitors from Xinerama.
        number = startServer(
            m_server, QStringLiteral("Xephyr"),
            {QStringLiteral("-screen"),
             QStringLiteral("%1x%2").arg(screen.size.width()).arg(screen.size.height()),
             QStringLiteral("-screen"),
             QStringLiteral("%1x%2")
                 .arg(screen.secondScreen.width())
                 .arg(screen.secondScreen.height()),
             QStringLiteral("+xinerama"), QStringLiteral("-extension"), QStringLiteral("RANDR")});
    } else {
        QStringList arguments;
        const QList<QSize> sizes = screen.secondScreen.isEmpty()
                                       ? QList<QSize>{screen.size}
                                       : QList<QSize>{screen.size, screen.secondScreen};
        // Sizes 1280 x 1024 and 800 x 600 with secondDepth 16 give "-screen 0 1280x1024x24 -screen
        // 1 800x600x16".
        for (qsizetype i = 0; i < sizes.size(); ++i)
            arguments << QStringLiteral("-screen") << QString::number(i)
                      << screenArgument(sizes[i], i == 1 && screen.secondDepth ? screen.secondDepth
                                                                               : screen.depth);
        number = startServer(m_server, QStringLiteral("Xvfb"), arguments);
    }
    if (number.isEmpty())
        return;
    m_displayName = u':' + QString::fromLatin1(number.trimmed());
    // The handler belongs to the whole process, not to one connection, so it serves all sessions.
    XSetErrorHandler(ignoreXErrors);
    m_display = XOpenDisplay(m_displayName.toLatin1().constData());
    if (!m_display) {
        m_error = QStringLiteral("cannot open display ") + m_displayName;
        return;
    }
    // Kept because startProgram() may be called later, when the Screen is gone.
    m_scaleFactor = screen.scaleFactor;
    if (startProgramNow)
        startProgram();
}

// Returns once the process runs, not once its window shows; waitForMainWindow() waits for that.
void XSession::startProgram(const QStringList &arguments)
{
    if (!m_error.isEmpty())
        return;
    const QString runtime = m_home.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    // Qt warns about a runtime folder that others can enter, and mkpath() leaves the permissions
    // to the umask.
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_displayName);
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // Keeps the program on this X server even when the tests are run from a Wayland desktop.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    if (!m_scaleFactor.isEmpty())
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), m_scaleFactor);
    // Goes in last, so that a variable from setProgramEnvironment() wins over those above, HOME
    // included.
    environment.insert(m_extraEnvironment);
    m_program.setProcessEnvironment(environment);
    m_program.setProcessChannelMode(QProcess::MergedChannels);
    m_program.setChildProcessModifier(dieWithParent);
    // Started before the process, so the measured time includes its creation.
    m_sinceProgramStart.start();
    m_program.start(programPath(), arguments);
    if (!m_program.waitForStarted(20000))
        m_error = QStringLiteral("the program did not start: ") + m_program.errorString();
}

QString XSession::programPath()
{
    // The build's program, unless a test names another copy of it (an installed one, say).
    return qEnvironmentVariable("LIGHTNESS_PROGRAM", QStringLiteral(LIGHTNESS_EXECUTABLE));
}

XSession::~XSession()
{
    // The program ends while its server is still up, so that it can close in its normal way. It
    // gets 5 seconds after SIGTERM before it is killed.
    if (m_program.state() != QProcess::NotRunning) {
        m_program.terminate();
        if (!m_program.waitForFinished(5000))
            m_program.kill();
        m_program.waitForFinished(5000);
    }
    // What the program printed (Qt's warnings, say) belongs in the test's log.
    if (const QByteArray output = programOutput(); !output.isEmpty())
        std::fprintf(stderr, "lightness printed:\n%s\n", output.constData());
    // Null after a failed start or after endServer().
    if (m_display)
        XCloseDisplay(m_display);
    // m_server comes first because with a second monitor it is a client of m_host. Without one,
    // m_host was not started and is skipped.
    for (QProcess *server : {&m_server, &m_host}) {
        if (server->state() == QProcess::NotRunning)
            continue;
        server->terminate();
        if (!server->waitForFinished(5000))
            server->kill();
        server->waitForFinished(5000);
    }
}

bool XSession::hasKeyboard(const QString &title)
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    // None is 0 and PointerRoot is 1, neither of them a window, so only larger values may be asked
    // for a title.
    return focus > PointerRoot && titleMatches(windowTitle(m_display, focus), title);
}

QString XSession::mainWindowTitleShown()
{
    const unsigned long id = windowId();
    return id ? windowTitle(m_display, Window(id)) : QString();
}

// The id stays 0 when nothing is found, as findWindow() writes it only on a match.
unsigned long XSession::windowId()
{
    unsigned long id = 0;
    (void)findMainWindow(&id);
    return id;
}

QRect XSession::findMainWindow(unsigned long *id)
{
    for (const QString &title : mainWindowTitles) {
        // A mapped X window is at least 1 x 1, so a null rectangle can only mean that there is
        // none.
        if (const QRect window = findWindow(title, id); !window.isNull())
            return window;
    }
    return {};
}

// Looks only at the direct children of each root. That is enough because no window manager runs
// here to put a program's windows inside frames of its own.
QList<QPair<unsigned long, QRect>> XSession::mappedWindows(const QString &title, int onlyScreen)
{
    QList<QPair<unsigned long, QRect>> found;
    // The top-level windows of every X screen, or of the one asked for.
    for (int screen = 0; screen < ScreenCount(m_display); ++screen) {
        if (onlyScreen >= 0 && screen != onlyScreen)
            continue;
        Window root = RootWindow(m_display, screen), parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, root, &root, &parent, &children, &count))
            continue;
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            // The window may have gone since the query, so its attributes count only if the call
            // succeeds. Its position is relative to the parent, here the root, and so is a screen
            // position.
            if (XGetWindowAttributes(m_display, children[i], &attributes) &&
                attributes.map_state == IsViewable &&
                titleMatches(windowTitle(m_display, children[i]), title))
                found.append({children[i], QRect(attributes.x, attributes.y, attributes.width,
                                                 attributes.height)});
        }
        if (children)
            XFree(children);
    }
    return found;
}

int XSession::windowCount(const QString &title, int screen)
{
    return int(mappedWindows(title, screen).size());
}

// XQueryTree lists windows from the bottom of the stack up, so among several of one title this
// gives the lowest on the first screen that has one.
QRect XSession::findWindow(const QString &title, unsigned long *id)
{
    const QList<QPair<unsigned long, QRect>> found = mappedWindows(title);
    if (found.isEmpty())
        return {};
    if (id)
        *id = found.first().first;
    return found.first().second;
}

// Does nothing if no such window is mapped. The server refuses focus to a window that is not
// viewable, and findWindow() returns only viewable ones.
void XSession::giveKeyboard(const QString &title)
{
    unsigned long id = 0;
    if (!findWindow(title, &id).isNull()) {
        XSetInputFocus(m_display, Window(id), RevertToParent, CurrentTime);
        XSync(m_display, False);
    }
}

bool XSession::waitForMainWindow(QPoint *origin, int timeoutMs)
{
    QRect window;
    const bool shown = pollUntil(
        [&] {
            unsigned long id = 0;
            window = findMainWindow(&id);
            // The title is read back with its progress text, so the focus is checked against the
            // very title found.
            return !window.isNull() && hasKeyboard(windowTitle(m_display, Window(id)));
        },
        timeoutMs);
    *origin = window.topLeft();
    return shown;
}

// Reads the root window, so anything standing over the program is in the picture. The area must
// lie wholly on the screen; otherwise the server refuses and the image is null.
QImage XSession::grab(const QRect &area, int screen)
{
    XImage *image = XGetImage(m_display, RootWindow(m_display, screen), area.x(), area.y(),
                              unsigned(area.width()), unsigned(area.height()), AllPlanes, ZPixmap);
    if (!image)
        return {};
    QImage result(area.size(), QImage::Format_RGB32);
    // For the mask 0xF800 the shift becomes 11 and the mask 0x1F, so a red of 16 gives 16 * 255 /
    // 31 = 131, rounded down. 8-bit channels come out unchanged, and an empty mask gives 0 without
    // a division.
    const auto channel = [](unsigned long pixel, unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        // Widen a channel of fewer than 8 bits to 0-255 the way the display would show it.
        const unsigned long value = (pixel >> shift) & mask;
        return mask ? int(value * 255 / mask) : 0;
    };
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            result.setPixel(x, y,
                            qRgb(channel(pixel, image->red_mask), channel(pixel, image->green_mask),
                                 channel(pixel, image->blue_mask)));
        }
    }
    // Frees the pixel data together with the image.
    XDestroyImage(image);
    return result;
}

void XSession::watchForMapping()
{
    for (int screen = 0; screen < ScreenCount(m_display); ++screen)
        XSelectInput(m_display, RootWindow(m_display, screen), SubstructureNotifyMask);
    // After this the server has the selection, and all earlier events are in the queue for the
    // loop below to drop.
    XSync(m_display, False);
    // Only windows mapped from now on.
    XEvent event;
    while (XPending(m_display))
        XNextEvent(m_display, &event);
}

// Takes one event at a time until a mapped window proves to have the title; other events are
// discarded.
QImage XSession::grabWhenMapped(const QString &title, QRect *where, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        // Woken by the server's notice itself: the program is told at the same moment, and the
        // read must come before its paint.
        pollfd connection{ConnectionNumber(m_display), POLLIN, 0};
        // Events may already sit in Xlib's own queue, where poll() on the socket would not see
        // them, so the queue is asked first.
        if (!XPending(m_display)) {
            (void)poll(&connection, 1, int(std::max<qint64>(1, timeoutMs - timer.elapsed())));
            continue;
        }
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type != MapNotify)
            continue;
        // Whatever the program draws after the map waits meanwhile.
        holdServer();
        QImage image;
        for (const auto &[id, area] : mappedWindows(title)) {
            // Compared by id, since another window of the same title may already be on screen.
            if (id == event.xmap.window) {
                image = grab(area);
                if (where)
                    *where = area;
            }
        }
        // Before any return, or the program would stay frozen.
        releaseServer();
        if (!image.isNull())
            return image;
    }
    return {};
}

// Pixels that were read have alpha 255, so a failed read, 0, differs from black, 0xFF000000.
QRgb XSession::pixel(QPoint point, int screen)
{
    const QImage image = grab(QRect(point, QSize(1, 1)), screen);
    return image.isNull() ? 0 : image.pixel(0, 0);
}

int XSession::grey(QPoint point, int screen)
{
    const QRgb rgb = pixel(point, screen);
    return qRed(rgb) == qGreen(rgb) && qGreen(rgb) == qBlue(rgb) ? qRed(rgb) : -1;
}

// The names are X keysym names, such as "Return". They only pick a key: on usual layouts "a" and
// "A" are the same one, and Shift has to be given as the modifier. The modifier goes down first
// and up last so that the key is struck while it is held.
void XSession::pressKey(const char *keySymbol, const char *modifierSymbol)
{
    const KeyCode modifier =
        modifierSymbol ? XKeysymToKeycode(m_display, XStringToKeysym(modifierSymbol)) : 0;
    const KeyCode key = XKeysymToKeycode(m_display, XStringToKeysym(keySymbol));
    if (modifier)
        XTestFakeKeyEvent(m_display, modifier, True, CurrentTime);
    XTestFakeKeyEvent(m_display, key, True, CurrentTime);
    XTestFakeKeyEvent(m_display, key, False, CurrentTime);
    if (modifier)
        XTestFakeKeyEvent(m_display, modifier, False, CurrentTime);
    XSync(m_display, False);
}

void XSession::holdKey(const char *keySymbol, int milliseconds)
{
    const KeyCode key = XKeysymToKeycode(m_display, XStringToKeysym(keySymbol));
    XTestFakeKeyEvent(m_display, key, True, CurrentTime);
    // Without this the press could wait in Xlib's buffer and reach the server together with the
    // release, and nothing would be held.
    XSync(m_display, False);
    QThread::msleep(ulong(milliseconds));
    XTestFakeKeyEvent(m_display, key, False, CurrentTime);
    XSync(m_display, False);
}

void XSession::typeText(const QString &text)
{
    // Digits and plain letters are their own keysym names, but punctuation has names: "-0.5" is
    // sent as minus, 0, period, 5.
    for (QChar c : text) {
        const QByteArray symbol = c == u'-'   ? QByteArray("minus")
                                  : c == u'.' ? QByteArray("period")
                                  : c == u',' ? QByteArray("comma")
                                              : QString(c).toLatin1();
        pressKey(symbol.constData());
    }
}

// The point is on the screen, not in the window, so the window's origin must be added. The pointer
// moves first because the button goes to the window under it.
void XSession::click(QPoint point)
{
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), point.x(), point.y(), CurrentTime);
    XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
    XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    XSync(m_display, False);
}

// Read only by startProgram(), so it does not change a program already running.
void XSession::setProgramEnvironment(const QString &name, const QString &value)
{
    m_extraEnvironment.insert(name, value);
}

void XSession::pressButton(QPoint point)
{
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), point.x(), point.y(), CurrentTime);
    XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
    XSync(m_display, False);
}

void XSession::releaseButton()
{
    XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    XSync(m_display, False);
}

void XSession::holdServer()
{
    XGrabServer(m_display);
    // Returns once the grab is in force, so the caller's next step finds the program already held.
    XSync(m_display, False);
}

void XSession::releaseServer()
{
    XUngrabServer(m_display);
    // Sends the release at once; left in the buffer, it would keep the program waiting.
    XSync(m_display, False);
}

unsigned long XSession::cover(const QRect &area, int grey)
{
    // Repeats the grey in all three bytes: 128 is 0x80 and gives 0x808080. This suits a screen
    // with 8 bits per channel and a grey of 0 to 255.
    const unsigned long colour = (unsigned long)(grey)*0x010101;
    XSetWindowAttributes attributes;
    attributes.override_redirect = True;
    // The server paints the background itself, so this connection need not answer expose events.
    attributes.background_pixel = colour;
    const Window window =
        XCreateWindow(m_display, DefaultRootWindow(m_display), area.x(), area.y(),
                      unsigned(area.width()), unsigned(area.height()), 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(m_display, window);
    XSync(m_display, False);
    return window;
}

void XSession::uncover(unsigned long window)
{
    XDestroyWindow(m_display, window);
    XSync(m_display, False);
}

void XSession::sendSignal(int signal)
{
    // A process that has ended has the id 0, and kill() with 0 would signal the test's own process
    // group.
    if (m_program.state() != QProcess::NotRunning)
        ::kill(pid_t(m_program.processId()), signal);
}

void XSession::endServer()
{
    // Xlib by default exits the process whose connection breaks, which here would be the test. The
    // null pointer then keeps the destructor from closing it again.
    if (m_display)
        XCloseDisplay(m_display);
    m_display = nullptr;
    m_server.kill();
    m_server.waitForFinished(5000);
}

QByteArray XSession::programOutput()
{
    // readAll() removes what it returns, so the text is gathered in m_output and later calls, the
    // destructor's included, still give all of it.
    m_output += m_program.readAll();
    return m_output;
}

int XSession::waitForExit(int timeoutMs)
{
    if (!m_program.waitForFinished(timeoutMs))
        return -1;
    // Exit codes run from 0 to 255 here, so -1 cannot be mistaken for one.
    return m_program.exitStatus() == QProcess::NormalExit ? m_program.exitCode() : -1;
}

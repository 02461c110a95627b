#pragma once

// The built program on an X screen of its own (Xvfb), driven by real input through XTest and read
// back from the screen with XGetImage, as a person would use it and see it.

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

using Display = struct _XDisplay;

class XSession
{
public:
    struct Screen
    {
        int depth = 24;
        QSize size{1280, 1024};
        QString scaleFactor; // QT_SCALE_FACTOR for the program; empty: none
        QSize secondScreen;  // a second X screen (:N.1) of this size; empty: none
        int secondDepth = 0; // its depth; 0: the first screen's
        // The second screen as a second monitor of one X screen instead, right of the first
        // (Xinerama, as Wine sees monitors; Xvfb's own heads all stand at 0,0): Xephyr, inside an
        // Xvfb. Grab it from screen 0 at x = size.width().
        bool secondMonitor = false;
    };

    // Starts Xvfb with such a screen and, unless told not to, the program with a fresh home
    // folder. Check ok() and error() before use.
    explicit XSession(const Screen &screen, bool startProgramNow = true);
    XSession(); // depth 24, 1280 x 1024, no scaling
    void startProgram(const QStringList &arguments = {});
    // The program these sessions start.
    [[nodiscard]] static QString programPath();
    // An environment variable for the program, set before startProgram().
    void setProgramEnvironment(const QString &name, const QString &value);
    ~XSession();
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    [[nodiscard]] bool ok() const { return m_error.isEmpty(); }
    [[nodiscard]] const QString &error() const { return m_error; }
    [[nodiscard]] QString homeFolder() const { return m_home.path(); }

    // Waits until the experiment window is on screen and holds the keyboard, and returns its
    // client area's top-left corner on the screen.
    [[nodiscard]] bool waitForMainWindow(QPoint *origin, int timeoutMs = 20000);
    // The screen rectangle of the mapped top-level window with this title, if there is one. The
    // experiment window's title matches with whatever progress follows it.
    [[nodiscard]] QRect findWindow(const QString &title, unsigned long *id = nullptr);
    // The experiment window, in whichever language it speaks.
    [[nodiscard]] QRect findMainWindow(unsigned long *id = nullptr);
    // How many mapped top-level windows have this title, on X screen `screen` (-1: on every one).
    [[nodiscard]] int windowCount(const QString &title, int screen = -1);
    // Gives the keyboard to the window with this title, as a click would with a window manager.
    void giveKeyboard(const QString &title);
    // The experiment window's title, progress and all; empty when it is not mapped.
    [[nodiscard]] QString mainWindowTitleShown();
    // Whether that window holds the keyboard focus.
    [[nodiscard]] bool hasKeyboard(const QString &title);

    // From X screen `screen`, 0 or 1.
    [[nodiscard]] QImage grab(const QRect &area, int screen = 0);
    // A window read from the screen the moment the server maps it, before its program has had a
    // turn to paint it: call watchForMapping() before whatever opens the window, then
    // grabWhenMapped(). Empty if no window of this title is mapped in time.
    void watchForMapping();
    [[nodiscard]] QImage grabWhenMapped(const QString &title, QRect *where = nullptr,
                                        int timeoutMs = 20000);
    [[nodiscard]] int grey(QPoint point, int screen = 0); // -1 when the pixel is not grey
    [[nodiscard]] QRgb pixel(QPoint point, int screen = 0);

    void pressKey(const char *keySymbol, const char *modifierSymbol = nullptr);
    // Holds a key down for this long, as a person leaning on it would; the server repeats it.
    void holdKey(const char *keySymbol, int milliseconds);
    void typeText(const QString &text); // digits, letters, '-', '.' and ',' only
    void click(QPoint point);
    void pressButton(QPoint point); // the left mouse button, held until releaseButton()
    void releaseButton();

    // Holds the X server for this connection alone (a server grab): until releaseServer() the
    // program's requests wait unprocessed, so nothing it draws reaches the screen and a large
    // frame stops it in the middle of its flush; its input still reaches it.
    void holdServer();
    void releaseServer();

    // Another window standing over the screen: a plain grey rectangle above everything else.
    // Returns its id for uncover().
    unsigned long cover(const QRect &area, int grey);
    void uncover(unsigned long window);

    // The program's exit code once it has ended; -1 if it is still running after the timeout or
    // ended by a signal.
    [[nodiscard]] int waitForExit(int timeoutMs = 10000);
    void sendSignal(int signal);
    // Ends the X server under the program, as a remote session cut off would: this session's own
    // connection is closed first, and nothing of the screen can be used after it.
    void endServer();
    // What the program has written to its standard output and error so far.
    [[nodiscard]] QByteArray programOutput();

    // For measurements: the X connection, the program's process and the time since it started.
    [[nodiscard]] Display *display() const { return m_display; }
    [[nodiscard]] unsigned long windowId(); // the experiment window's; 0 until it is mapped
    [[nodiscard]] qint64 programId() const { return m_program.processId(); }
    [[nodiscard]] qint64 nsSinceProgramStart() const { return m_sinceProgramStart.nsecsElapsed(); }

private:
    [[nodiscard]] QList<QPair<unsigned long, QRect>> mappedWindows(const QString &title,
                                                                   int onlyScreen = -1);

    QString m_error;
    QString m_displayName;
    QString m_scaleFactor;
    QProcessEnvironment m_extraEnvironment;
    QByteArray m_output;
    QTemporaryDir m_home;
    QProcess m_host; // the Xvfb that holds Xephyr, for a second monitor
    QProcess m_server;
    QProcess m_program;
    Display *m_display = nullptr;
    QElapsedTimer m_sinceProgramStart;
};

// Polls until the condition holds or the time runs out; true if it held.
[[nodiscard]] bool pollUntil(const std::function<bool()> &condition, int timeoutMs = 20000);

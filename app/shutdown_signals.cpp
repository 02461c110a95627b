#include "app/shutdown_signals.h"

#include <QSocketNotifier>

#include <csignal>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <unistd.h>

namespace {

int sockets[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    (void)!::write(sockets[0], &byte, 1);
}

} // namespace

ShutdownSignals::ShutdownSignals(QObject *parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
        return;
    m_notifier = new QSocketNotifier(sockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        (void)!::read(sockets[1], &byte, 1);
        emit received();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

ShutdownSignals::~ShutdownSignals()
{
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

#else

#include <QGuiApplication>
#include <QSemaphore>

#include <windows.h>

namespace {

ShutdownSignals *instance = nullptr;
// Released when the program stops listening, by which time it has done what it does when asked to
// end.
QSemaphore handled;

// Windows calls this on a thread of its own when the program's console is told to end it: Ctrl+C,
// Ctrl+Break, the console window closed, the user logging off, the system shutting down. The
// process is ended as soon as it returns, so it waits (within the few seconds Windows grants)
// until the event loop has written the running trial.
BOOL WINAPI onConsoleEvent(DWORD)
{
    QMetaObject::invokeMethod(instance, &ShutdownSignals::received, Qt::QueuedConnection);
    (void)handled.tryAcquire(1, 4000);
    return TRUE;
}

} // namespace

ShutdownSignals::ShutdownSignals(QObject *parent) : QObject(parent)
{
    instance = this;
    handled.acquire(handled.available());
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    // A window program without a console learns of the session's end from the system's end-of-
    // session message; the process is ended soon after this returns.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &ShutdownSignals::received);
}

ShutdownSignals::~ShutdownSignals()
{
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    instance = nullptr;
    handled.release();
}

#endif

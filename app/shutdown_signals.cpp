#include "app/shutdown_signals.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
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

void ShutdownSignals::catchFromNowOn()
{
    if (sockets[0] >= 0 ||
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, sockets) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // SIGHUP comes when the terminal the program was started from is closed, whether it runs in
    // the foreground or with &; SIGQUIT from Ctrl+\. Both would end it without a word. One that
    // was ignored when the program started stays so: nohup asks it to outlive the terminal, and a
    // script's & keeps Ctrl+C and Ctrl+\ in that terminal from reaching it.
    for (const int request : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        struct sigaction before = {};
        if (sigaction(request, nullptr, &before) != 0 || before.sa_handler != SIG_IGN)
            sigaction(request, &action, nullptr);
    }
    // A pipe whose reader has gone (standard error into `| head`, say) makes a write fail, which
    // the program survives; the signal would end it.
    ::signal(SIGPIPE, SIG_IGN);
}

ShutdownSignals::ShutdownSignals(QObject *parent) : QObject(parent)
{
    if (sockets[1] < 0)
        return;
    m_notifier = new QSocketNotifier(sockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        // However many came, they ask for one thing.
        char bytes[64];
        while (::read(sockets[1], bytes, sizeof bytes) > 0) {
        }
        emit received();
    });
}

#else

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QSemaphore>

#include <atomic>

#include <windows.h>

namespace {

bool catching = false;
// Set on the console's thread; taken on the event loop's, which alone touches the listener.
std::atomic_bool pending = false;
QPointer<ShutdownSignals> listener;
QSemaphore handled;

void deliverPending()
{
    if (listener && pending.exchange(false))
        emit listener->received();
}

// Windows calls this on a thread of its own when the program's console is told to end it: Ctrl+C,
// Ctrl+Break, the console closed, the user logging off, the system shutting down. But for the
// first two the process is ended as soon as it returns, so it waits (within the few seconds
// Windows grants) until the event loop has done what it does when asked to end.
BOOL WINAPI onConsoleEvent(DWORD)
{
    pending = true;
    QCoreApplication *application = QCoreApplication::instance();
    if (application && QMetaObject::invokeMethod(
                           application,
                           [] {
                               deliverPending();
                               handled.release();
                           },
                           Qt::QueuedConnection))
        (void)handled.tryAcquire(1, 4000);
    return TRUE;
}

} // namespace

void ShutdownSignals::catchFromNowOn()
{
    if (!catching)
        catching = SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

ShutdownSignals::ShutdownSignals(QObject *parent) : QObject(parent)
{
    if (!catching)
        return;
    listener = this;
    // One that came before there was anyone to take it.
    QMetaObject::invokeMethod(this, &deliverPending, Qt::QueuedConnection);
    // A window program without a console learns of the session's end from the system's end-of-
    // session message; the process is ended soon after this returns.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &ShutdownSignals::received);
}

#endif

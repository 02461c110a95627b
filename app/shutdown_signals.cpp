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
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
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

// Elsewhere a program is ended without being asked: the rows written so far are all there is.
void ShutdownSignals::catchFromNowOn() {}
ShutdownSignals::ShutdownSignals(QObject *parent) : QObject(parent) {}

#endif

#pragma once

#include <QObject>

class QSocketNotifier;

// The requests to end the program (SIGTERM, SIGINT, SIGHUP and SIGQUIT, unless ignored when it
// started), turned into a Qt signal: a signal handler may do next to nothing, so it only writes a
// byte that the event loop then reads. SIGPIPE is ignored.
class ShutdownSignals : public QObject
{
    Q_OBJECT

public:
    // From here on, for the rest of the program's life, these signals no longer end it,
    // however many come and whenever they come: each waits until a ShutdownSignals object and the
    // event loop take it. Called first thing, so that none comes while the program starts.
    static void catchFromNowOn();

    explicit ShutdownSignals(QObject *parent = nullptr);

signals:
    void received();

private:
    QSocketNotifier *m_notifier = nullptr;
};

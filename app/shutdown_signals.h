#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGINT, turned into a Qt signal: a signal handler may do next to nothing, so it only
// writes a byte that the event loop then reads.
class ShutdownSignals : public QObject
{
    Q_OBJECT

public:
    explicit ShutdownSignals(QObject *parent = nullptr);
    ~ShutdownSignals() override;

signals:
    void received();

private:
    QSocketNotifier *m_notifier = nullptr;
};

// Windows only: a console's Ctrl+C asks the program to end, as SIGINT does on Unix, and reaches the
// event loop as the same Qt signal. The test is given a console of its own and sends the event to
// it, as a user pressing the keys in it would. (Ctrl+Break, the console closed, logging off and
// shutting down take the same road; Wine refuses to send Ctrl+Break, and the others cannot be
// sent.)

#include "app/shutdown_signals.h"

#include <QSignalSpy>
#include <QTest>

#include <windows.h>

class TestConsoleEnding : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void controlCAsksToEnd();
    void oneThatCameEarlierWaitsForTheListener();
};

void TestConsoleEnding::initTestCase()
{
    FreeConsole();
    QVERIFY(AllocConsole());
    // Ctrl+C is ignored by a process that a parent started in a group of its own; not here.
    QVERIFY(SetConsoleCtrlHandler(nullptr, FALSE));
    ShutdownSignals::catchFromNowOn();
}

void TestConsoleEnding::controlCAsksToEnd()
{
    ShutdownSignals listener;
    QSignalSpy received(&listener, &ShutdownSignals::received);
    QVERIFY(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    QVERIFY(received.wait(10000));
    // Once per event, and still running: ending is the program's own decision.
    QTest::qWait(200);
    QCOMPARE(received.count(), 1);
}

void TestConsoleEnding::oneThatCameEarlierWaitsForTheListener()
{
    // Caught from now on: the test is not ended, and the request waits for someone to take it.
    QVERIFY(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    QTest::qWait(500);
    ShutdownSignals listener;
    QSignalSpy received(&listener, &ShutdownSignals::received);
    QVERIFY(received.wait(10000));
    QTest::qWait(200);
    QCOMPARE(received.count(), 1);
}

QTEST_MAIN(TestConsoleEnding)
#include "tst_console_ending.moc"

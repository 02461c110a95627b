// The running trial's counting, without any file: the observer's changes and the turns of their
// direction, the times from the moment the stimuli were shown, and what a trial begins with.

#include "recording/running_trial.h"

#include <QTest>

class TestRunningTrial : public QObject
{
    Q_OBJECT

private slots:
    void changesAndReversals_data();
    void changesAndReversals();
    void nextTrialBeginsWithTheComparisonAsLastDrawn();
    void timesCountFromTheLastShowing();
    void aChangeBeforeTheStimuliAreShownCountsAsMadeAtTheOnset();
    void luminanceOfEveryGreyLevel();
};

namespace {

TrialStart ascendingFrom(int value)
{
    TrialStart start;
    start.order = PresentationOrder::Ascending;
    start.startValue = value;
    start.testSurround = 50;
    start.testSquare = 140;
    start.testSide = 60;
    return start;
}

} // namespace

void TestRunningTrial::changesAndReversals_data()
{
    QTest::addColumn<QList<int>>("values"); // the comparison after each of the observer's keys
    QTest::addColumn<int>("changes");
    QTest::addColumn<int>("reversals");

    QTest::newRow("no key") << QList<int>{} << 0 << 0;
    QTest::newRow("up three times") << QList<int>{51, 52, 53} << 3 << 0;
    QTest::newRow("up, then down") << QList<int>{51, 52, 51} << 3 << 1;
    QTest::newRow("up, down, up") << QList<int>{51, 50, 51} << 3 << 2;
    QTest::newRow("a step of ten is one change") << QList<int>{60, 70, 69} << 3 << 1;
    // At the end of the range a key leaves the value where it is: no change, and no turn.
    QTest::newRow("held at 255") << QList<int>{255, 255, 255, 254} << 2 << 1;
    QTest::newRow("held at 0") << QList<int>{0, 0} << 1 << 0;
}

void TestRunningTrial::changesAndReversals()
{
    QFETCH(QList<int>, values);
    QFETCH(int, changes);
    QFETCH(int, reversals);

    RunningTrial trial;
    trial.comparisonDrawn(255, 60, 50);
    trial.start(1, ascendingFrom(50));
    trial.shown();
    for (const int value : values) {
        trial.comparisonDrawn(255, 60, value);
        trial.observerChanged();
    }
    const TrialRow row = trial.close(TrialEnd::NextTrial);
    QCOMPARE(row.changes, changes);
    QCOMPARE(row.reversals, reversals);
    QCOMPARE(row.finalValue, values.isEmpty() ? 50 : values.last());
    QCOMPARE(row.endedBy, TrialEnd::NextTrial);
    QVERIFY(!trial.isRunning());
}

void TestRunningTrial::nextTrialBeginsWithTheComparisonAsLastDrawn()
{
    RunningTrial trial;
    trial.comparisonDrawn(255, 60, 50);
    trial.start(1, ascendingFrom(50));
    trial.comparisonDrawn(255, 60, 51);
    trial.observerChanged();
    (void)trial.close(TrialEnd::NextTrial);
    // Between trials the window may draw the comparison again (another side typed, say).
    trial.comparisonDrawn(200, 80, 51);

    trial.start(2, ascendingFrom(51));
    trial.shown();
    const TrialRow row = trial.close(TrialEnd::Close);
    QCOMPARE(row.trial, 2);
    QCOMPARE(row.comparisonSurround, 200);
    QCOMPARE(row.comparisonSide, 80);
    QCOMPARE(row.finalValue, 51);
    QCOMPARE(row.changes, 0);
    QCOMPARE(row.reversals, 0);
    QCOMPARE(row.responseTime, std::nullopt);
}

void TestRunningTrial::timesCountFromTheLastShowing()
{
    RunningTrial trial;
    trial.comparisonDrawn(255, 60, 50);
    trial.start(1, ascendingFrom(50));
    trial.shown();
    QTest::qSleep(400);
    // Shown again (the observer's screen came after the window's): the times start over.
    const QDateTime beforeSecondShowing = QDateTime::currentDateTime();
    trial.shown();
    QTest::qSleep(60);
    trial.comparisonDrawn(255, 60, 51);
    trial.observerChanged();
    QTest::qSleep(60);
    const TrialRow row = trial.close(TrialEnd::NextTrial);

    QVERIFY(row.onset >= beforeSecondShowing);
    QVERIFY(row.responseTime.has_value());
    QVERIFY2(*row.responseTime >= 0.06 && *row.responseTime < 0.4,
             qPrintable(QString::number(*row.responseTime)));
    QVERIFY2(row.duration >= 0.12 && row.duration < 0.4, qPrintable(QString::number(row.duration)));
    QVERIFY(row.duration > *row.responseTime);
}

void TestRunningTrial::aChangeBeforeTheStimuliAreShownCountsAsMadeAtTheOnset()
{
    RunningTrial trial;
    trial.comparisonDrawn(255, 60, 50);
    trial.start(1, ascendingFrom(50));
    QTest::qSleep(30);
    trial.comparisonDrawn(255, 60, 51);
    trial.observerChanged();
    trial.shown();
    const TrialRow row = trial.close(TrialEnd::NextTrial);
    QCOMPARE(row.changes, 1);
    QCOMPARE(row.responseTime, std::optional(0.0));
}

void TestRunningTrial::luminanceOfEveryGreyLevel()
{
    LuminanceTable table;
    table.points = {{0, 0.5}, {255, 100.5}};
    RunningTrial trial(false, table);
    trial.comparisonDrawn(255, 60, 51);
    trial.start(1, ascendingFrom(51));
    const TrialRow row = trial.close(TrialEnd::Close);
    QVERIFY(row.luminance.has_value());
    // A straight line from (0, 0.5) to (255, 100.5).
    const auto expected = [](int grey) { return std::optional(0.5 + 100.0 * grey / 255); };
    QCOMPARE(row.luminance->start, expected(51));
    QCOMPARE(row.luminance->testSurround, expected(50));
    QCOMPARE(row.luminance->testSquare, expected(140));
    QCOMPARE(row.luminance->comparisonSurround, expected(255));
    QCOMPARE(row.luminance->final, expected(51));

    RunningTrial withoutTable;
    withoutTable.start(1, ascendingFrom(51));
    QVERIFY(!withoutTable.close(TrialEnd::Close).luminance.has_value());
}

QTEST_GUILESS_MAIN(TestRunningTrial)
#include "tst_running_trial.moc"

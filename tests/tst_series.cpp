// A session's trials from a design: repetitions, shuffling and start jitter, the same for the
// same seed on any machine, and a way through them that never skips a trial that did not run.

#include "design/series.h"
#include "platform/failure.h"

#include <QTest>

namespace {

// Keeps the design row of each trial in running order, so that a whole order can be compared in
// one step. Repetition and jitter are dropped and need checks of their own.
QList<int> rowsOf(const QList<PlannedTrial> &trials)
{
    QList<int> rows;
    for (const PlannedTrial &trial : trials)
        rows << trial.row;
    return rows;
}

} // namespace

class TestSeries : public QObject
{
    Q_OBJECT

private slots:
    void inDesignOrderWithoutShuffle();
    void sameSeedSameTrials();
    void shuffledWithinEachRepetition();
    void aSeedGivesTheSameSessionEverywhere();
    void jitterStaysWithinItsBounds();
    void aTrialThatDidNotRunIsNotSkipped();
    void planBeyondTheLargestIsRefused_data();
    void planBeyondTheLargestIsRefused();
};

void TestSeries::inDesignOrderWithoutShuffle()
{
    // The braces give repetitions, shuffling, the jitter bound and the seed by position, so two
    // numbers swapped would still compile.
    const QList<PlannedTrial> trials = planTrials(3, SeriesOptions{3, false, 0, 99});
    QCOMPARE(rowsOf(trials), (QList<int>{0, 1, 2, 0, 1, 2, 0, 1, 2}));
    // Rows count from 0 but repetitions from 1: with 3 rows, index 4 is the second trial of
    // repetition 2 and index 8 the last of repetition 3.
    QCOMPARE(trials[4].repetition, 2);
    QCOMPARE(trials[8].repetition, 3);
    for (const PlannedTrial &trial : trials)
        QCOMPARE(trial.jitter, 0);
}

void TestSeries::sameSeedSameTrials()
{
    QCOMPARE(rowsOf(planTrials(12, SeriesOptions{2, true, 0, 1234})),
             rowsOf(planTrials(12, SeriesOptions{2, true, 0, 1234})));
    // Neighbouring seeds have to part ways too. Twelve rows leave so many orders that two equal
    // ones would point to an ignored seed.
    QVERIFY(rowsOf(planTrials(12, SeriesOptions{2, true, 0, 1234})) !=
            rowsOf(planTrials(12, SeriesOptions{2, true, 0, 1235})));
}

void TestSeries::shuffledWithinEachRepetition()
{
    const QList<PlannedTrial> trials = planTrials(10, SeriesOptions{3, true, 0, 5});
    QCOMPARE(trials.size(), 30);
    for (int repetition = 0; repetition < 3; ++repetition) {
        // Repetition index 1 covers trials 10 to 19. Sorted, each such block must hold every row
        // once; a shuffle across all 30 trials would let a row come twice in one block.
        QList<int> rows = rowsOf(trials.mid(repetition * 10, 10));
        for (const PlannedTrial &trial : trials.mid(repetition * 10, 10))
            QCOMPARE(trial.repetition, repetition + 1);
        std::sort(rows.begin(), rows.end());
        QCOMPARE(rows, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    }
    // The second repetition has an order of its own and does not reuse the first one's.
    QVERIFY(rowsOf(trials.mid(0, 10)) != rowsOf(trials.mid(10, 10)));
}

void TestSeries::aSeedGivesTheSameSessionEverywhere()
{
    // Pinned: a session recorded today must be replayable, and resumable, by a later version.
    const QList<PlannedTrial> trials = planTrials(4, SeriesOptions{2, true, 5, 7});
    QList<int> jitters;
    for (const PlannedTrial &trial : trials)
        jitters << trial.jitter;
    // Another generator, or the same one drawn from in another order, would be expected to change
    // these lists even if every other test still passed.
    QCOMPARE(rowsOf(trials), (QList<int>{1, 2, 0, 3, 0, 1, 3, 2}));
    QCOMPARE(jitters, (QList<int>{-5, 2, 2, -4, -5, 4, 4, -4}));
}

void TestSeries::jitterStaysWithinItsBounds()
{
    const QList<PlannedTrial> trials = planTrials(50, SeriesOptions{20, true, 3, 42});
    // Starting both at 0 hides nothing, because the expected range of -3 to 3 lies on both sides
    // of it.
    int least = 0, most = 0;
    for (const PlannedTrial &trial : trials) {
        least = std::min(least, trial.jitter);
        most = std::max(most, trial.jitter);
    }
    QCOMPARE(least, -3); // 1,000 draws reach both ends
    QCOMPARE(most, 3);
}

void TestSeries::aTrialThatDidNotRunIsNotSkipped()
{
    DesignFile design;
    design.rows.resize(2);
    Series series(design, SeriesOptions());
    QCOMPARE(series.position(), 0);
    // Without markRun() before it, moveOn() leaves the position where it was, so the same trial
    // comes up again.
    series.moveOn(); // the first trial never ran
    QCOMPARE(series.position(), 0);
    series.markRun();
    series.moveOn();
    QCOMPARE(series.position(), 1);
    series.markRun();
    series.moveOn();
    // Two rows under the default options make two trials, so the series is complete once the
    // second has been marked and passed.
    QVERIFY(series.isComplete());
}

void TestSeries::planBeyondTheLargestIsRefused_data()
{
    QTest::addColumn<qsizetype>("rows");
    QTest::addColumn<int>("repeat");
    QTest::addColumn<bool>("planned");
    // The limit is on the product: 100000 × 1 and 10 × 10000 both reach 100000 and are planned,
    // while 50001 × 2 makes 100002 and is refused.
    QTest::newRow("the largest, from rows") << qsizetype(100000) << 1 << true;
    QTest::newRow("the largest, from repetitions") << qsizetype(10) << 10000 << true;
    QTest::newRow("one past the largest") << qsizetype(50001) << 2 << false;
    // 10^9 trials would take every byte there is before they were planned.
    QTest::newRow("both options at their limits") << qsizetype(100000) << 10000 << false;
}

void TestSeries::planBeyondTheLargestIsRefused()
{
    QFETCH(qsizetype, rows);
    QFETCH(int, repeat);
    QFETCH(bool, planned);
    try {
        const QList<PlannedTrial> trials = planTrials(rows, SeriesOptions{repeat, true, 2, 1});
        // Both outcomes check the flag, so a plan that should have been refused fails here and a
        // refusal that should not have come fails in the handler below.
        QVERIFY(planned);
        QCOMPARE(trials.size(), rows * repeat);
    } catch (const Failure &failure) {
        QVERIFY2(!planned, qPrintable(failure.message()));
        QCOMPARE(failure.message(),
                 QStringLiteral("試行が %1 回になります（表の %2 行 × --repeat %3）。一度に計画でき"
                                "るのは 100000 回までです")
                     .arg(rows * repeat)
                     .arg(rows)
                     .arg(repeat));
    }
}

QTEST_GUILESS_MAIN(TestSeries)
#include "tst_series.moc"

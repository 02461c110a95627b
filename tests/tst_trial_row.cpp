// A results file's rows as text: the columns in their order, "n/a" where a value is missing,
// numbers in the C locale whatever the machine's, times with their offset from UTC.

#include "run_format/trial_row.h"

#include <QLocale>
#include <QTest>
#include <QTimeZone>

Q_DECLARE_METATYPE(TrialRow)

class TestTrialRow : public QObject
{
    Q_OBJECT

private slots:
    void headerNamesEveryColumnInOrder();
    void line_data();
    void line();
    void isoTime_data();
    void isoTime();
};

void TestTrialRow::headerNamesEveryColumnInOrder()
{
    QCOMPARE(tsvHeader(),
             QByteArray("trial\tonset\torder\tstart_value\ttest_surround\ttest_square\t"
                        "test_side\tcomparison_surround\tcomparison_side\t"
                        "final_value\tresponse_time\tduration\tn_changes\t"
                        "n_reversals\tended_by\n"));
    QCOMPARE(resultColumns().size(), tsvHeader().count('\t') + 1);
}

void TestTrialRow::line_data()
{
    QTest::addColumn<TrialRow>("row");
    QTest::addColumn<QByteArray>("line");

    const QDateTime onset(QDate(2026, 12, 15), QTime(10, 18, 28, 123), QTimeZone(9 * 3600));
    TrialRow full;
    full.trial = 3;
    full.onset = onset;
    full.order = PresentationOrder::Descending;
    full.startValue = 245;
    full.testSurround = 50;
    full.testSquare = 140;
    full.testSide = 60;
    full.comparisonSurround = 255;
    full.comparisonSide = 61;
    full.finalValue = 131;
    full.responseTime = 12.3456;
    full.duration = 15.0004;
    full.changes = 17;
    full.reversals = 2;
    full.endedBy = TrialEnd::OrderChange;
    QTest::newRow("every value") << full
                                 << QByteArray("3\t2026-12-15T10:18:28.123+09:00\tdescending\t245\t"
                                               "50\t140\t60\t255\t61\t131\t12.346\t15.000\t17\t2\t"
                                               "order_change\n");

    TrialRow untouched = full;
    untouched.responseTime.reset();
    untouched.changes = 0;
    untouched.reversals = 0;
    untouched.order.reset();
    untouched.endedBy = TrialEnd::Signal;
    QTest::newRow("no change, no order: n/a")
        << untouched
        << QByteArray("3\t2026-12-15T10:18:28.123+09:00\tn/a\t245\t50\t140\t60\t255\t61\t131\tn/a\t"
                      "15.000\t0\t0\tsignal\n");

    TrialRow negativeSide = full;
    negativeSide.testSide = -60;
    negativeSide.order = PresentationOrder::Ascending;
    negativeSide.endedBy = TrialEnd::Close;
    negativeSide.onset = QDateTime();
    QTest::newRow("no square, never seen on the screen")
        << negativeSide
        << QByteArray("3\tn/a\tascending\t245\t50\t140\t-60\t255\t61\t131\t12.346\t15.000\t17\t2\t"
                      "close\n");
}

void TestTrialRow::line()
{
    QFETCH(TrialRow, row);
    QFETCH(QByteArray, line);
    // A machine whose locale writes decimal commas must not change the file.
    QLocale::setDefault(QLocale(QLocale::German));
    QCOMPARE(tsvLine(row), line);
    QLocale::setDefault(QLocale::c());
}

void TestTrialRow::isoTime_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("text");
    const QString at = QStringLiteral("2026-12-15T10:18:28.005");
    QTest::newRow("Japan") << 9 * 3600 << at + QStringLiteral("+09:00");
    QTest::newRow("UTC") << 0 << at + QStringLiteral("+00:00");
    QTest::newRow("Newfoundland") << -(3 * 3600 + 1800) << at + QStringLiteral("-03:30");
    QTest::newRow("India") << 5 * 3600 + 1800 << at + QStringLiteral("+05:30");
}

void TestTrialRow::isoTime()
{
    QFETCH(int, offset);
    QFETCH(QString, text);
    const QDateTime time(QDate(2026, 12, 15), QTime(10, 18, 28, 5), QTimeZone(offset));
    QCOMPARE(::isoTime(time), text);
}

QTEST_GUILESS_MAIN(TestTrialRow)
#include "tst_trial_row.moc"

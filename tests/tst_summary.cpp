// The summary of each condition, against figures worked out by hand: both series, one series,
// series of unequal length, conditions by their stimulus where they have no label, and the
// trials that do not count; and its figures printed as R and pandas print them.

#include "analysis/summary.h"

#include <QTest>

namespace {

TrialRow trial(const QString &condition, PresentationOrder order, int setting, int square,
               TrialEnd end = TrialEnd::NextTrial, int surround = 50)
{
    TrialRow row;
    if (!condition.isEmpty())
        row.design = DesignTrial{2, 1, condition};
    row.order = order;
    row.finalValue = setting;
    row.testSquare = square;
    row.testSurround = surround;
    row.testSide = 60;
    row.comparisonSurround = 255;
    row.endedBy = end;
    return row;
}

} // namespace

class TestSummary : public QObject
{
    Q_OBJECT

private slots:
    void figuresForEachCondition();
    void nothingRecordedYet();
    void decimalsAsRAndPandasPrintThem_data();
    void decimalsAsRAndPandasPrintThem();
};

void TestSummary::figuresForEachCondition()
{
    using O = PresentationOrder;
    const QList<TrialRow> rows{
        trial("A", O::Ascending, 100, 140),
        trial("A", O::Descending, 50, 140, TrialEnd::OrderChange), // restarted: not a setting
        trial("A", O::Descending, 180, 140),
        trial("B", O::Ascending, 90, 120),
        trial("C", O::Ascending, 80, 100),
        trial("A", O::Ascending, 110, 140),
        trial("C", O::Descending, 130, 100),
        trial("A", O::Descending, 170, 140),
        trial("C", O::Descending, 120, 100),
        trial("B", O::Ascending, 96, 120),
        trial("", O::Ascending, 120, 140),                        // no label: its stimulus
        trial("", O::Descending, 150, 140, TrialEnd::Close, 200), // another stimulus
        trial("C", O::Descending, 125, 100),
        trial("A", O::Ascending, 60, 140, TrialEnd::Signal), // cut short: not a setting
    };
    const QByteArray expected =
        "condition\ttest_surround\ttest_square\ttest_side\tcomparison_surround\tn_ascending\t"
        "mean_ascending\tn_descending\tmean_descending\tpse\tsd\tconstant_error\n"
        // (105 + 175) / 2 = 140; sd of 100, 110, 180, 170 = sqrt(5000 / 3)
        "A\t50\t140\t60\t255\t2\t105.000\t2\t175.000\t140.000\t40.825\t0.000\n"
        // one series: its mean; sd of 90 and 96 = sqrt(18)
        "B\t50\t120\t60\t255\t2\t93.000\t0\tn/a\t93.000\t4.243\t-27.000\n"
        // 1 and 3: (80 + 125) / 2 = 102.5; sd of 80, 130, 120, 125 = sqrt(1568.75 / 3)
        "C\t50\t100\t60\t255\t1\t80.000\t3\t125.000\t102.500\t22.867\t2.500\n"
        "n/a\t50\t140\t60\t255\t1\t120.000\t0\tn/a\t120.000\tn/a\t-20.000\n"
        "n/a\t200\t140\t60\t255\t0\tn/a\t1\t150.000\t150.000\tn/a\t10.000\n";
    QCOMPARE(summaryTsv(rows), expected);
}

void TestSummary::nothingRecordedYet()
{
    QCOMPARE(summaryTsv({}).count('\n'), 1); // the header alone
    QCOMPARE(summaryColumns().size(), summaryTsv({}).count('\t') + 1);
}

void TestSummary::decimalsAsRAndPandasPrintThem_data()
{
    // What R's sprintf("%.3f", x) and round(x, 3) and pandas' round(3) and
    // to_csv(float_format="%.3f") give for each value, all four alike.
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("a half after an even digit") << 144.8125 << "144.812";
    QTest::newRow("a half after an odd digit") << 0.1875 << "0.188";
    QTest::newRow("a negative half") << -0.0625 << "-0.062";
    QTest::newRow("above a half as stored") << 2.0005 << "2.001";
    QTest::newRow("below a half as stored") << 1.0005 << "1.000";
    QTest::newRow("a whole number") << 140.0 << "140.000";
}

void TestSummary::decimalsAsRAndPandasPrintThem()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(summaryDecimal(value), text);
}

QTEST_GUILESS_MAIN(TestSummary)
#include "tst_summary.moc"

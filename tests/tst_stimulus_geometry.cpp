// Where the square lands: the rounding of half the side and the corners it gives.

#include "experiment/stimulus.h"
#include "platform/rounding.h"

#include <QTest>

class TestStimulusGeometry : public QObject
{
    Q_OBJECT

private slots:
    void roundsHalvesToEven_data();
    void roundsHalvesToEven();
    void squareOffset_data();
    void squareOffset();
    void greyLevelsAreHeldToTheirRange_data();
    void greyLevelsAreHeldToTheirRange();
};

void TestStimulusGeometry::roundsHalvesToEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("rounded");

    // A tie goes to the even neighbour, so 30.5 falls and 31.5 rises; rounding halves up would
    // give 31 for the first.
    QTest::newRow("30.5 to even below") << 30.5 << qint64(30);
    QTest::newRow("31.5 to even above") << 31.5 << qint64(32);
    QTest::newRow("0.5") << 0.5 << qint64(0);
    QTest::newRow("1.5") << 1.5 << qint64(2);
    QTest::newRow("whole") << 30.0 << qint64(30);
    QTest::newRow("below half") << 30.49 << qint64(30);
    QTest::newRow("above half") << 30.51 << qint64(31);
    QTest::newRow("-0.5") << -0.5 << qint64(0);
    QTest::newRow("-1.5") << -1.5 << qint64(-2);
    QTest::newRow("-30.5") << -30.5 << qint64(-30);
    QTest::newRow("-30.7") << -30.7 << qint64(-31);
    // Half of 2147483647, which a double holds exactly; its lower neighbour is odd, so the tie
    // goes up.
    QTest::newRow("largest side halved") << 1073741823.5 << qint64(1073741824);
}

void TestStimulusGeometry::roundsHalvesToEven()
{
    QFETCH(double, value);
    QFETCH(qint64, rounded);
    QCOMPARE(roundHalfToEven(value), rounded);
}

void TestStimulusGeometry::squareOffset_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<qint64>("offset");

    // The offset is 200 less the rounded half side: 61 gives 30.5, then 30, then 170, the same as
    // 60, while 63 gives 31.5, then 32, then 168.
    QTest::newRow("60, the default") << 60 << qint64(170);
    QTest::newRow("61") << 61 << qint64(170);
    QTest::newRow("63") << 63 << qint64(168);
    QTest::newRow("1") << 1 << qint64(200);
    QTest::newRow("0") << 0 << qint64(200);
    QTest::newRow("400, the whole image") << 400 << qint64(0);
    // A negative side is not held at 0: its half is -30, so the corner moves the other way, to
    // 230.
    QTest::newRow("-60") << -60 << qint64(230);
    QTest::newRow("largest side") << 2147483647 << qint64(200 - 1073741824);
    QTest::newRow("smallest side") << int(-2147483647 - 1) << qint64(200 + 1073741824);
}

void TestStimulusGeometry::squareOffset()
{
    QFETCH(int, side);
    QFETCH(qint64, offset);
    // The leading colons are needed because the test method of the same name hides the function
    // under test.
    QCOMPARE(::squareOffset(side), offset);
}

void TestStimulusGeometry::greyLevelsAreHeldToTheirRange_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("shown");

    QTest::newRow("black") << 0 << 0;
    QTest::newRow("mid") << 140 << 140;
    QTest::newRow("white") << 255 << 255;
    QTest::newRow("above white") << 256 << 255;
    QTest::newRow("below black") << -20 << 0;
    // Both ends of the int range are tried, well beyond the 0 to 255 a channel can hold.
    QTest::newRow("largest") << 2147483647 << 255;
    QTest::newRow("smallest") << int(-2147483647 - 1) << 0;
}

void TestStimulusGeometry::greyLevelsAreHeldToTheirRange()
{
    QFETCH(int, level);
    QFETCH(int, shown);
    // qRgb() gives full opacity, so this checks the alpha as well as three equal channels.
    QCOMPARE(greyColour(level), qRgb(shown, shown, shown));
}

QTEST_GUILESS_MAIN(TestStimulusGeometry)
#include "tst_stimulus_geometry.moc"

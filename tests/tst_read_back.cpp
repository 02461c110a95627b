// What a read-back of the screen says: exact, a display that changes colours alike everywhere, or
// nothing to go by (something in the way, or nothing on the screen).

#include "controls/read_back.h"

#include <QTest>

using Shown = QList<QPair<int, int>>; // drawn grey, shown grey; pixel after pixel
Q_DECLARE_METATYPE(ReadBack::Verdict)

class TestReadBack : public QObject
{
    Q_OBJECT

private slots:
    void verdict_data();
    void verdict();
};

void TestReadBack::verdict_data()
{
    QTest::addColumn<Shown>("pixels");
    QTest::addColumn<ReadBack::Verdict>("verdict");
    using V = ReadBack::Verdict;

    QTest::newRow("every pixel as drawn")
        << Shown{{50, 50}, {140, 140}, {50, 50}, {255, 255}, {50, 50}} << V::Exact;
    QTest::newRow("fewer bits: each grey becomes one colour")
        << Shown{{50, 49}, {140, 140}, {50, 49}, {255, 255}, {140, 140}} << V::Transformed;
    QTest::newRow("a correction lifts every grey")
        << Shown{{50, 60}, {140, 150}, {255, 255}, {50, 60}} << V::Transformed;
    QTest::newRow("fewer bits join nearby greys")
        << Shown{{50, 48}, {51, 48}, {255, 255}, {50, 48}} << V::Transformed;
    QTest::newRow("another window over part of the surround")
        << Shown{{255, 255}, {255, 255}, {255, 90}, {50, 50}} << V::Inconclusive;
    QTest::newRow("another window over a square, changed greys elsewhere")
        << Shown{{50, 49}, {140, 90}, {140, 140}, {50, 49}} << V::Inconclusive;
    QTest::newRow("one colour over everything")
        << Shown{{50, 90}, {140, 90}, {255, 90}, {50, 90}} << V::Inconclusive;
    QTest::newRow("nothing on the screen") << Shown{} << V::Inconclusive;
}

void TestReadBack::verdict()
{
    QFETCH(Shown, pixels);
    QFETCH(ReadBack::Verdict, verdict);
    ReadBack readBack;
    for (const auto &[drawn, shown] : pixels)
        readBack.add(qRgb(drawn, drawn, drawn), qRgb(shown, shown, shown));
    QCOMPARE(readBack.verdict(), verdict);
}

QTEST_GUILESS_MAIN(TestReadBack)
#include "tst_read_back.moc"

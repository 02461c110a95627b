// The drawing surface: which pixels a fill covers, clipping of any coordinates to the raster, and
// which pixels each drawing reports as changed.

#include "platform/canvas.h"

#include <QTest>

#include <cstdint>
#include <limits>

namespace {

// Three different channels, none of them equal to the fill's, so that an untouched pixel cannot be
// taken for a filled one.
constexpr QRgb background = qRgb(1, 2, 3);
constexpr QRgb fillColour = qRgb(140, 140, 140);

QImage blankRaster(int width = 20, int height = 10)
{
    QImage raster(width, height, QImage::Format_RGB32);
    raster.fill(background);
    return raster;
}

// The pixels of the raster that differ from the background, as the rectangle they span.
QRect paintedArea(const QImage &raster)
{
    // Starts as a null rectangle, which a union ignores, so a raster without paint gives QRect(),
    // the value the rows for "nothing covered" expect.
    QRect area;
    for (int y = 0; y < raster.height(); ++y)
        for (int x = 0; x < raster.width(); ++x)
            if (raster.pixel(x, y) != background)
                area |= QRect(x, y, 1, 1);
    return area;
}

} // namespace

class TestCanvas : public QObject
{
    Q_OBJECT

private slots:
    void fillRectCoversWhatItIsGiven_data();
    void fillRectCoversWhatItIsGiven();
    void reportsOnlyTheTouchedPixels();
    void refillReportsOnlyWhatChanged_data();
    void refillReportsOnlyWhatChanged();
};

void TestCanvas::fillRectCoversWhatItIsGiven_data()
{
    using I = std::int64_t;
    // The 32-bit limits are held in 64 bits, so that big - small below can be worked out without
    // overflow.
    constexpr I big = std::numeric_limits<std::int32_t>::max();
    constexpr I small = std::numeric_limits<std::int32_t>::min();
    constexpr I biggest = std::numeric_limits<I>::max();
    constexpr I smallest = std::numeric_limits<I>::min();
    QTest::addColumn<I>("x");
    QTest::addColumn<I>("y");
    QTest::addColumn<I>("width");
    QTest::addColumn<I>("height");
    QTest::addColumn<QRect>("covered");

    QTest::newRow("inside") << I(2) << I(3) << I(3) << I(4) << QRect(2, 3, 3, 4);
    QTest::newRow("whole raster") << I(0) << I(0) << I(20) << I(10) << QRect(0, 0, 20, 10);
    QTest::newRow("one pixel") << I(4) << I(4) << I(1) << I(1) << QRect(4, 4, 1, 1);
    QTest::newRow("empty width") << I(4) << I(4) << I(0) << I(4) << QRect();
    // A negative size covers nothing; it is not turned into a square to the left of and above the
    // point.
    QTest::newRow("negative size") << I(8) << I(8) << I(-4) << I(-4) << QRect();
    // -5 + 35 = 30 lies past both the width of 20 and the height of 10, so all four sides are
    // clipped.
    QTest::newRow("overflows every side")
        << I(-5) << I(-5) << I(35) << I(35) << QRect(0, 0, 20, 10);
    QTest::newRow("last column and row") << I(19) << I(9) << I(6) << I(16) << QRect(19, 9, 1, 1);
    QTest::newRow("right of the raster") << I(20) << I(0) << I(20) << I(10) << QRect();
    // The end is exclusive: -10 + 10 = 0, so row 0 stays untouched.
    QTest::newRow("above the raster") << I(0) << I(-10) << I(20) << I(10) << QRect();
    // The end is small + big = -1, still left of and above the raster. In the next row it is small
    // + (big - small) = big, so the whole raster is covered.
    QTest::newRow("32-bit extremes") << small << small << big << big << QRect();
    QTest::newRow("32-bit extremes, wide enough")
        << small << small << big - small << big - small << QRect(0, 0, 20, 10);
    // 5 + biggest does not fit in 64 bits, so the end has to be limited before it is used. What
    // remains is columns 5 to 19, 15 in all.
    QTest::newRow("64-bit extremes: the end held within 64 bits")
        << I(5) << I(3) << biggest << I(1) << QRect(5, 3, 15, 1);
    // smallest + biggest = -1, so this rectangle ends before the first column, however wide it is.
    QTest::newRow("64-bit extremes from the far left")
        << smallest << I(3) << biggest << I(1) << QRect();
}

void TestCanvas::fillRectCoversWhatItIsGiven()
{
    using I = std::int64_t;
    QFETCH(I, x);
    QFETCH(I, y);
    QFETCH(I, width);
    QFETCH(I, height);
    QFETCH(QRect, covered);

    QImage raster = blankRaster();
    Canvas canvas(raster, {});
    canvas.fillRect(x, y, width, height, fillColour);

    // The spanned rectangle alone would hide a hole in the fill, so the loop below also checks
    // each pixel.
    QCOMPARE(paintedArea(raster), covered);
    for (int row = 0; row < raster.height(); ++row)
        for (int column = 0; column < raster.width(); ++column)
            QCOMPARE(raster.pixel(column, row),
                     covered.contains(column, row) ? fillColour : background);
}

void TestCanvas::reportsOnlyTheTouchedPixels()
{
    QImage raster = blankRaster();
    QList<QRect> reported;
    // The callback writes to `reported` by reference, so the list is declared before the canvas
    // and outlives it.
    Canvas canvas(raster, [&reported](const QRect &area) { reported.append(area); });

    canvas.fillRect(3, 4, 3, 5, fillColour);
    // Clipped to -3 + 5 = 2 columns and -3 + 4 = 1 row, which is reported as QRect(0, 0, 2, 1).
    canvas.fillRect(-3, -3, 5, 4, fillColour);
    canvas.fillRect(30, 30, 10, 10, fillColour); // wholly outside: nothing to show again

    QCOMPARE(reported, (QList<QRect>{QRect(3, 4, 3, 5), QRect(0, 0, 2, 1)}));
}

void TestCanvas::refillReportsOnlyWhatChanged_data()
{
    QTest::addColumn<bool>("fillFirst"); // the raster filled before the square is drawn on it
    QTest::addColumn<QRgb>("refill");
    QTest::addColumn<QRect>("reported");

    // A stimulus redraw: the whole raster refilled, then a square on it.
    QTest::newRow("same surround: the old square only")
        << true << qRgb(50, 50, 50) << QRect(2, 2, 4, 4);
    QTest::newRow("new surround: everything") << true << qRgb(60, 60, 60) << QRect(0, 0, 20, 10);
    QTest::newRow("never filled before: everything")
        << false << qRgb(50, 50, 50) << QRect(0, 0, 20, 10);
}

void TestCanvas::refillReportsOnlyWhatChanged()
{
    QFETCH(bool, fillFirst);
    QFETCH(QRgb, refill);
    QFETCH(QRect, reported);

    QImage raster = blankRaster();
    if (!fillFirst)
        raster.fill(qRgb(50, 50, 50)); // the same colour, but not known to the canvas
    // Declared before the canvas, whose callback appends to it.
    QList<QRect> changes;
    Canvas canvas(raster, [&changes](const QRect &area) { changes.append(area); });
    if (fillFirst)
        canvas.fill(qRgb(50, 50, 50));
    canvas.fillRect(2, 2, 4, 4, fillColour);
    // Drops the reports of the preparation, so that only the refill is compared.
    changes.clear();

    canvas.fill(refill);

    // Exactly one report is expected. The pixels are checked as well, since a fill that reports
    // less must still leave the whole raster in the new colour.
    QCOMPARE(changes, QList<QRect>{reported});
    for (int y = 0; y < raster.height(); ++y)
        for (int x = 0; x < raster.width(); ++x)
            QCOMPARE(raster.pixel(x, y), refill);
}

QTEST_GUILESS_MAIN(TestCanvas)
#include "tst_canvas.moc"

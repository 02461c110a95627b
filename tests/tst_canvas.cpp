// The drawing surface: which pixels a rectangle covers, its outline, and clipping of any
// coordinates to the raster.

#include "canvas.h"

#include <QTest>

#include <cstdint>
#include <limits>

namespace {

constexpr QRgb background = qRgb(1, 2, 3);
constexpr QRgb fillColour = qRgb(140, 140, 140);
constexpr QRgb penColour = qRgb(0, 0, 0);

QImage blankRaster(int width = 20, int height = 10)
{
    QImage raster(width, height, QImage::Format_RGB32);
    raster.fill(background);
    return raster;
}

// The pixels of the raster that differ from the background, as the rectangle they span.
QRect paintedArea(const QImage &raster)
{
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
    void coversColumnsX1ToX2MinusOne_data();
    void coversColumnsX1ToX2MinusOne();
    void solidPenOutlinesTheCoveredArea();
    void outlineIsClippedLikeTheFill();
    void reportsOnlyTheTouchedPixels();
    void settingsPersistBetweenDrawings();
    void refillReportsOnlyWhatChanged_data();
    void refillReportsOnlyWhatChanged();
    void wholeRasterWithAnOutlineIsNotOneColour();
};

void TestCanvas::coversColumnsX1ToX2MinusOne_data()
{
    using I = std::int64_t;
    constexpr I big = std::numeric_limits<std::int32_t>::max();
    constexpr I small = std::numeric_limits<std::int32_t>::min();
    QTest::addColumn<I>("x1");
    QTest::addColumn<I>("y1");
    QTest::addColumn<I>("x2");
    QTest::addColumn<I>("y2");
    QTest::addColumn<QRect>("covered");

    QTest::newRow("inside") << I(2) << I(3) << I(5) << I(7) << QRect(2, 3, 3, 4);
    QTest::newRow("whole raster") << I(0) << I(0) << I(20) << I(10) << QRect(0, 0, 20, 10);
    QTest::newRow("one pixel") << I(4) << I(4) << I(5) << I(5) << QRect(4, 4, 1, 1);
    QTest::newRow("empty width") << I(4) << I(4) << I(4) << I(8) << QRect();
    QTest::newRow("reversed corners") << I(8) << I(8) << I(4) << I(4) << QRect();
    QTest::newRow("overflows every side")
        << I(-5) << I(-5) << I(30) << I(30) << QRect(0, 0, 20, 10);
    QTest::newRow("last column and row") << I(19) << I(9) << I(25) << I(25) << QRect(19, 9, 1, 1);
    QTest::newRow("right of the raster") << I(20) << I(0) << I(40) << I(10) << QRect();
    QTest::newRow("above the raster") << I(0) << I(-10) << I(20) << I(0) << QRect();
    QTest::newRow("32-bit extremes") << small << small << big << big << QRect(0, 0, 20, 10);
    QTest::newRow("64-bit extremes") << std::numeric_limits<I>::min() << I(3)
                                     << std::numeric_limits<I>::max() << I(4) << QRect(0, 3, 20, 1);
}

void TestCanvas::coversColumnsX1ToX2MinusOne()
{
    using I = std::int64_t;
    QFETCH(I, x1);
    QFETCH(I, y1);
    QFETCH(I, x2);
    QFETCH(I, y2);
    QFETCH(QRect, covered);

    QImage raster = blankRaster();
    Canvas canvas(raster, {});
    canvas.Pen.Style = Canvas::PenStyle::Clear;
    canvas.Brush.Color = fillColour;
    canvas.Rectangle(x1, y1, x2, y2);

    QCOMPARE(paintedArea(raster), covered);
    for (int y = 0; y < raster.height(); ++y)
        for (int x = 0; x < raster.width(); ++x)
            QCOMPARE(raster.pixel(x, y), covered.contains(x, y) ? fillColour : background);
}

void TestCanvas::solidPenOutlinesTheCoveredArea()
{
    QImage raster = blankRaster();
    Canvas canvas(raster, {});
    canvas.Pen.Color = penColour;
    canvas.Brush.Color = fillColour;
    canvas.Rectangle(2, 2, 8, 7); // columns 2..7, rows 2..6

    for (int y = 0; y < raster.height(); ++y) {
        for (int x = 0; x < raster.width(); ++x) {
            const bool inside = x >= 2 && x <= 7 && y >= 2 && y <= 6;
            const bool ring = inside && (x == 2 || x == 7 || y == 2 || y == 6);
            const QRgb expected = ring ? penColour : inside ? fillColour : background;
            QCOMPARE(raster.pixel(x, y), expected);
        }
    }
}

void TestCanvas::outlineIsClippedLikeTheFill()
{
    QImage raster = blankRaster();
    Canvas canvas(raster, {});
    canvas.Pen.Color = penColour;
    canvas.Brush.Color = fillColour;
    // Only the left edge of the ring falls inside the raster.
    canvas.Rectangle(5, -10, 100, 100);

    for (int y = 0; y < raster.height(); ++y) {
        QCOMPARE(raster.pixel(4, y), background);
        QCOMPARE(raster.pixel(5, y), penColour);
        QCOMPARE(raster.pixel(6, y), fillColour);
        QCOMPARE(raster.pixel(19, y), fillColour);
    }
}

void TestCanvas::reportsOnlyTheTouchedPixels()
{
    QImage raster = blankRaster();
    QList<QRect> reported;
    Canvas canvas(raster, [&reported](const QRect &area) { reported.append(area); });
    canvas.Pen.Style = Canvas::PenStyle::Clear;

    canvas.Rectangle(3, 4, 6, 9);
    canvas.Rectangle(-3, -3, 2, 1);
    canvas.Rectangle(30, 30, 40, 40); // wholly outside: nothing to show again

    QCOMPARE(reported, (QList<QRect>{QRect(3, 4, 3, 5), QRect(0, 0, 2, 1)}));
}

void TestCanvas::settingsPersistBetweenDrawings()
{
    QImage raster = blankRaster();
    Canvas canvas(raster, {});
    canvas.Pen.Style = Canvas::PenStyle::Clear;
    canvas.Brush.Color = fillColour;
    canvas.Rectangle(0, 0, 2, 2);
    canvas.Rectangle(10, 5, 12, 7);

    QCOMPARE(raster.pixel(10, 5), fillColour);
    QCOMPARE(raster.pixel(11, 6), fillColour);
    QCOMPARE(raster.pixel(0, 0), fillColour);
}

void TestCanvas::refillReportsOnlyWhatChanged_data()
{
    QTest::addColumn<QRgb>("refill");
    QTest::addColumn<bool>("outlinedSquare");
    QTest::addColumn<QRect>("reported");

    // A stimulus redraw: the whole raster refilled, then a square on it.
    QTest::newRow("same surround: the old square only")
        << qRgb(50, 50, 50) << false << QRect(2, 2, 4, 4);
    QTest::newRow("new surround: everything") << qRgb(60, 60, 60) << false << QRect(0, 0, 20, 10);
    QTest::newRow("outlined square, same surround: the old square only")
        << qRgb(50, 50, 50) << true << QRect(2, 2, 4, 4);
}

void TestCanvas::refillReportsOnlyWhatChanged()
{
    QFETCH(QRgb, refill);
    QFETCH(bool, outlinedSquare);
    QFETCH(QRect, reported);

    QImage raster = blankRaster();
    QList<QRect> changes;
    Canvas canvas(raster, [&changes](const QRect &area) { changes.append(area); });
    canvas.Pen.Style = Canvas::PenStyle::Clear;
    canvas.Brush.Color = qRgb(50, 50, 50);
    canvas.Rectangle(0, 0, 20, 10);
    canvas.Brush.Color = fillColour;
    canvas.Pen.Style = outlinedSquare ? Canvas::PenStyle::Solid : Canvas::PenStyle::Clear;
    canvas.Rectangle(2, 2, 6, 6);
    changes.clear();

    canvas.Pen.Style = Canvas::PenStyle::Clear;
    canvas.Brush.Color = refill;
    canvas.Rectangle(0, 0, 20, 10);

    QCOMPARE(changes, QList<QRect>{reported});
    for (int y = 0; y < raster.height(); ++y)
        for (int x = 0; x < raster.width(); ++x)
            QCOMPARE(raster.pixel(x, y), refill);
}

void TestCanvas::wholeRasterWithAnOutlineIsNotOneColour()
{
    QImage raster = blankRaster();
    QList<QRect> changes;
    Canvas canvas(raster, [&changes](const QRect &area) { changes.append(area); });
    canvas.Pen.Color = penColour;
    canvas.Brush.Color = fillColour;
    canvas.Rectangle(0, 0, 20, 10); // a fill with a black frame
    changes.clear();

    canvas.Pen.Style = Canvas::PenStyle::Clear;
    canvas.Rectangle(0, 0, 20, 10); // same fill colour: the frame must go too

    QCOMPARE(changes, QList<QRect>{QRect(0, 0, 20, 10)});
    QCOMPARE(raster.pixel(0, 0), fillColour);
    QCOMPARE(raster.pixel(19, 9), fillColour);
}

QTEST_GUILESS_MAIN(TestCanvas)
#include "tst_canvas.moc"

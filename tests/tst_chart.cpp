// The session's picture: each condition's marks where its figures put them, read back from the SVG
// by an independent reader (Python's xml.etree) and from the PNG's pixels; and a value axis in
// other units than grey levels.

#include "recording/summary_chart.h"
#include "tests/svg_marks.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QColor ascendingColour(0, 114, 178);
const QColor descendingColour(230, 159, 0);
const QColor pseColour(0, 0, 0);
const QColor referenceColour(213, 94, 0);

TrialRow setting(const QString &condition, PresentationOrder order, int value, int square)
{
    TrialRow row;
    row.design = DesignTrial{2, 1, condition};
    row.order = order;
    row.finalValue = value;
    row.testSquare = square;
    row.testSurround = 50;
    row.testSide = 60;
    row.comparisonSurround = 255;
    return row;
}

struct ExpectedMark
{
    int column;
    QColor colour;
    double value;
};

SvgPicture pictureOf(const Chart &chart, QImage *png)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("chart.svg"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(chartSvg(chart)) < 0)
        return {};
    file.close();
    *png = QImage::fromData(chartPng(chart), "PNG");
    return readSvgMarks(path);
}

} // namespace

Q_DECLARE_METATYPE(QList<TrialRow>)
Q_DECLARE_METATYPE(QList<ExpectedMark>)

class TestChart : public QObject
{
    Q_OBJECT

private slots:
    void marksStandAtTheFigures_data();
    void marksStandAtTheFigures();
    void valueAxisInOtherUnits();
};

void TestChart::marksStandAtTheFigures_data()
{
    using O = PresentationOrder;
    QTest::addColumn<QList<TrialRow>>("rows");
    QTest::addColumn<QList<ExpectedMark>>("marks");
    QTest::addColumn<QList<int>>("squares"); // per column

    QTest::newRow("both series, and one series")
        << QList<TrialRow>{setting("A", O::Ascending, 100, 140),
                           setting("A", O::Descending, 180, 140),
                           setting("B", O::Ascending, 90, 120),
                           setting("A", O::Ascending, 110, 140),
                           setting("A", O::Descending, 170, 140),
                           setting("B", O::Ascending, 96, 120)}
        << QList<ExpectedMark>{{0, ascendingColour, 105},
                               {0, descendingColour, 175},
                               {0, pseColour, 140},
                               {1, ascendingColour, 93},
                               {1, pseColour, 93}}
        << QList<int>{140, 120};
    QTest::newRow("only a descending setting, at the axis's ends")
        << QList<TrialRow>{setting("dark", O::Descending, 255, 0),
                           setting("light", O::Ascending, 0, 255)}
        << QList<ExpectedMark>{{0, descendingColour, 255},
                               {0, pseColour, 255},
                               {1, ascendingColour, 0},
                               {1, pseColour, 0}}
        << QList<int>{0, 255};
    TrialRow restarted = setting("A", O::Ascending, 100, 140);
    restarted.endedBy = TrialEnd::OrderChange;
    QTest::newRow("nothing drawn for a condition without a setting")
        << QList<TrialRow>{restarted} << QList<ExpectedMark>{} << QList<int>{};
}

void TestChart::marksStandAtTheFigures()
{
    QFETCH(QList<TrialRow>, rows);
    QFETCH(QList<ExpectedMark>, marks);
    QFETCH(QList<int>, squares);

    const QList<ConditionSummary> conditions = summarize(rows);
    QImage png;
    const SvgPicture svg = pictureOf(summaryChart(conditions, QStringLiteral("観察者 P01")), &png);
    QVERIFY2(svg.error.isEmpty(), qPrintable(svg.error));
    const int columns = int(std::max<qsizetype>(conditions.size(), 2));

    for (const QColor &colour : {ascendingColour, descendingColour, pseColour}) {
        const QList<SvgMark> plotted = svg.plotted(colour);
        QList<ExpectedMark> expected;
        for (const ExpectedMark &mark : marks)
            if (mark.colour == colour)
                expected << mark;
        QCOMPARE(plotted.size(), expected.size()); // one mark per figure, no more
        for (const ExpectedMark &mark : expected) {
            const auto found = std::find_if(plotted.begin(), plotted.end(), [&](const SvgMark &m) {
                return svg.columnAt(m.centre.x(), columns) == mark.column &&
                       std::abs(m.centre.y() - svg.yOfGreyLevel(mark.value)) < 0.01;
            });
            QVERIFY2(
                found != plotted.end(),
                qPrintable(QStringLiteral("column %1 value %2").arg(mark.column).arg(mark.value)));
            // The PNG is the same picture: the mark's colour at its centre.
            QCOMPARE(png.pixelColor(found->centre.toPoint()), colour);
        }
    }
    QCOMPARE(QSizeF(png.size()), svg.size);
    // The test square: a bar across the column, seen at its left end, clear of every mark.
    for (int column = 0; column < squares.size(); ++column) {
        const double x = svg.frame.left() + (column + 0.12) * svg.frame.width() / columns;
        QCOMPARE(png.pixelColor(QPointF(x, svg.yOfGreyLevel(squares[column])).toPoint()),
                 referenceColour);
    }
}

void TestChart::valueAxisInOtherUnits()
{
    Chart chart;
    chart.title = QStringLiteral("輝度");
    chart.columns = {QStringLiteral("dark"), QStringLiteral("light")};
    chart.y = {QStringLiteral("比較刺激の正方形の輝度（cd/m²）"), 10, 90};
    chart.series = {{QStringLiteral("PSE"), MarkShape::Circle, pseColour, 6, {{1, 50, 20, 0}}}};
    QImage png;
    const SvgPicture svg = pictureOf(chart, &png);
    QVERIFY2(svg.error.isEmpty(), qPrintable(svg.error));
    const QList<SvgMark> plotted = svg.plotted(pseColour);
    QCOMPARE(plotted.size(), 1);
    // 50 is the middle of 10–90; the bar of ± 20 reaches a quarter of the frame up and down.
    QCOMPARE(plotted[0].centre.y(), svg.frame.center().y());
    QCOMPARE(svg.columnAt(plotted[0].centre.x(), 2), 1);
    const int x = plotted[0].centre.toPoint().x();
    const double quarter = svg.frame.height() / 4;
    QVERIFY(png.pixelColor(x, int(svg.frame.center().y() - quarter / 2)).lightness() < 100);
    QVERIFY(png.pixelColor(x, int(svg.frame.center().y() - quarter - 6)).lightness() > 200);
}

QTEST_MAIN(TestChart)
#include "tst_chart.moc"

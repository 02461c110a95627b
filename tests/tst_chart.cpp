// The pictures: each condition's marks where its figures put them, read back from the SVG by an
// independent reader (Python's xml.etree) and from the PNG's pixels; a value axis in other units
// than grey levels; bars and marks kept inside the frame; labels whole, anchored and given the
// room there is; a picture of bounded size however many conditions; in the group's picture, each
// observer's own mark and the mean drawn above them; and the SVG in a browser (Chromium) as the
// PNG shows it.

#include "analysis/group_summary.h"
#include "analysis/summary_chart.h"
#include "tests/svg_marks.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// The colours by which the tests tell one series' marks from another's in the SVG, and which they
// look for in the PNG. They repeat the chart's own colours, so a change of those has to be made
// here too.
const QColor ascendingColour(0, 114, 178);
const QColor descendingColour(230, 159, 0);
const QColor pseColour(0, 0, 0);
const QColor referenceColour(213, 94, 0);

// A trial in which only the condition, the order, the value set and the test square vary.
// `endedBy` keeps its default, which counts as a setting; the row that must not count changes it
// afterwards.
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

// A mark's shape and colour: a triangle pointing up has its centre below its bounds' middle.
QString kindOf(const SvgMark &mark)
{
    // In an SVG y grows downwards, so a larger y is a lower centre. The 0.01 absorbs rounding in
    // the coordinates; a mark whose centre is in the middle or higher gets an empty last word.
    return QStringLiteral("%1 %2 %3")
        .arg(mark.fill.name())
        .arg(mark.corners)
        .arg(mark.centre.y() > mark.bounds.center().y() + 0.01 ? "up" : "");
}

// A mark the chart should hold: its column counted from 0, its fill, and its value in grey levels,
// which yOfGreyLevel turns into a height when the tests look for it.
struct ExpectedMark
{
    int column;
    QColor colour;
    double value;
};

// Gives the same chart in both forms: the SVG as its marks, lines and texts read back from a file,
// and the PNG decoded into `png`. The folder is removed on return, so the SVG is read before that.
SvgPicture pictureOf(const Chart &chart, QImage *png)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("chart.svg"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(chartSvg(chart)) < 0)
        return {};
    // Closing writes out what is still buffered, so that the reader, which opens the file by its
    // path, finds all of it.
    file.close();
    *png = QImage::fromData(chartPng(chart), "PNG");
    return readSvgMarks(path);
}

// The picture the SVG gives in a browser: Chromium, headless, at the PNG's size. Empty on a
// failure, which `error` then says.
QImage inChromium(const QString &svg, QSize size, QString *error)
{
    // Empty when Chromium is not installed; the calling test checks for that before it comes here.
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    // A profile of its own for each run, so that nothing carries over from another run or from the
    // user's browser. The folder also holds the screenshot and is removed on return.
    QTemporaryDir profile;
    const QString shot = profile.filePath(QStringLiteral("shot.png"));
    // A quiet browser: no connections of its own, which a closed network would refuse.
    QStringList options{QStringLiteral("--headless"),
                        QStringLiteral("--disable-gpu"),
                        QStringLiteral("--disable-quic"),
                        QStringLiteral("--no-first-run"),
                        QStringLiteral("--disable-background-networking"),
                        QStringLiteral("--disable-component-update"),
                        QStringLiteral("--disable-sync"),
                        QStringLiteral("--hide-scrollbars"),
                        QStringLiteral("--force-device-scale-factor=1"),
                        QStringLiteral("--user-data-dir=") + profile.filePath(QStringLiteral("p")),
                        QStringLiteral("--window-size=%1,%2").arg(size.width()).arg(size.height()),
                        QStringLiteral("--screenshot=") + shot,
                        QUrl::fromLocalFile(svg).toString()};
#ifdef Q_OS_UNIX
    // Chromium will not start as root inside its own sandbox; an ordinary user keeps it.
    if (geteuid() == 0)
        options.prepend(QStringLiteral("--no-sandbox"));
#endif
    // Declared after `profile`, so it is destroyed first: a browser still running after the time
    // limit is killed before its folder is removed.
    QProcess browser;
    browser.start(chromium, options);
    // Waits up to two minutes. Success is judged by the screenshot being there and not by the exit
    // code.
    if (!browser.waitForFinished(120000) || !QFileInfo::exists(shot)) {
        *error = QStringLiteral("Chromium made no picture: ") +
                 QString::fromLocal8Bit(browser.readAllStandardError());
        return {};
    }
    // The image is loaded into memory here, before the folder with the file goes.
    return QImage(shot);
}

// Of the pictures' 4 × 4 blocks that hold ink in either (a pixel darker than mid-grey), the share
// whose mean grey differs by more than 32 of 255: where a text or a mark stands elsewhere, in
// another size, or over another.
double differingBlocks(const QImage &a, const QImage &b)
{
    // Both are reduced to grey, so a block that differs in hue but not in brightness counts as
    // alike.
    const QImage first = a.convertToFormat(QImage::Format_Grayscale8);
    const QImage second = b.convertToFormat(QImage::Format_Grayscale8);
    constexpr int block = 4;
    int inked = 0, differing = 0;
    // Only whole blocks are compared: a remainder of up to 3 pixels at the right and lower edges
    // is left out. The grid follows the first picture, so anything the second has beyond that size
    // is not looked at.
    for (int y = 0; y + block <= first.height(); y += block) {
        for (int x = 0; x + block <= first.width(); x += block) {
            int difference = 0;
            bool ink = false;
            for (int j = 0; j < block; ++j) {
                for (int i = 0; i < block; ++i) {
                    const int atX = x + i, atY = y + j;
                    const int one = qGray(first.pixel(atX, atY));
                    // Where the second picture is smaller it counts as white, so ink that it lacks
                    // there shows as a difference.
                    const int other = second.valid(atX, atY) ? qGray(second.pixel(atX, atY)) : 255;
                    // The differences keep their sign, so a stroke moved by a pixel within the
                    // block cancels out, while ink missing from the block or added to it adds up.
                    difference += one - other;
                    ink = ink || one < 128 || other < 128;
                }
            }
            // Blank blocks are left out of the count; otherwise the large white areas would make
            // any share look small.
            if (!ink)
                continue;
            ++inked;
            // The limit is 32 × 16 = 512 for the block's sum. Two black pixels against white make
            // 510 and pass as alike; three make 765 and count as differing.
            if (std::abs(difference) > 32 * block * block)
                ++differing;
        }
    }
    // Without ink in any block the result is 1, the worst share, so two blank pictures fail the
    // caller's limit instead of passing as equal.
    return inked > 0 ? double(differing) / inked : 1;
}

} // namespace

// Lets QTest::addColumn and QFETCH carry these lists. The macro specialises a Qt template, so it
// stands outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<TrialRow>)
Q_DECLARE_METATYPE(QList<ExpectedMark>)

class TestChart : public QObject
{
    Q_OBJECT

private slots:
    void marksStandAtTheFigures_data();
    void marksStandAtTheFigures();
    void valueAxisInOtherUnits();
    void barsAndMarksStayInsideTheFrame_data();
    void barsAndMarksStayInsideTheFrame();
    void eachLabelIsOneAnchoredText();
    void labelsUseTheRoomThereIs_data();
    void labelsUseTheRoomThereIs();
    void aLongTitleIsDrawnWhole_data();
    void aLongTitleIsDrawnWhole();
    void manyConditionsKeepThePictureBounded_data();
    void manyConditionsKeepThePictureBounded();
    void eachObserverKeepsAMarkOfTheirOwn_data();
    void eachObserverKeepsAMarkOfTheirOwn();
    void inABrowserTheSvgLooksLikeThePng_data();
    void inABrowserTheSvgLooksLikeThePng();
};

void TestChart::marksStandAtTheFigures_data()
{
    using O = PresentationOrder;
    QTest::addColumn<QList<TrialRow>>("rows");
    QTest::addColumn<QList<ExpectedMark>>("marks");
    QTest::addColumn<QList<int>>("squares"); // per column

    // A's ascending settings average (100 + 110) / 2 = 105 and its descending ones (180 + 170) / 2
    // = 175, with the PSE halfway at 140. B has ascending settings only, so its PSE is their mean,
    // (90 + 96) / 2 = 93, and it has no descending mark.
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
    // The values 255 and 0 check the scale at both ends. Each condition has a single setting, so
    // its PSE stands at the same height as the one series mark.
    QTest::newRow("only a descending setting, at the axis's ends")
        << QList<TrialRow>{setting("dark", O::Descending, 255, 0),
                           setting("light", O::Ascending, 0, 255)}
        << QList<ExpectedMark>{{0, descendingColour, 255},
                               {0, pseColour, 255},
                               {1, ascendingColour, 0},
                               {1, pseColour, 0}}
        << QList<int>{0, 255};
    // The trial has a final value of 100, yet it ended by a change of order, so that value must
    // not reach the chart.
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
    // The chart is at least two columns wide even for one condition or none, so the positions are
    // worked out for no fewer than two.
    const int columns = int(std::max<qsizetype>(conditions.size(), 2));

    // Each colour is checked even if no mark of it is expected, so a mark too many is found as
    // well as a missing one.
    for (const QColor &colour : {ascendingColour, descendingColour, pseColour}) {
        const QList<SvgMark> plotted = svg.plotted(colour);
        QList<ExpectedMark> expected;
        for (const ExpectedMark &mark : marks)
            if (mark.colour == colour)
                expected << mark;
        QCOMPARE(plotted.size(), expected.size()); // one mark per figure, no more
        for (const ExpectedMark &mark : expected) {
            // A mark is looked up by its column and height, not by its place in the list, so the
            // test does not depend on the order of drawing.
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
        // 12 % of a column in from its left edge: in a frame 400 wide with two columns, 24 to the
        // right of the edge for column 0 and 224 for column 1.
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
    // The axis runs from 10 to 90, so a chart that still assumed 0 to 255 would put the mark at
    // another height.
    chart.y = {QStringLiteral("比較刺激の正方形の輝度（cd/m²）"), 10, 90};
    // One point: in column 1, at 50, with a bar of 20 to either side.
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
    // The axis spans 90 - 10 = 80, so the bar's 20 is a quarter of the frame's height.
    const double quarter = svg.frame.height() / 4;
    // Halfway up the upper half of the bar, at the value 60, the column is dark. Six pixels beyond
    // its end at 70 it is light again, so the bar is neither missing nor too long.
    QVERIFY(png.pixelColor(x, int(svg.frame.center().y() - quarter / 2)).lightness() < 100);
    QVERIFY(png.pixelColor(x, int(svg.frame.center().y() - quarter - 6)).lightness() > 200);
}

void TestChart::barsAndMarksStayInsideTheFrame_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("spread"); // 0: no bar
    QTest::addColumn<bool>("cutAbove");
    QTest::addColumn<bool>("cutBelow");
    // 180.3 is the sample standard deviation of the settings 0 and 255. The bar would run from
    // -52.8 to 307.8, so both ends are cut and marked by arrowheads.
    QTest::newRow("settings of 0 and 255: a bar past both ends") << 127.5 << 180.3 << true << true;
    // 149 + 108.6 = 257.6 lies past 255, yet it is not cut: the frame has a little room beyond the
    // axis's end, so both caps are drawn.
    QTest::newRow("a bar a little past 255") << 149.0 << 108.6 << false << false;
    // 200 + 100 = 300 is cut above, while the lower end at 100 keeps its cap. The next row mirrors
    // this, with 30 - 50 = -20 cut below.
    QTest::newRow("a bar well past 255") << 200.0 << 100.0 << true << false;
    QTest::newRow("a bar past 0") << 30.0 << 50.0 << false << true;
    // Without a bar, this checks the mark alone: its whole outline, not only its centre, has to
    // stay in the frame when the value is at the axis's end.
    QTest::newRow("a mark at 255") << 255.0 << 0.0 << false << false;
    QTest::newRow("a mark at 0") << 0.0 << 0.0 << false << false;
}

void TestChart::barsAndMarksStayInsideTheFrame()
{
    QFETCH(double, value);
    QFETCH(double, spread);
    QFETCH(bool, cutAbove);
    QFETCH(bool, cutBelow);
    Chart chart;
    chart.title = QStringLiteral("観察者 P01");
    chart.columns = {QStringLiteral("A"), QStringLiteral("B")};
    chart.y = greyLevelAxis();
    // A single series in a colour that serves as its label: each mark or line of that colour
    // belongs to it. A spread of 0 is passed as no value at all, so that no bar is drawn.
    chart.series = {{QStringLiteral("PSE"),
                     MarkShape::TriangleDown,
                     ascendingColour,
                     6,
                     {{0, value, spread > 0 ? std::optional(spread) : std::nullopt, 0}}}};
    QImage png;
    const SvgPicture svg = pictureOf(chart, &png);
    QVERIFY2(svg.error.isEmpty(), qPrintable(svg.error));

    // Everything of the series left of the legend lies within the frame.
    const QList<SvgMark> plotted = svg.plotted(ascendingColour);
    QCOMPARE(plotted.size(), 1);
    QVERIFY(svg.frame.contains(plotted[0].bounds));
    int arrowsUp = 0, arrowsDown = 0, caps = 0;
    for (const SvgLine &line : svg.lines) {
        // Passes over other colours and the series' sample in the legend, which stands to the
        // right of the frame.
        if (line.stroke != ascendingColour || line.points[0].x() > svg.frame.right())
            continue;
        for (const QPointF &point : line.points)
            QVERIFY2(svg.frame.contains(point),
                     qPrintable(QStringLiteral("%1, %2").arg(point.x()).arg(point.y())));
        // The middle of the three points is the tip. As y grows downwards, a tip with a smaller y
        // than the first point points up.
        if (line.points.size() == 3) { // an open arrowhead, pointing past the end it stands for
            (line.points[1].y() < line.points[0].y() ? arrowsUp : arrowsDown) += 1;
        } else if (line.points.size() == 2 && line.points[0].y() == line.points[1].y()) {
            // A cap is level, so its two points share one y; the upright bar also has two points,
            // but at different heights, and is not counted.
            ++caps;
        }
    }
    QCOMPARE(arrowsUp, int(cutAbove));
    QCOMPARE(arrowsDown, int(cutBelow));
    // An end has either a cap or an arrowhead. With 200 ± 100 the upper end is cut, which leaves 2
    // - 1 = 1 cap; without a bar there is none.
    QCOMPARE(caps, spread > 0 ? 2 - int(cutAbove) - int(cutBelow) : 0);
    // In the PNG, nothing of it outside the frame: the bar's column is white just above and below.
    const int x = plotted[0].centre.toPoint().x();
    // Looks at the rows from 12 to 2 pixels above the frame and leaves out those next to its edge,
    // where the frame's own line may show.
    for (int y = int(svg.frame.top()) - 12; y < int(svg.frame.top()) - 1; ++y)
        QCOMPARE(png.pixelColor(x, y), QColor(Qt::white));
    for (int y = int(svg.frame.bottom()) + 2; y < int(svg.frame.bottom()) + 7; ++y)
        QCOMPARE(png.pixelColor(x, y), QColor(Qt::white));
}

void TestChart::eachLabelIsOneAnchoredText()
{
    using O = PresentationOrder;
    // One ascending and one descending setting, so that both series appear in the chart and in its
    // legend.
    const Chart chart = summaryChart(summarize({setting("dark", O::Ascending, 100, 140),
                                                setting("light", O::Descending, 180, 140)}),
                                     QStringLiteral("観察者 P01　セッション S1　ラン 1"));
    QImage png;
    const SvgPicture svg = pictureOf(chart, &png);
    QVERIFY2(svg.error.isEmpty(), qPrintable(svg.error));

    // The full list of what may be written: titles, column labels, the names of the series and of
    // the reference, and the axis's numbers. A new text in the chart has to be added here.
    QStringList expected{chart.title, chart.y.title, chart.columnTitle, chart.referenceName};
    expected << chart.columns;
    for (const ChartSeries &series : chart.series)
        expected << series.name;
    // The ticks stand at 0, 50, 100, 150, 200 and 250; the axis's end at 255 has no number.
    for (int tick = 0; tick <= 250; tick += 50)
        expected << QString::number(tick);
    QStringList texts;
    const QStringList installed = QFontDatabase::families();
    for (const SvgText &text : svg.texts) {
        // A wrapped label is one text of several lines; joined, they have to give the label back.
        texts << text.lines.join(QString());
        QVERIFY2(
            QStringList({QStringLiteral("start"), QStringLiteral("middle"), QStringLiteral("end")})
                .contains(text.anchor),
            qPrintable(text.anchor));
        // The font drawn with first, one a browser here finds; a generic family last.
        const QStringList families = text.family.split(QStringLiteral(", "));
        // A family name may stand in quotes in the SVG, while the font database lists it without
        // them.
        QVERIFY2(installed.contains(QString(families.first()).remove(u'\'')),
                 qPrintable(text.family));
        QCOMPARE(families.last(), QStringLiteral("sans-serif"));
    }
    // Sorting drops the order of drawing but keeps repeats, so a label written twice fails as much
    // as one left out.
    texts.sort();
    expected.sort();
    QCOMPARE(texts, expected); // each label whole, once
}

void TestChart::labelsUseTheRoomThereIs_data()
{
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<bool>("whole"); // or shortened in the middle
    QTest::newRow("stimulus values, given the room they need")
        << QStringList{QStringLiteral("200/140/60/255"), QStringLiteral("200/140/60/128")} << true;
    QTest::newRow("long labels that begin alike, wrapped")
        << QStringList{QStringLiteral("明るい周辺・大きい正方形・比較刺激は左"),
                       QStringLiteral("明るい周辺・大きい正方形・比較刺激は右")}
        << true;
    // 4 characters repeated 20 times make 80, and the labels differ only in the very last one. Cut
    // at the end, both would read the same, which is why the middle is what gives way.
    const QString beginning = QStringLiteral("暗い周辺").repeated(20);
    QTest::newRow("labels too long for three lines")
        << QStringList{beginning + QStringLiteral("・左"), beginning + QStringLiteral("・右")}
        << false;
}

void TestChart::labelsUseTheRoomThereIs()
{
    QFETCH(QStringList, labels);
    QFETCH(bool, whole);
    // A chart without any series is enough here, since only the column labels are looked at.
    Chart chart;
    chart.title = QStringLiteral("ラベル");
    chart.columns = labels;
    chart.y = greyLevelAxis();
    QImage png;
    const SvgPicture svg = pictureOf(chart, &png);
    QVERIFY2(svg.error.isEmpty(), qPrintable(svg.error));
    // The chart has two labels in each row of the table, so each has half of the frame.
    const double columnWidth = svg.frame.width() / double(labels.size());
    QStringList shown;
    for (qsizetype column = 0; column < labels.size(); ++column) {
        const QString &label = labels[column];
        const double middle = svg.frame.left() + (double(column) + 0.5) * columnWidth;
        // A column's label is the text below the frame whose anchor is within half a pixel of the
        // column's middle: for two columns, at a quarter and three quarters of the frame.
        const auto text = std::find_if(svg.texts.begin(), svg.texts.end(), [&](const SvgText &t) {
            return t.at.y() > svg.frame.bottom() && std::abs(t.at.x() - middle) < 0.5;
        });
        QVERIFY2(text != svg.texts.end(), qPrintable(label));
        QCOMPARE(text->anchor, QStringLiteral("middle"));
        QVERIFY(text->lines.size() <= 3);
        // Each line has to leave at least 4 pixels of its column free, so that neighbouring labels
        // do not run together.
        for (const double width : text->widths)
            QVERIFY2(width > 0 && width <= columnWidth - 4, qPrintable(text->lines.join(u'|')));
        const QString joined = text->lines.join(QString());
        if (whole) {
            QCOMPARE(joined, label);
        } else {
            // Exactly two parts means a single ellipsis. The first has to begin the label and the
            // second has to end it, so what was left out lies between them.
            const QStringList ends = joined.split(u'…');
            QCOMPARE(ends.size(), 2);
            QVERIFY2(label.startsWith(ends[0]) && label.endsWith(ends[1]), qPrintable(joined));
        }
        shown << joined;
    }
    shown.removeDuplicates();
    QCOMPARE(shown.size(), labels.size()); // told apart
}

void TestChart::aLongTitleIsDrawnWhole_data()
{
    // Observers' IDs and session labels have up to 64 letters each.
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("whole"); // or shortened in the middle
    QTest::newRow("a title that fits")
        << QStringLiteral("観察者 P01　セッション S1　ラン 1") << 1 << true;
    QTest::newRow("long names") << QStringLiteral("観察者 %1　セッション %2　ラン 1")
                                       .arg(QStringLiteral(
                                                "LightnessContrastPilotStudyAutumn2026Observer007"),
                                            QStringLiteral("20261215"))
                                << 2 << true;
    QTest::newRow("long names, in English")
        << QStringLiteral("Observer %1   Session %2   Run 1")
               .arg(QStringLiteral("LightnessContrastPilotStudyAutumn2026Observer007"),
                    QStringLiteral("20261215"))
        << 2 << true;
    // Two names of 64 letters each, in the wide letters W and M: even three lines cannot hold
    // them, so this title is shortened.
    QTest::newRow("the longest names, in English")
        << QStringLiteral("Observer %1   Session %2   Run 1")
               .arg(QString(64, u'W'), QString(64, u'M'))
        << 3 << false;
}

void TestChart::aLongTitleIsDrawnWhole()
{
    QFETCH(QString, title);
    QFETCH(int, lines);
    QFETCH(bool, whole);
    using O = PresentationOrder;
    const QList<ConditionSummary> conditions = summarize(
        {setting("dark", O::Ascending, 100, 140), setting("dark", O::Descending, 180, 140)});
    const Chart chart = summaryChart(conditions, title);
    QImage png;
    const SvgPicture svg = pictureOf(chart, &png);
    QVERIFY2(svg.error.isEmpty(), qPrintable(svg.error));
    // The title is the text above the frame.
    const auto shown = std::find_if(svg.texts.begin(), svg.texts.end(), [&](const SvgText &text) {
        return text.at.y() < svg.frame.top() && text.transform.isEmpty();
    });
    QVERIFY(shown != svg.texts.end());
    QCOMPARE(shown->anchor, QStringLiteral("middle"));
    QCOMPARE(shown->lines.size(), lines);
    // The text is anchored at its middle, so half of each line's width lies on either side of the
    // anchor and both edges have to be inside the picture.
    for (const double width : shown->widths)
        QVERIFY2(width > 0 && shown->at.x() - width / 2 >= 0 &&
                     shown->at.x() + width / 2 <= svg.size.width(),
                 qPrintable(QStringLiteral("%1 wide about %2, in a picture %3 wide")
                                .arg(width)
                                .arg(shown->at.x())
                                .arg(svg.size.width())));
    const QString joined = shown->lines.join(QString());
    if (whole) {
        // A line broken at a space loses it, so plain spaces are taken out of both sides before
        // comparing. The full-width spaces of the Japanese titles are kept and have to match.
        QCOMPARE(QString(joined).remove(u' '), QString(title).remove(u' '));
    } else {
        // Its lines are joined without the spaces they were broken at.
        const QStringList ends = joined.split(u'…');
        const QString unspaced = QString(title).remove(u' ');
        QCOMPARE(ends.size(), 2);
        QVERIFY2(unspaced.startsWith(QString(ends[0]).remove(u' ')) &&
                     unspaced.endsWith(QString(ends[1]).remove(u' ')),
                 qPrintable(joined));
    }
    // The plot moves down by the lines the title adds, and only then.
    const Chart plain = summaryChart(conditions, QStringLiteral("P"));
    QCOMPARE(chartSize(chart).width(), chartSize(plain).width());
    // Compares two answers: a title of one line must leave the height as it is, and one of two or
    // three lines must add to it.
    QCOMPARE(chartSize(chart).height() > chartSize(plain).height(), lines > 1);
    QCOMPARE(png.size(), chartSize(chart));
}

void TestChart::manyConditionsKeepThePictureBounded_data()
{
    QTest::addColumn<int>("conditions");
    QTest::newRow("one more than there is room for") << 31;
    QTest::newRow("3000 conditions") << 3000;
}

void TestChart::manyConditionsKeepThePictureBounded()
{
    QFETCH(int, conditions);
    QList<TrialRow> rows;
    // Each number is a condition's name, so every row makes a condition of its own with one
    // setting, and so one PSE mark if it is shown.
    for (int condition = 0; condition < conditions; ++condition)
        rows << setting(QString::number(condition), PresentationOrder::Ascending, 100, 140);
    const QString title = QStringLiteral("観察者 P01");
    const Chart chart = summaryChart(summarize(rows), title);
    // Taking the first rows needs at least mostChartColumns of them, so no row of the table may
    // have fewer conditions than that.
    const Chart room = summaryChart(summarize(rows.first(mostChartColumns)), title);
    QCOMPARE(chartSize(chart), chartSize(room)); // no larger than for as many as it shows

    QImage png;
    const SvgPicture svg = pictureOf(chart, &png);
    QVERIFY2(svg.error.isEmpty(), qPrintable(svg.error));
    QCOMPARE(png.size(), chartSize(chart)); // encoded whole
    QCOMPARE(svg.plotted(pseColour).size(), mostChartColumns);
    // The conditions left out are counted in a text of the chart, so that the reader knows it does
    // not show all of them.
    const QString more = QString::number(conditions - mostChartColumns);
    QVERIFY(std::any_of(svg.texts.begin(), svg.texts.end(), [&](const SvgText &text) {
        return text.lines.join(QString()).contains(QStringLiteral("ほか %1 条件").arg(more));
    }));
}

void TestChart::eachObserverKeepsAMarkOfTheirOwn_data()
{
    QTest::addColumn<int>("observers");
    QTest::newRow("3 observers") << 3;
    QTest::newRow("12 observers: as many as the legend names") << 12;
    QTest::newRow("100 observers") << 100;
}

void TestChart::eachObserverKeepsAMarkOfTheirOwn()
{
    QFETCH(int, observers);
    using O = PresentationOrder;
    // Observer i sets 60 + i in the dark and 220 − i in the light: no two at one height.
    GroupSummary group;
    QStringList names;
    for (int i = 0; i < observers; ++i) {
        SettingsTally settings;
        settings.add(setting("dark", O::Ascending, 60 + i, 140));
        settings.add(setting("light", O::Ascending, 220 - i, 140));
        // Padded to three digits, as in P007, so that the names sort in the order of their
        // numbers.
        names << QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0'));
        group.add(names.last(), settings);
    }
    QImage png;
    const SvgPicture svg = pictureOf(group.chart(QStringLiteral("観察者")), &png);
    QVERIFY2(svg.error.isEmpty(), qPrintable(svg.error));
    // The mean is told from the observers' dots by its fill alone, so no observer's mark may be
    // black.
    const QColor meanColour(0, 0, 0);
    const double columnWidth = svg.frame.width() / 2;

    QList<SvgMark> dots, means;
    for (const SvgMark &mark : svg.marks) {
        // Marks to the right of the frame are samples in the legend and are not counted as
        // plotted.
        if (mark.centre.x() < svg.frame.right())
            (mark.fill == meanColour ? means : dots) << mark;
    }
    // One dot for each observer in each of the two columns, and one mean in each column.
    QCOMPARE(dots.size(), 2 * observers);
    QCOMPARE(means.size(), 2);
    // Finds an observer by column and value. That is unambiguous only because no two observers
    // share a value in one column.
    const auto dotAt = [&](int column, double value) {
        return std::find_if(dots.begin(), dots.end(), [&](const SvgMark &mark) {
            return svg.columnAt(mark.centre.x(), 2) == column &&
                   std::abs(mark.centre.y() - svg.yOfGreyLevel(value)) < 0.01;
        });
    };
    QSet<QString> kinds;
    // To compare a dot with the mean sideways only, both bounds are given the same top and a
    // height of 1, so that they intersect exactly when their horizontal extents overlap, whatever
    // their heights in the chart.
    for (int i = 0; i < observers; ++i) {
        const auto dark = dotAt(0, 60 + i), light = dotAt(1, 220 - i);
        QVERIFY(dark != dots.end() && light != dots.end());
        // The same mark, in the same place of each column.
        QCOMPARE(kindOf(*light), kindOf(*dark));
        // The two places differ by exactly one column's width, so the observer keeps the same
        // offset within each column and can be followed from dark to light.
        QVERIFY(std::abs(light->centre.x() - dark->centre.x() - columnWidth) < 0.01);
        // Beside the mean, never behind it.
        for (const SvgMark &mean : means)
            QVERIFY(!QRectF(dark->bounds.left(), 0, dark->bounds.width(), 1)
                         .intersects(QRectF(mean.bounds.left(), 0, mean.bounds.width(), 1)));
        kinds << kindOf(*dark);
        // Named in the legend beside a sample of it, where the legend has room for all.
        const auto named = std::find_if(svg.texts.begin(), svg.texts.end(), [&](const SvgText &t) {
            // The whole text has to be the name, in one line, so a longer text that merely
            // contains it is not taken for the entry.
            return t.lines == QStringList{names[i]};
        });
        // With too many observers to name, none is named, not even the first ones; a text with
        // their number, checked after the loop, stands in.
        if (observers > GroupSummary::mostObserversNamed) {
            QVERIFY(named == svg.texts.end());
            continue;
        }
        QVERIFY2(named != svg.texts.end(), qPrintable(names[i]));
        // The sample lies between the frame and the name, within 8 pixels of its height, and has
        // the same fill, corners and direction as the dots.
        QVERIFY(std::any_of(svg.marks.begin(), svg.marks.end(), [&](const SvgMark &mark) {
            return mark.centre.x() > svg.frame.right() && mark.centre.x() < named->at.x() &&
                   std::abs(mark.centre.y() - named->at.y()) < 8 && kindOf(mark) == kindOf(*dark);
        }));
    }
    // There are 20 kinds of mark: 3 observers give 3 and 12 give 12, while 100 share 20, so from
    // the 21st on only the place in the column tells them apart.
    QCOMPARE(kinds.size(), std::min(observers, 20)); // told apart
    if (observers > GroupSummary::mostObserversNamed)
        QVERIFY(std::any_of(svg.texts.begin(), svg.texts.end(), [&](const SvgText &text) {
            return text.lines.join(QString()).contains(
                QStringLiteral("観察者 %1 人").arg(observers));
        }));

    // Spread sideways over their column, each observer a place of their own in it, so that dots
    // of like settings do not cover one another.
    for (int column = 0; column < 2; ++column) {
        QList<double> places;
        for (const SvgMark &dot : std::as_const(dots)) {
            if (svg.columnAt(dot.centre.x(), 2) == column)
                places << dot.centre.x();
        }
        // Once sorted, the closest places are neighbours, so comparing each with the one before it
        // covers all pairs.
        std::sort(places.begin(), places.end());
        QCOMPARE(places.size(), observers);
        for (qsizetype i = 1; i < places.size(); ++i)
            QVERIFY2(places[i] - places[i - 1] > 0.01,
                     qPrintable(QStringLiteral("two observers at %1").arg(places[i])));
    }

    // The mean and its bar drawn after every dot, and seen in the PNG.
    int lastDot = 0;
    // `order` grows with the order of drawing, and what is drawn later covers what came before.
    // The highest value among the dots is the one the mean has to exceed.
    for (const SvgMark &dot : std::as_const(dots))
        lastDot = std::max(lastDot, dot.order);
    for (const SvgMark &mean : std::as_const(means)) {
        QVERIFY(mean.order > lastDot);
        // Had a dot been painted over the mean, its colour would show at this pixel.
        QCOMPARE(png.pixelColor(mean.centre.toPoint()), meanColour);
    }
    int bars = 0;
    for (const SvgLine &line : svg.lines) {
        // Takes in every black line that begins left of the frame's right edge, so an axis or
        // frame line in the mean's colour drawn before the dots would fail here too.
        if (line.stroke == meanColour && line.points[0].x() < svg.frame.right()) {
            QVERIFY(line.order > lastDot);
            ++bars;
        }
    }
    // At least one line for each of the two means; any caps add to the count.
    QVERIFY(bars >= 2);
}

void TestChart::inABrowserTheSvgLooksLikeThePng_data()
{
    QTest::addColumn<bool>("group");
    QTest::newRow("a session: bars past both ends, a mark at 255, long labels") << false;
    QTest::newRow("the group's picture of 100 observers") << true;
}

void TestChart::inABrowserTheSvgLooksLikeThePng()
{
    // Opened in a browser, the SVG shows what the PNG shows: each text where the PNG has it, in
    // its size, and nothing beyond the picture. Glyphs placed one run at a time for Qt's own
    // fonts, as Qt's SVG writer does, differ in 12-18 % of the blocks with ink; the labels as the
    // program writes them, in under half a percent (the browser's own smoothing).
    QFETCH(bool, group);
#ifndef Q_OS_LINUX
    QSKIP("Chromium is looked for on Linux only");
#endif
    // A missing browser is a failure and not a skip, so that the comparison cannot drop out
    // unnoticed on Linux.
    if (QStandardPaths::findExecutable(QStringLiteral("chromium")).isEmpty())
        QFAIL("Chromium is needed (scripts/setup.sh installs it)");
    using O = PresentationOrder;
    Chart chart;
    if (group) {
        GroupSummary summary;
        for (int i = 0; i < 100; ++i) {
            SettingsTally settings;
            // Dark settings run from 130 to 169 and light ones from 100 to 129, so 2 to 4
            // observers share each value and their dots stand side by side at one height.
            settings.add(setting("dark", O::Ascending, 130 + i % 40, 140));
            settings.add(setting("light", O::Descending, 100 + i % 30, 140));
            summary.add(QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')), settings);
        }
        chart = summary.chart(QStringLiteral("観察者 100 人"));
    } else {
        // The two labels differ only in the middle, in "left" and "right", and are long for a
        // column, which puts wrapped text into the comparison.
        const QString left = QStringLiteral("200/140/60/comparison left/first series");
        const QString right = QStringLiteral("200/140/60/comparison right/first series");
        // 0 and 255 give a bar past both ends of the axis; two settings of 255 put a mark at its
        // very top.
        chart = summaryChart(summarize({setting("settings of 0 and 255", O::Ascending, 0, 140),
                                        setting("settings of 0 and 255", O::Descending, 255, 140),
                                        setting("at 255", O::Ascending, 255, 140),
                                        setting("at 255", O::Descending, 255, 140),
                                        setting(left, O::Ascending, 100, 140),
                                        setting(right, O::Ascending, 120, 140)}),
                             QStringLiteral("観察者 P01　セッション S1　ラン 1"));
    }
    QTemporaryDir folder;
    const QString svg = folder.filePath(QStringLiteral("chart.svg"));
    QFile file(svg);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(chartSvg(chart)) > 0);
    // Chromium opens the file by its path, so everything has to be written out before it starts.
    file.close();
    const QImage png = QImage::fromData(chartPng(chart), "PNG");
    QVERIFY(!png.isNull());

    QString error;
    // The window has the PNG's size, at a scale factor of 1, so that pixels of the two pictures
    // correspond one to one.
    const QImage shown = inChromium(svg, png.size(), &error);
    QVERIFY2(!shown.isNull(), qPrintable(error));
    const double differing = differingBlocks(png, shown);
    // The limit of 2 % lies well between the two cases described above: under 0.5 % from smoothing
    // alone, and 12 % or more once glyphs are misplaced.
    QVERIFY2(
        differing <= 0.02,
        qPrintable(
            QStringLiteral("%1 % of the blocks with ink differ").arg(differing * 100, 0, 'f', 2)));
}

// The full application is needed and not the guiless one, because this test uses fonts, both to
// draw the charts and through QFontDatabase.
QTEST_MAIN(TestChart)
#include "tst_chart.moc"

#include "plot/chart.h"

#include "platform/failure.h"
#include "platform/translation.h"
#include "plot/picture_text.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPolygonF>
#include <QSvgGenerator>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr double narrowestColumn = 110;
constexpr double widestColumn = 200;
constexpr int mostLabelLines = 3;
constexpr double axisHeight = 340; // from the value axis's start to its end
// Between the axis's ends and the frame: room for a mark at either end to be drawn whole inside.
constexpr double inset = 10;
constexpr double leftMargin = 84;
constexpr double topMargin = 56;
constexpr double titleMiddle = 23;
constexpr double legendWidth = 250;
constexpr double legendLine = 24;
constexpr double referenceHalfWidth = 0.42; // of a column
const QColor ink(30, 30, 30);
const QColor grid(220, 220, 220);
const QColor referenceColour(213, 94, 0);

QFont font(int pixels, bool bold = false)
{
    // The window's families: the first where it exists, IPAPGothic, drawn to the same metrics,
    // on Debian.
    QFont chosen;
    chosen.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")});
    chosen.setPixelSize(pixels);
    chosen.setBold(bold);
    return chosen;
}

// A step of 1, 2 or 5 times a power of ten that gives five or six intervals: 50 for 0–255.
double tickStep(double range)
{
    const double rough = range / 6;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double multiple : {1.0, 2.0, 5.0})
        if (multiple * power >= rough)
            return multiple * power;
    return 10 * power;
}

QString tickText(double value, double step)
{
    const int decimals = step >= 1 ? 0 : int(std::ceil(-std::log10(step)));
    return QString::number(value, 'f', decimals);
}

// The lines of `text` broken to `width`, between words where it has them.
QStringList wrapped(const QString &text, const QFont &font, double width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// A column's label in at most three lines of `width`: whole where it fits, otherwise shortened in
// the middle, so that labels that begin alike still differ where they end.
QStringList labelLines(const QString &label, const QFont &font, double width)
{
    const QFontMetricsF metrics(font);
    if (metrics.horizontalAdvance(label) <= width)
        return {label};
    QStringList lines = wrapped(label, font, width);
    for (double room = mostLabelLines * width; lines.size() > mostLabelLines; room -= width / 8)
        lines = wrapped(metrics.elidedText(label, Qt::ElideMiddle, room), font, width);
    return lines;
}

// Each shape's corners average to its centre, so that the value is where the eye puts it.
void drawMark(QPainter &painter, MarkShape shape, const QPointF &centre, double radius)
{
    switch (shape) {
    case MarkShape::Circle:
        painter.drawEllipse(centre, radius, radius);
        return;
    case MarkShape::TriangleUp:
        painter.drawPolygon(QPolygonF{centre + QPointF(0, -radius * 1.2),
                                      centre + QPointF(radius * 1.04, radius * 0.6),
                                      centre + QPointF(-radius * 1.04, radius * 0.6)});
        return;
    case MarkShape::TriangleDown:
        painter.drawPolygon(QPolygonF{centre + QPointF(0, radius * 1.2),
                                      centre + QPointF(radius * 1.04, -radius * 0.6),
                                      centre + QPointF(-radius * 1.04, -radius * 0.6)});
        return;
    case MarkShape::Diamond:
        painter.drawPolygon(
            QPolygonF{centre + QPointF(0, -radius * 1.3), centre + QPointF(radius * 1.3, 0),
                      centre + QPointF(0, radius * 1.3), centre + QPointF(-radius * 1.3, 0)});
        return;
    }
}

// One end of a bar at `y`, reached from `inward` (+1 below it, −1 above): a cap across it, or,
// where the frame cut the bar short, an open arrowhead that points on past it.
void drawBarEnd(QPainter &painter, double x, double y, double inward, bool cut)
{
    if (cut)
        painter.drawPolyline(QPolygonF{QPointF(x - 4, y + inward * 5), QPointF(x, y),
                                       QPointF(x + 4, y + inward * 5)});
    else
        painter.drawLine(QPointF(x - 5, y), QPointF(x + 5, y));
}

// Where everything stands, worked out once for the PNG and the SVG alike.
class Layout
{
public:
    explicit Layout(const Chart &chart) : m_chart(chart)
    {
        m_columns = std::min(chart.columns.size(), mostChartColumns);
        // Each column as wide as its longest label needs, within bounds; longer ones wrap.
        const QFontMetricsF metrics(labelFont);
        double longest = 0;
        for (qsizetype column = 0; column < m_columns; ++column)
            longest = std::max(longest, metrics.horizontalAdvance(chart.columns[column]));
        m_columnWidth = std::clamp(std::ceil(longest) + 12, narrowestColumn, widestColumn);
        qsizetype lines = 1;
        for (qsizetype column = 0; column < m_columns; ++column) {
            m_labels << labelLines(chart.columns[column], labelFont, m_columnWidth - 8);
            lines = std::max(lines, m_labels.last().size());
        }
        const double drawnColumns = double(std::max<qsizetype>(m_columns, 2));
        const double width = leftMargin + drawnColumns * m_columnWidth + 24 + legendWidth;
        // A title wider than the picture (observers' and sessions' names have up to 64 letters
        // each) wraps as a label does, and the plot moves down by the lines it adds.
        m_titleLines = labelLines(chart.title, titleFont, width - 24);
        const double titleBelow =
            double(m_titleLines.size() - 1) * QFontMetricsF(titleFont).lineSpacing();
        m_frame = QRectF(leftMargin, topMargin + titleBelow, drawnColumns * m_columnWidth,
                         axisHeight + 2 * inset);
        m_labelsBottom = m_frame.bottom() + 8 + double(lines) * metrics.lineSpacing();
        m_size = QSize(int(width), int(std::ceil(m_labelsBottom + 44)));
    }

    [[nodiscard]] QSize size() const { return m_size; }

    void paintGraphics(QPainter &painter) const
    {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(QRectF(QPointF(0, 0), m_size), Qt::white);
        painter.setPen(QPen(grid, 1));
        for (const double tick : ticks())
            painter.drawLine(QPointF(m_frame.left(), yOf(tick)),
                             QPointF(m_frame.right(), yOf(tick)));
        // The frame: the one rectangle of the picture besides its background.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ink, 1));
        painter.drawRect(m_frame);

        // Every mark stays inside the frame; a bar that would leave it ends in an arrowhead.
        painter.save();
        painter.setClipRect(m_frame);
        painter.setPen(QPen(referenceColour, 3, Qt::SolidLine, Qt::FlatCap));
        for (qsizetype column = 0; column < std::min(m_columns, m_chart.references.size());
             ++column) {
            if (const std::optional<double> reference = m_chart.references[column])
                painter.drawLine(QPointF(xOf(column, -referenceHalfWidth), yOf(*reference)),
                                 QPointF(xOf(column, referenceHalfWidth), yOf(*reference)));
        }
        const double top = m_frame.top() + 2, bottom = m_frame.bottom() - 2;
        for (const ChartSeries &series : m_chart.series) {
            painter.setPen(QPen(series.colour, 1.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            for (const ChartPoint &point : series.points) {
                if (point.column >= m_columns || !point.spread)
                    continue;
                const double x = xOf(point.column, point.offset);
                const double high = yOf(point.value + *point.spread);
                const double low = yOf(point.value - *point.spread);
                painter.drawLine(QPointF(x, std::max(high, top)),
                                 QPointF(x, std::min(low, bottom)));
                drawBarEnd(painter, x, std::max(high, top), 1, high < top);
                drawBarEnd(painter, x, std::min(low, bottom), -1, low > bottom);
            }
            painter.setPen(QPen(series.colour, 1.5));
            painter.setBrush(series.colour);
            for (const ChartPoint &point : series.points)
                if (point.column < m_columns)
                    drawMark(painter, series.shape,
                             QPointF(xOf(point.column, point.offset), yOf(point.value)),
                             series.radius);
        }
        painter.restore();

        // The legend's samples.
        QPointF at = legendTopLeft();
        for (const ChartSeries &series : m_chart.series) {
            if (series.name.isEmpty())
                continue;
            painter.setPen(QPen(series.colour, 1.5));
            painter.setBrush(series.colour);
            drawMark(painter, series.shape, at + QPointF(12, 0), series.radius);
            at.ry() += legendLine;
        }
        if (!m_chart.referenceName.isEmpty()) {
            painter.setPen(QPen(referenceColour, 3, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(at, at + QPointF(24, 0));
        }
    }

    [[nodiscard]] QList<PictureText> texts() const
    {
        QList<PictureText> texts;
        const auto add = [&](const QStringList &lines, const QPointF &at, Qt::AlignmentFlag anchor,
                             const QFont &font, double angle = 0) {
            texts.append({lines, at, anchor, font, ink, angle});
        };
        const QFont tickFont = font(12);
        const QFontMetricsF title(titleFont), tick(tickFont), label(labelFont);
        add(m_titleLines, QPointF(m_size.width() / 2.0, titleMiddle + centred(title)),
            Qt::AlignHCenter, titleFont);
        const double step = tickStep(m_chart.y.to - m_chart.y.from);
        for (const double value : ticks())
            add({tickText(value, step)},
                QPointF(m_frame.left() - 8, yOf(value) + tick.ascent() / 2 - 1), Qt::AlignRight,
                tickFont);
        add({m_chart.y.title}, QPointF(20 + centred(label), m_frame.center().y()), Qt::AlignHCenter,
            labelFont, -90);
        for (qsizetype column = 0; column < m_columns; ++column)
            add(m_labels[column], QPointF(xOf(column, 0), m_frame.bottom() + 8 + label.ascent()),
                Qt::AlignHCenter, labelFont);
        add({m_chart.columnTitle},
            QPointF(m_size.width() / 2.0, m_labelsBottom + 20 + centred(label)), Qt::AlignHCenter,
            labelFont);

        QPointF at = legendTopLeft() + QPointF(30, label.ascent() / 2 - 1);
        const double room = legendWidth - 40;
        for (const ChartSeries &series : m_chart.series) {
            if (series.name.isEmpty())
                continue;
            add({label.elidedText(series.name, Qt::ElideRight, room)}, at, Qt::AlignLeft,
                labelFont);
            at.ry() += legendLine;
        }
        if (!m_chart.referenceName.isEmpty()) {
            add({label.elidedText(m_chart.referenceName, Qt::ElideRight, room)}, at, Qt::AlignLeft,
                labelFont);
            at.ry() += legendLine;
        }
        for (const QString &note : m_chart.notes) {
            const QStringList lines = wrapped(note, labelFont, room + 30);
            add(lines, at - QPointF(30, 0), Qt::AlignLeft, labelFont);
            at.ry() += double(lines.size()) * label.lineSpacing() + 6;
        }
        return texts;
    }

private:
    // From a text's vertical centre to its baseline.
    static double centred(const QFontMetricsF &metrics)
    {
        return (metrics.ascent() - metrics.descent()) / 2;
    }

    [[nodiscard]] double yOf(double value) const
    {
        return m_frame.bottom() - inset -
               (value - m_chart.y.from) / (m_chart.y.to - m_chart.y.from) * axisHeight;
    }

    [[nodiscard]] double xOf(qsizetype column, double offset) const
    {
        return m_frame.left() + (double(column) + 0.5 + offset) * m_columnWidth;
    }

    [[nodiscard]] QList<double> ticks() const
    {
        const double step = tickStep(m_chart.y.to - m_chart.y.from);
        QList<double> ticks;
        for (double tick = std::ceil(m_chart.y.from / step) * step;
             tick <= m_chart.y.to + step * 1e-9; tick += step)
            ticks << tick;
        return ticks;
    }

    [[nodiscard]] QPointF legendTopLeft() const
    {
        return QPointF(m_frame.right() + 24, m_frame.top() + 12);
    }

    const Chart &m_chart;
    const QFont labelFont = font(13);
    const QFont titleFont = font(16, true);
    QStringList m_titleLines;
    qsizetype m_columns = 0;
    double m_columnWidth = narrowestColumn;
    QList<QStringList> m_labels;
    QRectF m_frame;
    double m_labelsBottom = 0;
    QSize m_size;
};

Failure cannotDraw(const char *format, const QString &reason)
{
    return Failure(
        translated("Chart", "図（%1）を作れません: %2").arg(QLatin1String(format), reason));
}

} // namespace

QSize chartSize(const Chart &chart)
{
    return Layout(chart).size();
}

QByteArray chartSvg(const Chart &chart)
{
    const Layout layout(chart);
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&bytes);
    generator.setSize(layout.size());
    generator.setViewBox(QRect(QPoint(0, 0), layout.size()));
    // A browser's pixel is a 96th of an inch: so it opens as large as the PNG.
    generator.setResolution(96);
    generator.setTitle(chart.title);
    QPainter painter;
    if (!painter.begin(&generator))
        throw cannotDraw("SVG", translated("Chart", "描き始められません"));
    layout.paintGraphics(painter);
    painter.end();
    // The labels above the graphics, as in the PNG.
    QByteArray svg = bytes.data();
    const qsizetype end = svg.lastIndexOf("</svg>");
    if (end < 0)
        throw cannotDraw("SVG", translated("Chart", "終わりの </svg> がありません"));
    QByteArray texts;
    for (const PictureText &text : layout.texts())
        texts += svgText(text);
    return svg.insert(end, texts);
}

QByteArray chartPng(const Chart &chart)
{
    const Layout layout(chart);
    QImage image(layout.size(), QImage::Format_RGB32);
    if (image.isNull())
        throw cannotDraw("PNG", translated("Chart", "%1 × %2 ピクセルの画像の場所を取れません")
                                    .arg(layout.size().width())
                                    .arg(layout.size().height()));
    QPainter painter(&image);
    layout.paintGraphics(painter);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const PictureText &text : layout.texts())
        paintText(painter, text);
    painter.end();
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    QImageWriter writer(&bytes, "PNG");
    // Qt's quality 80 is zlib's fastest level: for flat colours a file no larger than the default
    // level's, in half the time, which a trial's end waits for.
    writer.setQuality(80);
    if (!writer.write(image))
        throw cannotDraw("PNG", writer.errorString());
    return bytes.data();
}

#include "plot/chart.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>

namespace {

constexpr double columnWidth = 110;
constexpr double plotHeight = 340;
constexpr double leftMargin = 84;
constexpr double topMargin = 56;
constexpr double bottomMargin = 84;
constexpr double legendWidth = 250;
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

void paintLegend(QPainter &painter, const QPointF &topLeft, const Chart &chart)
{
    painter.setFont(font(13));
    const QFontMetricsF metrics(painter.font());
    const double line = 26;
    QPointF at = topLeft;
    const auto label = [&](const QString &text) {
        painter.setPen(ink);
        painter.drawText(QPointF(at.x() + 30, at.y() + metrics.ascent() / 2 - 1),
                         metrics.elidedText(text, Qt::ElideRight, legendWidth - 40));
        at.ry() += line;
    };
    for (const ChartSeries &series : chart.series) {
        painter.setPen(QPen(series.colour, 1.5));
        painter.setBrush(series.colour);
        drawMark(painter, series.shape, at + QPointF(12, 0), series.radius);
        label(series.name);
    }
    if (!chart.referenceName.isEmpty()) {
        painter.setPen(QPen(referenceColour, 3, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(at + QPointF(0, 0), at + QPointF(24, 0));
        label(chart.referenceName);
    }
}

} // namespace

QSize chartSize(const Chart &chart)
{
    const double columns = double(std::max<qsizetype>(chart.columns.size(), 2));
    return QSize(int(leftMargin + columns * columnWidth + 24 + legendWidth),
                 int(topMargin + plotHeight + bottomMargin));
}

void paintChart(QPainter &painter, const QRectF &area, const Chart &chart)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(area, Qt::white);
    const double columns = double(std::max<qsizetype>(chart.columns.size(), 2));
    const QRectF plot(area.left() + leftMargin, area.top() + topMargin, columns * columnWidth,
                      plotHeight);
    const double span = chart.y.to - chart.y.from;
    const auto yOf = [&](double value) {
        return plot.bottom() - (value - chart.y.from) / span * plot.height();
    };
    const auto xOf = [&](qsizetype column, double offset) {
        return plot.left() + (double(column) + 0.5 + offset) * columnWidth;
    };

    // The title, and the value axis with its grid.
    painter.setPen(ink);
    painter.setFont(font(16, true));
    painter.drawText(QRectF(area.left(), area.top() + 8, area.width(), 30), Qt::AlignCenter,
                     chart.title);
    painter.setFont(font(12));
    const QFontMetricsF small(painter.font());
    const double step = tickStep(span);
    for (double tick = std::ceil(chart.y.from / step) * step; tick <= chart.y.to + step * 1e-9;
         tick += step) {
        const double y = yOf(tick);
        painter.setPen(QPen(grid, 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(ink);
        const QString text = tickText(tick, step);
        painter.drawText(
            QPointF(plot.left() - 8 - small.horizontalAdvance(text), y + small.ascent() / 2 - 1),
            text);
    }
    painter.setFont(font(13));
    painter.save();
    painter.translate(area.left() + 20, plot.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-plot.height() / 2, -12, plot.height(), 24), Qt::AlignCenter,
                     chart.y.title);
    painter.restore();

    // The columns' labels, and their title.
    const QFontMetricsF labels(painter.font());
    for (qsizetype column = 0; column < chart.columns.size(); ++column)
        painter.drawText(QRectF(xOf(column, -0.5), plot.bottom() + 8, columnWidth, 22),
                         Qt::AlignCenter,
                         labels.elidedText(chart.columns[column], Qt::ElideRight, columnWidth - 8));
    painter.drawText(QRectF(area.left(), plot.bottom() + 40, area.width(), 24), Qt::AlignCenter,
                     chart.columnTitle);

    // The frame: the one rectangle of the picture besides its background.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ink, 1));
    painter.drawRect(plot);

    // Marks near an edge are drawn whole; values far outside the axis are cut off.
    painter.setClipRect(plot.adjusted(-12, -12, 12, 12));
    painter.setPen(QPen(referenceColour, 3, Qt::SolidLine, Qt::FlatCap));
    for (qsizetype column = 0; column < chart.references.size(); ++column) {
        if (const std::optional<double> reference = chart.references[column]) {
            const double y = yOf(*reference);
            painter.drawLine(QPointF(xOf(column, -referenceHalfWidth), y),
                             QPointF(xOf(column, referenceHalfWidth), y));
        }
    }
    for (const ChartSeries &series : chart.series) {
        for (const ChartPoint &point : series.points) {
            const double x = xOf(point.column, point.offset);
            if (point.spread) {
                painter.setPen(QPen(series.colour, 1.5, Qt::SolidLine, Qt::FlatCap));
                const double top = yOf(point.value + *point.spread);
                const double bottom = yOf(point.value - *point.spread);
                painter.drawLine(QPointF(x, top), QPointF(x, bottom));
                painter.drawLine(QPointF(x - 5, top), QPointF(x + 5, top));
                painter.drawLine(QPointF(x - 5, bottom), QPointF(x + 5, bottom));
            }
        }
        painter.setPen(QPen(series.colour, 1.5));
        painter.setBrush(series.colour);
        for (const ChartPoint &point : series.points)
            drawMark(painter, series.shape,
                     QPointF(xOf(point.column, point.offset), yOf(point.value)), series.radius);
    }
    painter.setClipping(false);

    paintLegend(painter, QPointF(plot.right() + 24, plot.top() + 12), chart);
    painter.restore();
}

QByteArray chartSvg(const Chart &chart)
{
    const QSize size = chartSize(chart);
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&bytes);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setTitle(chart.title);
    QPainter painter(&generator);
    paintChart(painter, QRectF(QPointF(0, 0), size), chart);
    painter.end();
    return bytes.data();
}

QByteArray chartPng(const Chart &chart)
{
    QImage image(chartSize(chart), QImage::Format_RGB32);
    QPainter painter(&image);
    paintChart(painter, image.rect(), chart);
    painter.end();
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    // Qt's quality 80 is zlib's fastest level: for flat colours a file no larger than the default
    // level's, in half the time, which a trial's end waits for.
    image.save(&bytes, "PNG", 80);
    return bytes.data();
}

#pragma once

// A chart of values in columns, one column per category: marks with an optional bar of ± a
// spread, a short horizontal reference mark per column, axis titles and a legend. It knows
// nothing of the experiment: the caller names the columns, the series and the axis, in any unit.
// Its size is bounded: at most `mostChartColumns` columns, each label in at most three lines.

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

enum class MarkShape { Circle, TriangleUp, TriangleDown, Diamond };

struct ChartPoint
{
    qsizetype column = 0;
    double value = 0;
    std::optional<double> spread; // drawn as a bar from value − spread to value + spread
    double offset = 0;            // across the column: −0.5 its left edge, 0.5 its right
};

struct ChartSeries
{
    QString name; // in the legend; none: not there
    MarkShape shape = MarkShape::Circle;
    QColor colour;
    double radius = 6; // pixels
    QList<ChartPoint> points;
};

struct ChartAxis
{
    QString title; // with its unit
    double from = 0;
    double to = 255;
};

struct Chart
{
    QString title;
    QStringList columns; // labels under the columns, left to right
    QString columnTitle;
    ChartAxis y;
    QString referenceName;                   // in the legend
    QList<std::optional<double>> references; // per column; none: no mark
    QList<ChartSeries> series;               // drawn in this order, the last on top
    QStringList notes;                       // under the legend
};

// The columns a chart has room for; a caller with more leaves the rest out and says so in a note.
constexpr qsizetype mostChartColumns = 30;

// A size that gives each column room for its label.
[[nodiscard]] QSize chartSize(const Chart &chart);
// The chart at its size, as an SVG document and as a PNG picture. Throws a Failure when the
// picture cannot be made whole, so that no file is replaced by a part of one.
[[nodiscard]] QByteArray chartSvg(const Chart &chart);
[[nodiscard]] QByteArray chartPng(const Chart &chart);

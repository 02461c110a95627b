#include "analysis/summary_chart.h"

#include "platform/translation.h"

Chart summaryChart(const QList<ConditionSummary> &conditions, const QString &title,
                   std::optional<ChartAxis> luminanceAxis)
{
    Chart chart;
    chart.title = title;
    chart.columnTitle = conditionAxisTitle();
    chart.y = luminanceAxis.value_or(greyLevelAxis());
    chart.referenceName = translated("SummaryChart", "テスト刺激の正方形");
    ChartSeries ascending{translated("SummaryChart", "上昇系列の平均"),
                          MarkShape::TriangleUp,
                          QColor(0, 114, 178),
                          6,
                          {}};
    ChartSeries descending{translated("SummaryChart", "下降系列の平均"),
                           MarkShape::TriangleDown,
                           QColor(230, 159, 0),
                           6,
                           {}};
    ChartSeries pse{translated("SummaryChart", "主観的等価点（± 1 SD）"),
                    MarkShape::Circle,
                    QColor(0, 0, 0),
                    6,
                    {}};
    for (const ConditionSummary &condition :
         conditions.first(shownColumns(conditions.size(), chart))) {
        const qsizetype column = chart.columns.size();
        chart.columns << conditionName(condition);
        // The same figures in cd/m², where the picture is in cd/m².
        ConditionLuminance figures{
            condition.testSquare ? std::optional(double(*condition.testSquare)) : std::nullopt,
            condition.ascendingMean,
            condition.descendingMean,
            condition.pse,
            condition.sd,
            condition.constantError};
        if (luminanceAxis)
            figures = condition.luminance.value_or(ConditionLuminance{});
        chart.references << figures.testSquare;
        if (figures.ascendingMean)
            ascending.points.append({column, *figures.ascendingMean, std::nullopt, -0.25});
        if (figures.descendingMean)
            descending.points.append({column, *figures.descendingMean, std::nullopt, 0.25});
        if (figures.pse)
            pse.points.append({column, *figures.pse, figures.sd, 0});
    }
    chart.series = {ascending, descending, pse};
    return chart;
}

QString conditionName(const ConditionSummary &condition)
{
    if (!condition.label.isEmpty())
        return condition.label;
    return QStringList{summaryWhole(condition.testSurround), summaryWhole(condition.testSquare),
                       summaryWhole(condition.testSide), summaryWhole(condition.comparisonSurround)}
        .join(u'/');
}

ChartAxis greyLevelAxis()
{
    return {translated("SummaryChart", "比較刺激の正方形の明るさ（階調）"), 0, 255};
}

ChartAxis luminanceAxis(double brightest)
{
    return {translated("SummaryChart", "比較刺激の正方形の輝度（cd/m²）"), 0, brightest};
}

QString conditionAxisTitle()
{
    return translated("SummaryChart",
                      "条件（ラベルがなければ テスト周辺/テスト正方形/一辺/比較周辺）");
}

qsizetype shownColumns(qsizetype conditions, Chart &chart)
{
    if (conditions <= mostChartColumns)
        return conditions;
    chart.notes << translated("SummaryChart", "ほか %n 条件は図になく、表にだけあります", nullptr,
                              int(conditions - mostChartColumns));
    return mostChartColumns;
}

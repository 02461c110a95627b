#include "recording/summary_chart.h"

Chart summaryChart(const QList<ConditionSummary> &conditions, const QString &title)
{
    Chart chart;
    chart.title = title;
    chart.columnTitle = conditionAxisTitle();
    chart.y = greyLevelAxis();
    chart.referenceName = QStringLiteral("テスト刺激の正方形");
    ChartSeries ascending{
        QStringLiteral("上昇系列の平均"), MarkShape::TriangleUp, QColor(0, 114, 178), 6, {}};
    ChartSeries descending{
        QStringLiteral("下降系列の平均"), MarkShape::TriangleDown, QColor(230, 159, 0), 6, {}};
    ChartSeries pse{
        QStringLiteral("主観的等価点（± 1 SD）"), MarkShape::Circle, QColor(0, 0, 0), 6, {}};
    for (const ConditionSummary &condition : conditions) {
        const qsizetype column = chart.columns.size();
        chart.columns << conditionName(condition);
        chart.references << (condition.testSquare ? std::optional(double(*condition.testSquare))
                                                  : std::nullopt);
        if (condition.ascendingMean)
            ascending.points.append({column, *condition.ascendingMean, std::nullopt, -0.25});
        if (condition.descendingMean)
            descending.points.append({column, *condition.descendingMean, std::nullopt, 0.25});
        if (condition.pse)
            pse.points.append({column, *condition.pse, condition.sd, 0});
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
    return {QStringLiteral("比較刺激の正方形の明るさ（階調）"), 0, 255};
}

QString conditionAxisTitle()
{
    return QStringLiteral("条件（ラベルがなければ テスト周辺/テスト正方形/一辺/比較周辺）");
}

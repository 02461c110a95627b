#pragma once

#include "plot/chart.h"
#include "recording/summary.h"

// The session's picture, from the summary's figures: per condition, in the summary's order, the
// ascending and the descending mean, the PSE with a bar of ± one SD, and the test square.
[[nodiscard]] Chart summaryChart(const QList<ConditionSummary> &conditions, const QString &title);

// What a column is called: the condition's label, or its stimulus values.
[[nodiscard]] QString conditionName(const ConditionSummary &condition);
// The value axis of grey levels, 0–255.
[[nodiscard]] ChartAxis greyLevelAxis();
// Under the columns: what their names mean.
[[nodiscard]] QString conditionAxisTitle();

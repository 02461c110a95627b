#pragma once

#include "analysis/summary.h"
#include "plot/chart.h"

// The session's picture, from the summary's figures: per condition, in the summary's order, the
// ascending and the descending mean, the PSE with a bar of ± one SD, and the test square. In
// grey levels, or, given an axis of luminance, in cd/m².
[[nodiscard]] Chart summaryChart(const QList<ConditionSummary> &conditions, const QString &title,
                                 std::optional<ChartAxis> luminanceAxis = std::nullopt);

// How many of the conditions, from the first, a picture has room for; where that is not all of
// them, a note in `chart` says how many more the table holds.
[[nodiscard]] qsizetype shownColumns(qsizetype conditions, Chart &chart);
// What a column is called: the condition's label, or its stimulus values.
[[nodiscard]] QString conditionName(const ConditionSummary &condition);
// The value axis of grey levels, 0–255.
[[nodiscard]] ChartAxis greyLevelAxis();
// The value axis of luminance, from 0 to the screen's brightest, in cd/m².
[[nodiscard]] ChartAxis luminanceAxis(double brightest);
// Under the columns: what their names mean.
[[nodiscard]] QString conditionAxisTitle();

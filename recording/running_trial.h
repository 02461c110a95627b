#pragma once

#include "luminance/luminance_table.h"
#include "run_format/trial_row.h"

#include <QElapsedTimer>

#include <optional>

// What a trial showed when it began.
struct TrialStart
{
    std::optional<PresentationOrder> order;
    int startValue = 0;
    int testSurround = 0;
    int testSquare = 0;
    int testSide = 0;
    std::optional<DesignTrial> design;
    ComparisonPosition comparisonPosition = ComparisonPosition::Right;
};

// The trial on the screen, counted as the observer works on it: the changes of the comparison,
// the turns of their direction, and the time of the last change from the moment the stimuli
// were shown. The comparison as last drawn is kept between trials: the next one begins with it.
class RunningTrial
{
public:
    // With the comparison's position, the rows say it; with the screen's luminance table, they
    // give each grey level's luminance.
    explicit RunningTrial(bool withComparisonPosition = false,
                          std::optional<LuminanceTable> luminance = std::nullopt);

    void start(int number, const TrialStart &start);
    // The trial's stimuli have reached the screen: its times count from here (from the last
    // such moment, where there are several). A change before the first counts as made at it.
    void shown();
    void comparisonDrawn(int surround, int side, int value);
    void observerChanged();
    [[nodiscard]] bool isRunning() const { return m_row.has_value(); }
    // Ends the trial: its row as it stands now.
    [[nodiscard]] TrialRow close(TrialEnd end);

private:
    [[nodiscard]] double secondsSinceOnset() const;

    bool m_withComparisonPosition;
    std::optional<LuminanceTable> m_luminance;
    std::optional<TrialRow> m_row;
    QElapsedTimer m_sinceOnset;
    bool m_shownYet = false;
    int m_valueBeforeChange = 0;
    int m_lastDirection = 0;
    // The comparison as last drawn, whether or not a trial runs.
    int m_comparisonSurround = 0;
    int m_comparisonSide = 0;
    int m_comparisonValue = 0;
};

#pragma once

#include "design/design_file.h"

#include <QList>

#include <cstdint>

// How a design's rows become a session's trials.
struct SeriesOptions
{
    int repeat = 1;       // the table, this many times
    bool shuffle = false; // the rows in a new order within each repetition
    int startJitter = 0;  // each start value moved by a whole number in -startJitter..startJitter
    std::uint64_t seed = 0;
};

// The largest seed: every JSON reader keeps whole numbers up to it exactly.
constexpr std::uint64_t largestSeed = (std::uint64_t(1) << 53) - 1;

struct PlannedTrial
{
    int row = 0;        // index into the design's rows
    int repetition = 1; // 1, 2, …
    int jitter = 0;     // added to the start value
};

// The trials in the order they run. The same options, seed included, give the same trials on any
// machine. Throws a Failure when they would be more than largestTrialCount.
[[nodiscard]] QList<PlannedTrial> planTrials(qsizetype rows, const SeriesOptions &options);

// A session's way through its planned trials.
class Series
{
public:
    Series(DesignFile design, const SeriesOptions &options);

    [[nodiscard]] const DesignFile &design() const { return m_design; }
    [[nodiscard]] const SeriesOptions &options() const { return m_options; }
    [[nodiscard]] const QList<PlannedTrial> &trials() const { return m_trials; }

    [[nodiscard]] qsizetype position() const { return m_position; }
    [[nodiscard]] bool isComplete() const { return m_position >= m_trials.size(); }
    [[nodiscard]] const PlannedTrial &current() const { return m_trials.at(m_position); }
    [[nodiscard]] const DesignRow &currentRow() const { return m_design.rows.at(current().row); }

    // The current trial ran (its stimuli were drawn): the next step goes on to the one after it.
    void markRun() { m_currentRan = true; }
    // Goes on to the next trial if the current one ran; a trial that never ran is run again.
    void moveOn();
    // Continues a session that was interrupted, at this trial.
    void resumeAt(qsizetype position);

private:
    DesignFile m_design;
    SeriesOptions m_options;
    QList<PlannedTrial> m_trials;
    qsizetype m_position = 0;
    bool m_currentRan = false;
};

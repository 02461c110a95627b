#pragma once

#include "design/series.h"
#include "recording/recorder.h"

#include <cstdint>
#include <optional>

// How a session from a design appears in its recording, and how an interrupted one is found
// again.

// What the sidecar keeps of the series: the design file's name and SHA-256, the options and the
// seed.
[[nodiscard]] RecordedDesign describeForRecording(const Series &series);

// An interrupted session: the run to go on appending to, the trial to go on at, and the seed it
// was made with.
struct Resumption
{
    RecordedRun run;
    qsizetype position = 0;
    std::uint64_t seed = 0;
    // Every trial of the series is recorded, some of them only in the home folder's copies: the
    // resumption takes them in and ends.
    bool complete = false;
};

// Finds the newest run of this observer and session (recorded with these columns) and checks that
// it was made from this design file (by its SHA-256), these options, this seed (the run's own,
// when none is given) and this pacing (the interval between trials of an observer who paces the
// session, in milliseconds), and that its rows are the design's trials in order; or, without a
// design, that it was made without one, with this pacing. Changes nothing on the disk. Throws a
// Failure saying what does not match.
[[nodiscard]] Resumption
findInterruptedSession(const RecordingSettings &recording, const DesignFile *design,
                       const SeriesOptions &options, std::optional<std::uint64_t> seed,
                       ColumnSet columns = {true}, std::optional<int> pacedInterval = std::nullopt);

#pragma once

#include "recording/results_file.h"
#include "recording/trial_row.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

// Where and for whom a session is recorded.
struct RecordingSettings
{
    QString folder;
    QString observer; // letters and digits
    QString session;  // letters and digits
};

// The design a session runs, as its sidecar keeps it: enough to replay the session, and to
// recognise it when it is resumed.
struct RecordedDesign
{
    QString file;
    QString sha256;
    int rows = 0;
    int repeat = 1;
    bool shuffle = false;
    int startJitter = 0;
    std::uint64_t seed = 0;
    // Who started each trial: the observer, who saw the background alone for this many
    // milliseconds between trials, or, without an interval, the experimenter. Not known of a run
    // whose sidecar was written before the program kept it.
    bool pacingKnown = false;
    std::optional<int> pacedInterval;
};

// The experimenter's fields as the window held them, as typed, and the order selected.
struct FieldTexts
{
    QString side;
    QString testSurround;
    QString testSquare;
    QString comparisonSurround;
    QString ascendingStart;
    QString descendingStart;
    std::optional<PresentationOrder> order;
    ComparisonPosition comparisonPosition = ComparisonPosition::Right;

    bool operator==(const FieldTexts &) const = default;
};

// The sidecar's record of the fields after a trial ended.
[[nodiscard]] QJsonObject fieldsToJson(int trial, const FieldTexts &fields);

// A run already on the disk, read for resuming it: its results file is open and this program's
// alone from the moment it was read.
struct RecordedRun
{
    int run = 0;
    std::shared_ptr<ResultsFile> results;
    QString sidecarPath;
    QJsonObject sidecar;
    QList<TrialRow> rows; // the results' rows, and then those kept in the home folder
    // Rows that waited in the home folder when the run was interrupted, for the results file,
    // and the files that kept them, to be removed once the rows are in.
    QByteArray keptLines;
    QList<std::shared_ptr<ResultsFile>> keptFiles;
    // The fields as the last recorded trial left them, where the sidecar kept them.
    std::optional<FieldTexts> fieldsAfterLastTrial;
};

// Reads the newest run of this observer and session (the highest number that has any file) and
// checks that its files are whole and as the program writes them, without changing anything; rows
// of the run still waiting in the home folder are read with it.
// Throws FileInUse when another program records it, and a Failure saying what is wrong otherwise.
[[nodiscard]] RecordedRun readNewestRun(const RecordingSettings &settings,
                                        const QByteArray &expectedHeader);
// What a sidecar says of the design a run was made from; none when it was made without one.
// Throws a Failure naming what in it is not as the program writes it.
[[nodiscard]] std::optional<RecordedDesign> designOf(const QJsonObject &sidecar);

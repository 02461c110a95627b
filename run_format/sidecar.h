#pragma once

#include "run_format/trial_row.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <optional>

// A run's sidecar: what the columns mean and what made the run what it is, written by the
// recording and read back by resume.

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

// The fields kept after the last recorded trial, or after an earlier one where the sidecar could
// not be brought up to date (a full disk, or the program ended between writing the row and the
// sidecar): the latest the files know. None where they kept none, or kept them after a later
// trial than `trial`. Values the program never writes are refused with a Failure naming them:
// taken silently, they would set the window otherwise than the experimenter left it.
[[nodiscard]] std::optional<FieldTexts> fieldsAfter(int trial, const QJsonObject &sidecar);

// What a sidecar says of the design a run was made from; none when it was made without one.
// Throws a Failure naming what in it is not as the program writes it.
[[nodiscard]] std::optional<RecordedDesign> designOf(const QJsonObject &sidecar);

// Who started each trial of a run: the observer, who saw the background alone for `interval`
// milliseconds between trials, or, without an interval, the experimenter.
struct RecordedPacing
{
    std::optional<int> interval;
};
// What a sidecar says of the run's pacing; none where it says nothing (a sidecar written before
// the program kept it). Throws a Failure naming what in it is not as the program writes it.
[[nodiscard]] std::optional<RecordedPacing> pacingOf(const QJsonObject &sidecar);

// The interface's language a run was recorded in ("ja" for a sidecar written before the program
// kept it, when it spoke only Japanese). Throws a Failure when it is not a string.
[[nodiscard]] QString languageOf(const QJsonObject &sidecar);

// Everything a run's sidecar says.
struct RunDescription
{
    ColumnSet columns;
    QString startTime;
    QString endTime; // empty while the run goes on
    QString observer;
    QString session;
    int run = 0;
    QJsonArray resumed; // when an interrupted run was continued
    std::optional<RecordedDesign> design;
    std::optional<int> pacedInterval; // the blank between trials, when the observer paces them
    QString language;                 // the interface's, as a BCP 47 tag
    QString instructions;             // what the observer read before the first trial, if anything
    QJsonObject fields;               // the experimenter's fields after the last trial
    QJsonObject luminanceTable;       // empty without one
    QJsonObject screen;
    QString screenCheck;
};

// The sidecar's JSON, the program's name and version with it.
[[nodiscard]] QJsonObject sidecarJson(const RunDescription &run);

// The sidecar without what it inherits (BIDS's inheritance principle: a file higher up in a
// dataset holds what every run shares): each key whose value `inherited` holds exactly. A value
// that differs stays, and overrides the inherited one.
[[nodiscard]] QJsonObject withoutInherited(QJsonObject sidecar, const QJsonObject &inherited);

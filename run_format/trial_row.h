#pragma once

#include "experiment/comparison_position.h"
#include "experiment/presentation_order.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// How a trial ended.
enum class TrialEnd { NextTrial, OrderChange, Close, Signal, Confirmed };

// Where a trial of a design came from.
struct DesignTrial
{
    int designRow = 0; // the row's line in the design file
    int repetition = 1;
    QString condition; // empty: none

    bool operator==(const DesignTrial &) const = default;
};

// A trial's grey levels in cd/m², from the screen's luminance table; none for a level the table
// does not describe.
struct TrialLuminances
{
    std::optional<double> start;
    std::optional<double> testSurround;
    std::optional<double> testSquare;
    std::optional<double> comparisonSurround;
    std::optional<double> final;
};

// One row of the results file: what was on the screen when a trial ended.
struct TrialRow
{
    int trial = 0; // 1, 2, … within the run
    std::optional<DesignTrial> design;
    QDateTime onset; // local time when the trial's stimuli were on the screen
    std::optional<PresentationOrder> order;
    int startValue = 0;   // the comparison's grey level when the trial began
    int testSurround = 0; // the test stimulus as drawn at the trial's start
    int testSquare = 0;
    int testSide = 0;
    int comparisonSurround = 0; // the comparison as last drawn
    int comparisonSide = 0;
    std::optional<ComparisonPosition> comparisonPosition; // with an observer's screen
    int finalValue = 0;
    std::optional<double> responseTime; // seconds to the observer's last change; none: no change
    double duration = 0;                // seconds from the start to the end of the trial
    int changes = 0;                    // changes of the comparison made by the observer
    int reversals = 0;                  // changes of direction among them
    TrialEnd endedBy = TrialEnd::NextTrial;
    std::optional<TrialLuminances> luminance; // with a luminance table
};

// A column of the results file, as its sidecar describes it.
struct ResultColumn
{
    QString name;
    QString longName;
    QString description;
    QString units;                         // empty: none
    QList<QPair<QString, QString>> levels; // named values and what they mean
};

// Which columns beyond the first a results file has.
struct ColumnSet
{
    bool design = false;             // design_row, repetition, condition, after trial
    bool comparisonPosition = false; // after comparison_side, with an observer's screen
    bool luminance = false;          // each grey level's luminance after it, with a table
};

// The columns in their order.
[[nodiscard]] QList<ResultColumn> resultColumns(ColumnSet set = {});

// The columns' descriptions, as a BIDS sidecar holds them: by name, long name, description, units
// and levels.
[[nodiscard]] QJsonObject columnDictionary(const QList<ResultColumn> &columns);

// Tab-separated, "n/a" for a missing value, numbers in the C locale, each line ending in "\n".
// A row of a design's trial has the design's columns; one with a comparison position has its.
[[nodiscard]] QByteArray tsvHeader(ColumnSet set = {});
[[nodiscard]] QByteArray tsvLine(const TrialRow &row);
// A line of a results file read back, by the names in its header; none when it is not a whole,
// well-formed row.
[[nodiscard]] std::optional<TrialRow> rowFromTsv(const QStringList &header, const QString &line);

// Whether a trial so ended gave the observer's setting: confirmed, ended by the next trial or by
// closing the window; not one restarted by a switch of the order or cut short by a signal.
[[nodiscard]] constexpr bool settingTaken(TrialEnd end)
{
    return end == TrialEnd::NextTrial || end == TrialEnd::Confirmed || end == TrialEnd::Close;
}

// The text of what ended a trial, as the files write it.
[[nodiscard]] QString trialEndName(TrialEnd end);
// "left" or "right", as the files write it.
[[nodiscard]] QString positionName(ComparisonPosition position);

// ISO 8601 with milliseconds and the time's offset from UTC: 2026-12-15T10:18:28.123+09:00 for a
// local time in Japan.
[[nodiscard]] QString isoTime(const QDateTime &time);

#pragma once

#include "run_format/trial_row.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The point of subjective equality of each condition, from the trials recorded so far.
//
// A condition is a design row's condition label or, where a trial has none, its stimulus values
// (test surround, test square, side, comparison surround). Only trials whose setting was taken
// count: those ended by the observer's confirmation, by the next trial or by closing the window;
// a trial restarted by switching the order, or cut short by a signal, does not. The PSE is the mean
// of the ascending and the descending series' means, or the one series' mean when only one was run;
// the constant error is the PSE less the test square.

// A condition's figures in cd/m², where its settings were recorded with a luminance table: each
// setting converted first, then averaged.
struct ConditionLuminance
{
    std::optional<double> testSquare; // none where the test square differed
    std::optional<double> ascendingMean;
    std::optional<double> descendingMean;
    std::optional<double> pse;
    std::optional<double> sd;
    std::optional<double> constantError;
};

// The figures of one condition, as the summary's row and the session's picture show them.
struct ConditionSummary
{
    QString label; // empty: none
    // The stimulus values that every setting of the condition shares; none where they differed.
    std::optional<int> testSurround;
    std::optional<int> testSquare;
    std::optional<int> testSide;
    std::optional<int> comparisonSurround;
    int ascendingSettings = 0;
    std::optional<double> ascendingMean;
    int descendingSettings = 0;
    std::optional<double> descendingMean;
    std::optional<double> pse;
    std::optional<double> sd; // of all the condition's settings; none for fewer than two
    std::optional<double> constantError;
    std::optional<ConditionLuminance> luminance;
};

// Whether a trial's final value is a setting the summary counts.
[[nodiscard]] bool isSetting(const TrialRow &row);

// Gathers the settings of each condition a trial at a time, keeping sums rather than the
// settings themselves: its size grows with the number of conditions, never with the trials.
class SettingsTally
{
public:
    // Counts the trial when it is a setting; ignores it otherwise.
    void add(const TrialRow &row);
    // Counts another tally's settings as if its trials had come after this one's.
    void add(const SettingsTally &other);
    // In the order in which the conditions first appeared.
    [[nodiscard]] QList<ConditionSummary> conditions() const;
    // What tells conditions apart: the label, or, without one, the stimulus values.
    [[nodiscard]] static QString conditionKey(const TrialRow &row);
    [[nodiscard]] const QStringList &keys() const { return m_keys; }

private:
    // A stimulus value of the condition's settings: the first one, and whether another differed.
    struct Shared
    {
        std::optional<int> first;
        bool differs = false;
        void add(int value);
        void add(const Shared &other);
        [[nodiscard]] std::optional<int> value() const;
    };
    // Whole-number sums: exact for any number of grey levels that fits in 64 bits.
    struct Series
    {
        qint64 count = 0;
        qint64 sum = 0;
        qint64 squares = 0;
    };
    // Luminances in cd/m², which are no whole numbers.
    struct LuminanceSeries
    {
        qint64 count = 0;
        double sum = 0;
        double squares = 0;
    };
    struct Condition
    {
        QString label;
        Shared testSurround, testSquare, testSide, comparisonSurround;
        Series ascending, descending;
        std::optional<double> testSquareLuminance; // the first setting's
        LuminanceSeries ascendingLuminance, descendingLuminance;
    };
    [[nodiscard]] Condition &conditionFor(const QString &key, const QString &label);
    [[nodiscard]] static ConditionLuminance luminanceOf(const Condition &condition,
                                                        bool testSquareShared);

    QStringList m_keys;
    QHash<QString, qsizetype> m_index;
    QList<Condition> m_conditions;
};

// The columns; with a luminance table four more follow, in cd/m².
[[nodiscard]] QList<ResultColumn> summaryColumns(bool withLuminance = false);
// The summary's table of figures already worked out.
[[nodiscard]] QByteArray conditionsTsv(const QList<ConditionSummary> &conditions,
                                       bool withLuminance = false);
[[nodiscard]] QByteArray summaryTsv(const QList<TrialRow> &rows, bool withLuminance = false);
// The summary's figures of the rows.
[[nodiscard]] QList<ConditionSummary> summarize(const QList<TrialRow> &rows);
// A figure as the summary writes it: three decimals, a half rounded to even as R and pandas print
// it, or n/a.
[[nodiscard]] QString summaryDecimal(std::optional<double> value);
[[nodiscard]] QString summaryWhole(std::optional<int> value);

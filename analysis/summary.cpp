#include "analysis/summary.h"

#include <QStringList>

#include <array>
#include <charconv>
#include <cmath>
#include <optional>

namespace {

const QString notAvailable = QStringLiteral("n/a");

template <typename Series> std::optional<double> mean(const Series &series)
{
    if (series.count == 0)
        return std::nullopt;
    return double(series.sum) / double(series.count);
}

} // namespace

bool isSetting(const TrialRow &row)
{
    return settingTaken(row.endedBy) && row.order.has_value();
}

QString summaryDecimal(std::optional<double> value)
{
    if (!value)
        return notAvailable;
    // The value as stored, rounded a half to even, as C's printf("%.3f") gives it, and so R
    // (round, sprintf, format) and pandas (round, to_csv): 144.8125 is 144.812. Qt's own
    // formatting would round that half up.
    std::array<char, 320> text; // the largest double has 309 digits
    const auto end =
        std::to_chars(text.begin(), text.end(), *value, std::chars_format::fixed, 3).ptr;
    return QString::fromLatin1(text.data(), end - text.data());
}

QString summaryWhole(std::optional<int> value)
{
    return value ? QString::number(*value) : notAvailable;
}

void SettingsTally::Shared::add(int value)
{
    if (!first)
        first = value;
    else if (value != *first)
        differs = true;
}

void SettingsTally::Shared::add(const Shared &other)
{
    if (!other.first)
        return;
    add(*other.first);
    differs = differs || other.differs;
}

std::optional<int> SettingsTally::Shared::value() const
{
    return differs ? std::nullopt : first;
}

QString SettingsTally::conditionKey(const TrialRow &row)
{
    if (row.design && !row.design->condition.isEmpty())
        return QStringLiteral("label:") + row.design->condition;
    return QStringLiteral("stimulus:%1,%2,%3,%4")
        .arg(row.testSurround)
        .arg(row.testSquare)
        .arg(row.testSide)
        .arg(row.comparisonSurround);
}

SettingsTally::Condition &SettingsTally::conditionFor(const QString &key, const QString &label)
{
    const auto found = m_index.constFind(key);
    if (found != m_index.constEnd())
        return m_conditions[*found];
    m_index.insert(key, m_conditions.size());
    m_keys << key;
    Condition condition;
    condition.label = label;
    m_conditions.append(condition);
    return m_conditions.last();
}

void SettingsTally::add(const TrialRow &row)
{
    if (!isSetting(row))
        return;
    Condition &condition =
        conditionFor(conditionKey(row), row.design ? row.design->condition : QString());
    condition.testSurround.add(row.testSurround);
    condition.testSquare.add(row.testSquare);
    condition.testSide.add(row.testSide);
    condition.comparisonSurround.add(row.comparisonSurround);
    Series &series =
        *row.order == PresentationOrder::Ascending ? condition.ascending : condition.descending;
    ++series.count;
    series.sum += row.finalValue;
    series.squares += qint64(row.finalValue) * row.finalValue;
    if (row.luminance && row.luminance->final) {
        if (!condition.testSquareLuminance)
            condition.testSquareLuminance = row.luminance->testSquare;
        LuminanceSeries &luminance = *row.order == PresentationOrder::Ascending
                                         ? condition.ascendingLuminance
                                         : condition.descendingLuminance;
        ++luminance.count;
        luminance.sum += *row.luminance->final;
        luminance.squares += *row.luminance->final * *row.luminance->final;
    }
}

void SettingsTally::add(const SettingsTally &other)
{
    for (qsizetype i = 0; i < other.m_conditions.size(); ++i) {
        const Condition &from = other.m_conditions[i];
        Condition &to = conditionFor(other.m_keys[i], from.label);
        to.testSurround.add(from.testSurround);
        to.testSquare.add(from.testSquare);
        to.testSide.add(from.testSide);
        to.comparisonSurround.add(from.comparisonSurround);
        for (const auto &[mine, theirs] : {std::pair{&to.ascending, &from.ascending},
                                           std::pair{&to.descending, &from.descending}}) {
            mine->count += theirs->count;
            mine->sum += theirs->sum;
            mine->squares += theirs->squares;
        }
        if (!to.testSquareLuminance)
            to.testSquareLuminance = from.testSquareLuminance;
        for (const auto &[mine, theirs] :
             {std::pair{&to.ascendingLuminance, &from.ascendingLuminance},
              std::pair{&to.descendingLuminance, &from.descendingLuminance}}) {
            mine->count += theirs->count;
            mine->sum += theirs->sum;
            mine->squares += theirs->squares;
        }
    }
}

ConditionLuminance SettingsTally::luminanceOf(const Condition &condition, bool testSquareShared)
{
    ConditionLuminance luminance;
    const LuminanceSeries &up = condition.ascendingLuminance, &down = condition.descendingLuminance;
    luminance.testSquare = testSquareShared ? condition.testSquareLuminance : std::nullopt;
    luminance.ascendingMean = mean(up);
    luminance.descendingMean = mean(down);
    const std::optional<double> a = luminance.ascendingMean, d = luminance.descendingMean;
    luminance.pse = a && d ? (*a + *d) / 2 : a ? a : d;
    if (luminance.pse && luminance.testSquare)
        luminance.constantError = *luminance.pse - *luminance.testSquare;
    const qint64 n = up.count + down.count;
    if (n >= 2) {
        const double average = (up.sum + down.sum) / double(n);
        const double squares = up.squares + down.squares - double(n) * average * average;
        luminance.sd = std::sqrt(std::max(0.0, squares) / double(n - 1));
    }
    return luminance;
}

QList<ConditionSummary> SettingsTally::conditions() const
{
    QList<ConditionSummary> summaries;
    for (const Condition &condition : m_conditions) {
        ConditionSummary summary;
        summary.label = condition.label;
        summary.testSurround = condition.testSurround.value();
        summary.testSquare = condition.testSquare.value();
        summary.testSide = condition.testSide.value();
        summary.comparisonSurround = condition.comparisonSurround.value();
        summary.ascendingSettings = int(condition.ascending.count);
        summary.ascendingMean = mean(condition.ascending);
        summary.descendingSettings = int(condition.descending.count);
        summary.descendingMean = mean(condition.descending);
        const std::optional<double> up = summary.ascendingMean, down = summary.descendingMean;
        summary.pse = up && down ? (*up + *down) / 2 : up ? up : down;
        if (summary.pse && summary.testSquare)
            summary.constantError = *summary.pse - *summary.testSquare;
        // The sample standard deviation, from sums that are exact: n Σx² − (Σx)² is the sum of
        // squared deviations times n, with no rounding until the last division.
        const qint64 n = condition.ascending.count + condition.descending.count;
        if (n >= 2) {
            const qint64 sum = condition.ascending.sum + condition.descending.sum;
            const qint64 squares = condition.ascending.squares + condition.descending.squares;
            summary.sd = std::sqrt(double(n * squares - sum * sum) / double(n * (n - 1)));
        }
        if (condition.ascendingLuminance.count + condition.descendingLuminance.count > 0)
            summary.luminance = luminanceOf(condition, summary.testSquare.has_value());
        summaries << summary;
    }
    return summaries;
}

QList<ResultColumn> summaryColumns(bool withLuminance)
{
    static const QString candela = QStringLiteral("cd/m^2");
    static const QList<ResultColumn> luminanceColumns{
        {QStringLiteral("test_square_luminance"),
         QStringLiteral("Test square luminance"),
         QStringLiteral("Luminance of the test square, from the screen's luminance table; n/a "
                        "where the test square differed."),
         candela,
         {}},
        {QStringLiteral("pse_luminance"),
         QStringLiteral("Point of subjective equality in cd/m^2"),
         QStringLiteral("Each setting converted to its luminance first; then the mean of the "
                        "two series' means, or the one series' mean when only one was run."),
         candela,
         {}},
        {QStringLiteral("sd_luminance"),
         QStringLiteral("Standard deviation in cd/m^2"),
         QStringLiteral("Sample standard deviation of the luminances of all the condition's "
                        "settings; n/a for fewer than two."),
         candela,
         {}},
        {QStringLiteral("constant_error_luminance"),
         QStringLiteral("Constant error in cd/m^2"),
         QStringLiteral("pse_luminance less test_square_luminance."),
         candela,
         {}},
    };
    static const QString level = QStringLiteral("grey level");
    static const QList<ResultColumn> columns{
        {QStringLiteral("condition"),
         QStringLiteral("Condition"),
         QStringLiteral("The design's condition label; n/a where the trials had none and are "
                        "grouped by their stimulus values."),
         QString(),
         {}},
        {QStringLiteral("test_surround"),
         QStringLiteral("Test surround"),
         QStringLiteral("Grey level of the test surround; n/a where it differed between the "
                        "condition's trials."),
         level,
         {}},
        {QStringLiteral("test_square"),
         QStringLiteral("Test square"),
         QStringLiteral("Grey level of the test square; n/a where it differed."),
         level,
         {}},
        {QStringLiteral("test_side"),
         QStringLiteral("Square side"),
         QStringLiteral("Side of the test square; n/a where it differed."),
         QStringLiteral("pixel"),
         {}},
        {QStringLiteral("comparison_surround"),
         QStringLiteral("Comparison surround"),
         QStringLiteral("Grey level of the comparison surround as last drawn in the trials; n/a "
                        "where it differed."),
         level,
         {}},
        {QStringLiteral("n_ascending"),
         QStringLiteral("Ascending trials"),
         QStringLiteral("Settings of the ascending series."),
         QString(),
         {}},
        {QStringLiteral("mean_ascending"),
         QStringLiteral("Ascending mean"),
         QStringLiteral("Mean setting of the ascending series; n/a without one."),
         level,
         {}},
        {QStringLiteral("n_descending"),
         QStringLiteral("Descending trials"),
         QStringLiteral("Settings of the descending series."),
         QString(),
         {}},
        {QStringLiteral("mean_descending"),
         QStringLiteral("Descending mean"),
         QStringLiteral("Mean setting of the descending series; n/a without one."),
         level,
         {}},
        {QStringLiteral("pse"),
         QStringLiteral("Point of subjective equality"),
         QStringLiteral("Mean of the two series' means, or the one series' mean when only one "
                        "was run."),
         level,
         {}},
        {QStringLiteral("sd"),
         QStringLiteral("Standard deviation"),
         QStringLiteral("Sample standard deviation of all the condition's settings; n/a for "
                        "fewer than two."),
         level,
         {}},
        {QStringLiteral("constant_error"),
         QStringLiteral("Constant error"),
         QStringLiteral("The PSE less the test square's grey level; n/a where the test square "
                        "differed."),
         level,
         {}},
    };
    return withLuminance ? columns + luminanceColumns : columns;
}

QList<ConditionSummary> summarize(const QList<TrialRow> &rows)
{
    SettingsTally tally;
    for (const TrialRow &row : rows)
        tally.add(row);
    return tally.conditions();
}

QByteArray summaryTsv(const QList<TrialRow> &rows, bool withLuminance)
{
    return conditionsTsv(summarize(rows), withLuminance);
}

QByteArray conditionsTsv(const QList<ConditionSummary> &conditions, bool withLuminance)
{
    QStringList names;
    for (const ResultColumn &column : summaryColumns(withLuminance))
        names << column.name;
    QByteArray tsv = names.join(u'\t').toUtf8() + '\n';
    for (const ConditionSummary &condition : conditions) {
        QStringList fields{
            condition.label.isEmpty() ? notAvailable : condition.label,
            summaryWhole(condition.testSurround),
            summaryWhole(condition.testSquare),
            summaryWhole(condition.testSide),
            summaryWhole(condition.comparisonSurround),
            QString::number(condition.ascendingSettings),
            summaryDecimal(condition.ascendingMean),
            QString::number(condition.descendingSettings),
            summaryDecimal(condition.descendingMean),
            summaryDecimal(condition.pse),
            summaryDecimal(condition.sd),
            summaryDecimal(condition.constantError),
        };
        if (withLuminance) {
            const ConditionLuminance luminance = condition.luminance.value_or(ConditionLuminance{});
            fields << summaryDecimal(luminance.testSquare) << summaryDecimal(luminance.pse)
                   << summaryDecimal(luminance.sd) << summaryDecimal(luminance.constantError);
        }
        tsv += fields.join(u'\t').toUtf8() + '\n';
    }
    return tsv;
}

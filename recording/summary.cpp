#include "recording/summary.h"

#include <QStringList>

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
    return value ? QString::number(*value, 'f', 3) : notAvailable;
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
    m_conditions.append({label, {}, {}, {}, {}, {}, {}});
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
    }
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
        summaries << summary;
    }
    return summaries;
}

const QList<ResultColumn> &summaryColumns()
{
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
    return columns;
}

QList<ConditionSummary> summarize(const QList<TrialRow> &rows)
{
    SettingsTally tally;
    for (const TrialRow &row : rows)
        tally.add(row);
    return tally.conditions();
}

QByteArray summaryTsv(const QList<TrialRow> &rows)
{
    return conditionsTsv(summarize(rows));
}

QByteArray conditionsTsv(const QList<ConditionSummary> &conditions)
{
    QStringList names;
    for (const ResultColumn &column : summaryColumns())
        names << column.name;
    QByteArray tsv = names.join(u'\t').toUtf8() + '\n';
    for (const ConditionSummary &condition : conditions) {
        const QStringList fields{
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
        tsv += fields.join(u'\t').toUtf8() + '\n';
    }
    return tsv;
}

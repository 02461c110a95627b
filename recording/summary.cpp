#include "recording/summary.h"

#include <QStringList>

#include <cmath>
#include <numeric>
#include <optional>

namespace {

const QString notAvailable = QStringLiteral("n/a");

struct Condition
{
    QString label;
    QList<const TrialRow *> trials;
};

QString key(const TrialRow &row)
{
    if (row.design && !row.design->condition.isEmpty())
        return QStringLiteral("label:") + row.design->condition;
    return QStringLiteral("stimulus:%1,%2,%3,%4")
        .arg(row.testSurround)
        .arg(row.testSquare)
        .arg(row.testSide)
        .arg(row.comparisonSurround);
}

QString decimal(std::optional<double> value)
{
    return value ? QString::number(*value, 'f', 3) : notAvailable;
}

std::optional<double> mean(const QList<int> &values)
{
    if (values.isEmpty())
        return std::nullopt;
    return std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

// The sample standard deviation.
std::optional<double> standardDeviation(const QList<int> &values)
{
    if (values.size() < 2)
        return std::nullopt;
    const double average = *mean(values);
    double squares = 0;
    for (const int value : values)
        squares += (value - average) * (value - average);
    return std::sqrt(squares / double(values.size() - 1));
}

// The value that every trial of the condition shares; none when they differ.
template <typename Value>
std::optional<int> shared(const QList<const TrialRow *> &trials, Value value)
{
    const int first = value(*trials.first());
    for (const TrialRow *trial : trials)
        if (value(*trial) != first)
            return std::nullopt;
    return first;
}

QString whole(std::optional<int> value)
{
    return value ? QString::number(*value) : notAvailable;
}

} // namespace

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

QByteArray summaryTsv(const QList<TrialRow> &rows)
{
    QList<Condition> conditions;
    QStringList keys;
    for (const TrialRow &row : rows) {
        if (!settingTaken(row.endedBy) || !row.order)
            continue;
        const QString k = key(row);
        qsizetype index = keys.indexOf(k);
        if (index < 0) {
            keys << k;
            conditions.append({row.design ? row.design->condition : QString(), {}});
            index = keys.size() - 1;
        }
        conditions[index].trials << &row;
    }

    QStringList names;
    for (const ResultColumn &column : summaryColumns())
        names << column.name;
    QByteArray tsv = names.join(u'\t').toUtf8() + '\n';
    for (const Condition &condition : std::as_const(conditions)) {
        QList<int> ascending, descending, all;
        for (const TrialRow *trial : condition.trials) {
            (*trial->order == PresentationOrder::Ascending ? ascending : descending)
                << trial->finalValue;
            all << trial->finalValue;
        }
        const std::optional<double> up = mean(ascending), down = mean(descending);
        const std::optional<double> pse = up && down ? (*up + *down) / 2 : up ? up : down;
        const std::optional<int> square =
            shared(condition.trials, [](const TrialRow &t) { return t.testSquare; });
        const QString constantError = pse && square ? decimal(*pse - *square) : notAvailable;
        const QStringList fields{
            condition.label.isEmpty() ? notAvailable : condition.label,
            whole(shared(condition.trials, [](const TrialRow &t) { return t.testSurround; })),
            whole(square),
            whole(shared(condition.trials, [](const TrialRow &t) { return t.testSide; })),
            whole(shared(condition.trials, [](const TrialRow &t) { return t.comparisonSurround; })),
            QString::number(ascending.size()),
            decimal(up),
            QString::number(descending.size()),
            decimal(down),
            decimal(pse),
            decimal(standardDeviation(all)),
            constantError,
        };
        tsv += fields.join(u'\t').toUtf8() + '\n';
    }
    return tsv;
}

#include "analysis/group_summary.h"

#include "analysis/summary_chart.h"
#include "platform/translation.h"

#include <QStringList>

#include <cmath>

namespace {

const QString notAvailable = QStringLiteral("n/a");

// How far an observer's dots stand from the column's middle, the same in every column: each
// observer a step of the golden ratio on from the last, so that any number of them spread evenly
// over both sides, clear of the mean's mark in the middle.
double sideways(qsizetype place)
{
    const double across = 2 * std::fmod((double(place) + 0.5) * 0.6180339887498949, 1.0) - 1;
    return std::copysign(0.12 + 0.26 * std::abs(across), across);
}

std::optional<double> meanOf(const QList<double> &values)
{
    if (values.isEmpty())
        return std::nullopt;
    double sum = 0;
    for (const double value : values)
        sum += value;
    return sum / double(values.size());
}

} // namespace

void GroupSummary::add(const QString &observer, const SettingsTally &settings)
{
    m_observers[observer].add(settings);
    m_everyone.add(settings);
}

QList<GroupSummary::Condition> GroupSummary::conditions() const
{
    QList<Condition> conditions;
    QHash<QString, qsizetype> index;
    const QList<ConditionSummary> everyone = m_everyone.conditions();
    for (qsizetype i = 0; i < everyone.size(); ++i) {
        index.insert(m_everyone.keys()[i], i);
        conditions.append({everyone[i], {}, {}, {}, {}});
    }
    QList<QList<double>> constantErrors(conditions.size());
    qsizetype place = 0;
    for (const SettingsTally &observer : m_observers) {
        const QList<ConditionSummary> own = observer.conditions();
        for (qsizetype i = 0; i < own.size(); ++i) {
            const qsizetype condition = index.value(observer.keys()[i]);
            if (own[i].pse)
                conditions[condition].pses.append({place, *own[i].pse});
            if (own[i].constantError)
                constantErrors[condition] << *own[i].constantError;
        }
        ++place;
    }
    for (qsizetype i = 0; i < conditions.size(); ++i) {
        Condition &condition = conditions[i];
        QList<double> pses;
        for (const auto &[observer, pse] : condition.pses)
            pses << pse;
        condition.meanPse = meanOf(pses);
        if (pses.size() >= 2) {
            double squares = 0;
            for (const double pse : pses)
                squares += (pse - *condition.meanPse) * (pse - *condition.meanPse);
            condition.standardError =
                std::sqrt(squares / double(pses.size() - 1)) / std::sqrt(double(pses.size()));
        }
        condition.meanConstantError = meanOf(constantErrors[i]);
    }
    return conditions;
}

const QList<ResultColumn> &GroupSummary::columns()
{
    static const QList<ResultColumn> columns = [] {
        QList<ResultColumn> list{
            {QStringLiteral("observer"),
             QStringLiteral("Observer"),
             QStringLiteral("The observer's ID; `group` for the row of a condition over "
                            "observers."),
             QString(),
             {}}};
        list += summaryColumns();
        list += {{QStringLiteral("n_observers"),
                  QStringLiteral("Observers"),
                  QStringLiteral("In a `group` row: the observers with a PSE for the condition; "
                                 "n/a in an observer's row."),
                  QString(),
                  {}},
                 {QStringLiteral("se_pse"),
                  QStringLiteral("Standard error of the PSE"),
                  QStringLiteral("In a `group` row: the sample standard deviation of the "
                                 "observers' PSEs divided by the square root of their number; "
                                 "n/a for fewer than two observers and in an observer's row."),
                  QStringLiteral("grey level"),
                  {}}};
        // In a group row the observers' figures take the place of the settings'.
        for (ResultColumn &column : list) {
            if (column.name == QStringLiteral("pse"))
                column.description += QStringLiteral(" In a `group` row: the mean of the "
                                                     "observers' PSEs.");
            else if (column.name == QStringLiteral("constant_error"))
                column.description += QStringLiteral(" In a `group` row: the mean of the "
                                                     "observers' constant errors.");
            else if (column.name.startsWith(QStringLiteral("n_")) ||
                     column.name.startsWith(QStringLiteral("mean_")) ||
                     column.name == QStringLiteral("sd"))
                column.description += QStringLiteral(" n/a in a `group` row.");
        }
        return list;
    }();
    return columns;
}

QByteArray GroupSummary::tsv() const
{
    QStringList names;
    for (const ResultColumn &column : columns())
        names << column.name;
    QByteArray tsv = names.join(u'\t').toUtf8() + '\n';
    // Each observer's rows are the session summary's, with the observer before them.
    for (auto observer = m_observers.begin(); observer != m_observers.end(); ++observer) {
        const QList<QByteArray> lines = conditionsTsv(observer->conditions()).split('\n');
        for (const QByteArray &line : lines.mid(1)) {
            if (!line.isEmpty())
                tsv += observer.key().toUtf8() + '\t' + line + "\tn/a\tn/a\n";
        }
    }
    for (const Condition &condition : conditions()) {
        const ConditionSummary &stimulus = condition.stimulus;
        const QStringList fields{
            QStringLiteral("group"),
            stimulus.label.isEmpty() ? notAvailable : stimulus.label,
            summaryWhole(stimulus.testSurround),
            summaryWhole(stimulus.testSquare),
            summaryWhole(stimulus.testSide),
            summaryWhole(stimulus.comparisonSurround),
            notAvailable,
            notAvailable,
            notAvailable,
            notAvailable,
            summaryDecimal(condition.meanPse),
            notAvailable,
            summaryDecimal(condition.meanConstantError),
            QString::number(condition.pses.size()),
            summaryDecimal(condition.standardError),
        };
        tsv += fields.join(u'\t').toUtf8() + '\n';
    }
    return tsv;
}

Chart GroupSummary::chart(const QString &title) const
{
    Chart chart;
    chart.title = title;
    chart.columnTitle = conditionAxisTitle();
    chart.y = greyLevelAxis();
    chart.referenceName = translated("GroupSummary", "テスト刺激の正方形");
    // Each observer one mark, the same in every column: up to 20 tell apart by shape and colour.
    static const QList<MarkShape> shapes{MarkShape::Circle, MarkShape::TriangleUp,
                                         MarkShape::Diamond, MarkShape::TriangleDown};
    static const QList<QColor> colours{QColor(0, 114, 178), QColor(230, 159, 0),
                                       QColor(0, 158, 115), QColor(204, 121, 167),
                                       QColor(86, 180, 233)};
    const bool named = m_observers.size() <= mostObserversNamed;
    for (const QString &observer : m_observers.keys()) {
        const qsizetype place = chart.series.size();
        chart.series.append({named ? observer : QString(),
                             shapes[place % shapes.size()],
                             colours[place % colours.size()],
                             4.5,
                             {}});
    }
    if (!named)
        chart.notes << translated("GroupSummary",
                                  "色と形の印は各観察者の主観的等価点（観察者 %n "
                                  "人。凡例に名前を挙げるのは %1 人まで）",
                                  nullptr, int(m_observers.size()))
                           .arg(mostObserversNamed);
    // Drawn last, above the observers' dots.
    ChartSeries group{translated("GroupSummary", "平均（± 1 標準誤差）"),
                      MarkShape::Diamond,
                      QColor(0, 0, 0),
                      6,
                      {}};
    const QList<Condition> all = conditions();
    for (const Condition &condition : all.first(shownColumns(all.size(), chart))) {
        const qsizetype column = chart.columns.size();
        chart.columns << conditionName(condition.stimulus);
        chart.references << (condition.stimulus.testSquare
                                 ? std::optional(double(*condition.stimulus.testSquare))
                                 : std::nullopt);
        for (const auto &[observer, pse] : condition.pses)
            chart.series[observer].points.append({column, pse, std::nullopt, sideways(observer)});
        if (condition.meanPse)
            group.points.append({column, *condition.meanPse, condition.standardError, 0});
    }
    chart.series << group;
    return chart;
}

#pragma once

#include "analysis/summary.h"
#include "plot/chart.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

// The figures of a group of observers: each observer's summary over all their runs and sessions,
// by the session summary's rules, and per condition over observers, the mean of their PSEs with
// its standard error and the mean constant error. Conditions are matched by their label, or,
// without one, by their stimulus values; they keep the order in which they first appeared.
class GroupSummary
{
public:
    void add(const QString &observer, const SettingsTally &settings);
    [[nodiscard]] qsizetype observers() const { return m_observers.size(); }

    // One row per observer and condition, then one per condition with the observer `group`.
    [[nodiscard]] QByteArray tsv() const;
    [[nodiscard]] static const QList<ResultColumn> &columns();
    // Per condition, each observer's PSE as a dot, moved sideways by a fixed amount of their own,
    // and above them the group's mean with ± one standard error. Each observer has a mark of
    // their own in every column, named in the legend when there are at most `mostObserversNamed`.
    [[nodiscard]] Chart chart(const QString &title) const;
    static constexpr qsizetype mostObserversNamed = 12;

    // A condition over observers.
    struct Condition
    {
        ConditionSummary stimulus; // its label and the stimulus values all observers shared
        QList<std::pair<qsizetype, double>> pses; // by the observer's place in the group
        std::optional<double> meanPse;
        std::optional<double> standardError; // of the mean PSE; none for fewer than two
        std::optional<double> meanConstantError;
    };
    [[nodiscard]] QList<Condition> conditions() const;

private:
    QMap<QString, SettingsTally> m_observers; // in the order of their IDs
    SettingsTally m_everyone;                 // the conditions' order and shared values
};

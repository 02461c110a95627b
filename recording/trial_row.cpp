#include "recording/trial_row.h"

#include <QStringList>

#include <cstdlib>

namespace {

const QString notAvailable = QStringLiteral("n/a");

QString orderName(std::optional<PresentationOrder> order)
{
    if (!order)
        return notAvailable;
    return *order == PresentationOrder::Ascending ? QStringLiteral("ascending")
                                                  : QStringLiteral("descending");
}

QString endName(TrialEnd end)
{
    switch (end) {
    case TrialEnd::NextTrial:
        return QStringLiteral("next_trial");
    case TrialEnd::OrderChange:
        return QStringLiteral("order_change");
    case TrialEnd::Close:
        return QStringLiteral("close");
    case TrialEnd::Signal:
        break;
    }
    return QStringLiteral("signal");
}

QString seconds(double value)
{
    return QString::number(value, 'f', 3);
}

} // namespace

const QList<ResultColumn> &resultColumns()
{
    static const QList<ResultColumn> columns{
        {QStringLiteral("trial"),
         QStringLiteral("Trial number"),
         QStringLiteral("Number of the trial within the run, from 1."),
         QString(),
         {}},
        {QStringLiteral("onset"),
         QStringLiteral("Trial onset"),
         QStringLiteral("Local date and time, with the offset from UTC, at which the trial's "
                        "stimuli were on the screen (ISO 8601, milliseconds)."),
         QString(),
         {}},
        {QStringLiteral("order"),
         QStringLiteral("Presentation order"),
         QStringLiteral("Where the comparison square started."),
         QString(),
         {{QStringLiteral("ascending"),
           QStringLiteral("From below: the ascending start value (下から（上昇）).")},
          {QStringLiteral("descending"),
           QStringLiteral("From above: the descending start value (上から（下降）).")}}},
        {QStringLiteral("start_value"),
         QStringLiteral("Start value"),
         QStringLiteral("Grey level of the comparison square when the trial began (0 black, "
                        "255 white)."),
         QStringLiteral("grey level"),
         {}},
        {QStringLiteral("test_surround"),
         QStringLiteral("Test surround"),
         QStringLiteral("Grey level of the test stimulus's surround, as drawn at the trial's "
                        "start."),
         QStringLiteral("grey level"),
         {}},
        {QStringLiteral("test_square"),
         QStringLiteral("Test square"),
         QStringLiteral("Grey level of the test square, as drawn at the trial's start."),
         QStringLiteral("grey level"),
         {}},
        {QStringLiteral("test_side"),
         QStringLiteral("Test square side"),
         QStringLiteral("Side of the test square in stimulus pixels, as drawn at the trial's "
                        "start (0 or less: no square)."),
         QStringLiteral("pixel"),
         {}},
        {QStringLiteral("comparison_surround"),
         QStringLiteral("Comparison surround"),
         QStringLiteral("Grey level of the comparison stimulus's surround, as last drawn in the "
                        "trial."),
         QStringLiteral("grey level"),
         {}},
        {QStringLiteral("comparison_side"),
         QStringLiteral("Comparison square side"),
         QStringLiteral("Side of the comparison square in stimulus pixels, as last drawn in the "
                        "trial."),
         QStringLiteral("pixel"),
         {}},
        {QStringLiteral("final_value"),
         QStringLiteral("Final setting"),
         QStringLiteral("Grey level of the comparison square when the trial ended: the "
                        "observer's setting."),
         QStringLiteral("grey level"),
         {}},
        {QStringLiteral("response_time"),
         QStringLiteral("Response time"),
         QStringLiteral("Time from the trial's start to the observer's last change of the "
                        "comparison; n/a when the observer changed nothing."),
         QStringLiteral("s"),
         {}},
        {QStringLiteral("duration"),
         QStringLiteral("Trial duration"),
         QStringLiteral("Time from the trial's start to its end."),
         QStringLiteral("s"),
         {}},
        {QStringLiteral("n_changes"),
         QStringLiteral("Number of changes"),
         QStringLiteral("Changes of the comparison's grey level made by the observer (keys, the "
                        "field's buttons, typing, pasting); the trial's own setting of the start "
                        "value is not one."),
         QString(),
         {}},
        {QStringLiteral("n_reversals"),
         QStringLiteral("Number of reversals"),
         QStringLiteral("Changes of direction among the observer's changes."),
         QString(),
         {}},
        {QStringLiteral("ended_by"),
         QStringLiteral("End of the trial"),
         QStringLiteral("What ended the trial."),
         QString(),
         {{QStringLiteral("next_trial"), QStringLiteral("The next trial was started.")},
          {QStringLiteral("order_change"), QStringLiteral("The presentation order was switched, "
                                                          "which starts a trial.")},
          {QStringLiteral("close"), QStringLiteral("The window was closed.")},
          {QStringLiteral("signal"),
           QStringLiteral("The program was asked to end (SIGTERM or SIGINT).")}}},
    };
    return columns;
}

QByteArray tsvHeader()
{
    QStringList names;
    for (const ResultColumn &column : resultColumns())
        names << column.name;
    return names.join(u'\t').toUtf8() + '\n';
}

QByteArray tsvLine(const TrialRow &row)
{
    const QStringList fields{
        QString::number(row.trial),
        row.onset.isValid() ? isoTime(row.onset) : notAvailable,
        orderName(row.order),
        QString::number(row.startValue),
        QString::number(row.testSurround),
        QString::number(row.testSquare),
        QString::number(row.testSide),
        QString::number(row.comparisonSurround),
        QString::number(row.comparisonSide),
        QString::number(row.finalValue),
        row.responseTime ? seconds(*row.responseTime) : notAvailable,
        seconds(row.duration),
        QString::number(row.changes),
        QString::number(row.reversals),
        endName(row.endedBy),
    };
    return fields.join(u'\t').toUtf8() + '\n';
}

QString isoTime(const QDateTime &time)
{
    const int offset = time.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
           (offset < 0 ? QStringLiteral("-") : QStringLiteral("+")) +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

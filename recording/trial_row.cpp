#include "recording/trial_row.h"

#include <QJsonObject>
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

} // namespace

QString trialEndName(TrialEnd end)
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

namespace {

QString seconds(double value)
{
    return QString::number(value, 'f', 3);
}

} // namespace

QList<ResultColumn> resultColumns(bool withDesign)
{
    static const QList<ResultColumn> designColumns{
        {QStringLiteral("design_row"),
         QStringLiteral("Design row"),
         QStringLiteral("Line of the design file that gave the trial (the header is line 1)."),
         QString(),
         {}},
        {QStringLiteral("repetition"),
         QStringLiteral("Repetition"),
         QStringLiteral("Repetition of the design table that the trial belongs to, from 1."),
         QString(),
         {}},
        {QStringLiteral("condition"),
         QStringLiteral("Condition"),
         QStringLiteral("The design row's condition label; n/a where it has none."),
         QString(),
         {}},
    };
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
    if (!withDesign)
        return columns;
    return QList<ResultColumn>{columns.first()} + designColumns + columns.mid(1);
}

QJsonObject columnDictionary(const QList<ResultColumn> &columns)
{
    QJsonObject json;
    for (const ResultColumn &column : columns) {
        QJsonObject description{{QStringLiteral("LongName"), column.longName},
                                {QStringLiteral("Description"), column.description}};
        if (!column.units.isEmpty())
            description.insert(QStringLiteral("Units"), column.units);
        if (!column.levels.isEmpty()) {
            QJsonObject levels;
            for (const auto &[level, meaning] : column.levels)
                levels.insert(level, meaning);
            description.insert(QStringLiteral("Levels"), levels);
        }
        json.insert(column.name, description);
    }
    return json;
}

QByteArray tsvHeader(bool withDesign)
{
    QStringList names;
    for (const ResultColumn &column : resultColumns(withDesign))
        names << column.name;
    return names.join(u'\t').toUtf8() + '\n';
}

QByteArray tsvLine(const TrialRow &row)
{
    QStringList fields{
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
        trialEndName(row.endedBy),
    };
    if (row.design) {
        fields.insert(1, QString::number(row.design->designRow));
        fields.insert(2, QString::number(row.design->repetition));
        fields.insert(3, row.design->condition.isEmpty() ? notAvailable : row.design->condition);
    }
    return fields.join(u'\t').toUtf8() + '\n';
}

std::optional<TrialRow> rowFromTsv(const QStringList &header, const QString &line)
{
    const QStringList fields = line.split(u'\t');
    if (fields.size() != header.size())
        return std::nullopt;
    const auto field = [&](const char *name) {
        return fields.value(header.indexOf(QLatin1String(name)));
    };
    bool ok = true;
    const auto number = [&](const char *name) {
        bool read = false;
        const int value = field(name).toInt(&read);
        ok = ok && read;
        return value;
    };
    TrialRow row;
    row.trial = number("trial");
    if (header.contains(QStringLiteral("design_row"))) {
        const QString condition = field("condition");
        row.design = DesignTrial{number("design_row"), number("repetition"),
                                 condition == notAvailable ? QString() : condition};
    }
    row.onset = QDateTime::fromString(field("onset"), Qt::ISODateWithMs);
    const QString order = field("order");
    if (order == QStringLiteral("ascending"))
        row.order = PresentationOrder::Ascending;
    else if (order == QStringLiteral("descending"))
        row.order = PresentationOrder::Descending;
    row.startValue = number("start_value");
    row.testSurround = number("test_surround");
    row.testSquare = number("test_square");
    row.testSide = number("test_side");
    row.comparisonSurround = number("comparison_surround");
    row.comparisonSide = number("comparison_side");
    row.finalValue = number("final_value");
    bool timesRead = true;
    if (field("response_time") != notAvailable)
        row.responseTime = field("response_time").toDouble(&timesRead);
    bool durationRead = false;
    row.duration = field("duration").toDouble(&durationRead);
    ok = ok && timesRead && durationRead;
    row.changes = number("n_changes");
    row.reversals = number("n_reversals");
    bool known = false;
    for (const TrialEnd end :
         {TrialEnd::NextTrial, TrialEnd::OrderChange, TrialEnd::Close, TrialEnd::Signal}) {
        if (field("ended_by") == trialEndName(end)) {
            row.endedBy = end;
            known = true;
        }
    }
    if (!ok || !known)
        return std::nullopt;
    return row;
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

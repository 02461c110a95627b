/*
 * Turns trials into the lines of a tab-separated results file and back, and describes the file's
 * columns. resultColumns() decides which columns there are and in what order: tsvHeader() writes
 * their names, columnDictionary() describes a list of them, and tsvLine() collects a row's values
 * by column name and puts them out in that same order. rowFromTsv() finds its fields through the
 * header instead, so it does not depend on the order. A new column therefore needs an entry in the
 * list and a value in tsvLine(), and, where it is to be read back, a line in rowFromTsv().
 */
#include "run_format/trial_row.h"

#include <QHash>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>

#include <cstdlib>

namespace {

// Stands for an absent value, both when writing and when reading back; a number column that holds
// it fails to parse unless its reader checks for it first.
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
    // Without a default label, a compiler can warn when a new TrialEnd is not handled. Signal
    // leaves the switch for the return below, which also gives a result for a value outside the
    // enumeration. rowFromTsv() compares a field with these names, so changing one makes lines
    // written with the old name unreadable.
    switch (end) {
    case TrialEnd::NextTrial:
        return QStringLiteral("next_trial");
    case TrialEnd::OrderChange:
        return QStringLiteral("order_change");
    case TrialEnd::Close:
        return QStringLiteral("close");
    case TrialEnd::Confirmed:
        return QStringLiteral("confirmed");
    case TrialEnd::Signal:
        break;
    }
    return QStringLiteral("signal");
}

QString positionName(ComparisonPosition position)
{
    return position == ComparisonPosition::Left ? QStringLiteral("left") : QStringLiteral("right");
}

namespace {

QString seconds(double value)
{
    // Three decimals, so milliseconds: 1.23456 becomes 1.235, and reading the line back gives the
    // rounded value. QString::number() writes a point as the decimal sign whatever the system's
    // locale.
    return QString::number(value, 'f', 3);
}

} // namespace

namespace {

// The grey-level columns that a luminance table gives a luminance column each, named after them.
const QList<QPair<QString, QString>> luminanceColumns{
    {QStringLiteral("start_value"), QStringLiteral("start value")},
    {QStringLiteral("test_surround"), QStringLiteral("test surround")},
    {QStringLiteral("test_square"), QStringLiteral("test square")},
    {QStringLiteral("comparison_surround"), QStringLiteral("comparison surround")},
    {QStringLiteral("final_value"), QStringLiteral("final setting")},
};

QString luminanceText(std::optional<double> value)
{
    return value ? QString::number(*value, 'f', 3) : QStringLiteral("n/a");
}

} // namespace

// Starts from fifteen columns that do not depend on `set` and adds the optional groups: one for
// the comparison's position, five for luminance and three for the design, 24 together when `set`
// asks for all of them. A file's header and rows must be made with the same set, or the fields no
// longer stand under their names.
QList<ResultColumn> resultColumns(ColumnSet set)
{
    // A file says the same in every language: it names the window's own Japanese captions.
    static const QString fromBelow = QStringLiteral("下から（上昇）"); // not translated
    static const QString fromAbove = QStringLiteral("上から（下降）"); // not translated
    static const ResultColumn positionColumn{
        QStringLiteral("comparison_position"),
        QStringLiteral("Comparison position"),
        QStringLiteral("Side of the observer's screen on which the comparison stood; the test "
                       "stimulus stood on the other side, 24 stimulus pixels apart."),
        QString(),
        {{QStringLiteral("left"), QStringLiteral("The comparison on the left.")},
         {QStringLiteral("right"), QStringLiteral("The comparison on the right.")}}};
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
           QStringLiteral("From below: the ascending start value (%1).").arg(fromBelow)},
          {QStringLiteral("descending"),
           QStringLiteral("From above: the descending start value (%1).").arg(fromAbove)}}},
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
          {QStringLiteral("confirmed"),
           QStringLiteral("The observer confirmed the match with Enter or Space on the observer's "
                          "screen.")},
          {QStringLiteral("signal"),
           QStringLiteral("The program was asked to end from outside (SIGTERM, SIGINT, SIGHUP or "
                          "SIGQUIT; on Windows, the end of the user's session or of its "
                          "console), or lost its connection to the display.")}}},
    };
    // A copy, as the static list serves later calls and must stay as it is; QList copies the
    // contents only when the first insertion changes them.
    QList<ResultColumn> chosen = columns;
    const auto insertAfter = [&chosen](const QString &name, const ResultColumn &column) {
        // The place is looked up by name each time, as an insertion shifts what follows it and can
        // move the list in memory. `name` must be in the list, since there is no place behind the
        // end to insert at.
        const auto before = std::find_if(chosen.begin(), chosen.end(),
                                         [&name](const ResultColumn &c) { return c.name == name; });
        chosen.insert(before + 1, column);
    };
    if (set.comparisonPosition)
        insertAfter(QStringLiteral("comparison_side"), positionColumn);
    if (set.luminance) {
        // section() takes the part before "_value", or the whole name where that does not occur:
        // start_value gives start_luminance, test_square gives test_square_luminance. tsvLine()
        // and rowFromTsv() spell these results out, so a change here has to be made there too.
        // Each column goes directly behind its grey level, as its description says.
        for (const auto &[level, what] : luminanceColumns)
            insertAfter(level, {level.section(QStringLiteral("_value"), 0, 0) +
                                    QStringLiteral("_luminance"),
                                QStringLiteral("Luminance: ") + what,
                                QStringLiteral("Luminance of the grey level in the column before, "
                                               "from the screen's luminance table (interpolated "
                                               "linearly between measured levels); n/a for a "
                                               "level outside 0-255."),
                                QStringLiteral("cd/m^2"),
                                {}});
    }
    // This relies on the trial number being first, which the insertions above keep, as each goes
    // behind an existing column. The design's columns come between the trial number and its onset.
    if (set.design)
        chosen = QList<ResultColumn>{chosen.first()} + designColumns + chosen.mid(1);
    return chosen;
}

QJsonObject columnDictionary(const QList<ResultColumn> &columns)
{
    // QJsonObject sorts its keys, so the dictionary does not keep the columns' order; that has to
    // be taken from the header line.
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

QByteArray tsvHeader(ColumnSet set)
{
    QStringList names;
    for (const ResultColumn &column : resultColumns(set))
        names << column.name;
    return names.join(u'\t').toUtf8() + '\n';
}

QByteArray tsvLine(const TrialRow &row)
{
    // Keyed by column name, so the order here is free. A name misspelt or forgotten gives an empty
    // field and not an error, because value() returns an empty text for an unknown key.
    QHash<QString, QString> values{
        {QStringLiteral("trial"), QString::number(row.trial)},
        {QStringLiteral("onset"), row.onset.isValid() ? isoTime(row.onset) : notAvailable},
        {QStringLiteral("order"), orderName(row.order)},
        {QStringLiteral("start_value"), QString::number(row.startValue)},
        {QStringLiteral("test_surround"), QString::number(row.testSurround)},
        {QStringLiteral("test_square"), QString::number(row.testSquare)},
        {QStringLiteral("test_side"), QString::number(row.testSide)},
        {QStringLiteral("comparison_surround"), QString::number(row.comparisonSurround)},
        {QStringLiteral("comparison_side"), QString::number(row.comparisonSide)},
        {QStringLiteral("final_value"), QString::number(row.finalValue)},
        {QStringLiteral("response_time"),
         row.responseTime ? seconds(*row.responseTime) : notAvailable},
        {QStringLiteral("duration"), seconds(row.duration)},
        {QStringLiteral("n_changes"), QString::number(row.changes)},
        {QStringLiteral("n_reversals"), QString::number(row.reversals)},
        {QStringLiteral("ended_by"), trialEndName(row.endedBy)},
    };
    if (row.comparisonPosition)
        values.insert(QStringLiteral("comparison_position"), positionName(*row.comparisonPosition));
    if (row.design) {
        values.insert(QStringLiteral("design_row"), QString::number(row.design->designRow));
        values.insert(QStringLiteral("repetition"), QString::number(row.design->repetition));
        // An empty condition is written as n/a, which rowFromTsv() turns back into an empty one; a
        // label that is itself n/a therefore comes back empty too.
        values.insert(QStringLiteral("condition"),
                      row.design->condition.isEmpty() ? notAvailable : row.design->condition);
    }
    if (row.luminance) {
        values.insert(QStringLiteral("start_luminance"), luminanceText(row.luminance->start));
        values.insert(QStringLiteral("test_surround_luminance"),
                      luminanceText(row.luminance->testSurround));
        values.insert(QStringLiteral("test_square_luminance"),
                      luminanceText(row.luminance->testSquare));
        values.insert(QStringLiteral("comparison_surround_luminance"),
                      luminanceText(row.luminance->comparisonSurround));
        values.insert(QStringLiteral("final_luminance"), luminanceText(row.luminance->final));
    }
    // The column set comes from the optional parts the row holds: design, position, luminance. A
    // row without luminance in a file whose header has it would come out five fields short, and
    // rowFromTsv() would refuse it.
    QStringList fields;
    for (const ResultColumn &column :
         resultColumns({row.design.has_value(), row.comparisonPosition.has_value(),
                        row.luminance.has_value()}))
        fields << values.value(column.name);
    return fields.join(u'\t').toUtf8() + '\n';
}

std::optional<TrialRow> rowFromTsv(const QStringList &header, const QString &line)
{
    // `line` has to come without its line break, which would otherwise stick to the last field. A
    // count of fields that differs from the header's, as in a line cut off in the middle, refuses
    // the line before any field is read.
    const QStringList fields = line.split(u'\t');
    if (fields.size() != header.size())
        return std::nullopt;
    const auto field = [&](const char *name) {
        // A column that is not in the header has index -1, for which value() gives an empty text.
        // A number then fails to parse, so a header without one of the required number columns
        // makes each line unreadable.
        return fields.value(header.indexOf(QLatin1String(name)));
    };
    bool ok = true;
    const auto number = [&](const char *name) {
        bool read = false;
        const int value = field(name).toInt(&read);
        // A failure stays in `ok` whatever succeeds later, so parsing runs on and one check at the
        // end is enough.
        ok = ok && read;
        return value;
    };
    TrialRow row;
    row.trial = number("trial");
    // The header, not the line, decides whether the design's columns belong to the row: with
    // design_row there, repetition must be a number too.
    if (header.contains(QStringLiteral("design_row"))) {
        const QString condition = field("condition");
        row.design = DesignTrial{number("design_row"), number("repetition"),
                                 condition == notAvailable ? QString() : condition};
    }
    // An onset of n/a gives an invalid time, which tsvLine() writes as n/a again. Neither the
    // onset nor the order makes the line unreadable: an order that is not recognised is left
    // unset.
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
    if (header.contains(QStringLiteral("comparison_position"))) {
        // Unlike the order, the position has no n/a: where the column exists, anything but left or
        // right refuses the line.
        const QString position = field("comparison_position");
        if (position == positionName(ComparisonPosition::Left))
            row.comparisonPosition = ComparisonPosition::Left;
        else if (position == positionName(ComparisonPosition::Right))
            row.comparisonPosition = ComparisonPosition::Right;
        else
            ok = false;
    }
    row.finalValue = number("final_value");
    // final_luminance stands for all five luminance columns: where the header has it, each of them
    // must hold a number or n/a.
    if (header.contains(QStringLiteral("final_luminance"))) {
        const auto luminance = [&](const char *name) -> std::optional<double> {
            if (field(name) == notAvailable)
                return std::nullopt;
            bool read = false;
            const double value = field(name).toDouble(&read);
            ok = ok && read;
            return value;
        };
        row.luminance = TrialLuminances{
            luminance("start_luminance"), luminance("test_surround_luminance"),
            luminance("test_square_luminance"), luminance("comparison_surround_luminance"),
            luminance("final_luminance")};
    }
    // Starts as true because n/a is a valid response time, that of a trial in which the observer
    // changed nothing; the duration has no such case and has to be a number.
    bool timesRead = true;
    if (field("response_time") != notAvailable)
        row.responseTime = field("response_time").toDouble(&timesRead);
    bool durationRead = false;
    row.duration = field("duration").toDouble(&durationRead);
    ok = ok && timesRead && durationRead;
    row.changes = number("n_changes");
    row.reversals = number("n_reversals");
    bool known = false;
    // Compares with the names that trialEndName() writes, so their spelling is kept in one place;
    // a new TrialEnd has to be added to this list to be read back. An unknown name, such as the
    // "clo" of a line cut short, refuses the row.
    for (const TrialEnd end : {TrialEnd::NextTrial, TrialEnd::OrderChange, TrialEnd::Close,
                               TrialEnd::Signal, TrialEnd::Confirmed}) {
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
    // offsetFromUtc() is in seconds and negative west of Greenwich. The sign is taken from it
    // separately and the digits from its absolute value: -12600 gives 210 minutes, then 3 and 30,
    // written -03:30. UTC itself comes out as +00:00.
    const int offset = time.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
           (offset < 0 ? QStringLiteral("-") : QStringLiteral("+")) +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

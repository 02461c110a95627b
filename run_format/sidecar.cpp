/*
 * Writes a run's sidecar as one JSON object and reads back the parts that resuming needs.
 * sidecarJson() assembles the object from a RunDescription; designOf(), pacingOf(), fieldsAfter()
 * and languageOf() each take one part out of a parsed sidecar and can be called in any order. A
 * part that is absent gives no value or a default, while one that is there with a wrong type or
 * range throws a Failure naming the key. The key names are the contract between writing and
 * reading, so a change on one side needs the same on the other.
 */
#include "run_format/sidecar.h"

#include "platform/failure.h"
#include "platform/quoted_value.h"
#include "platform/translation.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace {

// Each field of the window by the name the sidecar gives it.
struct FieldName
{
    const char *name;
    QString FieldTexts::*text;
};
// Both fieldsToJson() and fieldsAfter() walk this table, so the two agree on the names. An entry
// added here becomes required on reading: a sidecar without it is refused, since a missing value
// is not a string.
constexpr FieldName fieldNames[] = {
    {"side", &FieldTexts::side},
    {"test_surround", &FieldTexts::testSurround},
    {"test_square", &FieldTexts::testSquare},
    {"comparison_surround", &FieldTexts::comparisonSurround},
    {"ascending_start", &FieldTexts::ascendingStart},
    {"descending_start", &FieldTexts::descendingStart},
};

QString orderText(std::optional<PresentationOrder> order)
{
    if (!order)
        return QStringLiteral("n/a");
    return *order == PresentationOrder::Ascending ? QStringLiteral("ascending")
                                                  : QStringLiteral("descending");
}

// Returns the Failure for the caller to throw. The text puts `what` straight after a Japanese
// particle, so phrases that begin with a Latin letter or a digit bring their own leading space.
Failure notAsWritten(const QString &key, const QString &what)
{
    return Failure(translated("Sidecar", "サイドカーの %1 が%2ではありません").arg(key, what));
}

QJsonObject objectIn(const QJsonObject &in, const QString &key)
{
    const QJsonValue value = in.value(key);
    if (!value.isObject())
        throw notAsWritten(key, translated("Sidecar", " JSON のオブジェクト"));
    return value.toObject();
}

std::int64_t wholeIn(const QJsonObject &in, const QString &key, double least, double most)
{
    const QJsonValue value = in.value(key);
    const double number = value.toDouble();
    if (!value.isDouble() || number != std::floor(number) || number < least || number > most)
        throw notAsWritten(key, translated("Sidecar", " %1〜%2 の整数")
                                    .arg(std::int64_t(least))
                                    .arg(std::int64_t(most)));
    return std::int64_t(number);
}

QString textIn(const QJsonObject &in, const QString &key)
{
    const QJsonValue value = in.value(key);
    if (!value.isString())
        throw notAsWritten(key, translated("Sidecar", "文字列"));
    return value.toString();
}

bool truthIn(const QJsonObject &in, const QString &key)
{
    const QJsonValue value = in.value(key);
    if (!value.isBool())
        throw notAsWritten(key, translated("Sidecar", " true か false"));
    return value.toBool();
}

} // namespace

QJsonObject fieldsToJson(int trial, const FieldTexts &fields)
{
    QJsonObject json{{QStringLiteral("AfterTrial"), trial}};
    for (const FieldName &field : fieldNames)
        json.insert(QLatin1String(field.name), fields.*field.text);
    json.insert(QStringLiteral("order"), orderText(fields.order));
    json.insert(QStringLiteral("comparison_position"), positionName(fields.comparisonPosition));
    return json;
}

std::optional<FieldTexts> fieldsAfter(int trial, const QJsonObject &sidecar)
{
    if (!sidecar.contains(QStringLiteral("Fields")))
        return std::nullopt;
    const QJsonValue keptValue = sidecar.value(QStringLiteral("Fields"));
    if (!keptValue.isObject())
        throw Failure(translated("RecordedRun", "Fields が JSON のオブジェクトではありません"));
    const QJsonObject kept = keptValue.toObject();
    // The value named as JSON writes it: 60, "sideways", null.
    const auto wrong = [&](const QString &key, const QString &what) {
        // QJsonDocument holds an array or an object, not a bare value, so the value is wrapped and
        // the brackets are cut off again: [60] becomes 60. A missing key shows as null.
        const QByteArray json =
            QJsonDocument(QJsonArray{kept.value(key)}).toJson(QJsonDocument::Compact);
        return Failure(
            translated("RecordedRun", "Fields の %1 が%2ではありません: %3")
                .arg(key, what, shortenedValue(QString::fromUtf8(json.sliced(1).chopped(1)))));
    };
    const QJsonValue afterValue = kept.value(QStringLiteral("AfterTrial"));
    const double after = afterValue.toDouble();
    if (!afterValue.isDouble() || after != std::floor(after) || after < 1 || after > 1e9)
        throw wrong(QStringLiteral("AfterTrial"), translated("RecordedRun", " 1 以上の整数"));
    FieldTexts fields;
    for (const FieldName &field : fieldNames) {
        const QJsonValue value = kept.value(QLatin1String(field.name));
        if (!value.isString())
            throw wrong(QLatin1String(field.name), translated("RecordedRun", "文字列"));
        fields.*field.text = value.toString();
    }
    // A missing or non-string order becomes an empty text here, which matches none of the three
    // names and is refused; n/a leaves the order unset.
    const QString order = kept.value(QStringLiteral("order")).toString();
    if (order == QStringLiteral("ascending"))
        fields.order = PresentationOrder::Ascending;
    else if (order == QStringLiteral("descending"))
        fields.order = PresentationOrder::Descending;
    else if (order != QStringLiteral("n/a"))
        throw wrong(QStringLiteral("order"),
                    translated("RecordedRun", " ascending、descending、n/a のどれか"));
    // Kept since the observer's screen came; a sidecar from before has none, and its right.
    const QJsonValue position = kept.value(QStringLiteral("comparison_position"));
    // Undefined means that the key is absent and leaves the default, Right; a null is a value and
    // is refused.
    if (position == positionName(ComparisonPosition::Left))
        fields.comparisonPosition = ComparisonPosition::Left;
    else if (!position.isUndefined() && position != positionName(ComparisonPosition::Right))
        throw wrong(QStringLiteral("comparison_position"),
                    translated("RecordedRun", " left か right のどちらか"));
    // Checked last, so that malformed fields are refused even where they would not be used. With
    // `trial` 12, fields kept after 11 or 12 are returned and those kept after 13 are not.
    if (after > trial)
        return std::nullopt;
    return fields;
}

std::optional<RecordedDesign> designOf(const QJsonObject &sidecar)
{
    if (!sidecar.contains(QStringLiteral("Design")))
        return std::nullopt;
    const QJsonObject design = objectIn(sidecar, QStringLiteral("Design"));
    // Once there is a Design, the options and the seed are required too: a sidecar that lacks them
    // throws rather than giving a design with defaults.
    const QJsonObject options = objectIn(sidecar, QStringLiteral("Options"));
    RecordedDesign recorded;
    recorded.file = textIn(design, QStringLiteral("File"));
    recorded.sha256 = textIn(design, QStringLiteral("SHA256"));
    recorded.rows = int(wholeIn(design, QStringLiteral("Rows"), 1, 1e9));
    recorded.repeat = int(wholeIn(options, QStringLiteral("Repeat"), 1, 1e9));
    recorded.shuffle = truthIn(options, QStringLiteral("Shuffle"));
    recorded.startJitter = int(wholeIn(options, QStringLiteral("StartJitter"), 0, 255));
    // JSON numbers are read as doubles, which represent each whole number up to 9007199254740991
    // exactly; beyond that, a seed could come back as a neighbouring number.
    recorded.seed = std::uint64_t(wholeIn(sidecar, QStringLiteral("Seed"), 0, 9007199254740991.0));
    return recorded;
}

QString languageOf(const QJsonObject &sidecar)
{
    if (!sidecar.contains(QStringLiteral("InterfaceLanguage")))
        return QStringLiteral("ja");
    return textIn(sidecar, QStringLiteral("InterfaceLanguage"));
}

std::optional<RecordedPacing> pacingOf(const QJsonObject &sidecar)
{
    // toObject() turns missing or mistyped Options into an empty object, which counts as saying
    // nothing. The three results differ: no value for an unknown pacing, a value without an
    // interval for the experimenter, and one with an interval, 0 included, for the observer.
    const QJsonObject options = sidecar.value(QStringLiteral("Options")).toObject();
    if (!options.contains(QStringLiteral("ObserverPaced")))
        return std::nullopt;
    RecordedPacing pacing;
    if (truthIn(options, QStringLiteral("ObserverPaced")))
        pacing.interval = int(wholeIn(options, QStringLiteral("InterTrial"), 0, 60000));
    return pacing;
}

QJsonObject sidecarJson(const RunDescription &run)
{
    QJsonObject json{
        {QStringLiteral("TaskName"), QStringLiteral("lightness")},
        {QStringLiteral("TaskDescription"),
         QStringLiteral("Lightness contrast by the method of adjustment: the observer sets the "
                        "grey level of the comparison square until it looks as light as the test "
                        "square.")},
    };
    const QJsonObject columns = columnDictionary(resultColumns(run.columns));
    for (auto it = columns.begin(); it != columns.end(); ++it)
        json.insert(it.key(), it.value());
    json.insert(QStringLiteral("SoftwareName"), QCoreApplication::applicationName());
    json.insert(QStringLiteral("SoftwareVersion"), QCoreApplication::applicationVersion());
    json.insert(QStringLiteral("StartTime"), run.startTime);
    if (!run.endTime.isEmpty())
        json.insert(QStringLiteral("EndTime"), run.endTime);
    json.insert(QStringLiteral("Observer"), run.observer);
    json.insert(QStringLiteral("Session"), run.session);
    json.insert(QStringLiteral("Run"), run.run);
    if (!run.resumed.isEmpty())
        json.insert(QStringLiteral("Resumed"), run.resumed);
    if (run.design) {
        json.insert(QStringLiteral("Design"),
                    QJsonObject{{QStringLiteral("File"), run.design->file},
                                {QStringLiteral("SHA256"), run.design->sha256},
                                {QStringLiteral("Rows"), run.design->rows}});
        json.insert(QStringLiteral("Seed"), qint64(run.design->seed));
    }
    // The options that make a run what it is, which a resumed run must share.
    QJsonObject options;
    if (run.design) {
        options.insert(QStringLiteral("Repeat"), run.design->repeat);
        options.insert(QStringLiteral("Shuffle"), run.design->shuffle);
        options.insert(QStringLiteral("StartJitter"), run.design->startJitter);
    }
    // Written for both kinds of pacing, so that pacingOf() can tell an experimenter's run from a
    // sidecar that does not say; InterTrial follows only when there is an interval.
    options.insert(QStringLiteral("ObserverPaced"), run.pacedInterval.has_value());
    if (run.pacedInterval)
        options.insert(QStringLiteral("InterTrial"), *run.pacedInterval);
    json.insert(QStringLiteral("Options"), options);
    // Files are the same in every language; what the people in the room read is not.
    json.insert(QStringLiteral("InterfaceLanguage"), run.language);
    if (!run.instructions.isEmpty())
        json.insert(QStringLiteral("Instructions"), run.instructions);
    if (!run.fields.isEmpty())
        json.insert(QStringLiteral("Fields"), run.fields);
    if (!run.luminanceTable.isEmpty())
        json.insert(QStringLiteral("LuminanceTable"), run.luminanceTable);
    json.insert(QStringLiteral("Screen"), run.screen);
    json.insert(QStringLiteral("ScreenCheck"), run.screenCheck);
    return json;
}

QJsonObject withoutInherited(QJsonObject sidecar, const QJsonObject &inherited)
{
    // Only top-level keys are compared, so an object such as Options is dropped or kept as a
    // whole. The loop walks `inherited` while keys leave the copy in `sidecar`, so removing does
    // not disturb the iteration.
    for (auto it = inherited.begin(); it != inherited.end(); ++it) {
        if (sidecar.value(it.key()) == it.value())
            sidecar.remove(it.key());
    }
    return sidecar;
}

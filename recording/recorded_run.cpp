#include "recording/recorded_run.h"

#include "recording/run_files.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStringList>

#include <cmath>

namespace {

// Each field of the window by the name the sidecar gives it.
struct FieldName
{
    const char *name;
    QString FieldTexts::*text;
};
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

// The fields kept for the last recorded trial; none when the sidecar kept them for another one
// (the program ended between writing the row and the sidecar) or not at all.
std::optional<FieldTexts> fieldsAfter(int trial, const QJsonObject &sidecar)
{
    const QJsonObject kept = sidecar.value(QStringLiteral("Fields")).toObject();
    if (kept.value(QStringLiteral("AfterTrial")).toInt(-1) != trial)
        return std::nullopt;
    FieldTexts fields;
    for (const FieldName &field : fieldNames) {
        const QJsonValue value = kept.value(QLatin1String(field.name));
        if (!value.isString())
            return std::nullopt;
        fields.*field.text = value.toString();
    }
    const QString order = kept.value(QStringLiteral("order")).toString();
    if (order == QStringLiteral("ascending"))
        fields.order = PresentationOrder::Ascending;
    else if (order == QStringLiteral("descending"))
        fields.order = PresentationOrder::Descending;
    if (kept.value(QStringLiteral("comparison_position")).toString() ==
        positionName(ComparisonPosition::Left))
        fields.comparisonPosition = ComparisonPosition::Left;
    return fields;
}

// What differs between the columns the program writes and those a file has.
QString columnDifference(const QStringList &expected, const QStringList &found)
{
    QStringList extra, missing;
    for (const QString &column : found)
        if (!expected.contains(column))
            extra << column;
    for (const QString &column : expected)
        if (!found.contains(column))
            missing << column;
    QStringList said;
    if (!extra.isEmpty())
        said << QStringLiteral("余分な列 %1").arg(extra.join(QStringLiteral(", ")));
    if (!missing.isEmpty())
        said << QStringLiteral("足りない列 %1").arg(missing.join(QStringLiteral(", ")));
    if (said.isEmpty())
        said << QStringLiteral("列の順が違います");
    return said.join(QStringLiteral("、"));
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

RecordedRun readNewestRun(const RecordingSettings &settings, const QByteArray &expectedHeader)
{
    const QDir folder(settings.folder);
    RecordedRun found;
    found.run = highestRun(settings.folder, settings.observer, settings.session);
    if (found.run == 0)
        throw Failure(QStringLiteral("%1 に観察者 %2、セッション %3 の記録がありません")
                          .arg(folder.absolutePath(), settings.observer, settings.session));
    const QString stem =
        folder.absoluteFilePath(runStem(settings.observer, settings.session, found.run));
    const QString resultsPath = stem + QStringLiteral("_beh.tsv");
    found.sidecarPath = stem + QStringLiteral("_beh.json");
    const auto unreadable = [](const QString &path, const QString &why) {
        return Failure(QStringLiteral("ファイル %1 を読めません: %2").arg(path, why));
    };
    if (!QFileInfo(resultsPath).isFile() || QFileInfo(resultsPath).isSymLink())
        throw unreadable(resultsPath, QStringLiteral("最後の記録 (run %1) の結果のファイルが"
                                                     "ありません")
                                          .arg(found.run));

    // Taken for this program before anything is read, so that no other program writes it
    // meanwhile.
    found.results = std::make_shared<ResultsFile>(resultsPath);

    QFile sidecar(found.sidecarPath);
    if (!sidecar.open(QIODevice::ReadOnly))
        throw unreadable(found.sidecarPath, sidecar.errorString());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(sidecar.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        throw unreadable(found.sidecarPath, error.errorString());
    if (!document.isObject())
        throw unreadable(found.sidecarPath,
                         QStringLiteral("JSON のオブジェクト（{ … }）ではありません"));
    found.sidecar = document.object();

    QList<QByteArray> lines = found.results->bytesAtOpen().split('\n');
    lines.removeLast(); // after the last line end: nothing, or a line never finished
    if (lines.isEmpty())
        throw unreadable(resultsPath, QStringLiteral("見出しの行がありません"));
    const QByteArray header = lines.takeFirst();
    if (header + '\n' != expectedHeader)
        throw unreadable(
            resultsPath,
            QStringLiteral("見出しの列がこのプログラムの書く列と違います（%1）")
                .arg(columnDifference(QString::fromUtf8(expectedHeader).trimmed().split(u'\t'),
                                      QString::fromUtf8(header).split(u'\t'))));
    const QStringList columns = QString::fromUtf8(header).split(u'\t');
    for (const QByteArray &line : std::as_const(lines)) {
        const int lineNumber = int(found.rows.size()) + 2;
        const std::optional<TrialRow> row = rowFromTsv(columns, QString::fromUtf8(line));
        if (!row)
            throw unreadable(resultsPath,
                             QStringLiteral("%1 行目が結果の行として読めません").arg(lineNumber));
        if (row->trial != found.rows.size() + 1)
            throw unreadable(resultsPath,
                             QStringLiteral("%1 行目の試行番号は %2 のはずですが、%3 です")
                                 .arg(lineNumber)
                                 .arg(found.rows.size() + 1)
                                 .arg(row->trial));
        found.rows << *row;
    }
    found.fieldsAfterLastTrial =
        fieldsAfter(found.rows.isEmpty() ? 0 : found.rows.last().trial, found.sidecar);
    return found;
}

std::optional<RecordedDesign> designOf(const QJsonObject &sidecar)
{
    if (!sidecar.contains(QStringLiteral("Design")))
        return std::nullopt;
    const auto wrong = [](const QString &key, const QString &what) {
        return Failure(QStringLiteral("サイドカーの %1 が%2ではありません").arg(key, what));
    };
    const auto object = [&](const QJsonObject &in, const QString &key) {
        const QJsonValue value = in.value(key);
        if (!value.isObject())
            throw wrong(key, QStringLiteral(" JSON のオブジェクト"));
        return value.toObject();
    };
    const auto text = [&](const QJsonObject &in, const QString &key) {
        const QJsonValue value = in.value(key);
        if (!value.isString())
            throw wrong(key, QStringLiteral("文字列"));
        return value.toString();
    };
    const auto whole = [&](const QJsonObject &in, const QString &key, double least,
                           double most) -> std::int64_t {
        const QJsonValue value = in.value(key);
        const double number = value.toDouble();
        if (!value.isDouble() || number != std::floor(number) || number < least || number > most)
            throw wrong(
                key,
                QStringLiteral(" %1〜%2 の整数").arg(std::int64_t(least)).arg(std::int64_t(most)));
        return std::int64_t(number);
    };
    const QJsonObject design = object(sidecar, QStringLiteral("Design"));
    const QJsonObject options = object(sidecar, QStringLiteral("Options"));
    RecordedDesign recorded;
    recorded.file = text(design, QStringLiteral("File"));
    recorded.sha256 = text(design, QStringLiteral("SHA256"));
    recorded.rows = int(whole(design, QStringLiteral("Rows"), 1, 1e9));
    recorded.repeat = int(whole(options, QStringLiteral("Repeat"), 1, 1e9));
    const QJsonValue shuffle = options.value(QStringLiteral("Shuffle"));
    if (!shuffle.isBool())
        throw wrong(QStringLiteral("Shuffle"), QStringLiteral(" true か false"));
    recorded.shuffle = shuffle.toBool();
    recorded.startJitter = int(whole(options, QStringLiteral("StartJitter"), 0, 255));
    recorded.seed = std::uint64_t(whole(sidecar, QStringLiteral("Seed"), 0, 9007199254740991.0));
    return recorded;
}

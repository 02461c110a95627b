#include "recording/recorded_run.h"

#include "recording/run_files.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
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

// The fields kept after the last recorded trial, or after an earlier one where the sidecar could
// not be brought up to date (a full disk, or the program ended between writing the row and the
// sidecar): the latest the files know. None where they kept none.
std::optional<FieldTexts> fieldsAfter(int trial, const QJsonObject &sidecar)
{
    const QJsonObject kept = sidecar.value(QStringLiteral("Fields")).toObject();
    const int after = kept.value(QStringLiteral("AfterTrial")).toInt(-1);
    if (after < 1 || after > trial)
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

// Rows that could not be written to the results file wait in the home folder, in a file of the same
// name (or with -2, -3, … before ".tsv"). Those that follow the results' last row are taken in, so
// that a resumed session never runs their trials again; those already in the results are left.
template <typename ReadRows>
void takeInKeptRows(RecordedRun &found, const QByteArray &header, QList<QByteArray> resultLines,
                    const ReadRows &readRows)
{
    const QString name = QFileInfo(found.results->path()).fileName().chopped(4);
    const QRegularExpression keptName(
        QStringLiteral("^%1(-[0-9]+)?\\.tsv$").arg(QRegularExpression::escape(name)));
    struct Kept
    {
        std::shared_ptr<ResultsFile> file;
        QList<QByteArray> lines;
        QList<TrialRow> rows;
    };
    QList<Kept> keptFiles;
    const QDir home = QDir::home();
    for (const QString &entry : home.entryList(QDir::Files)) {
        const QString path = home.absoluteFilePath(entry);
        if (!keptName.match(entry).hasMatch() || path == found.results->path())
            continue;
        // Taken like the results: a program still writing it refuses this one.
        auto file = std::make_shared<ResultsFile>(path);
        QList<QByteArray> lines = file->bytesAtOpen().split('\n');
        lines.removeLast();
        if (lines.isEmpty() || lines.takeFirst() + '\n' != header)
            throw Failure(QStringLiteral("ファイル %1 は記録 %2 の控えのはずですが、見出しの列が"
                                         "違います")
                              .arg(path, found.results->path()));
        QList<TrialRow> rows = readRows(path, lines, 2);
        if (!rows.isEmpty())
            keptFiles.append({file, lines, rows});
    }
    std::sort(keptFiles.begin(), keptFiles.end(), [](const Kept &a, const Kept &b) {
        return a.rows.first().trial < b.rows.first().trial;
    });
    for (const Kept &kept : std::as_const(keptFiles)) {
        for (qsizetype i = 0; i < kept.rows.size(); ++i) {
            const int trial = kept.rows[i].trial;
            const bool alreadyIn = trial >= 1 && trial <= resultLines.size() &&
                                   resultLines[trial - 1] == kept.lines[i];
            if (alreadyIn)
                continue;
            if (trial != resultLines.size() + 1)
                throw Failure(
                    QStringLiteral("ファイル %1 に控えてある試行 %2 は、記録 %3 の続きでも"
                                   "その中の行でもありません")
                        .arg(kept.file->path())
                        .arg(trial)
                        .arg(found.results->path()));
            resultLines << kept.lines[i];
            found.rows << kept.rows[i];
            found.keptLines += kept.lines[i] + '\n';
        }
        found.keptFiles << kept.file;
    }
}

// Why a results file's header is not the one the program would write now, in the terms of what
// most likely made it so.
QString headerDifference(const QByteArray &expected, const QByteArray &found)
{
    if (found.startsWith("\xEF\xBB\xBF"))
        return QStringLiteral(
            "先頭にバイト順マーク (BOM) があります。ほかのプログラムで保存し直され"
            "たようです");
    if (found.endsWith("\r\n"))
        return QStringLiteral("行末が CR LF です。ほかのプログラムで保存し直されたようです");
    const QStringList wanted = QString::fromUtf8(expected).trimmed().split(u'\t');
    const QStringList has = QString::fromUtf8(found).trimmed().split(u'\t');
    if (wanted.contains(QStringLiteral("comparison_position")) !=
        has.contains(QStringLiteral("comparison_position")))
        return has.contains(QStringLiteral("comparison_position"))
                   ? QStringLiteral("観察者の画面 (--observer-screen) を使って記録されています")
                   : QStringLiteral("観察者の画面 (--observer-screen) なしで記録されています");
    if (wanted.contains(QStringLiteral("final_luminance")) !=
        has.contains(QStringLiteral("final_luminance")))
        return has.contains(QStringLiteral("final_luminance"))
                   ? QStringLiteral("輝度表 (--luminance) を使って記録されています")
                   : QStringLiteral("輝度表 (--luminance) なしで記録されています");
    return QStringLiteral("見出しの列がこのプログラムの書く列と違います（%1）")
        .arg(columnDifference(wanted, has));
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

    const QByteArray &bytes = found.results->bytesAtOpen();
    if (!bytes.contains('\n'))
        throw unreadable(resultsPath, QStringLiteral("見出しの行がありません"));
    const QByteArray header = bytes.first(bytes.indexOf('\n') + 1);
    if (header != expectedHeader)
        throw unreadable(resultsPath, headerDifference(expectedHeader, header));
    const QStringList columns = QString::fromUtf8(header).trimmed().split(u'\t');
    QList<QByteArray> lines = bytes.sliced(header.size()).split('\n');
    // After the last line end: nothing, or the start of a row that a crash cut short, which the
    // first append takes back. A whole row there lost its line end to somebody else's editor:
    // taking it back would lose it.
    const QByteArray tail = lines.takeLast();
    if (!tail.isEmpty() && rowFromTsv(columns, QString::fromUtf8(tail)))
        throw unreadable(resultsPath,
                         QStringLiteral("最後の行 (%1 行目) に行末がありません。ほかのプログラムで"
                                        "保存し直されたようです。行末を戻してから続けてください")
                             .arg(lines.size() + 2));
    const auto readRows = [&columns](const QString &path, const QList<QByteArray> &lines,
                                     int firstLine) {
        QList<TrialRow> rows;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const std::optional<TrialRow> row = rowFromTsv(columns, QString::fromUtf8(lines[i]));
            if (!row)
                throw Failure(QStringLiteral("ファイル %1 を読めません: %2 行目が結果の行として"
                                             "読めません")
                                  .arg(path)
                                  .arg(firstLine + i));
            rows << *row;
        }
        return rows;
    };
    found.rows = readRows(resultsPath, lines, 2);
    for (qsizetype i = 0; i < found.rows.size(); ++i) {
        if (found.rows[i].trial != i + 1)
            throw unreadable(resultsPath,
                             QStringLiteral("%1 行目の試行番号は %2 のはずですが、%3 です")
                                 .arg(i + 2)
                                 .arg(i + 1)
                                 .arg(found.rows[i].trial));
    }
    takeInKeptRows(found, header, lines, readRows);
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
    if (options.contains(QStringLiteral("ObserverPaced"))) {
        const QJsonValue paced = options.value(QStringLiteral("ObserverPaced"));
        if (!paced.isBool())
            throw wrong(QStringLiteral("ObserverPaced"), QStringLiteral(" true か false"));
        recorded.pacingKnown = true;
        if (paced.toBool())
            recorded.pacedInterval = int(whole(options, QStringLiteral("InterTrial"), 0, 60000));
    }
    recorded.seed = std::uint64_t(whole(sidecar, QStringLiteral("Seed"), 0, 9007199254740991.0));
    return recorded;
}

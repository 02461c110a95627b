#include "run_files/recorded_run.h"

#include "platform/quoted_value.h"
#include "platform/translation.h"
#include "run_files/run_names.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

Failure unreadable(const QString &path, const QString &why)
{
    return Failure(translated("RecordedRun", "ファイル %1 を読めません: %2").arg(path, why));
}

// What stands at the results' path when it is not the regular file the program made, with %1
// for the run's number; empty when it is one. Rows are appended only to the file itself, never
// through a link.
QString notARegularFile(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return translated("RecordedRun",
                          "最後の記録 (run %1) の結果のファイルがリンクになっています。リンクの先に"
                          "は書き込みません");
    if (info.isDir())
        return translated("RecordedRun", "最後の記録 (run %1) の結果のファイルがフォルダです");
    if (info.exists() && !info.isFile())
        return translated("RecordedRun",
                          "最後の記録 (run %1) の結果のファイルが普通のファイルではありません"
                          "（装置、FIFO など）");
    if (!info.exists())
        return translated("RecordedRun", "最後の記録 (run %1) の結果のファイルがありません");
    return {};
}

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
        said << translated("RecordedRun", "余分な列 %1").arg(extra.join(QStringLiteral(", ")));
    if (!missing.isEmpty())
        said << translated("RecordedRun", "足りない列 %1").arg(missing.join(QStringLiteral(", ")));
    if (said.isEmpty())
        said << translated("RecordedRun", "列の順が違います");
    return said.join(translated("RecordedRun", "、"));
}

// Rows that could not be written to the results file wait in the home folder (HomeCopy). Those of
// this run's copies that follow the results' last row are taken in, so that a resumed session
// never runs their trials again; those already in the results are left. A copy whose rows are all
// in the results has done its work (the program that put them there was ended before it could
// remove it), and goes too.
template <typename ReadRows>
void takeInKeptRows(RecordedRun &found, const QByteArray &header, QList<QByteArray> resultLines,
                    const ReadRows &readRows)
{
    const RunIdentity run{QFileInfo(found.results->path()).canonicalFilePath(),
                          found.sidecar.value(QStringLiteral("StartTime")).toString()};
    struct Kept
    {
        std::shared_ptr<ResultsFile> file;
        QList<QByteArray> lines;
        QList<TrialRow> rows;
    };
    QList<Kept> keptFiles;
    for (const FoundCopy &copy : copiesInHome(QFileInfo(found.results->path()).fileName())) {
        // A run recorded into the home folder itself: its results have the name of a copy.
        if (QFileInfo(copy.path).canonicalFilePath() == run.resultsPath)
            continue;
        if (copy.run != run) {
            found.otherCopies
                << (copy.run ? translated("RecordedRun", "%1 は別の記録 %2（%3 開始）の控えです。"
                                                         "取り込みません")
                                   .arg(copy.path, copy.run->resultsPath, copy.run->startTime)
                             : translated("RecordedRun", "%1 には、どの記録の控えかを示す %2 が"
                                                         "ありません。取り込みません")
                                   .arg(copy.path, notePath(copy.path)));
            continue;
        }
        // Taken like the results: a program still writing it refuses this one.
        auto file = std::make_shared<ResultsFile>(copy.path);
        QList<QByteArray> lines = file->bytesAtOpen().split('\n');
        lines.removeLast();
        if (lines.isEmpty() || lines.takeFirst() + '\n' != header)
            throw Failure(translated("RecordedRun",
                                     "ファイル %1 は記録 %2 の控えのはずですが、見出しの列が"
                                     "違います")
                              .arg(copy.path, found.results->path()));
        keptFiles.append({file, lines, readRows(copy.path, lines, 2)});
    }
    const auto firstTrial = [](const Kept &kept) {
        return kept.rows.isEmpty() ? 0 : kept.rows.first().trial;
    };
    std::stable_sort(keptFiles.begin(), keptFiles.end(),
                     [&](const Kept &a, const Kept &b) { return firstTrial(a) < firstTrial(b); });
    for (const Kept &kept : std::as_const(keptFiles)) {
        KeptCopy taken{kept.file, 0};
        for (qsizetype i = 0; i < kept.rows.size(); ++i) {
            const int trial = kept.rows[i].trial;
            const bool alreadyIn = trial >= 1 && trial <= resultLines.size() &&
                                   resultLines[trial - 1] == kept.lines[i];
            if (alreadyIn)
                continue;
            if (trial != resultLines.size() + 1)
                throw Failure(translated("RecordedRun",
                                         "ファイル %1 に控えてある試行 %2 は、記録 %3 の続きでも"
                                         "その中の行でもありません")
                                  .arg(kept.file->path())
                                  .arg(trial)
                                  .arg(found.results->path()));
            resultLines << kept.lines[i];
            found.rows << kept.rows[i];
            found.keptLines += kept.lines[i] + '\n';
            ++taken.rowsTakenIn;
        }
        found.keptCopies << taken;
    }
}

// Why a results file's header is not the one the program would write now, in the terms of what
// most likely made it so.
QString headerDifference(const QByteArray &expected, const QByteArray &found)
{
    if (found.startsWith("\xEF\xBB\xBF"))
        return translated("RecordedRun",
                          "先頭にバイト順マーク (BOM) があります。ほかのプログラムで保存し直され"
                          "たようです");
    if (found.endsWith("\r\n"))
        return translated("RecordedRun",
                          "行末が CR LF です。ほかのプログラムで保存し直されたようです");
    const QStringList wanted = QString::fromUtf8(expected).trimmed().split(u'\t');
    const QStringList has = QString::fromUtf8(found).trimmed().split(u'\t');
    if (wanted.contains(QStringLiteral("design_row")) != has.contains(QStringLiteral("design_row")))
        return has.contains(QStringLiteral("design_row"))
                   ? translated("RecordedRun", "設計ファイル (--design) を使って記録されています")
                   : translated("RecordedRun", "設計ファイル (--design) なしで記録されています");
    if (wanted.contains(QStringLiteral("comparison_position")) !=
        has.contains(QStringLiteral("comparison_position")))
        return has.contains(QStringLiteral("comparison_position"))
                   ? translated("RecordedRun",
                                "観察者の画面 (--observer-screen) を使って記録されています")
                   : translated("RecordedRun",
                                "観察者の画面 (--observer-screen) なしで記録されています");
    if (wanted.contains(QStringLiteral("final_luminance")) !=
        has.contains(QStringLiteral("final_luminance")))
        return has.contains(QStringLiteral("final_luminance"))
                   ? translated("RecordedRun", "輝度表 (--luminance) を使って記録されています")
                   : translated("RecordedRun", "輝度表 (--luminance) なしで記録されています");
    return translated("RecordedRun", "見出しの列がこのプログラムの書く列と違います（%1）")
        .arg(columnDifference(wanted, has));
}

} // namespace

RecordedRun readNewestRun(const RecordingSettings &settings, const QByteArray &expectedHeader)
{
    const QDir folder(settings.folder);
    RecordedRun found;
    found.run = highestRun(settings.folder, settings.observer, settings.session);
    if (found.run == 0)
        throw Failure(translated("RecordedRun", "%1 に観察者 %2、セッション %3 の記録がありません")
                          .arg(folder.absolutePath(), settings.observer, settings.session));
    const QString stem =
        folder.absoluteFilePath(runStem(settings.observer, settings.session, found.run));
    const QString resultsPath = stem + QStringLiteral("_beh.tsv");
    found.sidecarPath = stem + QStringLiteral("_beh.json");
    if (const QString kind = notARegularFile(resultsPath); !kind.isEmpty())
        throw unreadable(resultsPath, kind.arg(found.run));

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
                         translated("RecordedRun", "JSON のオブジェクト（{ … }）ではありません"));
    found.sidecar = document.object();

    const QByteArray &bytes = found.results->bytesAtOpen();
    if (!bytes.contains('\n'))
        throw unreadable(resultsPath, translated("RecordedRun", "見出しの行がありません"));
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
                         translated("RecordedRun",
                                    "最後の行 (%1 行目) に行末がありません。ほかのプログラムで"
                                    "保存し直されたようです。行末を戻してから続けてください")
                             .arg(lines.size() + 2));
    const auto readRows = [&columns](const QString &path, const QList<QByteArray> &lines,
                                     int firstLine) {
        QList<TrialRow> rows;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const std::optional<TrialRow> row = rowFromTsv(columns, QString::fromUtf8(lines[i]));
            if (!row)
                throw Failure(translated("RecordedRun",
                                         "ファイル %1 を読めません: %2 行目が結果の行として"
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
            throw unreadable(resultsPath, translated("RecordedRun",
                                                     "%1 行目の試行番号は %2 のはずですが、%3 です")
                                              .arg(i + 2)
                                              .arg(i + 1)
                                              .arg(found.rows[i].trial));
    }
    takeInKeptRows(found, header, lines, readRows);
    try {
        found.fieldsAfterLastTrial =
            fieldsAfter(found.rows.isEmpty() ? 0 : found.rows.last().trial, found.sidecar);
    } catch (const Failure &failure) {
        throw unreadable(found.sidecarPath, failure.message());
    }
    return found;
}

void removeCopiesTakenIn(const QString &folder, const QString &observer, const QString &session)
{
    // The runs that have copies: the home folder is read once, not once for each run.
    const QRegularExpression copyName(
        QStringLiteral("^(%1[1-9][0-9]*_beh)(-[0-9]+)?\\.tsv$")
            .arg(QRegularExpression::escape(runStem(observer, session, 0).chopped(1))));
    QStringList resultsNames;
    for (const QString &entry : QDir::home().entryList(QDir::Files | QDir::NoSymLinks)) {
        const QRegularExpressionMatch match = copyName.match(entry);
        if (match.hasMatch() && !resultsNames.contains(match.captured(1) + QStringLiteral(".tsv")))
            resultsNames << match.captured(1) + QStringLiteral(".tsv");
    }
    for (const QString &name : std::as_const(resultsNames)) {
        const QString results = QDir(folder).absoluteFilePath(name);
        const QString canonical = QFileInfo(results).canonicalFilePath();
        for (const FoundCopy &copy : copiesInHome(name)) {
            if (!copy.run || canonical.isEmpty() || copy.run->resultsPath != canonical)
                continue;
            bool allIn = false;
            try {
                const ResultsFile kept(copy.path); // refused while a program keeps rows in it
                QFile file(results);
                if (!file.open(QIODevice::ReadOnly))
                    continue;
                const QList<QByteArray> resultLines = file.readAll().split('\n');
                QList<QByteArray> keptLines = kept.bytesAtOpen().split('\n');
                keptLines.removeFirst(); // the header
                allIn =
                    std::all_of(keptLines.cbegin(), keptLines.cend(), [&](const QByteArray &line) {
                        return line.isEmpty() || resultLines.contains(line);
                    });
            } catch (const Failure &) {
                continue; // in use, or unreadable: left as it is
            }
            if (allIn)
                removeCopy(copy.path);
        }
    }
}

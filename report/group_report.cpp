#include "report/group_report.h"

#include "analysis/group_summary.h"
#include "platform/failure.h"
#include "platform/translation.h"
#include "platform/whole_file.h"
#include "report/results_reader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>

#include <cstdio>

namespace {

void print(FILE *stream, const QString &text)
{
    std::fputs((text + u'\n').toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

void leaveOut(const QString &path, const QString &problem, qsizetype &leftOut)
{
    print(stderr, translated("GroupReport", "除外: %1: %2").arg(path, problem));
    ++leftOut;
}

// The group of the runs found, each run once: of its copies (a backup beside the original), the one
// with the most rows. Every path left out is said, with why, and counted in `leftOut`; `used`
// counts the runs.
GroupSummary readGroup(const QList<FoundResults> &found, qsizetype &used, qsizetype &leftOut)
{
    struct Run
    {
        QString path;
        qsizetype trials = 0;
    };
    QHash<QString, Run> runs; // by what identifies a run
    QStringList order;        // of the runs, as first found
    GroupSummary group;
    bool replaced = false;
    for (const auto &[path, problem] : found) {
        if (!problem.isEmpty()) {
            leaveOut(path, problem, leftOut);
            continue;
        }
        const ReadResults read = readResults(path);
        if (!read.problem.isEmpty()) {
            leaveOut(path, read.problem, leftOut);
            continue;
        }
        const auto earlier = runs.find(read.run);
        if (earlier == runs.end()) {
            runs.insert(read.run, {path, read.trials});
            order << read.run;
            group.add(read.observer, read.settings);
            continue;
        }
        Run copy{path, read.trials};
        if (copy.trials > earlier->trials) {
            std::swap(*earlier, copy);
            replaced = true;
        }
        leaveOut(copy.path,
                 translated("GroupReport", "%1（%2 行）と同じランの写しです（こちらは %3 行）")
                     .arg(earlier->path)
                     .arg(earlier->trials)
                     .arg(copy.trials),
                 leftOut);
    }
    // Only each run's sums are kept, never a file's own, so a copy with more rows found after the
    // one counted means reading the runs chosen again: rare, and no memory for every file.
    if (replaced) {
        group = {};
        for (const QString &run : std::as_const(order)) {
            const QString path = runs.value(run).path;
            const ReadResults read = readResults(path);
            if (read.problem.isEmpty()) {
                group.add(read.observer, read.settings);
            } else { // changed since
                leaveOut(path, read.problem, leftOut);
                runs.remove(run);
            }
        }
    }
    used = runs.size();
    return group;
}

} // namespace

int runGroupReport(const QString &folder, const QString &out)
{
    if (!QFileInfo(folder).isDir()) {
        print(stderr, translated("GroupReport", "フォルダ %1 がありません").arg(folder));
        return 1;
    }
    const QList<FoundResults> found = findResultsFiles(folder);
    if (found.isEmpty()) {
        print(stderr, translated("GroupReport",
                                 "フォルダ %1 に結果ファイル（sub-*_ses-*_task-lightness_run-*_"
                                 "beh.tsv）がありません")
                          .arg(folder));
        return 1;
    }
    qsizetype used = 0, leftOut = 0;
    const GroupSummary group = readGroup(found, used, leftOut);
    const QString counts = translated("GroupReport", "%1 ファイルを使い、%2 ファイルを除外しました")
                               .arg(used)
                               .arg(leftOut);
    if (used == 0) {
        print(stderr,
              translated("GroupReport", "使える結果ファイルがありません（%1）").arg(counts));
        return 1;
    }

    QJsonObject dictionary = columnDictionary(GroupSummary::columns());
    dictionary.insert(QStringLiteral("SoftwareName"), QCoreApplication::applicationName());
    dictionary.insert(QStringLiteral("SoftwareVersion"), QCoreApplication::applicationVersion());
    dictionary.insert(QStringLiteral("FilesUsed"), used);
    dictionary.insert(QStringLiteral("FilesLeftOut"), leftOut);
    const Chart chart = group.chart(
        translated("GroupReport", "観察者 %1 人（%2 ファイル）").arg(group.observers()).arg(used));
    const QDir into(out);
    try {
        if (!into.mkpath(QStringLiteral(".")))
            throw Failure(translated("GroupReport", "フォルダ %1 を作成できません").arg(out));
        replaceWholeFiles({
            {into.filePath(QStringLiteral("group_summary.tsv")), group.tsv()},
            {into.filePath(QStringLiteral("group_summary.json")),
             QJsonDocument(dictionary).toJson(QJsonDocument::Indented)},
            {into.filePath(QStringLiteral("group_summary.svg")), chartSvg(chart)},
            {into.filePath(QStringLiteral("group_summary.png")), chartPng(chart)},
        });
    } catch (const Failure &failure) {
        print(stderr, failure.message());
        return 1;
    }
    print(stdout, translated("GroupReport", "%1。観察者 %n 人の報告を %2 に書きました", nullptr,
                             int(group.observers()))
                      .arg(counts, into.filePath(QStringLiteral("group_summary.tsv"))));
    return 0;
}

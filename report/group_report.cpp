#include "report/group_report.h"

#include "platform/failure.h"
#include "platform/whole_file.h"
#include "report/group_summary.h"
#include "report/results_reader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

#include <cstdio>

namespace {

void print(FILE *stream, const QString &text)
{
    std::fputs((text + u'\n').toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

int runGroupReport(const QString &folder, const QString &out)
{
    if (!QFileInfo(folder).isDir()) {
        print(stderr, QStringLiteral("フォルダ %1 がありません").arg(folder));
        return 1;
    }
    const QStringList paths = findResultsFiles(folder);
    if (paths.isEmpty()) {
        print(stderr, QStringLiteral("フォルダ %1 に結果ファイル（sub-*_ses-*_task-lightness_run-*_"
                                     "beh.tsv）がありません")
                          .arg(folder));
        return 1;
    }
    GroupSummary group;
    qsizetype leftOut = 0;
    for (const QString &path : paths) {
        const ReadResults read = readResults(path);
        if (read.problem.isEmpty()) {
            group.add(read.observer, read.settings);
        } else {
            print(stderr, QStringLiteral("除外: %1: %2").arg(path, read.problem));
            ++leftOut;
        }
    }
    const qsizetype used = paths.size() - leftOut;
    const QString counts =
        QStringLiteral("%1 ファイルを使い、%2 ファイルを除外しました").arg(used).arg(leftOut);
    if (used == 0) {
        print(stderr, QStringLiteral("使える結果ファイルがありません（%1）").arg(counts));
        return 1;
    }

    QJsonObject dictionary = columnDictionary(GroupSummary::columns());
    dictionary.insert(QStringLiteral("SoftwareName"), QCoreApplication::applicationName());
    dictionary.insert(QStringLiteral("SoftwareVersion"), QCoreApplication::applicationVersion());
    dictionary.insert(QStringLiteral("FilesUsed"), used);
    dictionary.insert(QStringLiteral("FilesLeftOut"), leftOut);
    const Chart chart =
        group.chart(QStringLiteral("観察者 %1 人（%2 ファイル）").arg(group.observers()).arg(used));
    const QDir into(out);
    try {
        if (!into.mkpath(QStringLiteral(".")))
            throw Failure(QStringLiteral("フォルダ %1 を作成できません").arg(out));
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
    print(stdout, QStringLiteral("%1。観察者 %2 人の報告を %3 に書きました")
                      .arg(counts)
                      .arg(group.observers())
                      .arg(into.filePath(QStringLiteral("group_summary.tsv"))));
    return 0;
}

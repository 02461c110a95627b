#include "report/results_reader.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QRegularExpression resultsName(
    QStringLiteral("^sub-([A-Za-z0-9]+)_ses-[A-Za-z0-9]+_task-lightness_run-[0-9]+_beh\\.tsv$"));

QString lineText(const QByteArray &line)
{
    QByteArray text = line;
    while (text.endsWith('\n') || text.endsWith('\r'))
        text.chop(1);
    return QString::fromUtf8(text);
}

} // namespace

QStringList findResultsFiles(const QString &folder)
{
    QStringList paths;
    QDirIterator files(folder, {QStringLiteral("sub-*_ses-*_task-lightness_run-*_beh.tsv")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (resultsName.match(QFileInfo(path).fileName()).hasMatch())
            paths << path;
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

ReadResults readResults(const QString &path)
{
    ReadResults read;
    const auto leftOut = [&read](const QString &problem) {
        read.problem = problem;
        read.settings = {};
        return read;
    };
    read.observer = resultsName.match(QFileInfo(path).fileName()).captured(1);

    const QString sidecarPath =
        path.chopped(int(QStringLiteral(".tsv").size())) + QStringLiteral(".json");
    QFile sidecarFile(sidecarPath);
    if (!sidecarFile.open(QIODevice::ReadOnly))
        return leftOut(QStringLiteral("サイドカー %1 を読めません: %2")
                           .arg(sidecarPath, sidecarFile.errorString()));
    QJsonParseError error;
    const QJsonDocument sidecar = QJsonDocument::fromJson(sidecarFile.readAll(), &error);
    if (!sidecar.isObject())
        return leftOut(QStringLiteral("サイドカー %1 が JSON のオブジェクトではありません: %2")
                           .arg(sidecarPath, error.errorString()));
    const QString observer = sidecar.object().value(QStringLiteral("Observer")).toString();
    if (observer != read.observer)
        return leftOut(
            QStringLiteral("サイドカーの観察者（%1）がファイル名の観察者（%2）と違います")
                .arg(observer, read.observer));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return leftOut(QStringLiteral("読めません: %1").arg(file.errorString()));
    const QStringList header = lineText(file.readLine()).split(u'\t');
    QStringList missing;
    for (const ResultColumn &column :
         resultColumns({header.contains(QStringLiteral("design_row"))})) {
        if (!header.contains(column.name))
            missing << column.name;
    }
    if (!missing.isEmpty())
        return leftOut(QStringLiteral("このプログラムの列がありません（%1）")
                           .arg(missing.join(QStringLiteral(", "))));
    for (int line = 2; !file.atEnd(); ++line) {
        const QString text = lineText(file.readLine());
        if (text.isEmpty())
            continue;
        const std::optional<TrialRow> row = rowFromTsv(header, text);
        if (!row)
            return leftOut(QStringLiteral("%1 行目が試行の行として読めません").arg(line));
        read.settings.add(*row);
    }
    if (file.error() != QFileDevice::NoError)
        return leftOut(QStringLiteral("読めません: %1").arg(file.errorString()));
    return read;
}

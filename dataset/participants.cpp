#include "dataset/participants.h"

#include "dataset/dataset_lock.h"
#include "platform/disk.h"
#include "platform/failure.h"
#include "platform/quoted_value.h"
#include "platform/translation.h"
#include "platform/utf8.h"
#include "platform/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>

namespace {

QList<QByteArray> linesOf(const QByteArray &table)
{
    QList<QByteArray> lines = table.split('\n');
    if (lines.last().isEmpty())
        lines.removeLast(); // after the last line end
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

QByteArray idOf(const QString &observer)
{
    return QStringLiteral("sub-%1").arg(observer).toUtf8();
}

// Whether the observer's folder holds a run that no program records any more: results that have
// their header at least, and nobody holding them. A program that records a run adds its row
// itself; an empty results file is a start killed before its header, which recorded nothing.
bool hasRunOfItsOwn(const QDir &observerFolder)
{
    const QString runs =
        QStringLiteral("%1_ses-*_task-lightness_run-*_beh.tsv").arg(observerFolder.dirName());
    for (const QString &session :
         observerFolder.entryList({QStringLiteral("ses-*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir beh(observerFolder.filePath(session + QStringLiteral("/beh")));
        for (const QFileInfo &results : beh.entryInfoList({runs}, QDir::Files)) {
            if (results.size() > 0 && !isHeldByAnotherProgram(results.filePath()))
                return true;
        }
    }
    return false;
}

// The observers whose runs are in the dataset but who have no row in the table: a program killed
// after its run's first files and before the row, or a row the disk had no room for.
QStringList observersLeftOut(const QString &root, const QByteArray &table)
{
    static const QRegularExpression observerFolder(QStringLiteral("^sub-([A-Za-z0-9]+)$"));
    const QDir dataset(root);
    QStringList leftOut;
    for (const QString &folder :
         dataset.entryList({QStringLiteral("sub-*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch match = observerFolder.match(folder);
        if (match.hasMatch() && withParticipant(table, match.captured(1)) != table &&
            hasRunOfItsOwn(QDir(dataset.filePath(folder))))
            leftOut << match.captured(1);
    }
    return leftOut;
}

} // namespace

QString participantsPath(const QString &root)
{
    return QDir(root).filePath(QStringLiteral("participants.tsv"));
}

QByteArray emptyParticipants()
{
    return "participant_id\n";
}

QString participantsProblem(const QByteArray &table)
{
    if (const qsizetype bad = firstByteNotUtf8(table); bad >= 0)
        return translated("Participants", "UTF-8 ではありません（%1 バイト目）").arg(bad + 1);
    const QList<QByteArray> lines = linesOf(table);
    if (lines.isEmpty())
        return translated("Participants", "見出しの行がありません");
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // BIDS's lines end in LF or CR LF: its validator refuses lines that end in CR alone, as
        // old spreadsheets on the Mac save them, and a row added to them would end otherwise.
        if (lines[i].contains('\r'))
            return translated("Participants",
                              "%1 行目の途中に CR があります（行の終わりは LF か CR LF です）")
                .arg(i + 1);
    }
    const QList<QByteArray> header = lines.first().split('\t');
    // A byte order mark, as some editors put before UTF-8, is no part of the column's name.
    if (const QByteArray first = header.first();
        first != "participant_id" && first != "\xEF\xBB\xBFparticipant_id")
        return translated("Participants", "最初の列が participant_id ではありません: %1")
            .arg(quotedValue(QString::fromUtf8(first)));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype cells = lines[i].split('\t').size();
        if (!lines[i].isEmpty() && cells != header.size())
            return translated("Participants", "%1 行目の列の数が %2 です（見出しは %3 列です）")
                .arg(i + 1)
                .arg(cells)
                .arg(header.size());
    }
    return {};
}

QByteArray withParticipant(const QByteArray &table, const QString &observer)
{
    const QByteArray id = idOf(observer);
    const QList<QByteArray> lines = linesOf(table);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].split('\t').first() == id)
            return table;
    }
    const QByteArray lineEnd = table.startsWith(lines.first() + "\r\n") ? "\r\n" : "\n";
    QByteArray added = table;
    if (!added.endsWith('\n'))
        added += lineEnd;
    added += id;
    for (qsizetype cell = 1; cell < lines.first().split('\t').size(); ++cell)
        added += "\tn/a";
    return added + lineEnd;
}

std::optional<QByteArray> readParticipants(const QString &root)
{
    const QString path = participantsPath(root);
    if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink())
        return std::nullopt;
    const auto unreadable = [&path](const QString &why) {
        return Failure(translated("Participants", "ファイル %1 を読めません: %2").arg(path, why));
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw unreadable(file.errorString());
    const QByteArray table = file.readAll();
    if (const QString problem = participantsProblem(table); !problem.isEmpty())
        throw unreadable(problem);
    return table;
}

void addParticipant(const QString &root, const QString &observer)
{
    const DatasetLock lock(root);
    // Made again if it went after the dataset's files were made.
    const std::optional<QByteArray> found = readParticipants(root);
    const QByteArray table = found.value_or(emptyParticipants());
    QByteArray added = table;
    for (const QString &other : observersLeftOut(root, table))
        added = withParticipant(added, other);
    added = withParticipant(added, observer);
    if (added != table || !found)
        replaceWholeFile(participantsPath(root), added);
}

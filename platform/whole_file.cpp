#include "platform/whole_file.h"

#include "platform/disk.h"
#include "platform/failure.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include <filesystem>
#include <system_error>

namespace {

Failure cannotWrite(const QString &path, const QString &reason)
{
    return Failure(QStringLiteral("ファイル %1 を書き込めません: %2").arg(path, reason));
}

// Writes `bytes` to a new file beside `path`, room reserved and flushed, and returns its name.
// Throws a Failure naming `path`, leaving nothing beside it.
QString writeBeside(const QString &path, const QByteArray &bytes)
{
    const QFileInfo target(path);
    // A name of its own beside the target, so that the rename stays on one filesystem.
    QFile temporary;
    do {
        temporary.setFileName(
            target.absolutePath() +
            QStringLiteral("/.%1.%2.tmp")
                .arg(target.fileName())
                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        if (!temporary.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered) &&
            !QFileInfo::exists(temporary.fileName()))
            throw cannotWrite(path, temporary.errorString());
    } while (!temporary.isOpen());
    QString reason;
    const bool written = reserveSpace(temporary, 0, bytes.size(), &reason) &&
                         temporary.write(bytes) == bytes.size() && syncToDisk(temporary);
    if (!written && reason.isEmpty())
        reason = temporary.errorString();
    temporary.close();
    if (written && temporary.error() == QFileDevice::NoError)
        return temporary.fileName();
    if (reason.isEmpty())
        reason = temporary.errorString();
    QFile::remove(temporary.fileName());
    throw cannotWrite(path, reason);
}

// Puts the file written beside `path` in its place; throws a Failure naming `path`, removing it.
void renameOver(const QString &temporary, const QString &path)
{
    std::error_code error;
    std::filesystem::rename(temporary.toStdU16String(), path.toStdU16String(), error);
    if (!error) {
        syncFolder(QFileInfo(path).absolutePath());
        return;
    }
    QFile::remove(temporary);
    throw cannotWrite(path, QString::fromLocal8Bit(error.message()));
}

} // namespace

void replaceWholeFile(const QString &path, const QByteArray &bytes)
{
    renameOver(writeBeside(path, bytes), path);
}

void replaceWholeFiles(const QList<QPair<QString, QByteArray>> &files)
{
    QStringList written;
    try {
        for (const auto &[path, bytes] : files)
            written << writeBeside(path, bytes);
        // Nothing can now fail for want of room; a rename fails, if at all, at the first.
        for (qsizetype i = 0; i < files.size(); ++i)
            renameOver(written[i], files[i].first);
    } catch (const Failure &) {
        for (const QString &temporary : std::as_const(written))
            QFile::remove(temporary); // those already renamed are gone from here
        throw;
    }
}

void checkReplaceable(const QString &path)
{
    if (QFileInfo(path).isDir())
        throw cannotWrite(path, QCoreApplication::translate("WholeFile", "フォルダです"));
    QFile::remove(writeBeside(path, QByteArray()));
}

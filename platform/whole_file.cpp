#include "platform/whole_file.h"

#include "platform/disk.h"
#include "platform/failure.h"
#include "platform/translation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>

#include <filesystem>
#include <system_error>

namespace {

Failure cannotWrite(const QString &path, const QString &reason)
{
    return Failure(translated("WholeFile", "ファイル %1 を書き込めません: %2").arg(path, reason));
}

// A name of its own beside `path`, so that a rename stays on one filesystem. Drawn from the
// system's generator: Qt's global one seeds itself at its first use, which took 130 to 170
// microseconds before a recording's first window (a microsecond a name from the system's).
QString nameBeside(const QString &path)
{
    const QFileInfo target(path);
    return target.absolutePath() +
           QStringLiteral("/.%1.%2.tmp")
               .arg(target.fileName())
               .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
}

// Writes `bytes` to a new file beside `path`, room reserved and flushed (unless later), and
// returns its name.
// Throws a Failure naming `path`, leaving nothing beside it.
QString writeBeside(const QString &path, const QByteArray &bytes, Flush flush = Flush::Now)
{
    QFile temporary;
    do {
        temporary.setFileName(nameBeside(path));
        if (!temporary.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered) &&
            !QFileInfo::exists(temporary.fileName()))
            throw cannotWrite(path, temporary.errorString());
    } while (!temporary.isOpen());
    QString reason;
    const bool written = reserveSpace(temporary, 0, bytes.size(), &reason) &&
                         temporary.write(bytes) == bytes.size() &&
                         (flush == Flush::Later || syncToDisk(temporary));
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
void renameOver(const QString &temporary, const QString &path, Flush flush = Flush::Now)
{
    std::error_code error;
    std::filesystem::rename(temporary.toStdU16String(), path.toStdU16String(), error);
#ifdef Q_OS_WIN
    // Windows keeps a file from being replaced while any program has it open, even one that reads
    // it for a moment (another room's lightness reading the dataset's participants, say): tried
    // again for a little while. A file held for longer (open in a spreadsheet) fails as before.
    for (int attempt = 0; error == std::errc::permission_denied && attempt < 25; ++attempt) {
        QThread::msleep(10);
        error.clear();
        std::filesystem::rename(temporary.toStdU16String(), path.toStdU16String(), error);
    }
#endif
    if (!error) {
        if (flush == Flush::Now)
            syncFolder(QFileInfo(path).absolutePath());
        return;
    }
    QFile::remove(temporary);
    throw cannotWrite(path, QString::fromLocal8Bit(error.message()));
}

// Keeps what stands at `path` under a second name beside it, so that it can be put back after the
// new file has been renamed over it: a second link to the same file, or a copy where the
// filesystem has no links. Returns the second name; none where nothing stands at the path, or a
// folder, which no rename replaces.
QString keepBeside(const QString &path)
{
    const std::filesystem::path where(path.toStdU16String());
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(where, error);
    if (!std::filesystem::exists(status) || std::filesystem::is_directory(status))
        return {};
    const QString kept = nameBeside(path);
    std::filesystem::create_hard_link(where, kept.toStdU16String(), error);
    if (error && !QFile::copy(path, kept))
        throw cannotWrite(path, translated("WholeFile", "前の版を残しておけません（%1）")
                                    .arg(QString::fromLocal8Bit(error.message())));
    return kept;
}

} // namespace

void replaceWholeFile(const QString &path, const QByteArray &bytes, Flush flush)
{
    renameOver(writeBeside(path, bytes, flush), path, flush);
}

void removeLeftoversBeside(const QString &path)
{
    const QDir folder = QFileInfo(path).dir();
    // The names that nameBeside() gives.
    const QRegularExpression leftover(
        QStringLiteral("^\\.%1\\.[0-9a-f]{8}\\.tmp$")
            .arg(QRegularExpression::escape(QFileInfo(path).fileName())));
    for (const QString &entry : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (leftover.match(entry).hasMatch())
            QFile::remove(folder.filePath(entry));
    }
}

void replaceWholeFiles(const QList<QPair<QString, QByteArray>> &files)
{
    QStringList written, kept;
    qsizetype placed = 0;
    const auto removeAll = [](const QStringList &paths) {
        for (const QString &path : paths)
            if (!path.isEmpty())
                QFile::remove(path);
    };
    try {
        for (const auto &[path, bytes] : files)
            written << writeBeside(path, bytes);
        for (const auto &[path, bytes] : files)
            kept << keepBeside(path);
        for (; placed < files.size(); ++placed)
            renameOver(written.takeFirst(), files[placed].first); // gone from beside, either way
    } catch (const Failure &failure) {
        removeAll(written);
        // The new files already in place give way to the old ones again. An old one that cannot
        // be put back stays under its second name, and the message says where.
        QStringList putBack, notPutBack;
        for (qsizetype i = 0; i < placed; ++i) {
            const QString &path = files[i].first;
            std::error_code error;
            if (kept[i].isEmpty())
                std::filesystem::remove(path.toStdU16String(), error);
            else
                std::filesystem::rename(kept[i].toStdU16String(), path.toStdU16String(), error);
            if (error) {
                notPutBack
                    << (kept[i].isEmpty()
                            ? path
                            : translated("WholeFile", "%1（前の版は %2）").arg(path, kept[i]));
                kept[i].clear();
            } else {
                putBack << QFileInfo(path).fileName();
                syncFolder(QFileInfo(path).absolutePath());
            }
        }
        removeAll(kept);
        QString message = failure.message();
        if (!putBack.isEmpty())
            message += translated("WholeFile", "。%1 は前の版に戻しました")
                           .arg(putBack.join(translated("WholeFile", "、")));
        if (!notPutBack.isEmpty())
            message += translated("WholeFile", "。%1 は新しい版のままで、前の版に戻せませんでした")
                           .arg(notPutBack.join(translated("WholeFile", "、")));
        throw Failure(message);
    }
    removeAll(kept);
}

void checkReplaceable(const QString &path)
{
    if (QFileInfo(path).isDir())
        throw cannotWrite(path, translated("WholeFile", "フォルダです"));
    QFile::remove(writeBeside(path, QByteArray()));
}

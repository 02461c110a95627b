#include "platform/whole_file.h"

#include "platform/disk.h"
#include "platform/failure.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <filesystem>
#include <system_error>

void replaceWholeFile(const QString &path, const QByteArray &bytes)
{
    const QFileInfo target(path);
    const auto fail = [&path](const QString &reason) {
        return Failure(QStringLiteral("ファイル %1 を書き込めません: %2").arg(path, reason));
    };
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
            throw fail(temporary.errorString());
    } while (!temporary.isOpen());
    QString reason;
    const bool written = reserveSpace(temporary, 0, bytes.size(), &reason) &&
                         temporary.write(bytes) == bytes.size() && syncToDisk(temporary);
    if (!written && reason.isEmpty())
        reason = temporary.errorString();
    temporary.close();
    if (written && temporary.error() == QFileDevice::NoError) {
        std::error_code error;
        std::filesystem::rename(temporary.fileName().toStdU16String(), path.toStdU16String(),
                                error);
        if (!error) {
            syncFolder(target.absolutePath());
            return;
        }
        reason = QString::fromLocal8Bit(error.message());
    } else if (reason.isEmpty()) {
        reason = temporary.errorString();
    }
    QFile::remove(temporary.fileName());
    throw fail(reason);
}

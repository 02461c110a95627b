#pragma once

// Filling a small filesystem of the tests' own (with_small_filesystems.sh) to its last byte.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

// Fills the filesystem of `folder`; the file it fills it with, "filler" in `folder`, frees the
// space when removed.
inline bool fill(const QString &folder)
{
    QFile filler(QDir(folder).filePath(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
    const QByteArray byte(1, 'x');
    while (filler.write(byte) == 1) {
    }
    return true;
}

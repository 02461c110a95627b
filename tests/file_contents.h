#pragma once

// What the tests read back from the files the program writes, and what others do to them.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <cstdio>

// The whole file; empty when it cannot be read.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A results file without the columns that hold times, which no two sessions share.
inline QByteArray withoutTimes(const QByteArray &tsv)
{
    QList<QByteArray> lines = tsv.split('\n');
    const QList<QByteArray> header = lines.first().split('\t');
    const QList<qsizetype> times{header.indexOf("onset"), header.indexOf("response_time"),
                                 header.indexOf("duration")};
    for (QByteArray &line : lines) {
        QList<QByteArray> fields = line.split('\t');
        for (qsizetype i = fields.size() - 1; i >= 0; --i)
            if (times.contains(i))
                fields.removeAt(i);
        line = fields.join('\t');
    }
    return lines.join('\n');
}

// Another program saves a copy of the file over it, as an editor or a sync tool does. Windows
// keeps a file that a program holds open from being renamed over: there the copy is written into
// it in place, as Notepad saves.
inline bool saveOver(const QString &path, const QByteArray &bytes)
{
#ifdef Q_OS_WIN
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
#else
    QFile copy(path + QStringLiteral(".saved"));
    if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size())
        return false;
    copy.close();
    return std::rename(QFile::encodeName(copy.fileName()).constData(),
                       QFile::encodeName(path).constData()) == 0;
#endif
}

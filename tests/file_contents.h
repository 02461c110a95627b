#pragma once

// What the tests read back from the files the program writes.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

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

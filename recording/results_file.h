#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

// A results file that grows by whole lines and never loses what it already holds.
//
// Each append is written and flushed to the disk before it returns. A write that fails (disk
// full, folder removed, disk pulled) leaves the file as it was before it, the lines it could not
// write waiting, and is tried again, waiting lines first, at the next append; so every line is
// in the file exactly once, and a crash at any moment leaves only whole lines.
class ResultsFile
{
public:
    // Creates `path`, which must not exist, holding `header`. Throws a Failure naming the file
    // and the system's reason.
    ResultsFile(const QString &path, const QByteArray &header);
    // Goes on appending to the file at `path`, after its last whole line.
    explicit ResultsFile(const QString &path);

    [[nodiscard]] const QString &path() const { return m_path; }

    // Writes the waiting lines and then `lines`; false when that failed, with the reason in
    // error(). The lines then wait for the next append.
    [[nodiscard]] bool append(const QByteArray &lines);
    [[nodiscard]] bool hasWaitingLines() const { return !m_waiting.isEmpty(); }
    [[nodiscard]] qsizetype waitingLines() const { return m_waiting.count('\n'); }
    [[nodiscard]] const QByteArray &waiting() const { return m_waiting; }
    [[nodiscard]] const QString &error() const { return m_error; }

private:
    [[nodiscard]] bool writeWaiting();

    QString m_path;
    std::unique_ptr<QFile> m_file;
    qint64 m_goodSize = 0; // the file holds whole lines up to here
    QByteArray m_waiting;
    QString m_error;
};

#pragma once

#include "platform/disk.h"
#include "platform/failure.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>
#include <optional>

// Another running program records into this file.
class FileInUse : public Failure
{
public:
    using Failure::Failure;
};

// A results file that grows by whole lines and never loses what it already holds.
//
// The file is this program's alone while it is open: another program that opens it the same way
// is refused (FileInUse), and the system lets it go when the program ends, however it ends.
//
// Each append is written and flushed to the disk before it returns, its room on the disk reserved
// first, so that a full disk fails before any byte of it is written. An append also fails, leaving
// the file untouched, when the path no longer names the file that was opened (replaced, removed)
// or when someone else changed the file. The lines it could not write wait, and are tried again,
// waiting lines first, at the next append; so every line is in the file exactly once, and a crash
// at any moment leaves only whole lines.
class ResultsFile
{
public:
    // Creates `path`, which must not exist (not even as a link), holding `header`, its room on the
    // disk reserved. Throws a Failure naming the file and the system's reason. The header and the
    // file's name in its folder reach the disk with flush(), or with the first append at the
    // latest: until then a crash of the program loses nothing, one of the system may lose the new
    // file, which holds no row yet.
    ResultsFile(const QString &path, const QByteArray &header);
    // Goes on appending to the file at `path`, after its last whole line. Throws FileInUse when
    // another program has it open, a Failure when it cannot be read or written.
    explicit ResultsFile(const QString &path);

    [[nodiscard]] const QString &path() const { return m_path; }
    // What the file held when it was opened to go on appending to it.
    [[nodiscard]] const QByteArray &bytesAtOpen() const { return m_bytesAtOpen; }

    // Flushes a new file's header and its name in the folder to the disk, once; false, with the
    // reason in error(), when the system refused (the next append tries again first).
    [[nodiscard]] bool flush();
    // Writes the waiting lines and then `lines`; false when that failed, with the reason in
    // error(). The lines then wait for the next append.
    [[nodiscard]] bool append(const QByteArray &lines);
    [[nodiscard]] bool hasWaitingLines() const { return !m_waiting.isEmpty(); }
    [[nodiscard]] qsizetype waitingLines() const { return m_waiting.count('\n'); }
    [[nodiscard]] const QByteArray &waiting() const { return m_waiting; }
    [[nodiscard]] const QString &error() const { return m_error; }
    // The path no longer names the file as this program left it (replaced, removed, changed by
    // another program): nothing is ever written into it again.
    [[nodiscard]] bool isTakenFromUs() const { return m_takenFromUs; }

    // Lets the file go, to be removed: Windows removes no file that a program holds open. Nothing
    // is written into it after.
    void close() { m_file->close(); }

private:
    void takeForThisProgram();
    [[nodiscard]] bool writeWaiting();
    [[nodiscard]] bool isAsLeft();
    void noteHowItWasLeft() { m_left = stateOf(*m_file); }

    QString m_path;
    std::unique_ptr<QFile> m_file;
    QByteArray m_bytesAtOpen;
    qint64 m_goodSize = 0;           // the file holds whole lines up to here
    std::optional<FileState> m_left; // the file as this program last left it
    QByteArray m_waiting;
    QString m_error;
    bool m_takenFromUs = false;
    bool m_flushed = true; // a new file's header and name are on the disk
};

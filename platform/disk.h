#pragma once

// The few things about files that each system does its own way: flushing to the disk, reserving
// room before a write, telling one file from another, and locking a file against other programs.
// Everything else in the program goes through Qt.

#include <QFileDevice>
#include <QString>

#include <optional>

// Flushes a file's data to the disk; false if the system refused.
[[nodiscard]] bool syncToDisk(QFileDevice &file);

// Makes a new entry in a folder last on the disk, where the system allows it.
void syncFolder(const QString &folder);

// Reserves room on the disk for `length` bytes from `offset`, without changing the file's size,
// so that writing them cannot fail for want of space. False, with the reason in `error`, when the
// disk has no room; true when reserved, and where the filesystem cannot reserve (the write then
// finds out for itself).
[[nodiscard]] bool reserveSpace(QFileDevice &file, qint64 offset, qint64 length, QString *error);

// Which file an open file or a path is: the same file has the same identity however it is reached,
// and a file put in another's place has another.
struct FileIdentity
{
    quint64 device = 0;
    quint64 file = 0;
    bool operator==(const FileIdentity &) const = default;
};
// What stands at the path itself, a link not followed; none when nothing does.
[[nodiscard]] std::optional<FileIdentity> identityAt(const QString &path);

// An open file as it stands: which file, how long, and when it was last written.
struct FileState
{
    FileIdentity identity;
    qint64 size = 0;
    qint64 modified = 0; // nanoseconds
    bool operator==(const FileState &) const = default;
};
[[nodiscard]] std::optional<FileState> stateOf(QFileDevice &file);

// Takes the open file for this program alone, against every other program that asks the same; the
// system lets it go when the program ends, however it ends. False when another program holds it.
[[nodiscard]] bool lockExclusively(QFileDevice &file);
// Whether a running program holds the file at `path` so (a run it is recording); false also when
// there is no file to open.
[[nodiscard]] bool isHeldByAnotherProgram(const QString &path);

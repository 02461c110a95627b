#pragma once

// The few things about files that each system does its own way: flushing to the disk, reserving
// room before a write, telling one file from another, and locking a file against other programs.
// Everything else in the program goes through Qt.

#include <QFile>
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
// A new file that has no name yet, to stand at `path` once its first bytes are written (see
// nameNewFile()): opened in `file` with `mode`, in the folder of `path`. False where the system
// cannot make one (not Linux, or a filesystem without nameless files): the file is then to be made
// under its name, and a crash may leave it there empty.
[[nodiscard]] bool openNamelessFile(QFile &file, const QString &path, QIODevice::OpenMode mode);
// Gives the file opened by openNamelessFile() its name, which must not exist, not even as a link:
// other programs first see it as it is now. False, with the reason in `error`, otherwise.
[[nodiscard]] bool nameNewFile(QFile &file, const QString &path, QString *error);

// Whether a running program holds the file at `path` so (a run it is recording); false also when
// there is no file to open.
[[nodiscard]] bool isHeldByAnotherProgram(const QString &path);

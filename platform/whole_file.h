#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Whether a write waits for the disk. A file written and not yet flushed is whole after a crash of
// the program, but perhaps not after one of the system: Later is for a new file that is written
// again, flushed, before anything depends on it.
enum class Flush { Now, Later };

// Replaces the file at `path` by `bytes`, or makes it: the new file is written beside the old one,
// its room reserved, flushed to the disk and only then renamed over the old one. A link at the
// path is replaced, never followed. Throws a Failure naming the file and the system's reason when
// any step fails; the old file then stays as it was and nothing is left beside it.
void replaceWholeFile(const QString &path, const QByteArray &bytes, Flush flush = Flush::Now);
// Removes what replaceWholeFile() left beside `path` when the program was killed while writing
// it. Only for a file that one program at a time replaces, called while it holds the lock that
// keeps the others out: another program's file being written would go too.
void removeLeftoversBeside(const QString &path);
// Replaces several files as one: every one is written beside its old one first, and only when all
// are written are they renamed into place, the old ones kept under a second name until the last
// is in place. When a rename fails, those already renamed get their old versions back, and the
// Failure's message says which were put back (and which, if any, could not be).
void replaceWholeFiles(const QList<QPair<QString, QByteArray>> &files);
// Whether replaceWholeFile() could put a file at `path`: a file is made beside it and removed
// again. Throws the Failure that replaceWholeFile() would throw (a missing folder, a folder
// without the right to write, a full or read-only disk), or one saying that `path` is a folder.
void checkReplaceable(const QString &path);

#pragma once

#include <QFile>
#include <QString>

// The dataset's own files (its description, participants.tsv, …) are changed by every program that
// records into the dataset, several rooms at the same moment on a shared drive. Each change is made
// while this lock is held: one program at a time reads a file and puts its new version in place.
//
// The lock is on a hidden file of its own in the dataset's root, never on the files it guards:
// those are replaced by renaming a new file over them, and a lock on the old file would not hold
// the new one (on Windows, a file held open cannot be renamed over at all). The file stays; the
// system lets the lock go when the program ends, however it ends.
class DatasetLock
{
public:
    // Waits while another program holds the lock, as long as such a change can take and a while
    // more. Throws a Failure naming the lock's file when it cannot be made, or is held too long.
    explicit DatasetLock(const QString &root);

    [[nodiscard]] static QString fileName() { return QStringLiteral(".lightness.lock"); }

private:
    QFile m_file;
};

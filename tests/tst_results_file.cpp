// The results file as other programs and the disk treat it: a second writer refused, a file
// replaced or changed by someone else never written into or cut, and a full disk that fails before
// any byte of a row reaches the file.
//
// Run by with_small_filesystems.sh, which provides a tiny filesystem and disk images. On Windows,
// where another program cannot remove or replace a file that the program holds open, that is what
// is checked.

#include "run_files/results_file.h"
#include "tests/file_contents.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_LINUX
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const QByteArray header = "trial\tvalue\n";

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

class TestResultsFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void aSecondWriterIsRefused();
    void aFileNotAsItWasLeftIsNeverWritten_data();
    void aFileNotAsItWasLeftIsNeverWritten();
    void aFullDiskFailsBeforeAnyByteIsWritten_data();
    void aFullDiskFailsBeforeAnyByteIsWritten();
    void aNewFileIsNamedOnlyOnceItHoldsItsHeader_data();
    void aNewFileIsNamedOnlyOnceItHoldsItsHeader();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestResultsFile::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

void TestResultsFile::aSecondWriterIsRefused()
{
    const QString path = m_folder->filePath(QStringLiteral("run.tsv"));
    {
        ResultsFile first(path, header);
        QVERIFY(first.append("1\t50\n"));
        QVERIFY_THROWS_EXCEPTION(FileInUse, ResultsFile{path});
        QVERIFY(first.append("2\t51\n"));
    }
    // Once the first has gone (however it ended), the file can be taken again.
    ResultsFile second(path);
    QVERIFY_THROWS_EXCEPTION(FileInUse, ResultsFile{path});
    QVERIFY(second.append("3\t52\n"));
    QCOMPARE(readFile(path), header + "1\t50\n2\t51\n3\t52\n");
}

void TestResultsFile::aFileNotAsItWasLeftIsNeverWritten_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("why");
    QTest::newRow("a copy saved and renamed over it") << "renamed over"
                                                      << "置き換えられています";
    QTest::newRow("removed, and a folder made in its place") << "folder"
                                                             << "置き換えられています";
#ifdef Q_OS_LINUX
    QTest::newRow("removed, and a FIFO made in its place") << "fifo"
                                                           << "置き換えられています";
#endif
    QTest::newRow("removed") << "removed"
                             << "見つかりません";
    QTest::newRow("cut to nothing") << "truncated"
                                    << "書き換えられています";
    QTest::newRow("a note appended") << "appended"
                                     << "書き換えられています";
}

void TestResultsFile::aFileNotAsItWasLeftIsNeverWritten()
{
    QFETCH(QString, change);
    QFETCH(QString, why);
    const QString path = m_folder->filePath(QStringLiteral("run.tsv"));
    ResultsFile file(path, header);
    QVERIFY(file.append("1\t50\n"));

#ifdef Q_OS_WIN
    // Windows refuses to remove or rename over a file that a program holds open (Qt opens it
    // without FILE_SHARE_DELETE): the results stay as they are and go on.
    if (change == QStringLiteral("renamed over") || change == QStringLiteral("folder") ||
        change == QStringLiteral("removed")) {
        writeFile(path + QStringLiteral(".new"), header + "1\t50\nedited\n");
        QVERIFY(!QFile::rename(path + QStringLiteral(".new"), path));
        QVERIFY(!QFile::remove(path));
        QVERIFY(file.append("2\t51\n"));
        QCOMPARE(readFile(path), header + "1\t50\n2\t51\n");
        return;
    }
#endif
    QByteArray standing; // what the other program left at the path
    if (change == QStringLiteral("renamed over")) {
        standing = header + "1\t50\nedited\n";
        writeFile(path + QStringLiteral(".new"), standing);
        QVERIFY(QFile::rename(path + QStringLiteral(".new"), path) ||
                (QFile::remove(path) && QFile::rename(path + QStringLiteral(".new"), path)));
    } else if (change == QStringLiteral("folder")) {
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkdir(path));
#ifdef Q_OS_LINUX
    } else if (change == QStringLiteral("fifo")) {
        QVERIFY(QFile::remove(path));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
    } else if (change == QStringLiteral("removed")) {
        QVERIFY(QFile::remove(path));
    } else if (change == QStringLiteral("truncated")) {
        writeFile(path, standing);
    } else {
        standing = header + "1\t50\nchecked by AB\n";
        QFile note(path);
        QVERIFY(note.open(QIODevice::Append));
        note.write("checked by AB\n");
    }

    QVERIFY(!file.append("2\t51\n"));
    QVERIFY2(file.error().contains(why), qPrintable(file.error()));
    QCOMPARE(file.waitingLines(), 1);
    QVERIFY(!file.append("3\t52\n")); // and every later one
    QCOMPARE(file.waitingLines(), 2);
    QCOMPARE(file.waiting(), QByteArray("2\t51\n3\t52\n"));
    // Whatever stands at the path now is as the other program left it.
    const QFileInfo now(path);
    if (change == QStringLiteral("folder"))
        QVERIFY(now.isDir());
    else if (change == QStringLiteral("fifo"))
        QVERIFY(!now.isFile() && now.exists());
    else if (change == QStringLiteral("removed"))
        QVERIFY(!now.exists());
    else
        QCOMPARE(readFile(path), standing);
}

void TestResultsFile::aFullDiskFailsBeforeAnyByteIsWritten_data()
{
    QTest::addColumn<QByteArray>("filesystem");
    QTest::newRow("tmpfs") << QByteArray("LIGHTNESS_TINY_DIR");
    // A reservation that fails touches the file's times here.
    QTest::newRow("ext4") << QByteArray("LIGHTNESS_EXT4_DIR");
    // No reservation at all here: the free blocks are counted.
    QTest::newRow("ext2") << QByteArray("LIGHTNESS_EXT2_DIR");
    // Nor here, for files without extents, as every file on a disk formatted ext3 is.
    QTest::newRow("ext3") << QByteArray("LIGHTNESS_EXT3_DIR");
}

void TestResultsFile::aFullDiskFailsBeforeAnyByteIsWritten()
{
    QFETCH(QByteArray, filesystem);
    const QString folder = qEnvironmentVariable(filesystem.constData());
    if (folder.isEmpty())
        QSKIP("needs the filesystems that with_small_filesystems.sh provides (as root for images)");
#ifdef Q_OS_LINUX
    const QString path = QDir(folder).filePath(QStringLiteral("full.tsv"));
    const QString filler = QDir(folder).filePath(QStringLiteral("filler"));
    QFile::remove(path);
    ResultsFile file(path, header);
    QVERIFY(file.append("1\t50\n"));
    // Every free block taken: the file's last block still has room for part of a long row.
    {
        QFile fill(filler);
        QVERIFY(fill.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (fill.write(block) == block.size()) {
        }
    }
    const int watch = inotify_init1(IN_NONBLOCK);
    QVERIFY(watch >= 0);
    QVERIFY(inotify_add_watch(watch, QFile::encodeName(path).constData(), IN_MODIFY) >= 0);

    const QByteArray longRow = "2\t" + QByteArray(6000, '5') + '\n';
    QVERIFY(!file.append(longRow));
    QVERIFY2(file.error().contains(QStringLiteral("No space left on device")),
             qPrintable(file.error()));
    // Not one byte was written, so a program killed now would leave only whole lines.
    char events[4096];
    QCOMPARE(::read(watch, events, sizeof events), ssize_t(-1));
    ::close(watch);
    QCOMPARE(readFile(path), header + "1\t50\n");

    QVERIFY(QFile::remove(filler));
    QVERIFY(file.append("3\t52\n"));
    QCOMPARE(readFile(path), header + "1\t50\n" + longRow + "3\t52\n");
    QFile::remove(path);
#endif
}

void TestResultsFile::aNewFileIsNamedOnlyOnceItHoldsItsHeader_data()
{
    QTest::addColumn<QByteArray>("filesystem"); // where the folder is; empty: the tests' own
    QTest::newRow("the temporary folder") << QByteArray();
    QTest::newRow("tmpfs") << QByteArray("LIGHTNESS_TINY_DIR");
    QTest::newRow("ext4") << QByteArray("LIGHTNESS_EXT4_DIR");
    QTest::newRow("ext2") << QByteArray("LIGHTNESS_EXT2_DIR");
    QTest::newRow("ext3") << QByteArray("LIGHTNESS_EXT3_DIR");
}

void TestResultsFile::aNewFileIsNamedOnlyOnceItHoldsItsHeader()
{
#ifndef Q_OS_LINUX
    QSKIP("only Linux makes files without a name");
#else
    QFETCH(QByteArray, filesystem);
    const QString folder =
        filesystem.isEmpty() ? m_folder->path() : qEnvironmentVariable(filesystem.constData());
    if (folder.isEmpty())
        QSKIP("needs the filesystems that with_small_filesystems.sh provides (as root for images)");
    const QString path = QDir(folder).filePath(QStringLiteral("new.tsv"));
    QFile::remove(path);
    const int watch = inotify_init1(IN_NONBLOCK);
    QVERIFY(watch >= 0);
    QVERIFY(inotify_add_watch(watch, QFile::encodeName(folder).constData(),
                              IN_CREATE | IN_MODIFY | IN_MOVED_TO) >= 0);
    {
        ResultsFile file(path, header);
        QVERIFY(file.flush());
    }
    // What happened under the new name: it came, holding its header; nothing was written to it
    // after. A program killed at any moment of its making leaves no empty file behind.
    QList<uint32_t> happened;
    alignas(inotify_event) char events[4096];
    for (ssize_t length; (length = ::read(watch, events, sizeof events)) > 0;) {
        for (ssize_t at = 0; at < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(events + at);
            if (event->len > 0 && QByteArray(event->name) == "new.tsv")
                happened << (event->mask & (IN_CREATE | IN_MODIFY | IN_MOVED_TO));
            at += ssize_t(sizeof(inotify_event)) + event->len;
        }
    }
    ::close(watch);
    QCOMPARE(happened, QList<uint32_t>{IN_CREATE});
    QCOMPARE(readFile(path), header);
    // And it is still never made where something stands, not even a link.
    QVERIFY_THROWS_EXCEPTION(Failure, ResultsFile(path, header));
    QFile::remove(path);
    QVERIFY(QFile::link(QDir(folder).filePath(QStringLiteral("nowhere")), path));
    QVERIFY_THROWS_EXCEPTION(Failure, ResultsFile(path, header));
    QVERIFY(QFileInfo(path).isSymLink());
    QFile::remove(path);
#endif
}

QTEST_GUILESS_MAIN(TestResultsFile)
#include "tst_results_file.moc"

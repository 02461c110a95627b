// The system's own file calls, the one place where Linux and Windows differ: which file a path or
// an open file is, locking against other programs, reserving room and flushing; and a file
// replaced whole while another program reads it. The same test runs
// on both, so that each system's branch keeps the promises the rest of the program relies on.

#include "platform/disk.h"
#include "platform/failure.h"
#include "platform/whole_file.h"
#include "tests/file_contents.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <thread>

class TestDisk : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void identityTellsFilesApart_data();
    void identityTellsFilesApart();
    void identityOfNothingIsNone();
    void lockHoldsAgainstEveryOtherOpening();
    void reservingKeepsTheFileSize_data();
    void reservingKeepsTheFileSize();
    void flushedBytesAreInTheFile();
    void aFileReadForAMomentIsStillReplaced();

private:
    [[nodiscard]] QString path(const QString &name) const { return m_folder->filePath(name); }
    // A file of its own with these bytes; its path.
    [[nodiscard]] QString makeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return file.fileName();
    }

    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestDisk::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

void TestDisk::identityTellsFilesApart_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("same");

    QTest::newRow("the same file opened twice") << "opened twice" << true;
    QTest::newRow("another file with the same bytes") << "copy" << false;
    QTest::newRow("a file put in its place") << "replaced" << false;
    QTest::newRow("a link to it") << "link" << false;
    QTest::newRow("its folder") << "folder" << false;
}

void TestDisk::identityTellsFilesApart()
{
    QFETCH(QString, how);
    QFETCH(bool, same);

    const QString first = makeFile(QStringLiteral("first"), "bytes");
    QFile opened(first);
    QVERIFY(opened.open(QIODevice::ReadOnly));
    const std::optional<FileState> state = stateOf(opened);
    QVERIFY(state);
    const std::optional<FileIdentity> identity = state->identity;
    QCOMPARE(identityAt(first), identity);

    QString other;
    if (how == QStringLiteral("opened twice")) {
        other = first;
    } else if (how == QStringLiteral("copy")) {
        other = path(QStringLiteral("copy"));
        QVERIFY(QFile::copy(first, other));
    } else if (how == QStringLiteral("replaced")) {
        // Windows renames nothing over a file that is open.
        opened.close();
        const QString replacement = makeFile(QStringLiteral("replacement"), "bytes");
        QVERIFY(QFile::remove(first));
        QVERIFY(QFile::rename(replacement, first));
        other = first;
    } else if (how == QStringLiteral("link")) {
        // A symbolic link on Linux, a shortcut on Windows: either is a file of its own.
        other = path(QStringLiteral("link.lnk"));
        QVERIFY(QFile::link(first, other));
    } else {
        other = m_folder->path();
    }
    const std::optional<FileIdentity> otherIdentity = identityAt(other);
    QVERIFY(otherIdentity);
    QCOMPARE(*otherIdentity == *identity, same);
}

void TestDisk::identityOfNothingIsNone()
{
    QCOMPARE(identityAt(path(QStringLiteral("missing"))), std::nullopt);
    QCOMPARE(identityAt(path(QStringLiteral("missing/below"))), std::nullopt);
}

void TestDisk::lockHoldsAgainstEveryOtherOpening()
{
    const QString file = makeFile(QStringLiteral("locked"), "rows");
    QFile holder(file);
    QFile other(file);
    QVERIFY(holder.open(QIODevice::ReadWrite));
    QVERIFY(other.open(QIODevice::ReadWrite));
    QVERIFY(lockExclusively(holder));
    QVERIFY(!lockExclusively(other));
    // Let go when the holder closes, as when its program ends.
    holder.close();
    QVERIFY(lockExclusively(other));
}

void TestDisk::reservingKeepsTheFileSize_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<qint64>("length");

    QTest::newRow("an empty file") << QByteArray() << qint64(1 << 20);
    QTest::newRow("after existing rows") << QByteArray("header\nrow\n") << qint64(4096);
    QTest::newRow("nothing to reserve") << QByteArray("header\n") << qint64(0);
}

void TestDisk::reservingKeepsTheFileSize()
{
    QFETCH(QByteArray, before);
    QFETCH(qint64, length);

    QFile file(makeFile(QStringLiteral("reserved"), before));
    QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Append));
    QString error;
    QVERIFY2(reserveSpace(file, file.size(), length, &error), qPrintable(error));
    QCOMPARE(file.size(), before.size());
    file.close();
    // What a program killed before its write leaves: the file as it was, nothing added.
    QCOMPARE(readFile(file.fileName()), before);
}

void TestDisk::flushedBytesAreInTheFile()
{
    QFile file(path(QStringLiteral("flushed")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    QCOMPARE(file.write("a row\n"), 6);
    QVERIFY(syncToDisk(file));
    // Read through another opening while the writer still holds it.
    QCOMPARE(readFile(file.fileName()), QByteArray("a row\n"));
}

void TestDisk::aFileReadForAMomentIsStillReplaced()
{
    const QString table = makeFile(QStringLiteral("participants.tsv"), "participant_id\nsub-P01\n");
    QFile reader(table);
    QVERIFY(reader.open(QIODevice::ReadOnly));
    // Another program reads the file and lets it go a moment later; meanwhile it is replaced.
    std::thread lettingGo([&reader] {
        QThread::msleep(50);
        reader.close();
    });
    try {
        replaceWholeFile(table, "participant_id\nsub-P01\nsub-P02\n");
    } catch (const Failure &failure) {
        lettingGo.join();
        QFAIL(qPrintable(failure.message()));
    }
    lettingGo.join();
    QCOMPARE(readFile(table), QByteArray("participant_id\nsub-P01\nsub-P02\n"));
#ifdef Q_OS_WIN
    // Held for longer, as a spreadsheet holds it: said, soon, and the file is as it was.
    QVERIFY(reader.open(QIODevice::ReadOnly));
    QElapsedTimer waited;
    waited.start();
    QVERIFY_THROWS_EXCEPTION(Failure, replaceWholeFile(table, "participant_id\n"));
    QVERIFY(waited.elapsed() < 2000);
    reader.close();
    QCOMPARE(readFile(table), QByteArray("participant_id\nsub-P01\nsub-P02\n"));
#endif
}

QTEST_GUILESS_MAIN(TestDisk)
#include "tst_disk.moc"

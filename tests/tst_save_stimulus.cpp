// Saving the test stimulus through the window's small button: the file on disk, where the focus
// goes, and what every failure leaves behind (nothing new, and an earlier file as it was).
//
// Run by with_small_filesystems.sh, which provides a tiny and a read-only filesystem for the
// disk-full and no-right-to-write cases.

#include "controls/error_box.h"
#include "tests/file_contents.h"
#include "window/experiment_window.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <memory>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const QByteArray earlierPicture("earlier picture");

bool runningAsRoot()
{
#ifdef Q_OS_UNIX
    return geteuid() == 0;
#else
    return false;
#endif
}

bool ownedByMe(const QString &path)
{
#ifdef Q_OS_UNIX
    return QFileInfo(path).ownerId() == geteuid();
#else
    Q_UNUSED(path);
    return true;
#endif
}

bool makeFifo(const QString &path)
{
#ifdef Q_OS_UNIX
    return mkfifo(QFile::encodeName(path).constData(), 0666) == 0;
#else
    Q_UNUSED(path);
    return false;
#endif
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

class TestSaveStimulus : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void savesTheFirstTrialByteExact();
    void focusMovesToTheTrialButton();
    void savingTwiceReplaces();
    void pathIsTakenAsTyped_data();
    void pathIsTakenAsTyped();
    void failureLeavesEverythingAsItWas_data();
    void failureLeavesEverythingAsItWas();
    void onlyRegularFilesAreReplaced_data();
    void onlyRegularFilesAreReplaced();
    void aLinkToAFileIsFollowedAndKept();
    void asAnOrdinaryUser_data();
    void asAnOrdinaryUser();

private:
    void save(const QString &path)
    {
        m_window->ui.savePathField->setText(path);
        QTest::mouseClick(m_window->ui.saveButton, Qt::LeftButton);
    }

    std::unique_ptr<ExperimentWindow> m_window;
    std::unique_ptr<QTemporaryDir> m_folder;
    QStringList m_errors;
};

void TestSaveStimulus::init()
{
    m_errors.clear();
    ErrorBox::setPresenterForTesting(
        [this](const QString &, const QString &text) { m_errors << text; });
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_window = std::make_unique<ExperimentWindow>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestSaveStimulus::cleanup()
{
    m_window.reset();
    m_folder.reset();
    ErrorBox::setPresenterForTesting({});
}

void TestSaveStimulus::savesTheFirstTrialByteExact()
{
    const QString path = m_folder->filePath(QStringLiteral("stimulus.bmp"));
    save(path);
    QVERIFY(m_errors.isEmpty());

    const QByteArray bytes = readFile(path);
    QCOMPARE(bytes.size(), 480054);
    QCOMPARE(bytes.left(2), QByteArray("BM"));
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 10), quint32(54));
    QCOMPARE(qFromLittleEndian<qint32>(bytes.constData() + 22), 400);
    QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 28), quint16(24));
    // A grey-140 square with corners (170, 170) and (230, 230) on grey 50, bottom row first.
    for (int row = 0; row < 400; ++row) {
        const int y = 399 - row;
        for (int x = 0; x < 400; ++x) {
            const bool inSquare = x >= 170 && x < 230 && y >= 170 && y < 230;
            const char grey = char(inSquare ? 140 : 50);
            const char *pixel = bytes.constData() + 54 + row * 1200 + x * 3;
            if (pixel[0] != grey || pixel[1] != grey || pixel[2] != grey)
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) wrong").arg(x).arg(y)));
        }
    }
    QCOMPARE(entries(m_folder->path()), QStringList{QStringLiteral("stimulus.bmp")});
}

void TestSaveStimulus::focusMovesToTheTrialButton()
{
    QTest::keyClicks(m_window->ui.comparisonField, QStringLiteral("120"));
    save(m_folder->filePath(QStringLiteral("stimulus.bmp")));
    QCOMPARE(QApplication::focusWidget(), m_window->ui.nextTrialButton);

    // Enter now starts the next trial, which hands the keyboard back to the observer.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(m_window->ui.comparisonField->text(), QStringLiteral("50"));
    QCOMPARE(QApplication::focusWidget(), m_window->ui.comparisonField);
}

void TestSaveStimulus::savingTwiceReplaces()
{
    const QString path = m_folder->filePath(QStringLiteral("stimulus.bmp"));
    save(path);
    m_window->ui.testSquareField->setText(QStringLiteral("200"));
    QTest::mouseClick(m_window->ui.nextTrialButton, Qt::LeftButton);
    save(path);

    QVERIFY(m_errors.isEmpty());
    const QByteArray bytes = readFile(path);
    QCOMPARE(bytes.size(), 480054);
    const int centre = 54 + (399 - 200) * 1200 + 200 * 3;
    QCOMPARE(quint8(bytes.at(centre)), quint8(200));
    QCOMPARE(entries(m_folder->path()), QStringList{QStringLiteral("stimulus.bmp")});
}

void TestSaveStimulus::pathIsTakenAsTyped_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("another format's extension") << "stimulus.png";
    QTest::newRow("no extension") << "stimulus";
    QTest::newRow("leading and trailing blanks kept") << " stimulus.bmp ";
    QTest::newRow("Japanese name") << "刺激.bmp";
}

void TestSaveStimulus::pathIsTakenAsTyped()
{
    QFETCH(QString, name);
    save(m_folder->filePath(name));
    QVERIFY(m_errors.isEmpty());
    QCOMPARE(entries(m_folder->path()), QStringList{name});
    const QByteArray bytes = readFile(m_folder->filePath(name));
    QCOMPARE(bytes.size(), 480054);
    QCOMPARE(bytes.left(2), QByteArray("BM"));
}

void TestSaveStimulus::failureLeavesEverythingAsItWas_data()
{
    QTest::addColumn<QString>("folder"); // "" for the test's own folder
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("earlierFile");
    QTest::addColumn<QString>("message"); // %1: the path

    const QString cannotCreate = QStringLiteral("ファイル %1 を作成できません.");
    const QString tiny = qEnvironmentVariable("LIGHTNESS_TINY_DIR");
    const QString readOnly = qEnvironmentVariable("LIGHTNESS_READONLY_DIR");

    QTest::newRow("no such folder") << ""
                                    << "missing/stimulus.bmp" << false << cannotCreate;
    QTest::newRow("empty path") << "-"
                                << "" << false << cannotCreate;
    QTest::newRow("a folder") << ""
                              << "sub" << false << cannotCreate;
    QTest::newRow("file without the right to write") << ""
                                                     << "locked.bmp" << true << cannotCreate;
    QTest::newRow("read-only filesystem") << readOnly << "stimulus.bmp" << true << cannotCreate;
    QTest::newRow("disk full") << tiny << "stimulus.bmp" << true
                               << QStringLiteral("ストリームへの書き込みエラー.");
    QTest::newRow("name too long for the file system")
        << "" << QString(300, u'n') + QStringLiteral(".bmp") << false << cannotCreate;
}

void TestSaveStimulus::failureLeavesEverythingAsItWas()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(bool, earlierFile);
    QFETCH(QString, message);

    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    if ((tag == QStringLiteral("read-only filesystem") || tag == QStringLiteral("disk full")) &&
        folder.isEmpty())
        QSKIP("needs the filesystems that with_small_filesystems.sh provides");
    if (folder.isEmpty()) {
        folder = m_folder->path();
        QVERIFY(QDir(folder).mkdir(QStringLiteral("sub")));
        if (tag == QStringLiteral("file without the right to write")) {
            if (runningAsRoot())
                QSKIP("root may write any file");
            QFile locked(QDir(folder).filePath(name));
            QVERIFY(locked.open(QIODevice::WriteOnly));
            locked.write(earlierPicture);
            locked.close();
            QVERIFY(locked.setPermissions(QFileDevice::ReadOwner));
        }
    }
    const QString path = folder == QStringLiteral("-") ? QString() : QDir(folder).filePath(name);
    const QStringList before = folder == QStringLiteral("-") ? QStringList() : entries(folder);
    m_window->ui.savePathField->setFocus();

    save(path);

    QCOMPARE(m_errors, QStringList{message.arg(path)});
    if (folder != QStringLiteral("-"))
        QCOMPARE(entries(folder), before); // nothing half written, no file of the save's own
    if (earlierFile)
        QCOMPARE(readFile(path), earlierPicture);
    // The click gave the button the focus; the save did not go on to hand it to "次の試行".
    QCOMPARE(QApplication::focusWidget(), m_window->ui.saveButton);
}

void TestSaveStimulus::onlyRegularFilesAreReplaced_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("throughALink");
    QTest::newRow("FIFO") << "fifo" << false;
    QTest::newRow("link to a FIFO") << "fifo" << true;
    QTest::newRow("device") << "device" << false;
    QTest::newRow("link to a device") << "device" << true;
}

void TestSaveStimulus::onlyRegularFilesAreReplaced()
{
    QFETCH(QString, kind);
    QFETCH(bool, throughALink);
    const QDir folder(m_folder->path());
    QString node;
    if (kind == QStringLiteral("fifo")) {
        node = folder.filePath(QStringLiteral("fifo"));
        if (!makeFifo(node))
            QSKIP("no FIFOs here");
    } else {
        node = qEnvironmentVariable("LIGHTNESS_DEVICE");
        if (node.isEmpty())
            QSKIP("needs the device node that with_small_filesystems.sh provides");
    }
    QString path = node;
    if (throughALink) {
        path = folder.filePath(QStringLiteral("link.bmp"));
        QVERIFY(QFile::link(node, path));
    }
    const QStringList before = entries(folder.path());
    m_window->ui.savePathField->setFocus();

    QElapsedTimer timer;
    timer.start();
    save(path);

    QVERIFY2(timer.elapsed() < 2000, "the save waited for the node");
    QCOMPARE(m_errors, QStringList{QStringLiteral("ファイル %1 を作成できません.").arg(path)});
    QCOMPARE(entries(folder.path()), before);
    const QFileInfo kept(node);
    QVERIFY(kept.exists() && !kept.isFile() && !kept.isSymLink());
    if (throughALink)
        QCOMPARE(QFileInfo(path).symLinkTarget(), node);
    QCOMPARE(QApplication::focusWidget(), m_window->ui.saveButton);
}

void TestSaveStimulus::aLinkToAFileIsFollowedAndKept()
{
#ifdef Q_OS_WIN
    QSKIP("Qt's links on Windows are shortcuts, files of their own that a save replaces");
#endif
    const QDir folder(m_folder->path());
    QVERIFY(folder.mkdir(QStringLiteral("pictures")));
    const QString target = folder.filePath(QStringLiteral("pictures/stimulus.bmp"));
    const QString link = folder.filePath(QStringLiteral("stimulus.bmp"));
    QFile earlier(target);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write(earlierPicture);
    earlier.close();
    QVERIFY(QFile::link(target, link));

    save(link);

    QVERIFY(m_errors.isEmpty());
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), target);
    const QByteArray bytes = readFile(target);
    QCOMPARE(bytes.size(), 480054);
    QCOMPARE(bytes.left(2), QByteArray("BM"));
}

void TestSaveStimulus::asAnOrdinaryUser_data()
{
    QTest::addColumn<QString>("folder");  // "" for a folder of the test's own
    QTest::addColumn<QString>("message"); // empty: saved

    QTest::newRow("read-only folder holding a writable file") << "" << QString();
    const QString sticky = qEnvironmentVariable("LIGHTNESS_STICKY_DIR");
    QTest::newRow("sticky folder holding another user's file")
        << sticky << QStringLiteral("ファイル %1 を作成できません.");
}

// Run by as_ordinary_user.sh: root may write anywhere, so these cases exist only for others.
void TestSaveStimulus::asAnOrdinaryUser()
{
    QFETCH(QString, folder);
    QFETCH(QString, message);
    if (runningAsRoot())
        QSKIP("root may write anywhere: as_ordinary_user.sh runs this as an ordinary user");
    const bool ownFolder = folder.isEmpty() && message.isEmpty();
    if (ownFolder) {
        folder = m_folder->filePath(QStringLiteral("readonly"));
        QVERIFY(QDir().mkdir(folder));
        QFile earlier(QDir(folder).filePath(QStringLiteral("stimulus.bmp")));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write(earlierPicture);
        earlier.close();
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    } else if (folder.isEmpty() || ownedByMe(folder)) {
        QSKIP("needs a sticky folder of another user's (as_ordinary_user.sh makes one)");
    }
    const QString path = QDir(folder).filePath(QStringLiteral("stimulus.bmp"));
    const QStringList before = entries(folder);
    m_window->ui.savePathField->setFocus();

    save(path);

    QCOMPARE(entries(folder), before);
    if (message.isEmpty()) {
        // Rewritten in place: the folder gained nothing, the file holds the stimulus.
        QVERIFY(m_errors.isEmpty());
        const QByteArray bytes = readFile(path);
        QCOMPARE(bytes.size(), 480054);
        QCOMPARE(bytes.left(2), QByteArray("BM"));
        QCOMPARE(QApplication::focusWidget(), m_window->ui.nextTrialButton);
    } else {
        QCOMPARE(m_errors, QStringList{message.arg(path)});
        QCOMPARE(readFile(path), earlierPicture);
    }
    if (ownFolder)
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner));
}

QTEST_MAIN(TestSaveStimulus)
#include "tst_save_stimulus.moc"

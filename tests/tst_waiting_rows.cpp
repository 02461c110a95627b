// Rows that cannot be written to the results file when their trial ends: they wait, kept in a
// copy in the home folder, and reach the results as soon as they can, each exactly once. Tried on
// disks as labs format them, with copies that others change, and with runs of the same names in
// other folders.
//
// Run by with_small_filesystems.sh, which provides the disk images.

#include "controls/error_box.h"
#include "design/session_record.h"
#include "recording/recorder.h"
#include "tests/file_contents.h"
#include "tests/full_disk.h"
#include "window/experiment_window.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>
#include <utime.h>

namespace {

// The trial numbers of a results file or a copy, in the order of its lines.
QStringList trialsIn(const QString &path)
{
    QStringList trials;
    QList<QByteArray> lines = readFile(path).split('\n');
    lines.removeFirst(); // the header
    for (const QByteArray &line : std::as_const(lines))
        if (!line.isEmpty())
            trials << QString::fromUtf8(line.left(line.indexOf('\t')));
    return trials;
}

QStringList trialsFromTo(int first, int last)
{
    QStringList trials;
    for (int trial = first; trial <= last; ++trial)
        trials << QString::number(trial);
    return trials;
}

QJsonObject readJson(const QString &path)
{
    return QJsonDocument::fromJson(readFile(path)).object();
}

} // namespace

class TestWaitingRows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fullDisksOnExt4LoseNothing();
    void aCopyNotAsLeftIsFollowedByANewOne_data();
    void aCopyNotAsLeftIsFollowedByANewOne();
    void resumeTakesOnlyItsOwnRunsRows();
    void aRunRecordedInTheHomeFolderIsNoCopyOfItself();
    void aCopyTakenInButNotRemovedGoesAtTheNextStart_data();
    void aCopyTakenInButNotRemovedGoesAtTheNextStart();
    void theSummaryIsOfTheRowsInTheResults();

private:
    void start(const QString &folder, const RecordedRun *resumed = nullptr);
    void trial()
    {
        QTest::keyClick(m_window->ui.comparisonField, Qt::Key_Up);
        QTest::mouseClick(m_window->ui.nextTrialButton, Qt::LeftButton);
    }
    void killed() // nothing more is written, as after kill -9
    {
        m_window.reset();
        m_recorder.reset();
    }
    // Trials 3 and 4 wait in the home folder: the results file was saved over by another
    // program after trial 2. Then the program is killed.
    void recordTwoWrittenAndTwoKept(const QString &folder);
    [[nodiscard]] QString copyPath(int number = 1) const
    {
        const QString name = QStringLiteral("sub-P01_ses-S1_task-lightness_run-1_beh");
        return QDir::home().filePath(name +
                                     (number == 1 ? QString() : QStringLiteral("-%1").arg(number)) +
                                     QStringLiteral(".tsv"));
    }

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<Recorder> m_recorder;
    std::unique_ptr<ExperimentWindow> m_window;
    QStringList m_said;
    QByteArray m_home;
};

void TestWaitingRows::init()
{
    m_said.clear();
    ErrorBox::setPresenterForTesting(
        [this](const QString &, const QString &text) { m_said << text; });
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_home = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(m_folder->filePath(QStringLiteral("home"))));
    QVERIFY(QDir().mkpath(m_folder->filePath(QStringLiteral("home"))));
}

void TestWaitingRows::cleanup()
{
    killed();
    for (const char *variable : {"LIGHTNESS_EXT4_DIR", "LIGHTNESS_EXT4_OTHER_DIR"}) {
        const QString folder = qEnvironmentVariable(variable);
        if (!folder.isEmpty()) {
            QFile::remove(QDir(folder).filePath(QStringLiteral("filler")));
            QDir(QDir(folder).filePath(QStringLiteral("data"))).removeRecursively();
            QDir(QDir(folder).filePath(QStringLiteral("home"))).removeRecursively();
        }
    }
    qputenv("HOME", m_home);
    m_folder.reset();
    ErrorBox::setPresenterForTesting({});
}

void TestWaitingRows::start(const QString &folder, const RecordedRun *resumed)
{
    m_recorder = std::make_unique<Recorder>(
        RecordingSettings{folder, QStringLiteral("P01"), QStringLiteral("S1")},
        QGuiApplication::primaryScreen(), std::nullopt, resumed);
    m_window = std::make_unique<ExperimentWindow>(m_recorder.get());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestWaitingRows::recordTwoWrittenAndTwoKept(const QString &folder)
{
    start(folder);
    trial();
    trial();
    QVERIFY(saveOver(m_recorder->resultsPath(), readFile(m_recorder->resultsPath())));
    trial();
    trial();
    QCOMPARE(m_recorder->waitingTrials(), 2);
    killed();
}

void TestWaitingRows::fullDisksOnExt4LoseNothing()
{
    // The results on one disk and the home folder on another, both ext4, where a reservation that
    // fails for want of room touches the file's times.
    const QString data = qEnvironmentVariable("LIGHTNESS_EXT4_DIR");
    const QString other = qEnvironmentVariable("LIGHTNESS_EXT4_OTHER_DIR");
    if (data.isEmpty() || other.isEmpty())
        QSKIP("needs the disk images that with_small_filesystems.sh makes as root");
    qputenv("HOME", QFile::encodeName(QDir(other).filePath(QStringLiteral("home"))));
    QVERIFY(QDir().mkpath(QDir(other).filePath(QStringLiteral("home"))));
    start(QDir(data).filePath(QStringLiteral("data")));
    QVERIFY(fill(data));
    int trials = 0;
    while (m_recorder->waitingTrials() == 0 && trials < 300) {
        trial();
        ++trials;
    }
    QCOMPARE(m_recorder->waitingTrials(), 1);
    trial(); // kept in the home folder with the one before
    QCOMPARE(trialsIn(copyPath()), trialsFromTo(trials, trials + 1));
    QVERIFY(fill(other));
    trial(); // kept nowhere for now
    trial();
    QCOMPARE(m_recorder->waitingTrials(), 4);

    // Room on both again: every waiting row goes into the results with the next one.
    QVERIFY(QFile::remove(QDir(data).filePath(QStringLiteral("filler"))));
    QVERIFY(QFile::remove(QDir(other).filePath(QStringLiteral("filler"))));
    trial();
    QCOMPARE(m_recorder->waitingTrials(), 0);
    QVERIFY(!QFileInfo::exists(copyPath()));
    m_window->close();
    QVERIFY(!m_recorder->rowsLost());
    QCOMPARE(trialsIn(m_recorder->resultsPath()), trialsFromTo(1, trials + 5));
    for (const QString &said : std::as_const(m_said))
        QVERIFY2(!said.contains(QStringLiteral("失われました")), qPrintable(said));
}

void TestWaitingRows::aCopyNotAsLeftIsFollowedByANewOne_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("touched") << "touched";
    QTest::newRow("saved over by an editor") << "saved over";
    QTest::newRow("removed") << "removed";
}

void TestWaitingRows::aCopyNotAsLeftIsFollowedByANewOne()
{
    QFETCH(QString, change);
    start(m_folder->filePath(QStringLiteral("data")));
    trial();
    // From now on every row waits: the results are another program's.
    QVERIFY(saveOver(m_recorder->resultsPath(), readFile(m_recorder->resultsPath())));
    trial();
    QCOMPARE(trialsIn(copyPath()), QStringList{QStringLiteral("2")});

    const QByteArray copied = readFile(copyPath());
    if (change == QStringLiteral("touched")) {
        QTest::qWait(20); // a time the file's clock can tell apart
        QCOMPARE(::utime(QFile::encodeName(copyPath()).constData(), nullptr), 0);
    } else if (change == QStringLiteral("saved over")) {
        QVERIFY(saveOver(copyPath(), copied));
    } else {
        QVERIFY(QFile::remove(copyPath()));
    }
    trial();
    // Every waiting row in a new copy beside it (or in its place, where it is gone), with its own
    // note; the changed one left alone.
    const QString newCopy = change == QStringLiteral("removed") ? copyPath() : copyPath(2);
    QCOMPARE(trialsIn(newCopy), trialsFromTo(2, 3));
    QCOMPARE(readJson(newCopy.chopped(4) + QStringLiteral(".json"))
                 .value(QStringLiteral("ResultsFile"))
                 .toString(),
             QFileInfo(m_recorder->resultsPath()).canonicalFilePath());
    if (change != QStringLiteral("removed"))
        QCOMPARE(readFile(copyPath()), copied);
    trial();
    m_window->close();

    QVERIFY(!m_recorder->rowsLost());
    QCOMPARE(trialsIn(newCopy), trialsFromTo(2, 5));
    QVERIFY2(m_said.last().startsWith(QStringLiteral("4 試行をファイル")),
             qPrintable(m_said.last()));
    QVERIFY2(m_said.last().contains(newCopy + QStringLiteral(" に書き込みました")),
             qPrintable(m_said.last()));
}

void TestWaitingRows::resumeTakesOnlyItsOwnRunsRows()
{
    // A pilot run leaves trials 3 and 4 in the home folder; the main run, of the same observer and
    // session in another folder, is killed after two trials.
    const QString pilot = m_folder->filePath(QStringLiteral("pilot"));
    const QString main = m_folder->filePath(QStringLiteral("main"));
    recordTwoWrittenAndTwoKept(pilot);
    start(main);
    trial();
    trial();
    killed();
    const QByteArray header = tsvHeader(ColumnSet{});

    const RecordedRun resumedMain =
        readNewestRun({main, QStringLiteral("P01"), QStringLiteral("S1")}, header);
    QCOMPARE(resumedMain.rows.size(), 2);
    QVERIFY(resumedMain.keptLines.isEmpty());
    QVERIFY(resumedMain.keptCopies.isEmpty());
    QCOMPARE(resumedMain.otherCopies.size(), 1);
    QVERIFY2(resumedMain.otherCopies[0].contains(QDir(pilot).canonicalPath()),
             qPrintable(resumedMain.otherCopies[0]));

    const RecordedRun resumedPilot =
        readNewestRun({pilot, QStringLiteral("P01"), QStringLiteral("S1")}, header);
    QCOMPARE(resumedPilot.rows.size(), 4);
    QCOMPARE(resumedPilot.keptLines.count('\n'), 2);
    QCOMPARE(resumedPilot.keptCopies.size(), 1);
    QCOMPARE(resumedPilot.keptCopies[0].file->path(), copyPath());
}

void TestWaitingRows::aRunRecordedInTheHomeFolderIsNoCopyOfItself()
{
    // Its results have the name a copy would have: the rows that waited are beside them in -2.
    const QString home = QDir::homePath();
    recordTwoWrittenAndTwoKept(home);
    QCOMPARE(trialsIn(copyPath(2)), trialsFromTo(3, 4));

    const RecordedRun resumed =
        readNewestRun({home, QStringLiteral("P01"), QStringLiteral("S1")}, tsvHeader(ColumnSet{}));
    QCOMPARE(resumed.rows.size(), 4);
    QCOMPARE(resumed.keptCopies.size(), 1);
    QCOMPARE(resumed.keptCopies[0].file->path(), copyPath(2));
    QCOMPARE(resumed.otherCopies, QStringList());
}

void TestWaitingRows::aCopyTakenInButNotRemovedGoesAtTheNextStart_data()
{
    QTest::addColumn<bool>("resume");
    QTest::newRow("a resumption") << true;
    QTest::newRow("a new run") << false;
}

void TestWaitingRows::aCopyTakenInButNotRemovedGoesAtTheNextStart()
{
    QFETCH(bool, resume);
    const QString folder = m_folder->filePath(QStringLiteral("data"));
    const RecordingSettings settings{folder, QStringLiteral("P01"), QStringLiteral("S1")};
    recordTwoWrittenAndTwoKept(folder);
    const QByteArray copy = readFile(copyPath());
    const QByteArray note = readFile(copyPath().chopped(4) + QStringLiteral(".json"));
    {
        const RecordedRun run = readNewestRun(settings, tsvHeader(ColumnSet{}));
        start(folder, &run);
    }
    QVERIFY(!QFileInfo::exists(copyPath()));
    killed();
    // As if the program had been killed after taking the rows in, before removing the copy.
    for (const auto &[path, bytes] :
         {std::pair{copyPath(), copy}, std::pair{copyPath().chopped(4) + ".json", note}}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    if (resume) {
        const RecordedRun run = readNewestRun(settings, tsvHeader(ColumnSet{}));
        QVERIFY(run.keptLines.isEmpty());
        start(folder, &run);
    } else {
        start(folder);
    }
    QVERIFY(!QFileInfo::exists(copyPath()));
    QVERIFY(!QFileInfo::exists(copyPath().chopped(4) + QStringLiteral(".json")));
    QCOMPARE(trialsIn(QDir(folder).filePath(
                 QStringLiteral("sub-P01_ses-S1_task-lightness_run-1_beh.tsv"))),
             trialsFromTo(1, 4));
}

void TestWaitingRows::theSummaryIsOfTheRowsInTheResults()
{
    start(m_folder->filePath(QStringLiteral("data")));
    trial();
    trial();
    const QByteArray summary = readFile(m_recorder->summaryPath());
    QVERIFY(saveOver(m_recorder->resultsPath(), readFile(m_recorder->resultsPath())));
    trial();
    trial();
    // The same two settings as before the rows began to wait; and the count of those waiting.
    QCOMPARE(readFile(m_recorder->summaryPath()), summary);
    const QJsonObject notIn =
        readJson(m_recorder->summaryPath().chopped(4) + QStringLiteral(".json"))
            .value(QStringLiteral("TrialsNotInSummary"))
            .toObject();
    QCOMPARE(notIn.value(QStringLiteral("Count")).toInt(), 2);
    QCOMPARE(notIn.value(QStringLiteral("KeptIn")).toString(), copyPath());
}

QTEST_MAIN(TestWaitingRows)
#include "tst_waiting_rows.moc"

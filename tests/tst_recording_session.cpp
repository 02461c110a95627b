// Recording with the built program on a real X screen: a session asked to end, or losing its X
// server, writes its running trial and ends well; one killed at any moment leaves only whole lines;
// a folder that cannot be made stops the program before its window opens, and says why; a session
// in English records what the same session in Japanese does.

#include "tests/file_contents.h"
#include "tests/window_places.h"
#include "tests/x_session.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#include <array>
#include <csignal>
#include <memory>

using namespace WindowPlaces;

namespace {

const QString boxTitle = QStringLiteral("lightness");
const QString fileName = QStringLiteral("sub-P01_ses-S1_task-lightness_run-1_beh.tsv");
constexpr int columns = 15;

// Whether the process has taken SIGTERM into its own hands yet.
bool catchesSigterm(qint64 process)
{
    const QByteArray status = readFile(QStringLiteral("/proc/%1/status").arg(process));
    const qsizetype at = status.indexOf("SigCgt:");
    if (at < 0)
        return false;
    bool ok = false;
    const qulonglong caught =
        status.mid(at + 7, status.indexOf('\n', at) - at - 7).trimmed().toULongLong(&ok, 16);
    return ok && (caught & (1ull << (SIGTERM - 1)));
}

QList<QByteArrayList> linesOf(const QString &path)
{
    QFile file(path);
    QList<QByteArrayList> lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    const QByteArray bytes = file.readAll();
    for (const QByteArray &line : bytes.split('\n'))
        lines << line.split('\t');
    return lines;
}

} // namespace

class TestRecordingSession : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void askedToEndItWritesTheRunningTrial_data();
    void askedToEndItWritesTheRunningTrial();
    void aStormOfSignalsEndsWell_data();
    void aStormOfSignalsEndsWell();
    void aSignalWhileStartingEndsWell();
    void signalsThatAreNoRequestDoNotEndIt_data();
    void signalsThatAreNoRequestDoNotEndIt();
    void killedAtAnyMomentItLeavesWholeLines();
    void screenCheckIsOnTheDiskOnceKnown();
    void folderThatCannotBeMadeStopsTheProgram_data();
    void folderThatCannotBeMadeStopsTheProgram();
    void rowsThatReachNoFileEndTheProgramWithAFailure();
    void filesAreTheSameInEveryLanguage();

private:
    void startRecording(const QString &folder)
    {
        m_x->startProgram({QStringLiteral("--record"), folder, QStringLiteral("--observer"),
                           QStringLiteral("P01"), QStringLiteral("--session"),
                           QStringLiteral("S1")});
    }
    [[nodiscard]] bool comparisonShows(int grey)
    {
        return pollUntil([&] { return m_x->grey(m_origin + comparisonSquareCentre) == grey; });
    }

    std::unique_ptr<XSession> m_x;
    QPoint m_origin;
};

void TestRecordingSession::init()
{
    m_x = std::make_unique<XSession>(XSession::Screen(), false);
    QVERIFY2(m_x->ok(), qPrintable(m_x->error()));
}

void TestRecordingSession::cleanup()
{
    m_x.reset();
}

void TestRecordingSession::askedToEndItWritesTheRunningTrial_data()
{
    QTest::addColumn<int>("signal"); // 0: the X server gone instead
    QTest::addColumn<int>("status");
    QTest::newRow("SIGTERM") << int(SIGTERM) << 0;
    QTest::newRow("SIGINT") << int(SIGINT) << 0;
    QTest::newRow("SIGHUP: the terminal closed") << int(SIGHUP) << 0;
    QTest::newRow("SIGQUIT") << int(SIGQUIT) << 0;
    // Ended, or a remote session cut off: Qt ends the process with status 1 from inside its event
    // loop.
    QTest::newRow("the X server gone") << 0 << 1;
}

void TestRecordingSession::askedToEndItWritesTheRunningTrial()
{
    QFETCH(int, signal);
    QFETCH(int, status);
    const QString folder = m_x->homeFolder() + QStringLiteral("/data");
    startRecording(folder);
    QVERIFY(m_x->waitForMainWindow(&m_origin));
    QVERIFY(comparisonShows(50));
    m_x->pressKey("Up");
    QVERIFY(comparisonShows(51));
    m_x->click(m_origin + nextTrialButton);
    QVERIFY(comparisonShows(50));
    m_x->pressKey("Down");
    QVERIFY(comparisonShows(49));

    if (signal)
        m_x->sendSignal(signal);
    else
        m_x->endServer();
    QCOMPARE(m_x->waitForExit(), status);

    const QList<QByteArrayList> lines = linesOf(folder + u'/' + fileName);
    QCOMPARE(lines.size(), 4); // the header, two rows, and the end of the last line
    QCOMPARE(lines[1].value(9), QByteArray("51"));
    QCOMPARE(lines[1].value(14), QByteArray("next_trial"));
    QCOMPARE(lines[2].value(9), QByteArray("49"));
    QCOMPARE(lines[2].value(14), QByteArray("signal"));
    QFile sidecar(folder + QStringLiteral("/sub-P01_ses-S1_task-lightness_run-1_beh.json"));
    QVERIFY(sidecar.open(QIODevice::ReadOnly));
    QVERIFY(sidecar.readAll().contains("\"EndTime\""));
}

void TestRecordingSession::aStormOfSignalsEndsWell_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("SIGQUIT") << int(SIGQUIT);
}

void TestRecordingSession::aStormOfSignalsEndsWell()
{
    QFETCH(int, signal);
    const QString folder = m_x->homeFolder() + QStringLiteral("/data");
    startRecording(folder);
    QVERIFY(m_x->waitForMainWindow(&m_origin));
    m_x->pressKey("Up");
    QVERIFY(comparisonShows(51));
    // However many come, and while the first is being handled.
    for (int i = 0; i < 50; ++i) {
        m_x->sendSignal(signal);
        QThread::usleep(200);
    }
    QCOMPARE(m_x->waitForExit(), 0);
    const QList<QByteArrayList> lines = linesOf(folder + u'/' + fileName);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[1].value(9), QByteArray("51"));
    QCOMPARE(lines[1].value(14), QByteArray("signal"));
    QVERIFY(readFile(folder + QStringLiteral("/sub-P01_ses-S1_task-lightness_run-1_beh.json"))
                .contains("\"EndTime\""));
}

void TestRecordingSession::aSignalWhileStartingEndsWell()
{
    // From the moment the program's own code runs (before it, the system is still loading its
    // libraries and nothing of the program can answer): each start is asked to end a little later
    // than the last, through everything it does before its window is up.
    const QString folder = m_x->homeFolder() + QStringLiteral("/data");
    const auto runsMade = [&] {
        return QDir(folder).entryList({QStringLiteral("*_beh.tsv")}, QDir::Files).size();
    };
    for (int start = 0; start < 10; ++start) {
        const qsizetype runsBefore = runsMade();
        startRecording(folder);
        QVERIFY(pollUntil([&] { return catchesSigterm(m_x->programId()); }, 10000));
        // It answers from before it makes anything on the disk.
        QCOMPARE(runsMade(), runsBefore);
        QThread::msleep(ulong(start * 8));
        m_x->sendSignal(std::array{SIGTERM, SIGINT, SIGHUP, SIGQUIT}[start % 4]);
        QCOMPARE(m_x->waitForExit(), 0);
    }
    // Each run that was made is whole: its sidecar complete, its rows whole.
    const QStringList runs =
        QDir(folder).entryList({QStringLiteral("*_beh.tsv")}, QDir::Files, QDir::Name);
    for (const QString &run : runs) {
        const QString stem = folder + u'/' + run.chopped(int(qstrlen("_beh.tsv")));
        const QByteArray sidecar = readFile(stem + QStringLiteral("_beh.json"));
        QVERIFY2(sidecar.contains("\"EndTime\""), qPrintable(run));
        const QList<QByteArrayList> lines = linesOf(stem + QStringLiteral("_beh.tsv"));
        QCOMPARE(lines.last(), QByteArrayList{QByteArray()});
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            QCOMPARE(lines[i].size(), columns);
    }
}

void TestRecordingSession::signalsThatAreNoRequestDoNotEndIt_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("ignoredAtTheStart");
    QTest::newRow("SIGPIPE: a reader of standard error gone") << int(SIGPIPE) << false;
    // Whoever started the program asked it to pass these by, and it does.
    QTest::newRow("SIGHUP, started by nohup") << int(SIGHUP) << true;
    QTest::newRow("SIGINT, started with & by a script") << int(SIGINT) << true;
    QTest::newRow("SIGQUIT, started with & by a script") << int(SIGQUIT) << true;
}

void TestRecordingSession::signalsThatAreNoRequestDoNotEndIt()
{
    QFETCH(int, signal);
    QFETCH(bool, ignoredAtTheStart);
    const QString folder = m_x->homeFolder() + QStringLiteral("/data");
    // The program inherits what this process ignores while it starts it.
    struct sigaction ignore = {};
    struct sigaction before = {};
    ignore.sa_handler = SIG_IGN;
    if (ignoredAtTheStart)
        QCOMPARE(sigaction(signal, &ignore, &before), 0);
    startRecording(folder);
    if (ignoredAtTheStart)
        QCOMPARE(sigaction(signal, &before, nullptr), 0);
    QVERIFY(m_x->waitForMainWindow(&m_origin));
    m_x->pressKey("Up");
    QVERIFY(comparisonShows(51));
    m_x->sendSignal(signal);
    m_x->pressKey("Up");
    QVERIFY(comparisonShows(52));
    m_x->sendSignal(SIGTERM);
    QCOMPARE(m_x->waitForExit(), 0);
    const QList<QByteArrayList> lines = linesOf(folder + u'/' + fileName);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[1].value(9), QByteArray("52"));
}

void TestRecordingSession::killedAtAnyMomentItLeavesWholeLines()
{
    const QString folder = m_x->homeFolder() + QStringLiteral("/data");
    startRecording(folder);
    QVERIFY(m_x->waitForMainWindow(&m_origin));
    QVERIFY(comparisonShows(50));
    // Trials as fast as they come, and the kill, while rows are being written, at a moment
    // nobody chose.
    const QString path = folder + u'/' + fileName;
    const qsizetype killAt = QRandomGenerator::global()->bounded(5, 25);
    QElapsedTimer sending;
    sending.start();
    for (int i = 0; linesOf(path).size() < killAt + 2 && sending.elapsed() < 20000; ++i) {
        m_x->pressKey(i % 2 ? "Up" : "Down");
        m_x->click(m_origin + nextTrialButton);
        QThread::usleep(500);
    }
    m_x->click(m_origin + nextTrialButton);
    QThread::usleep(QRandomGenerator::global()->bounded(3000u));
    m_x->sendSignal(SIGKILL);
    QCOMPARE(m_x->waitForExit(), -1);

    const QList<QByteArrayList> lines = linesOf(path);
    QVERIFY(lines.size() >= 2);
    QCOMPARE(lines.first().size(), columns);
    QCOMPARE(lines.last(), QByteArrayList{QByteArray()}); // the file ends with a whole line
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        QCOMPARE(lines[i].size(), columns);
        QCOMPARE(lines[i][0], QByteArray::number(i));
    }
    QVERIFY2(lines.size() - 2 >= killAt,
             qPrintable(QStringLiteral("%1 rows, killed at %2").arg(lines.size() - 2).arg(killAt)));
    qInfo("killed with %lld rows written", qlonglong(lines.size() - 2));
}

void TestRecordingSession::screenCheckIsOnTheDiskOnceKnown()
{
    const QString folder = m_x->homeFolder() + QStringLiteral("/data");
    startRecording(folder);
    QVERIFY(m_x->waitForMainWindow(&m_origin));
    const QString sidecar =
        folder + QStringLiteral("/sub-P01_ses-S1_task-lightness_run-1_beh.json");
    // Before the session ends, and so after a crash.
    QVERIFY(
        pollUntil([&] { return readFile(sidecar).contains("\"ScreenCheck\": \"exact\""); }, 5000));
    m_x->sendSignal(SIGKILL);
    QCOMPARE(m_x->waitForExit(), -1);
    QVERIFY(readFile(sidecar).contains("\"ScreenCheck\": \"exact\""));
}

void TestRecordingSession::folderThatCannotBeMadeStopsTheProgram_data()
{
    // How the box is answered: by its OK, or by asking the program to end.
    QTest::addColumn<int>("signal"); // 0: none
    QTest::newRow("OK") << 0;
    QTest::newRow("SIGTERM while the box waits") << int(SIGTERM);
}

void TestRecordingSession::folderThatCannotBeMadeStopsTheProgram()
{
    QFETCH(int, signal);
    QFile file(m_x->homeFolder() + QStringLiteral("/file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString folder = m_x->homeFolder() + QStringLiteral("/file/data");
    startRecording(folder);

    // The box comes, and no experiment window.
    QVERIFY(pollUntil([&] { return m_x->windowCount(boxTitle) == 1; }));
    QVERIFY(pollUntil([&] { return m_x->hasKeyboard(boxTitle); }));
    QCOMPARE(m_x->windowId(), 0ul);
    if (signal)
        m_x->sendSignal(signal);
    else
        m_x->pressKey("Return");
    QCOMPARE(m_x->waitForExit(5000), 1);
    const QString said = QString::fromLocal8Bit(m_x->programOutput());
    QVERIFY2(said.contains(QStringLiteral("記録フォルダ %1 を作成できません: ").arg(folder)),
             qPrintable(said));
}

void TestRecordingSession::rowsThatReachNoFileEndTheProgramWithAFailure()
{
    // The results file replaced by a copy, and no home folder to keep the rows in.
    m_x->setProgramEnvironment(QStringLiteral("HOME"),
                               m_x->homeFolder() + QStringLiteral("/no/such/home"));
    const QString folder = m_x->homeFolder() + QStringLiteral("/data");
    startRecording(folder);
    QVERIFY(m_x->waitForMainWindow(&m_origin));
    m_x->pressKey("Up");
    QVERIFY(comparisonShows(51));
    const QString path = folder + u'/' + fileName;
    QVERIFY(QFile::copy(path, path + QStringLiteral(".copy")));
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::rename(path + QStringLiteral(".copy"), path));

    m_x->sendSignal(SIGTERM);
    QCOMPARE(m_x->waitForExit(), 1);
    const QString said = QString::fromLocal8Bit(m_x->programOutput());
    QVERIFY2(said.contains(QStringLiteral("1 試行をファイル %1 にも").arg(path)), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("それらの試行は失われました")), qPrintable(said));
    QCOMPARE(linesOf(path).size(), 2); // the copy, untouched: its header alone
}

void TestRecordingSession::filesAreTheSameInEveryLanguage()
{
    // The same keys and clicks in each language, each run in a folder of its own.
    QMap<QString, QString> folders;
    for (const QString &language : {QStringLiteral("ja"), QStringLiteral("en")}) {
        m_x = std::make_unique<XSession>(XSession::Screen(), false);
        QVERIFY2(m_x->ok(), qPrintable(m_x->error()));
        const QString folder = m_x->homeFolder() + QStringLiteral("/data");
        m_x->startProgram({QStringLiteral("--language"), language, QStringLiteral("--record"),
                           folder, QStringLiteral("--observer"), QStringLiteral("P01"),
                           QStringLiteral("--session"), QStringLiteral("S1")});
        QVERIFY(m_x->waitForMainWindow(&m_origin));
        QVERIFY(comparisonShows(50));
        m_x->pressKey("Up");
        m_x->pressKey("Up");
        QVERIFY(comparisonShows(52));
        m_x->click(m_origin + nextTrialButton);
        QVERIFY(comparisonShows(50));
        m_x->click(m_origin + descendingOrder);
        QVERIFY(comparisonShows(245));
        m_x->pressKey("Down");
        QVERIFY(comparisonShows(244));
        m_x->click(m_origin + closeButton);
        QCOMPARE(m_x->waitForExit(), 0);
        // Kept beyond the session, which removes its home folder.
        const QString kept = QDir::temp().filePath(QStringLiteral("lightness-%1-%2")
                                                       .arg(QCoreApplication::applicationPid())
                                                       .arg(language));
        QDir(kept).removeRecursively();
        QVERIFY(QDir().mkpath(kept));
        for (const QString &name : QDir(folder).entryList(QDir::Files))
            QVERIFY(QFile::copy(folder + u'/' + name, kept + u'/' + name));
        folders[language] = kept;
    }

    const QString stem = QStringLiteral("/sub-P01_ses-S1_task-lightness_run-1_");
    // The rows but for their times: onset, response_time and duration.
    const auto withoutTimes = [&](const QString &folder) {
        QList<QByteArrayList> rows = linesOf(folder + stem + QStringLiteral("beh.tsv"));
        for (QByteArrayList &row : rows) {
            if (row.size() == columns) {
                row.removeAt(11);
                row.removeAt(10);
                row.removeAt(1);
            }
        }
        return rows;
    };
    const QList<QByteArrayList> japanese = withoutTimes(folders[QStringLiteral("ja")]);
    QCOMPARE(japanese.size(), 5); // the header, three rows and the end of the last line
    QCOMPARE(japanese[3].value(11), QByteArray("close"));
    QCOMPARE(withoutTimes(folders[QStringLiteral("en")]), japanese);
    for (const char *ending : {"summary.tsv", "summary.json"})
        QCOMPARE(readFile(folders[QStringLiteral("en")] + stem + QString::fromLatin1(ending)),
                 readFile(folders[QStringLiteral("ja")] + stem + QString::fromLatin1(ending)));
    // The sidecars differ in their times and in what they say of the language alone.
    QMap<QString, QJsonObject> sidecars;
    for (auto it = folders.cbegin(); it != folders.cend(); ++it) {
        QJsonObject sidecar =
            QJsonDocument::fromJson(readFile(it.value() + stem + QStringLiteral("beh.json")))
                .object();
        QCOMPARE(sidecar.take(QStringLiteral("InterfaceLanguage")).toString(), it.key());
        for (const char *time : {"StartTime", "EndTime"})
            QVERIFY(!sidecar.take(QString::fromLatin1(time)).toString().isEmpty());
        sidecars[it.key()] = sidecar;
        QDir(it.value()).removeRecursively();
    }
    QCOMPARE(sidecars[QStringLiteral("en")], sidecars[QStringLiteral("ja")]);
}

QTEST_GUILESS_MAIN(TestRecordingSession)
#include "tst_recording_session.moc"

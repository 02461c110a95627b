// Recording with the built program on a real X screen: a session asked to end writes its running
// trial and ends well; one killed at any moment leaves only whole lines; a folder that cannot be
// made stops the program before its window opens, and says why.

#include "tests/window_places.h"
#include "tests/x_session.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#include <csignal>
#include <memory>

using namespace WindowPlaces;

namespace {

const QString boxTitle = QStringLiteral("lightness");
const QString fileName = QStringLiteral("sub-P01_ses-S1_task-lightness_run-1_beh.tsv");
constexpr int columns = 15;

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
    void killedAtAnyMomentItLeavesWholeLines();
    void folderThatCannotBeMadeStopsTheProgram();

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
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestRecordingSession::askedToEndItWritesTheRunningTrial()
{
    QFETCH(int, signal);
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

    m_x->sendSignal(signal);
    QCOMPARE(m_x->waitForExit(), 0);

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

void TestRecordingSession::folderThatCannotBeMadeStopsTheProgram()
{
    QFile file(m_x->homeFolder() + QStringLiteral("/file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString folder = m_x->homeFolder() + QStringLiteral("/file/data");
    startRecording(folder);

    // The box comes, and no experiment window.
    QVERIFY(pollUntil([&] { return m_x->windowCount(boxTitle) == 1; }));
    QVERIFY(pollUntil([&] { return m_x->hasKeyboard(boxTitle); }));
    QCOMPARE(m_x->windowId(), 0ul);
    m_x->pressKey("Return");
    QCOMPARE(m_x->waitForExit(), 1);
    const QString said = QString::fromLocal8Bit(m_x->programOutput());
    QVERIFY2(said.contains(QStringLiteral("記録フォルダ %1 を作成できません: ").arg(folder)),
             qPrintable(said));
}

QTEST_GUILESS_MAIN(TestRecordingSession)
#include "tst_recording_session.moc"

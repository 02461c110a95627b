// The Windows build's program under Wine, on an X screen of its own, side by side with the Linux
// build: the same stimuli on the screen, the same steps, the same saved file byte for byte, the
// same recorded rows apart from times, the same help. Not part of the suite: it needs the Windows
// build, which scripts/windows.sh --test makes and names in LIGHTNESS_WINDOWS_PROGRAM.

#include "tests/expected_stimulus.h"
#include "tests/file_contents.h"
#include "tests/window_places.h"
#include "tests/x_session.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace WindowPlaces;

namespace {

enum class Build { Linux, Windows };

const QString wrapper = QStringLiteral(LIGHTNESS_SOURCE_DIR "/tests/under_wine.sh");
const QString windowTitle = QStringLiteral("明るさの対比実験（調整法）");

// Where each build saves by default: the home folder on Linux, c:\ on Windows.
QString defaultSavePath(const XSession &session, Build build)
{
    return build == Build::Linux
               ? session.homeFolder() + QStringLiteral("/stimulus.bmp")
               : qEnvironmentVariable("WINEPREFIX") + QStringLiteral("/drive_c/stimulus.bmp");
}

} // namespace

class TestUnderWine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void stimuliAreOnScreenExactlyAndArrowsStep();
    void saveWritesTheLinuxBuildsFile();
    void recordingWritesTheLinuxBuildsRows();
    void endOfSessionWritesTheRunningTrial();
    void helpIsPrinted();

private:
    // The build's program on a fresh X screen, its window shown with the first trial drawn.
    [[nodiscard]] std::unique_ptr<XSession> start(Build build, const QStringList &arguments = {})
    {
        if (build == Build::Windows)
            qputenv("LIGHTNESS_PROGRAM", wrapper.toLocal8Bit());
        else
            qunsetenv("LIGHTNESS_PROGRAM");
        auto session = std::make_unique<XSession>(XSession::Screen(), false);
        session->startProgram(arguments);
        // Wine gives its windows the keyboard only through a window manager, and there is none:
        // the test gives it, as a click would.
        if (build == Build::Windows &&
            pollUntil([&] { return !session->findWindow(windowTitle).isNull(); }, 120000))
            session->giveKeyboard(windowTitle);
        if (!session->ok() || !session->waitForMainWindow(&m_origin, 120000) ||
            !pollUntil([&] { return session->grey(m_origin + comparisonSquareCentre) == 50; }))
            return nullptr;
        return session;
    }
    [[nodiscard]] bool comparisonShows(XSession &session, int grey)
    {
        return pollUntil([&] { return session.grey(m_origin + comparisonSquareCentre) == grey; });
    }
    // The same keys and clicks for both builds: a few steps, another test square, another order.
    void playTheSameTrials(XSession &session)
    {
        for (const char *key : {"Up", "Up", "Up", "Down"})
            session.pressKey(key);
        QVERIFY(comparisonShows(session, 52));
        session.click(m_origin + testSquareField);
        session.pressKey("a", "Control_L");
        session.typeText(QStringLiteral("90"));
        session.click(m_origin + nextTrialButton);
        QVERIFY(pollUntil([&] { return session.grey(m_origin + testSquareCentre) == 90; }));
        session.pressKey("Down");
        QVERIFY(comparisonShows(session, 49));
        session.click(m_origin + descendingOrder);
        QVERIFY(comparisonShows(session, 245));
        session.pressKey("Up");
        QVERIFY(comparisonShows(session, 246));
    }

    QPoint m_origin;
};

void TestUnderWine::initTestCase()
{
    QVERIFY2(QFile::exists(qEnvironmentVariable("LIGHTNESS_WINDOWS_PROGRAM")),
             "LIGHTNESS_WINDOWS_PROGRAM names no Windows build");
    QVERIFY2(!qEnvironmentVariable("WINEPREFIX").isEmpty(), "WINEPREFIX is not set");
}

void TestUnderWine::stimuliAreOnScreenExactlyAndArrowsStep()
{
    const std::unique_ptr<XSession> session = start(Build::Windows);
    QVERIFY(session);
    COMPARE_IMAGE(session->grab(QRect(m_origin + testImage, QSize(400, 400))),
                  defaultSquare(50, 140));
    COMPARE_IMAGE(session->grab(QRect(m_origin + comparisonImage, QSize(400, 400))),
                  defaultSquare(255, 50));
    // The comparison field has the keyboard from the start.
    session->pressKey("Up");
    QVERIFY(comparisonShows(*session, 51));
    session->pressKey("Down");
    session->pressKey("Down");
    QVERIFY(comparisonShows(*session, 49));
    COMPARE_IMAGE(session->grab(QRect(m_origin + comparisonImage, QSize(400, 400))),
                  defaultSquare(255, 49));
    COMPARE_IMAGE(session->grab(QRect(m_origin + testImage, QSize(400, 400))),
                  defaultSquare(50, 140));
}

void TestUnderWine::saveWritesTheLinuxBuildsFile()
{
    QByteArray saved[2];
    for (const Build build : {Build::Linux, Build::Windows}) {
        const std::unique_ptr<XSession> session = start(build);
        QVERIFY(session);
        const QString path = defaultSavePath(*session, build);
        QFile::remove(path);
        playTheSameTrials(*session);
        session->click(m_origin + saveButton);
        QVERIFY(pollUntil([&] { return QFileInfo(path).size() == 480054; }));
        saved[int(build)] = readFile(path);
        QFile::remove(path);
    }
    QCOMPARE(saved[1].size(), 480054);
    QVERIFY(saved[0] == saved[1]);
}

void TestUnderWine::recordingWritesTheLinuxBuildsRows()
{
    QByteArray rows[2];
    for (const Build build : {Build::Linux, Build::Windows}) {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const std::unique_ptr<XSession> session = start(
            build, {QStringLiteral("--record"), folder.path(), QStringLiteral("--observer"),
                    QStringLiteral("P01"), QStringLiteral("--session"), QStringLiteral("S1")});
        QVERIFY(session);
        playTheSameTrials(*session);
        session->pressKey("c", "Alt_L");
        QCOMPARE(session->waitForExit(30000), 0);
        rows[int(build)] = withoutTimes(readFile(
            folder.filePath(QStringLiteral("sub-P01_ses-S1_task-lightness_run-1_beh.tsv"))));
    }
    QCOMPARE(rows[0].count('\n'), 4); // the header and three trials
    QCOMPARE(rows[1], rows[0]);
}

void TestUnderWine::endOfSessionWritesTheRunningTrial()
{
    // What Windows sends every program when the user logs off; Wine's own wineboot sends it.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const std::unique_ptr<XSession> session = start(
        Build::Windows, {QStringLiteral("--record"), folder.path(), QStringLiteral("--observer"),
                         QStringLiteral("P01"), QStringLiteral("--session"), QStringLiteral("S1")});
    QVERIFY(session);
    session->pressKey("Up");
    QVERIFY(comparisonShows(*session, 51));
    QProcess wineboot;
    wineboot.start(QStringLiteral("wineboot"), {QStringLiteral("--end-session")});
    QVERIFY(wineboot.waitForFinished(60000));
    // Wine ends what is left of the program once the session has ended: its exit code is Wine's.
    (void)session->waitForExit(30000);
    const QList<QByteArray> lines =
        readFile(folder.filePath(QStringLiteral("sub-P01_ses-S1_task-lightness_run-1_beh.tsv")))
            .split('\n');
    QCOMPARE(lines.size(), 3); // the header, one trial, and the end of the last line
    QVERIFY2(lines[1].endsWith("\tsignal"), lines[1].constData());
    QVERIFY2(lines[1].contains("\t51\t"), lines[1].constData());
}

void TestUnderWine::helpIsPrinted()
{
    QProcess onLinux, onWindows;
    onLinux.start(QStringLiteral(LIGHTNESS_EXECUTABLE), {QStringLiteral("--help")});
    onWindows.start(wrapper, {QStringLiteral("--help")});
    QVERIFY(onLinux.waitForFinished(30000));
    QVERIFY(onWindows.waitForFinished(120000));
    QCOMPARE(onWindows.exitCode(), 0);
    // The same text, but for the program's name, Windows' line ends and its Japanese code page.
    QProcess fromWindows;
    fromWindows.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP932"),
                                                QStringLiteral("-t"), QStringLiteral("UTF-8")});
    fromWindows.write(onWindows.readAllStandardOutput());
    fromWindows.closeWriteChannel();
    QVERIFY(fromWindows.waitForFinished(10000));
    QString shown = QString::fromUtf8(fromWindows.readAllStandardOutput());
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QStringLiteral("lightness.exe"), QStringLiteral("lightness"));
    QCOMPARE(shown, QString::fromUtf8(onLinux.readAllStandardOutput()));
}

QTEST_GUILESS_MAIN(TestUnderWine)
#include "tst_under_wine.moc"

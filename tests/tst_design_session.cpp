// A session from a design with the built program on a real X screen: killed part-way and resumed,
// its results are those of a session never interrupted; a design file with a mistake stops the
// program before its window, with the mistake named.

#include "tests/file_contents.h"
#include "tests/window_places.h"
#include "tests/x_session.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>

#include <csignal>
#include <memory>

using namespace WindowPlaces;

namespace {

// Runs the built program in an XSession, works it with keys, clicks and signals, and judges it by
// its titles, the greys on the screen, its exit codes and its results file. start() puts a new
// session into m_x and finds the main window; runTrial() then does one trial, and has to be called
// in the order of the trials because it waits for the trial's number in the title. Positions on
// the screen are m_origin plus a point from WindowPlaces, so the main window must have been found
// first. A window titled boxTitle is a message: the end of the series or a refusal.
const QString boxTitle = QStringLiteral("lightness");

// Start values low enough that every press shows.
const QByteArray designTable =
    "condition\ttest_surround\torder\tascending_start\tdescending_start\n"
    "dark\t30\tascending\t40\t200\n"
    "mid\t100\tdescending\t60\t180\n"
    "light\t200\tascending\t80\t160\n";

} // namespace

// The members describe the session started last. A test that still needs an earlier one has to
// move it out of m_x first, as start() replaces it.
class TestDesignSession : public QObject
{
    Q_OBJECT

private slots:
    void killedAndResumedIsTheUninterruptedSession();
    void theTitleSaysTheProgressInEnglish();
    void designFileWithAMistakeStopsTheProgram();
    void oneProgramRecordsARunAtATime();
    void aDesignInCandelasIsDrawnAtTheNearestGreyLevels();

private:
    // Starts the program in a session of its own with the design and these arguments, where
    // "%HOME%" stands for the session's home folder.
    [[nodiscard]] bool start(const QStringList &more);
    // The observer of these sessions: some presses, different for each trial (its index in the
    // series); then the next.
    [[nodiscard]] bool runTrial(int trial, bool finish = true);
    // Counts line feeds, the header's included: a file with n finished trials gives n + 1, and a
    // line still without its end is not counted.
    [[nodiscard]] int lines(const QString &path) { return int(readFile(path).count('\n')); }

    std::unique_ptr<XSession> m_x;
    QPoint m_origin;
    QString m_design;
};

bool TestDesignSession::start(const QStringList &more)
{
    // The assignment destroys the session held before, so a test must have read what it needs from
    // it by then.
    m_x = std::make_unique<XSession>(XSession::Screen(), false);
    m_design = m_x->homeFolder() + QStringLiteral("/design.tsv");
    QFile file(m_design);
    if (!file.open(QIODevice::WriteOnly) || file.write(designTable) != designTable.size())
        return false;
    // Closed before the program starts, so that the table is in the file and not partly in a
    // buffer.
    file.close();
    QStringList arguments{QStringLiteral("--design"), m_design};
    for (const QString &argument : more)
        arguments << QString(argument).replace(QStringLiteral("%HOME%"), m_x->homeFolder());
    m_x->startProgram(arguments);
    return m_x->ok() && m_x->waitForMainWindow(&m_origin);
}

bool TestDesignSession::runTrial(int trial, bool finish)
{
    const QPoint square = m_origin + comparisonSquareCentre;
    // The trial's start value, once the trial has begun (its number is in the title, set just
    // before it is drawn) and the square stays put.
    if (!pollUntil([&] {
            return m_x->mainWindowTitleShown().contains(
                QStringLiteral("試行 %1 / ").arg(trial + 1));
        }))
        return false;
    // The design has no test_square column, so the test square keeps the window's own 140. Seeing
    // it means that the stimuli are drawn.
    if (!pollUntil([&] { return m_x->grey(m_origin + testSquareCentre) == 140; }))
        return false;
    int grey = -1;
    // Two equal readings 60 ms apart count as at rest; a negative one is not accepted as a grey.
    if (!pollUntil([&] {
            const int before = m_x->grey(square);
            QThread::msleep(60);
            return (grey = m_x->grey(square)) == before && grey >= 0;
        }))
        return false;
    // One, two, three, then one again. The number depends on the trial alone, so an interrupted
    // session and a whole one get the same answers.
    const int presses = trial % 3 + 1;
    for (int i = 0; i < presses; ++i)
        m_x->pressKey("Up");
    // Each press raises the square by one level. Waiting for the sum makes sure that every press
    // has arrived before the trial is ended or the program killed.
    if (!pollUntil([&] { return m_x->grey(square) == grey + presses; }))
        return false;
    // Does not wait for the next trial to appear; the next call does that through the title.
    if (finish)
        m_x->click(m_origin + nextTrialButton);
    return true;
}

void TestDesignSession::killedAndResumedIsTheUninterruptedSession()
{
    // Three rows repeated twice make six trials. Their order and start values are drawn at random,
    // so two sessions can be compared only with the same seed.
    const QStringList session{QStringLiteral("--repeat"),  QStringLiteral("2"),
                              QStringLiteral("--shuffle"), QStringLiteral("--start-jitter"),
                              QStringLiteral("5"),         QStringLiteral("--observer"),
                              QStringLiteral("P01"),       QStringLiteral("--session"),
                              QStringLiteral("S1")};
    const QString name = QStringLiteral("/sub-P01_ses-S1_task-lightness_run-1_beh.tsv");

    // Never interrupted: six trials, then the end of the series.
    QVERIFY(
        start(session + QStringList{QStringLiteral("--seed"), QStringLiteral("77"),
                                    QStringLiteral("--record"), QStringLiteral("%HOME%/whole")}));
    const QString whole = m_x->homeFolder() + QStringLiteral("/whole") + name;
    for (int trial = 0; trial < 6; ++trial) {
        // Before trial 0 the file has its header, and each finished trial adds a line, so the row
        // is in the file while the next trial is still running.
        QVERIFY(pollUntil([&] { return lines(whole) == trial + 1; }));
        QVERIFY(runTrial(trial));
    }
    QVERIFY(pollUntil([&] { return m_x->windowCount(boxTitle) == 1; }));
    // Kept in memory, because the next start() replaces this session.
    const QByteArray uninterrupted = readFile(whole);
    QCOMPARE(uninterrupted.count('\n'), 7);

    // Killed in its fourth trial, after some presses.
    QVERIFY(
        start(session + QStringList{QStringLiteral("--seed"), QStringLiteral("77"),
                                    QStringLiteral("--record"), QStringLiteral("%HOME%/parts")}));
    const QString parts = m_x->homeFolder() + QStringLiteral("/parts") + name;
    for (int trial = 0; trial < 3; ++trial)
        QVERIFY(runTrial(trial));
    QVERIFY(pollUntil([&] { return lines(parts) == 4; }));
    // The fourth trial gets its presses but is not finished, so the kill finds work that is not in
    // the file.
    QVERIFY(runTrial(3, false));
    m_x->sendSignal(SIGKILL);
    QCOMPARE(m_x->waitForExit(), -1);
    const QString folder = m_x->homeFolder();

    // Resumed, without the seed: the run's own is taken.
    std::unique_ptr<XSession> killed = std::move(m_x);
    // The folder is given in full, since %HOME% would now mean the new session's home. The design
    // is written anew there, with the same contents at another path.
    QVERIFY(
        start(session + QStringList{QStringLiteral("--record"), folder + QStringLiteral("/parts"),
                                    QStringLiteral("--resume")}));
    // Three of the six trials are in the file, so the session goes on with the fourth, from its
    // beginning.
    QCOMPARE(m_x->mainWindowTitleShown(), QStringLiteral("明るさの対比実験（調整法） 試行 4 / 6"));
    for (int trial = 3; trial < 6; ++trial) {
        QVERIFY(pollUntil([&] { return lines(parts) == trial + 1; }));
        QVERIFY(runTrial(trial));
    }
    QVERIFY(pollUntil([&] { return m_x->windowCount(boxTitle) == 1; }));
    // The clock differs between any two sessions, so the times are left out; the order, the start
    // values and the answers must agree.
    QCOMPARE(withoutTimes(readFile(parts)), withoutTimes(uninterrupted));
    QVERIFY(!QFile::exists(folder +
                           QStringLiteral("/parts/sub-P01_ses-S1_task-lightness_run-2_beh.tsv")));
}

void TestDesignSession::theTitleSaysTheProgressInEnglish()
{
    QVERIFY(start({QStringLiteral("--language"), QStringLiteral("en")}));
    QCOMPARE(m_x->mainWindowTitleShown(),
             QStringLiteral("Lightness contrast (method of adjustment): trial 1 / 3"));
    // No key is pressed before: a trial may be ended without an adjustment.
    m_x->click(m_origin + nextTrialButton);
    QVERIFY(pollUntil([&] {
        return m_x->mainWindowTitleShown() ==
               QStringLiteral("Lightness contrast (method of adjustment): trial 2 / 3");
    }));
}

void TestDesignSession::designFileWithAMistakeStopsTheProgram()
{
    // start() is not used here, since it waits for a main window and this design must stop the
    // program before there is one.
    m_x = std::make_unique<XSession>(XSession::Screen(), false);
    const QString design = m_x->homeFolder() + QStringLiteral("/design.tsv");
    QFile file(design);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("side\tbrightness\n60\t3\n");
    file.close();
    m_x->startProgram({QStringLiteral("--design"), design});

    QVERIFY(pollUntil([&] { return m_x->windowCount(boxTitle) == 1; }));
    // A key goes to the window that has the keyboard, so Return is held back until the box has it.
    QVERIFY(pollUntil([&] { return m_x->hasKeyboard(boxTitle); }));
    QCOMPARE(m_x->windowId(), 0ul);
    m_x->pressKey("Return");
    QCOMPARE(m_x->waitForExit(), 2);
    const QString said = QString::fromLocal8Bit(m_x->programOutput());
    QVERIFY2(
        said.contains(
            QStringLiteral("設計ファイル %1 の 1 行目、列 brightness: 知らない列です").arg(design)),
        qPrintable(said));
}

void TestDesignSession::oneProgramRecordsARunAtATime()
{
    const QStringList session{QStringLiteral("--observer"), QStringLiteral("P01"),
                              QStringLiteral("--session"),  QStringLiteral("S1"),
                              QStringLiteral("--record"),   QStringLiteral("%HOME%/data")};
    QVERIFY(start(session));
    const QString folder = m_x->homeFolder() + QStringLiteral("/data");
    const QString results = folder + QStringLiteral("/sub-P01_ses-S1_task-lightness_run-1_beh.tsv");
    QVERIFY(runTrial(0));
    QVERIFY(pollUntil([&] { return lines(results) == 2; }));
    // Both the design and the folder are those of the running session, though the program runs in
    // another XSession: the two programs meet at the same results file. It returns without waiting
    // for a window.
    const auto resume = [&](XSession &x) {
        x.startProgram(QStringList{QStringLiteral("--design"), m_design, QStringLiteral("--record"),
                                   folder, QStringLiteral("--resume"), QStringLiteral("--observer"),
                                   QStringLiteral("P01"), QStringLiteral("--session"),
                                   QStringLiteral("S1")});
    };
    // True when the box comes up, Return ends the program with code 2, and its output names the
    // results file as being recorded by another program.
    const auto refused = [&](XSession &x) {
        if (!pollUntil([&] { return x.windowCount(boxTitle) == 1; }, 5000))
            return false;
        x.pressKey("Return");
        return x.waitForExit() == 2 &&
               QString::fromLocal8Bit(x.programOutput())
                   .contains(QStringLiteral("ファイル %1 には、いま動いている別の lightness が記録"
                                            "しています")
                                 .arg(results));
    };

    // While the session runs, a second program may not resume it, and changes nothing.
    const QByteArray before = readFile(results);
    {
        XSession second(XSession::Screen(), false);
        resume(second);
        QVERIFY(refused(second));
    }
    QCOMPARE(readFile(results), before);
    QVERIFY(runTrial(1)); // the session goes on
    QVERIFY(pollUntil([&] { return lines(results) == 3; }));

    // Killed, and resumed by two programs at once: one goes on, the other is refused.
    m_x->sendSignal(SIGKILL);
    QCOMPARE(m_x->waitForExit(), -1);
    XSession first(XSession::Screen(), false), second(XSession::Screen(), false);
    resume(first);
    resume(second);
    QPoint origin;
    // Which of the two gets the file first is a matter of timing. The first is taken to go on if
    // its main window comes within ten seconds without a box; otherwise the second must.
    const bool firstWent =
        first.waitForMainWindow(&origin, 10000) && first.windowCount(boxTitle) == 0;
    XSession &goesOn = firstWent ? first : second;
    QVERIFY(refused(firstWent ? second : first));
    QVERIFY(goesOn.waitForMainWindow(&origin));
    // Unlike a kill, this lets the program end in order: it writes the trial that is open and
    // exits with 0.
    goesOn.sendSignal(SIGTERM);
    QCOMPARE(goesOn.waitForExit(), 0);
    // The rows of both sessions' trials, each once, and the resumed one's last.
    const QList<QByteArray> written = readFile(results).split('\n');
    // The header, three rows and the empty piece after the last line feed. Two of the trials were
    // finished before the kill, and the third is the one the resumed program was ended in.
    QCOMPARE(written.size(), 5);
    for (int row = 1; row <= 3; ++row)
        QCOMPARE(written[row].split('\t').value(0), QByteArray::number(row));
    QVERIFY(written[3].endsWith("\tsignal"));
    // A write beyond a file's end leaves zero bytes in between, which would show that two programs
    // had been at the file.
    QVERIFY(!readFile(results).contains('\0'));
}

void TestDesignSession::aDesignInCandelasIsDrawnAtTheNearestGreyLevels()
{
    // A screen whose luminance is 1 + 0.4 × the grey level: 13 cd/m² is level 30, 57 is 140, and
    // 21.1 lies nearest to 50 (21 cd/m²).
    m_x = std::make_unique<XSession>(XSession::Screen(), false);
    const QString table = m_x->homeFolder() + QStringLiteral("/screen.tsv");
    const QString design = m_x->homeFolder() + QStringLiteral("/design.tsv");
    for (const auto &[path, text] :
         {std::pair{table, QByteArray("grey_level\tluminance\n0\t1\n100\t41\n255\t103\n")},
          std::pair{design, QByteArray("test_surround_luminance\ttest_square_luminance\t"
                                       "comparison_surround_luminance\n13\t57\t21.1\n")}}) {
        // The file is closed when each round of the loop ends, so both are complete before the
        // program starts.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    const QString folder = m_x->homeFolder() + QStringLiteral("/data");
    m_x->startProgram({QStringLiteral("--luminance"), table, QStringLiteral("--design"), design,
                       QStringLiteral("--record"), folder, QStringLiteral("--observer"),
                       QStringLiteral("P01")});
    QVERIFY(m_x->ok() && m_x->waitForMainWindow(&m_origin));
    // The one reading that is waited for: once the test square is drawn, the surrounds below are
    // read a single time.
    QVERIFY(pollUntil([&] { return m_x->grey(m_origin + testSquareCentre) == 140; }));
    // This point, near the image's corner, lies on the surround and not on the square.
    QCOMPARE(m_x->grey(m_origin + testImage + QPoint(20, 20)), 30);
    QCOMPARE(m_x->grey(m_origin + comparisonImage + QPoint(20, 20)), 50);

    m_x->sendSignal(SIGTERM);
    QCOMPARE(m_x->waitForExit(), 0);
    const QStringList results = QDir(folder).entryList({QStringLiteral("*_beh.tsv")});
    QCOMPARE(results.size(), 1);
    const QList<QByteArray> lines = readFile(folder + u'/' + results.first()).split('\n');
    const QList<QByteArray> header = lines.value(0).split('\t'), row = lines.value(1).split('\t');
    // Looks a value up by its column's name, so the order of the columns does not matter; a name
    // that is not in the header gives an empty value, and the comparison fails.
    const auto column = [&](const char *name) { return row.value(header.indexOf(name)); };
    QCOMPARE(column("test_surround"), QByteArray("30"));
    QCOMPARE(column("test_surround_luminance"), QByteArray("13.000"));
    QCOMPARE(column("test_square"), QByteArray("140"));
    QCOMPARE(column("test_square_luminance"), QByteArray("57.000"));
    QCOMPARE(column("comparison_surround"), QByteArray("50"));
    // The luminance recorded is that of the level drawn, 1 + 0.4 × 50 = 21, and not the 21.1 the
    // design asked for.
    QCOMPARE(column("comparison_surround_luminance"), QByteArray("21.000"));
}

QTEST_GUILESS_MAIN(TestDesignSession)
#include "tst_design_session.moc"

// A session from a design through the real window: the fields filled row by row, the progress in
// the title, a hand-switched order that does not advance, the end of the series; recorded with
// the design's columns, a sidecar that can replay it, and an interrupted run resumed so that its
// file is the file of a session never interrupted, or refused, leaving everything as it was; and
// labels that the README's commands for R and pandas read back exactly as they were written.

#include "controls/error_box.h"
#include "design/session_record.h"
#include "observer_view/observer_view.h"
#include "recording/recorder.h"
#include "tests/file_contents.h"
#include "window/experiment_window.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>

namespace {

// The part of the window title that does not change. The tests append the progress to it,
// including its leading space, as in " 試行 2 / 3", and compare the whole title.
const QString title = QStringLiteral("明るさの対比実験（調整法）");

// Three conditions; the second row sets no side and no order, the third no test surround.
const QByteArray designTable = "condition\ttest_surround\ttest_square\tside\torder\t"
                               "ascending_start\tdescending_start\n"
                               "dark\t30\t140\t60\tascending\t40\t240\n"
                               "mid\t100\t120\tn/a\t\t70\t200\n"
                               "light\tn/a\t160\t80\tdescending\t90\t250\n";

// Puts the table on disk byte for byte and returns what the program's own reader makes of it, so
// the tests work with a design that was really parsed and has a real hash. Calling it again with
// the same path replaces the table, which is how a test changes the design between recording and
// resuming.
DesignFile writeDesign(const QString &path, const QByteArray &table = designTable)
{
    QFile file(path);
    // A failure here ends the whole test program: the function returns a value, so QVERIFY, which
    // leaves with a bare return, cannot be used in it.
    if (!file.open(QIODevice::WriteOnly) || file.write(table) != table.size())
        qFatal("cannot write the design file");
    // Closing flushes the buffered bytes. Without it the reader below could find an empty or
    // partial table.
    file.close();
    return readDesignFile(path);
}

// The line of the README's loading example that holds this call.
QString readmeCommand(const QString &call)
{
    // The README is read afresh at each call, from the path the build gives in LIGHTNESS_README,
    // so the tests run the documented command itself and not a copy of it that could drift away.
    const QStringList lines =
        QString::fromUtf8(readFile(QStringLiteral(LIGHTNESS_README))).split(u'\n');
    for (const QString &line : lines) {
        if (line.contains(call))
            return line.trimmed();
    }
    // No line holds the call. The script built from this then lacks its loading command, so its
    // variable "results" does not exist; the interpreter stops with an error, and readBack reports
    // that.
    return {};
}

// A table as R or pandas reads it with the README's command: its number of columns, then each
// row's condition as UTF-8 in hexadecimal, or "NA" where the reader has no value.
QStringList readBack(const QString &reader, const QString &path, QString *error)
{
    // Runs a small script in the real interpreter: it sets f to the path, runs the README's line
    // as it stands, and prints from "results". The README's command must therefore read from f and
    // assign to results. Labels are printed in hexadecimal so that the console's encoding cannot
    // alter them: "01" comes back as 3031 and stays distinct from 1. Any reader name other than
    // "R" means pandas.
    QProcess process;
    if (reader == QStringLiteral("R"))
        process.start(QStringLiteral("Rscript"),
                      {QStringLiteral("-e"),
                       QStringLiteral("f <- commandArgs(trailingOnly = TRUE)[1]\n") +
                           readmeCommand(QStringLiteral("read.delim(")) +
                           QStringLiteral("\ncat(ncol(results), '\\n', sep = '')\n"
                                          "for (x in results$condition) cat(if (is.na(x)) 'NA' "
                                          "else paste(charToRaw(enc2utf8(x)), collapse = ''), "
                                          "'\\n', sep = '')\n"),
                       path});
    else
        process.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral("-c"),
                       QStringLiteral("import sys, pandas\nf = sys.argv[1]\n") +
                           readmeCommand(QStringLiteral("pandas.read_csv(")) +
                           QStringLiteral("\nprint(len(results.columns))\n"
                                          "for x in results['condition']:\n"
                                          "    print('NA' if pandas.isna(x) else "
                                          "x.encode('utf-8').hex())\n"),
                       path});
    // False also when the program could not be started, as when R or Python is not installed, and
    // after a minute without an end. The exit status is tested before the exit code because the
    // code means nothing after a crash.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        *error =
            process.errorString() + u' ' + QString::fromLocal8Bit(process.readAllStandardError());
        return {};
    }
    // Splitting leaves an empty part after the last line end, which is dropped here. A label read
    // as an empty string would be dropped too, and the list would then be too short to equal the
    // expected one.
    return QString::fromLatin1(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// What those readers should give: the file's own header and cells, "n/a" being no value.
QStringList asWritten(const QString &path)
{
    // Takes the file apart on tabs and line ends alone, with no quoting, no comment signs and no
    // number conversion. This plain reading is the standard that R and pandas are held to.
    const QList<QByteArray> lines = readFile(path).split('\n');
    const QList<QByteArray> header = lines.first().split('\t');
    // Looked up by name because the column stands at different places in the results and in the
    // summary. If it were missing, the index would be -1 and value() below would give empty cells
    // instead of crashing.
    const qsizetype condition = header.indexOf("condition");
    // The column count comes first, as in the output of readBack, so the labels start at index 1
    // in both lists.
    QStringList expected{QString::number(header.size())};
    // Leaves out the header and the empty part after the last line end: a header and two rows
    // split into four parts, of which mid(1, 2) keeps the two rows.
    for (const QByteArray &line : lines.mid(1, lines.size() - 2)) {
        const QByteArray cell = line.split('\t').value(condition);
        expected << (cell == "n/a" ? QStringLiteral("NA") : QString::fromLatin1(cell.toHex()));
    }
    return expected;
}

// The home folder, for as long as it lives: where rows wait that cannot be written.
struct HomeFor
{
    // The old value is saved in the initializer, before the body changes the variable. The object
    // is local to a test and is gone before cleanup() runs, so a test that uses it closes its
    // recorder in its own body, while HOME still points to the temporary folder.
    explicit HomeFor(const QString &path) : earlier(qgetenv("HOME"))
    {
        QDir().mkpath(path);
        // This changes the environment of the whole test process, so it also holds for the code
        // under test, which runs in the same process.
        qputenv("HOME", QFile::encodeName(path));
    }
    ~HomeFor() { qputenv("HOME", earlier); }
    QByteArray earlier;
};

} // namespace

// Qt Test calls the private slots by name: init() and cleanup() around each test and each data
// row, and a slot ending in _data to supply the rows of the test of that name. The tests share one
// session at a time, held in the members below; open() builds it and closeWithoutAWord() takes it
// down.
class TestDesignWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fieldsFollowTheDesignRowByRow();
    void handSwitchedOrderStartsTheSameTrialAgain();
    void theEndOfTheSeries();
    void jitterMovesEachStartWithinItsBounds();
    void recordedWithTheDesign();
    void resumedRunIsTheUninterruptedOne();
    void resumeRefusesWhatDoesNotMatch_data();
    void resumeRefusesWhatDoesNotMatch();
    void resumeKeepsThePacing_data();
    void resumeKeepsThePacing();
    void labelsReadBackExactly_data();
    void labelsReadBackExactly();
    void resumeRefusesFilesNotAsWritten_data();
    void resumeRefusesFilesNotAsWritten();
    void resumedRunShowsWhatTheExperimenterSet_data();
    void resumedRunShowsWhatTheExperimenterSet();
    void resumeTakesTheHighestRun();
    void resumedPacedSessionGoesOnAfterTheConfirmedTrials();
    void onsetIsOnceTheObserversStimuliArePainted();
    void closedAndResumedCountsEachPlannedTrialOnce();
    void aWholeLastRowWithoutItsLineEndIsNotDropped();
    void partOfARowThatACrashLeftIsTakenBack_data();
    void partOfARowThatACrashLeftIsTakenBack();
    void resumeKnowsTheRowsKeptInTheHomeFolder();
    void aCompleteSeriesTakesItsWaitingRowsAndEnds();
    void aRunWithoutADesignIsResumed();

private:
    // Starts a session, or goes on with one when a recorded run and a position are given. An empty
    // folder means a session that is not recorded. The previous session must be closed first: the
    // members are replaced series first, and an old window would still hold pointers to what is
    // gone.
    void open(const DesignFile &design, const SeriesOptions &chosen, const QString &folder = {},
              const RecordedRun *resumed = nullptr, qsizetype position = 0,
              std::optional<int> pacedInterval = std::nullopt);
    void closeWithoutAWord(); // as a crash would: nothing more is written
    // The first three trials, and then the program killed: the results' path.
    [[nodiscard]] QString recordThreeTrials(const DesignFile &design, const SeriesOptions &chosen,
                                            const QString &folder);
    // A click on the real button, so the trial ends by the same path as it does for the
    // experimenter.
    void nextTrial() { QTest::mouseClick(m_window->ui.nextTrialButton, Qt::LeftButton); }
    void pressUp(int times)
    {
        // The keys are sent straight to the comparison field, so the presses count no matter which
        // widget has the focus.
        for (int i = 0; i < times; ++i)
            QTest::keyClick(m_window->ui.comparisonField, Qt::Key_Up);
    }
    // The observer of these sessions: some presses, different for each trial.
    void observe(int trial) { pressUp(trial % 3 + 1); }
    // Enter on the observer's view, each press a new one, as the X server stamps them: a press at
    // the moment of the last release is a key held down.
    void pressEnterOnTheObserversView()
    {
        // A press and a release are both needed for the next press to count as a new one.
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, Qt::Key_Return, Qt::NoModifier);
            // The clock moves on 100 for each event, so the first Enter is pressed at 1100 and
            // released at 1200, and the next is pressed at 1300, clearly after that release.
            // init() does not reset the clock, so it keeps rising from test to test.
            event.setTimestamp(m_moment += 100);
            QApplication::sendEvent(m_window->observerView(), &event);
        }
    }
    // The observer and session given here are part of the file names, such as
    // sub-P01_ses-S1_task-lightness_run-1_beh.tsv. Some tests spell these names out, so the two
    // must change together.
    [[nodiscard]] RecordingSettings recording(const QString &folder) const
    {
        return {folder, QStringLiteral("P01"), QStringLiteral("S1")};
    }

    // A snapshot of a folder, name to content; comparing two of them shows whether a refused
    // resumption changed, added or removed a file. Subfolders and hidden files are not in it.
    [[nodiscard]] QMap<QString, QByteArray> filesIn(const QString &folder) const
    {
        const QDir dir(folder);
        QMap<QString, QByteArray> files;
        for (const QString &name : dir.entryList(QDir::Files))
            files.insert(name, readFile(dir.filePath(name)));
        return files;
    }

    // The members are declared in the order in which they depend on one another. C++ destroys them
    // in reverse, so the window goes before the recorder and series it points to, and the folder
    // goes last.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<Series> m_series;
    std::unique_ptr<Recorder> m_recorder;
    std::unique_ptr<ExperimentWindow> m_window;
    // The texts of the message boxes shown since init(), in order. Tests check both that an
    // expected message came and that no other did.
    QStringList m_said;
    ulong m_moment = 1000; // of the last key event sent
};

void TestDesignWindow::init()
{
    m_said.clear();
    // With this presenter a message is noted instead of shown. A real box would wait for somebody
    // to close it and stop the test run.
    ErrorBox::setPresenterForTesting(
        [this](const QString &, const QString &text) { m_said << text; });
    // A new folder for each test and data row, so run numbers start at 1 again and no earlier
    // recording can be found by a resumption.
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

void TestDesignWindow::cleanup()
{
    // Comes first because the recorder's files lie in the folder that is removed next. It also
    // takes down a session left open by a test that failed halfway; when there is none, the resets
    // do nothing. The presenter is removed last, so anything said while closing is still caught.
    closeWithoutAWord();
    m_folder.reset();
    ErrorBox::setPresenterForTesting({});
}

void TestDesignWindow::open(const DesignFile &design, const SeriesOptions &chosen,
                            const QString &folder, const RecordedRun *resumed, qsizetype position,
                            std::optional<int> pacedInterval)
{
    // The order of trials and the jitter are worked out anew from the design and options. A
    // resumed session is the same session only because the same seed is passed again.
    m_series = std::make_unique<Series>(design, chosen);
    // Counts the planned trials already done, so 0 is a fresh start and 3 goes on with the fourth
    // trial. It precedes the recorder and the window, which are both built from the series as it
    // then stands.
    m_series->resumeAt(position);
    if (!folder.isEmpty())
        m_recorder = std::make_unique<Recorder>(recording(folder), QGuiApplication::primaryScreen(),
                                                describeForRecording(*m_series), resumed, false,
                                                std::nullopt, pacedInterval);
    // Without a folder the recorder is null here, and the window runs the series without recording
    // it. The window gets plain pointers; this class keeps the ownership.
    m_window = std::make_unique<ExperimentWindow>(m_recorder.get(), m_series.get());
    m_window->show();
    // If this fails, it returns from open() only. The calling test goes on, although it is already
    // marked as failed.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestDesignWindow::closeWithoutAWord()
{
    // The window goes first, since it points to the other two. It is destroyed without close()
    // having been called, which is the difference from an experimenter ending a session: close()
    // writes the row of the trial under way, and a crash does not.
    m_window.reset();
    m_recorder.reset();
    m_series.reset();
}

QString TestDesignWindow::recordThreeTrials(const DesignFile &design, const SeriesOptions &chosen,
                                            const QString &folder)
{
    open(design, chosen, folder);
    for (int trial = 0; trial < 3; ++trial) {
        observe(trial);
        nextTrial();
    }
    // The path must be taken now, because the recorder that knows it is destroyed in the next
    // line. By then the fourth trial has begun, but it has no row.
    const QString results = m_recorder->resultsPath();
    closeWithoutAWord();
    return results;
}

void TestDesignWindow::fieldsFollowTheDesignRowByRow()
{
    // The options are the number of repetitions, whether to shuffle, the largest start jitter and
    // the seed. With one repetition, no shuffling and no jitter, the trials are the three rows of
    // the table in order, with exactly the starts written there.
    open(writeDesign(m_folder->filePath(QStringLiteral("d.tsv"))), SeriesOptions{1, false, 0, 1});
    const auto &ui = m_window->ui;
    QCOMPARE(m_window->windowTitle(), title + QStringLiteral(" 試行 1 / 3"));
    QCOMPARE(ui.testSurroundField->text(), QStringLiteral("30"));
    QCOMPARE(ui.testSquareField->text(), QStringLiteral("140"));
    QVERIFY(ui.ascendingOrder->isChecked());
    QCOMPARE(ui.comparisonField->text(), QStringLiteral("40"));
    // The pixels show that the values reached the picture and not just the fields: (200, 200) lies
    // in the test square, (5, 5) in the surround. The stimuli are grey, so one colour channel is
    // enough.
    QCOMPARE(qRed(ui.testImage->raster().pixel(200, 200)), 140);
    QCOMPARE(qRed(ui.testImage->raster().pixel(5, 5)), 30);

    // The experimenter's own edit stays where the next row names nothing.
    ui.comparisonSurroundField->setText(QStringLiteral("180"));
    nextTrial();
    QCOMPARE(m_window->windowTitle(), title + QStringLiteral(" 試行 2 / 3"));
    QCOMPARE(ui.testSurroundField->text(), QStringLiteral("100"));
    // The second row has "n/a" for the side and an empty cell for the order, and both mean that
    // the field stays as it is: the side keeps the 60 of the first row, and the order stays
    // ascending, so the trial starts at 70 and not at 200.
    QCOMPARE(ui.sideField->text(), QStringLiteral("60"));
    QCOMPARE(ui.comparisonSurroundField->text(), QStringLiteral("180"));
    QVERIFY(ui.ascendingOrder->isChecked());
    QCOMPARE(ui.comparisonField->text(), QStringLiteral("70"));
    QCOMPARE(qRed(ui.comparisonImage->raster().pixel(5, 5)), 180);

    nextTrial();
    QCOMPARE(m_window->windowTitle(), title + QStringLiteral(" 試行 3 / 3"));
    // The third row names no test surround, so the 100 of the second row stays. The field goes
    // back neither to the first row's 30 nor to a default.
    QCOMPARE(ui.testSurroundField->text(), QStringLiteral("100"));
    QCOMPARE(ui.sideField->text(), QStringLiteral("80"));
    QVERIFY(ui.descendingOrder->isChecked());
    QCOMPARE(ui.comparisonField->text(), QStringLiteral("250"));
    // The order set by the design is the one Tab enters the group at.
    ui.comparisonSurroundField->setFocus(Qt::OtherFocusReason);
    // Tab enters a group of radio buttons at the one that is checked, so this fails if the
    // design's order were shown without the button taking its place in the focus chain.
    QTest::keyClick(ui.comparisonSurroundField, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), ui.descendingOrder);
    // The last trial has begun but not ended, so not even the message about the end of the series
    // may have come.
    QVERIFY(m_said.isEmpty());
}

void TestDesignWindow::handSwitchedOrderStartsTheSameTrialAgain()
{
    open(writeDesign(m_folder->filePath(QStringLiteral("d.tsv"))), SeriesOptions{1, false, 0, 1});
    // These presses belong to the attempt that the switch below abandons. The comparison must then
    // stand at the descending start of 240, not at a value five presses away from it.
    pressUp(5);
    m_window->ui.descendingOrder->click();
    QCOMPARE(m_window->windowTitle(), title + QStringLiteral(" 試行 1 / 3"));
    QCOMPARE(m_window->ui.comparisonField->text(), QStringLiteral("240"));
    // The click would leave the focus on the radio button; the window gives it back to the
    // comparison field, so the observer can go on with the keys at once.
    QCOMPARE(QApplication::focusWidget(), m_window->ui.comparisonField);
    // The repeated attempt counts as the first trial of the plan, so ending it leads to the second
    // one.
    nextTrial();
    QCOMPARE(m_window->windowTitle(), title + QStringLiteral(" 試行 2 / 3"));
}

void TestDesignWindow::theEndOfTheSeries()
{
    open(writeDesign(m_folder->filePath(QStringLiteral("d.tsv"))), SeriesOptions{1, false, 0, 1},
         m_folder->filePath(QStringLiteral("data")));
    nextTrial();
    nextTrial();
    pressUp(2);
    // Taken after the two presses and before the last click, so these are the stimuli as the
    // observer left them. The end of the series must not replace them with another trial's.
    const QImage test = m_window->ui.testImage->raster();
    const QImage comparison = m_window->ui.comparisonImage->raster();
    nextTrial(); // ends the last trial

    // Comparing the whole list also proves that the message came once and that nothing was said
    // after the first two trials.
    QCOMPARE(m_said,
             QStringList{QStringLiteral("系列の 3 試行がすべて終わりました。記録はここまでです")});
    QCOMPARE(m_window->ui.testImage->raster(), test);
    QCOMPARE(m_window->ui.comparisonImage->raster(), comparison);
    QVERIFY(!m_window->ui.nextTrialButton->isEnabled());
    QVERIFY(!m_window->ui.orderGroup->isEnabled());
    QCOMPARE(m_recorder->recordedTrials(), 3);
    // Closing a window normally records the trial under way. A press followed by close() therefore
    // shows that after the end there is no such trial left.
    pressUp(1); // nothing more is recorded
    m_window->close();
    // Four line ends: the header and three rows.
    QCOMPARE(readFile(m_recorder->resultsPath()).count('\n'), 4);
}

void TestDesignWindow::jitterMovesEachStartWithinItsBounds()
{
    // Three rows repeated 20 times make 60 trials, enough for each of the seven possible moves to
    // come up. The seed is fixed, so the outcome is the same at every run.
    open(writeDesign(m_folder->filePath(QStringLiteral("d.tsv"))), SeriesOptions{20, true, 3, 99});
    QSet<int> moves;
    for (int trial = 0; trial < 60; ++trial) {
        const bool ascending = m_window->ui.ascendingOrder->isChecked();
        const QLineEdit *start =
            ascending ? m_window->ui.ascendingStartField : m_window->ui.descendingStartField;
        // The start field keeps the start as the design gives it, and the comparison field shows
        // it with the jitter added: with a start of 40 and a comparison of 42 the move is 2.
        const int move = m_window->ui.comparisonField->text().toInt() - start->text().toInt();
        QVERIFY2(move >= -3 && move <= 3, qPrintable(QString::number(move)));
        // Must be compared before nextTrial(), after which current() is another trial. It shows
        // that the jitter stored with the plan is the one applied on the screen.
        QCOMPARE(move, m_series->current().jitter);
        moves << move;
        nextTrial();
    }
    QCOMPARE(moves.size(), 7);   // every move from -3 to 3 came
    QVERIFY(m_said.size() == 1); // the end of the series
}

void TestDesignWindow::recordedWithTheDesign()
{
    const DesignFile design = writeDesign(m_folder->filePath(QStringLiteral("d.tsv")));
    open(design, SeriesOptions{2, true, 4, 1234}, m_folder->filePath(QStringLiteral("data")));
    for (int trial = 0; trial < 6; ++trial) {
        observe(trial);
        nextTrial();
    }
    m_window->close();

    const QList<QByteArray> lines = readFile(m_recorder->resultsPath()).split('\n');
    QVERIFY(lines[0].startsWith("trial\tdesign_row\trepetition\tcondition\tonset\t"));
    // The header, six rows, and the empty part after the last line end.
    QCOMPARE(lines.size(), 8);
    for (int i = 1; i <= 6; ++i) {
        const QList<QByteArray> fields = lines[i].split('\t');
        // Row i of the file belongs to entry i - 1 of the plan, in the shuffled order. That works
        // because no trial was restarted here; a switch of the order would add a row of its own.
        const PlannedTrial &planned = m_series->trials()[i - 1];
        // The recorded design row is the line in the design file, which a reader can look up
        // there, and not the zero-based index into the rows.
        QCOMPARE(fields[1].toInt(), design.rows[planned.row].line);
        QCOMPARE(fields[2].toInt(), planned.repetition);
        QCOMPARE(QString::fromUtf8(fields[3]), design.rows[planned.row].condition);
    }
    const QJsonObject sidecar =
        QJsonDocument::fromJson(readFile(m_recorder->sidecarPath())).object();
    const QJsonObject file = sidecar.value(QStringLiteral("Design")).toObject();
    QCOMPARE(file.value(QStringLiteral("File")).toString(), QStringLiteral("d.tsv"));
    QCOMPARE(file.value(QStringLiteral("SHA256")).toString(), design.sha256);
    QCOMPARE(file.value(QStringLiteral("Rows")).toInt(), 3);
    const QJsonObject chosen = sidecar.value(QStringLiteral("Options")).toObject();
    QCOMPARE(chosen.value(QStringLiteral("Repeat")).toInt(), 2);
    QCOMPARE(chosen.value(QStringLiteral("Shuffle")).toBool(), true);
    QCOMPARE(chosen.value(QStringLiteral("StartJitter")).toInt(), 4);
    // Compared as a JSON value because toBool() gives false for a missing key as well, and the key
    // has to be there: resumption treats a sidecar without it differently.
    QCOMPARE(chosen.value(QStringLiteral("ObserverPaced")), QJsonValue(false));
    QVERIFY(!chosen.contains(QStringLiteral("InterTrial")));
    // Read with toInteger(), since a seed may be larger than an int can hold.
    QCOMPARE(sidecar.value(QStringLiteral("Seed")).toInteger(), 1234);
    for (const char *column : {"design_row", "repetition", "condition"})
        QVERIFY(
            sidecar.value(QLatin1String(column)).toObject().contains(QStringLiteral("LongName")));
    // Three conditions, each with one ascending and one descending setting.
    const QList<QByteArray> summary = readFile(m_recorder->summaryPath()).split('\n');
    // The header, one line for each of the three conditions, and the empty part after the last
    // line end.
    QCOMPARE(summary.size(), 5);
    // The last four characters are the extension ".tsv", so this is the sidecar next to the
    // summary.
    QVERIFY(QFile::exists(m_recorder->summaryPath().chopped(4) + QStringLiteral(".json")));
}

void TestDesignWindow::resumedRunIsTheUninterruptedOne()
{
    const DesignFile design = writeDesign(m_folder->filePath(QStringLiteral("d.tsv")));
    const SeriesOptions chosen{2, true, 5, 77};
    // A session never interrupted.
    open(design, chosen, m_folder->filePath(QStringLiteral("whole")));
    for (int trial = 0; trial < 6; ++trial) {
        observe(trial);
        nextTrial();
    }
    // Can be read while the recorder is still open: a trial's row is in the file once the trial
    // has ended.
    const QByteArray whole = readFile(m_recorder->resultsPath());
    QCOMPARE(whole.count('\n'), 7);
    closeWithoutAWord();

    // The same session, interrupted in its fourth trial.
    const QString folder = m_folder->filePath(QStringLiteral("interrupted"));
    open(design, chosen, folder);
    for (int trial = 0; trial < 3; ++trial) {
        observe(trial);
        nextTrial();
    }
    // Presses in the fourth trial, which the crash cuts off. They must leave no trace: that trial
    // is run again from its start, and the final comparison would show any remainder.
    pressUp(7);
    closeWithoutAWord();

    // The seed in these options is 0 and none is given separately, so the 77 checked below can
    // come only from the recording's sidecar.
    const Resumption resumption = findInterruptedSession(
        recording(folder), &design, SeriesOptions{2, true, 5, 0}, std::nullopt);
    // Three recorded rows give position 3, the zero-based index of the first trial not yet done,
    // which the title shows as trial 4.
    QCOMPARE(resumption.position, 3);
    QCOMPARE(resumption.seed, std::uint64_t(77));
    open(design, chosen, folder, &resumption.run, resumption.position);
    QCOMPARE(m_window->windowTitle(), title + QStringLiteral(" 試行 4 / 6"));
    // The counter goes on from 3 so that observe() makes the same number of presses as in the
    // whole session: trials 3, 4 and 5 get 1, 2 and 3.
    for (int trial = 3; trial < 6; ++trial) {
        observe(trial);
        nextTrial();
    }
    // The resumed session goes on in run 1. A new start would have made run 2 and left two partial
    // files.
    QCOMPARE(m_recorder->run(), 1);
    // The times differ between any two sessions, so they are taken out first. Everything else,
    // jitter and settings included, must be equal byte for byte.
    QCOMPARE(withoutTimes(readFile(m_recorder->resultsPath())), withoutTimes(whole));
    const QJsonObject sidecar =
        QJsonDocument::fromJson(readFile(m_recorder->sidecarPath())).object();
    QCOMPARE(sidecar.value(QStringLiteral("Resumed")).toArray().size(), 1);
}

void TestDesignWindow::resumeRefusesWhatDoesNotMatch_data()
{
    // The recording always has 2 repetitions, shuffling, a jitter of 5, seed 77 and the usual
    // table. Each row but the last changes one of these for the resumption, so the message
    // expected can only be due to that change.
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<int>("repeat");
    QTest::addColumn<bool>("shuffle");
    QTest::addColumn<int>("jitter");
    QTest::addColumn<qint64>("seed"); // -1: none given
    QTest::addColumn<int>("trialsDone");
    QTest::addColumn<QString>("why");

    // One digit changes while the file keeps its name, its conditions and its number of rows, so
    // the refusal has to come from the file's hash.
    QTest::newRow("another design file")
        << QByteArray(designTable).replace("140", "141") << 2 << true << 5 << qint64(-1) << 2
        << "別の設計ファイルから記録されています（d.tsv、SHA-256 ";
    QTest::newRow("another seed") << QByteArray(designTable) << 2 << true << 5 << qint64(78) << 2
                                  << "--seed 77 で記録されています";
    QTest::newRow("another repeat") << QByteArray(designTable) << 3 << true << 5 << qint64(-1) << 2
                                    << "--repeat 2 で記録されています";
    QTest::newRow("not shuffled") << QByteArray(designTable) << 2 << false << 5 << qint64(-1) << 2
                                  << "--shuffle 付きで記録されています";
    QTest::newRow("another jitter") << QByteArray(designTable) << 2 << true << 0 << qint64(-1) << 2
                                    << "--start-jitter 5 で記録されています";
    // Six trials are three rows times two repetitions, so nothing is left to resume even though
    // every option matches.
    QTest::newRow("the series complete") << QByteArray(designTable) << 2 << true << 5 << qint64(-1)
                                         << 6 << "系列の 6 試行はすべて記録されています";
}

void TestDesignWindow::resumeRefusesWhatDoesNotMatch()
{
    QFETCH(QByteArray, table);
    QFETCH(int, repeat);
    QFETCH(bool, shuffle);
    QFETCH(int, jitter);
    QFETCH(qint64, seed);
    QFETCH(int, trialsDone);
    QFETCH(QString, why);
    const QString folder = m_folder->filePath(QStringLiteral("data"));
    open(writeDesign(m_folder->filePath(QStringLiteral("d.tsv"))), SeriesOptions{2, true, 5, 77},
         folder);
    for (int trial = 0; trial < trialsDone; ++trial)
        nextTrial();
    closeWithoutAWord();
    QDir dir(folder);
    QMap<QString, QByteArray> before;
    for (const QString &name : dir.entryList(QDir::Files))
        before.insert(name, readFile(dir.filePath(name)));

    // Overwrites the design after the recording was made from it, as an experimenter editing it
    // would. It lies outside the data folder, so the comparison of files below is not affected.
    const DesignFile now = writeDesign(m_folder->filePath(QStringLiteral("d.tsv")), table);
    try {
        (void)findInterruptedSession(recording(folder), &now,
                                     SeriesOptions{repeat, shuffle, jitter, 0},
                                     seed < 0 ? std::nullopt : std::optional(std::uint64_t(seed)));
        // Reached only if nothing was thrown. QFAIL then marks the failure and returns from the
        // test, skipping the catch.
        QFAIL("resumed");
    } catch (const Failure &failure) {
        // The message must begin with the full path of the recording, so that the experimenter
        // knows which file is meant, and then give the reason, which is checked separately.
        QVERIFY2(
            failure.message().startsWith(QStringLiteral("記録 %1/sub-P01_ses-S1_task-lightness_"
                                                        "run-1_beh.tsv を続けられません: ")
                                             .arg(folder)),
            qPrintable(failure.message()));
        QVERIFY2(failure.message().contains(why), qPrintable(failure.message()));
    }
    QMap<QString, QByteArray> after;
    for (const QString &name : dir.entryList(QDir::Files))
        after.insert(name, readFile(dir.filePath(name)));
    // A refusal has to come before anything is written: no file changed, added or removed.
    QCOMPARE(after, before);
}

void TestDesignWindow::resumeKeepsThePacing_data()
{
    // Intervals in milliseconds; -1: the experimenter paces; -2: a sidecar written before the
    // program kept its pacing.
    QTest::addColumn<int>("recorded");
    QTest::addColumn<int>("given");
    QTest::addColumn<QString>("why"); // empty: resumed
    QTest::newRow("paced, resumed without") << 1500 << -1
                                            << "--observer-paced 付き（--inter-trial 1500）で記録"
                                               "されています";
    QTest::newRow("unpaced, resumed paced")
        << -1 << 1000 << "--observer-paced なしで記録されています";
    QTest::newRow("another interval") << 1500 << 1000 << "--inter-trial 1500 で記録されています";
    QTest::newRow("the same interval") << 1500 << 1500 << QString();
    QTest::newRow("unpaced both times") << -1 << -1 << QString();
    QTest::newRow("a sidecar from before pacing was kept") << -2 << 1000 << QString();
}

void TestDesignWindow::resumeKeepsThePacing()
{
    QFETCH(int, recorded);
    QFETCH(int, given);
    QFETCH(QString, why);
    // Both negative codes mean that no interval is set. The difference between -1 and -2 is made
    // later, by editing the sidecar.
    const auto interval = [](int ms) { return ms < 0 ? std::nullopt : std::optional(ms); };
    const QString folder = m_folder->filePath(QStringLiteral("data"));
    const DesignFile design = writeDesign(m_folder->filePath(QStringLiteral("d.tsv")));
    const SeriesOptions chosen{1, false, 0, 77};
    // The interval goes to the recorder alone, which notes it in the sidecar. No observer's view
    // is shown, so the trial is still ended with the button.
    open(design, chosen, folder, nullptr, 0, interval(recorded));
    nextTrial();
    closeWithoutAWord();
    // What the sidecar says of it.
    const QString sidecarPath =
        folder + QStringLiteral("/sub-P01_ses-S1_task-lightness_run-1_beh.json");
    QJsonObject sidecar = QJsonDocument::fromJson(readFile(sidecarPath)).object();
    QJsonObject options = sidecar.value(QStringLiteral("Options")).toObject();
    QCOMPARE(options.value(QStringLiteral("ObserverPaced")), QJsonValue(recorded >= 0));
    // For a session paced by the experimenter the key must be missing altogether; a null or a 0
    // would not pass.
    QCOMPARE(options.value(QStringLiteral("InterTrial")),
             recorded >= 0 ? QJsonValue(recorded) : QJsonValue(QJsonValue::Undefined));
    // Makes a sidecar that says nothing about pacing. The interval was absent already, so one key
    // is enough. Such a recording is resumed with any pacing, here with 1000.
    if (recorded == -2) {
        options.remove(QStringLiteral("ObserverPaced"));
        // toObject() gave a copy, so the changed options have to be put back before the file is
        // written.
        sidecar.insert(QStringLiteral("Options"), options);
        QFile file(sidecarPath);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(sidecar).toJson());
    }

    try {
        const Resumption resumption = findInterruptedSession(recording(folder), &design, chosen,
                                                             std::nullopt, {true}, interval(given));
        // One try block serves both kinds of row: coming this far is right only where no reason is
        // expected, and the catch below is right only where one is.
        QVERIFY2(why.isEmpty(), "resumed");
        QCOMPARE(resumption.position, 1);
    } catch (const Failure &failure) {
        // Matching the end of the message, colon included, makes sure that this is the whole
        // reason and that no second one is joined to it.
        QVERIFY2(!why.isEmpty() && failure.message().endsWith(QStringLiteral(": ") + why),
                 qPrintable(failure.message()));
    }
}

void TestDesignWindow::labelsReadBackExactly_data()
{
    QTest::addColumn<QString>("reader");
    QTest::newRow("R") << "R";
    QTest::newRow("pandas") << "pandas";
}

void TestDesignWindow::labelsReadBackExactly()
{
    QFETCH(QString, reader);
    // Labels that a reader could take for a missing value, a quoted field, a number, a truth
    // value or a comment; and one row without a label.
    const QStringList labels{"NA", "null", "\"quoted\"", "it's",  "黒い 背景",
                             "01", "TRUE", "#1",         "C:\\x", "n/a"};
    QByteArray table = "condition\ttest_surround\n";
    for (const QString &label : labels)
        table += label.toUtf8() + "\t30\n";
    // Without shuffling or repetition the results follow the order of the labels, which the
    // comparison by index below relies on.
    open(writeDesign(m_folder->filePath(QStringLiteral("d.tsv")), table),
         SeriesOptions{1, false, 0, 1}, m_folder->filePath(QStringLiteral("data")));
    for (qsizetype trial = 0; trial < labels.size(); ++trial) {
        observe(int(trial));
        nextTrial();
    }
    QCOMPARE(m_recorder->recordedTrials(), labels.size());

    // The results hold each label as written.
    const QStringList written = asWritten(m_recorder->resultsPath());
    // One more than the labels, because asWritten() puts the column count first; that is also why
    // label i is compared with entry i + 1.
    QCOMPARE(written.size(), labels.size() + 1);
    for (qsizetype i = 0; i < labels.size(); ++i)
        QCOMPARE(written[i + 1], labels[i] == QStringLiteral("n/a")
                                     ? QStringLiteral("NA")
                                     : QString::fromLatin1(labels[i].toUtf8().toHex()));
    // And the readers read the results and the summary as they are.
    for (const QString &path : {m_recorder->resultsPath(), m_recorder->summaryPath()}) {
        QString error;
        const QStringList read = readBack(reader, path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Each file is compared with its own plain reading and not with the labels, so the test
        // does not depend on how the summary orders its conditions.
        QCOMPARE(read, asWritten(path));
    }
}

void TestDesignWindow::resumeRefusesFilesNotAsWritten_data()
{
    // The damage is a short code that the test turns into a change of the files: a word it knows,
    // "Fields=value" for the whole object, or "Fields.key=value" for one entry, with nothing after
    // the sign to remove the entry.
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("why"); // empty: taken
    QTest::newRow("a trial number edited")
        << "trial 50"
        << "_beh.tsv を読めません: 3 行目の試行番号は 2 のはずですが、50 です";
    QTest::newRow("a column added in a spreadsheet")
        << "note column"
        << "_beh.tsv を読めません: 見出しの列がこのプログラムの書く列と違います"
           "（余分な列 note）";
    QTest::newRow("a column taken away")
        << "no onset"
        << "見出しの列がこのプログラムの書く列と違います（足りない列 onset）";
    QTest::newRow("saved again with CR LF line ends") << "crlf"
                                                      << "_beh.tsv を読めません: 行末が CR LF です";
    QTest::newRow("saved again with a byte-order mark")
        << "bom"
        << "_beh.tsv を読めません: 先頭にバイト順マーク (BOM) があります";
    QTest::newRow("a seed that is a string")
        << "seed string"
        << "サイドカーの Seed が 0〜9007199254740991 の整数ではありません";
    QTest::newRow("a sidecar that is an array")
        << "sidecar array"
        << "_beh.json を読めません: JSON のオブジェクト（{ … }）ではありません";
    // The fields the window is set to on resuming, with values the program never writes.
    const QString fieldsWrong = QStringLiteral("_beh.json を読めません: Fields の ");
    QTest::newRow("Fields: an order that is none")
        << "Fields.order=\"sideways\""
        << fieldsWrong + "order が ascending、descending、n/a のどれかではありません: \"sideways\"";
    QTest::newRow("Fields: a number for a field's text")
        << "Fields.side=60" << fieldsWrong + "side が文字列ではありません: 60";
    // With nothing after the equals sign the key is removed. The message still speaks of null,
    // since that is how a missing value is shown.
    QTest::newRow("Fields: a field missing")
        << "Fields.test_square=" << fieldsWrong + "test_square が文字列ではありません: null";
    QTest::newRow("Fields: the trial as a text")
        << "Fields.AfterTrial=\"3\""
        << fieldsWrong + "AfterTrial が 1 以上の整数ではありません: \"3\"";
    QTest::newRow("Fields: a fraction of a trial")
        << "Fields.AfterTrial=2.5" << fieldsWrong + "AfterTrial が 1 以上の整数ではありません: 2.5";
    QTest::newRow("Fields: a side of the screen that is none")
        << "Fields.comparison_position=\"up\""
        << fieldsWrong + "comparison_position が left か right のどちらかではありません: \"up\"";
    // The one row that must be taken: a sidecar without this key is an older one, and the
    // comparison is then on the right, as the test checks.
    QTest::newRow("Fields from before the observer's screen, without a side")
        << "Fields.comparison_position=" << QString();
    QTest::newRow("Fields: a list")
        << "Fields=[]"
        << "_beh.json を読めません: Fields が JSON のオブジェクトではありません";
    // What stands where the results should be.
#ifdef Q_OS_UNIX
    QTest::newRow("the results a link")
        << "results link"
        << "_beh.tsv を読めません: 最後の記録 (run 1) の結果のファイルがリンクになっています";
#endif
    QTest::newRow("the results a folder")
        << "results folder"
        << "_beh.tsv を読めません: 最後の記録 (run 1) の結果のファイルがフォルダです";
    QTest::newRow("the results missing")
        << "results missing"
        << "_beh.tsv を読めません: 最後の記録 (run 1) の結果のファイルがありません";
    QTest::newRow("a session still recording it")
        << "in use"
        << "_beh.tsv には、いま動いている別の lightness が記録しています";
}

void TestDesignWindow::resumeRefusesFilesNotAsWritten()
{
    QFETCH(QString, damage);
    QFETCH(QString, why);
    const QString folder = m_folder->filePath(QStringLiteral("data"));
    const DesignFile design = writeDesign(m_folder->filePath(QStringLiteral("d.tsv")));
    open(design, SeriesOptions{2, true, 5, 77}, folder);
    for (int trial = 0; trial < 3; ++trial)
        nextTrial();
    // Both paths are needed after the recorder that knows them is gone.
    const QString results = m_recorder->resultsPath();
    const QString sidecar = m_recorder->sidecarPath();
    // For "in use" the session stays open on purpose, so that its recorder still holds the
    // recording while the resumption looks at it; cleanup() closes it afterwards.
    if (damage != QStringLiteral("in use"))
        closeWithoutAWord();
    // Replaces the first occurrence and no other. The file is closed when the lambda ends, so the
    // resumption below reads the changed bytes.
    const auto edit = [](const QString &path, const QByteArray &from, const QByteArray &to) {
        QByteArray bytes = readFile(path);
        // Without this check, a change in the program's output format could leave a file undamaged
        // and the test would no longer test what its name says.
        QVERIFY2(bytes.contains(from), from.constData());
        bytes.replace(bytes.indexOf(from), from.size(), to);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    if (damage == QStringLiteral("trial 50"))
        edit(results, "\n2\t", "\n50\t");
    else if (damage == QStringLiteral("note column"))
        edit(results, "ended_by\n", "ended_by\tnote\n");
    else if (damage == QStringLiteral("crlf"))
        edit(results, "ended_by\n", "ended_by\r\n");
    else if (damage == QStringLiteral("bom"))
        edit(results, "trial\t", "\xEF\xBB\xBFtrial\t");
    else if (damage == QStringLiteral("no onset"))
        edit(results, "\tonset\t", "\t");
    else if (damage == QStringLiteral("seed string"))
        edit(sidecar, "\"Seed\": 77", "\"Seed\": \"77\"");
    else if (damage == QStringLiteral("sidecar array")) {
        // The first brace of the file and the closing brace that stands alone at the start of a
        // line are the outer ones, since nested braces are indented. Together the two edits wrap
        // the whole object in an array that is still valid JSON.
        edit(sidecar, "{", "[{");
        edit(sidecar, "\n}\n", "\n}]\n");
    } else if (damage.startsWith(QStringLiteral("Fields"))) {
        // "Fields=value", or "Fields.key=value" (none: the key taken away).
        QJsonObject json = QJsonDocument::fromJson(readFile(sidecar)).object();
        const QString key = damage.section(u'=', 0, 0);
        // A bare value is not a JSON document for this parser, so it is wrapped in an array and
        // taken out again: 60 becomes [60] and gives the number 60, while an empty text becomes []
        // and gives an undefined value, the sign to remove the key.
        const QJsonValue value =
            QJsonDocument::fromJson("[" + damage.section(u'=', 1).toUtf8() + "]").array().at(0);
        if (key == QStringLiteral("Fields")) {
            json.insert(key, value);
        } else {
            QJsonObject fields = json.value(QStringLiteral("Fields")).toObject();
            // The key must be there before it is changed or removed; a misspelt one would
            // otherwise be added and prove nothing.
            QVERIFY(fields.contains(key.section(u'.', 1)));
            if (value.isUndefined())
                fields.remove(key.section(u'.', 1));
            else
                fields.insert(key.section(u'.', 1), value);
            json.insert(QStringLiteral("Fields"), fields);
        }
        QFile file(sidecar);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(json).toJson());
    } else if (damage == QStringLiteral("results link")) {
        // The data stays complete under another name and the link leads to it, so the refusal is
        // due to the link itself and not to unreadable contents.
        QVERIFY(QFile::rename(results, results + QStringLiteral(".real")));
        QVERIFY(QFile::link(results + QStringLiteral(".real"), results));
    } else if (damage == QStringLiteral("results folder")) {
        QVERIFY(QFile::remove(results));
        QVERIFY(QDir().mkdir(results));
    } else if (damage == QStringLiteral("results missing")) {
        QVERIFY(QFile::remove(results));
    }
    // A failed check inside the edit lambda returns from the lambda alone, so the test has to be
    // ended here.
    if (QTest::currentTestFailed())
        return;
    // Taken after the damage: the resumption must leave even a damaged folder exactly as it found
    // it.
    const QMap<QString, QByteArray> before = filesIn(folder);

    try {
        const Resumption resumption = findInterruptedSession(
            recording(folder), &design, SeriesOptions{2, true, 5, 0}, std::nullopt);
        QVERIFY2(why.isEmpty(), "resumed");
        QCOMPARE(resumption.run.fieldsAfterLastTrial->comparisonPosition,
                 ComparisonPosition::Right);
    } catch (const Failure &failure) {
        QVERIFY2(!why.isEmpty() && failure.message().contains(why), qPrintable(failure.message()));
    }
    // Checked whether the run was taken or refused, since looking for an interrupted session is
    // not yet a reason to write.
    QCOMPARE(filesIn(folder), before);
}

void TestDesignWindow::resumedRunShowsWhatTheExperimenterSet_data()
{
    QTest::addColumn<bool>("killedAfterASwitch"); // in a trial restarted by a switch of the order
    QTest::newRow("in a trial of its own") << false;
    QTest::newRow("in a trial restarted by a switch of the order") << true;
}

void TestDesignWindow::resumedRunShowsWhatTheExperimenterSet()
{
    QFETCH(bool, killedAfterASwitch);
    // Only the test square comes from the design: everything else is the experimenter's.
    const DesignFile design = writeDesign(m_folder->filePath(QStringLiteral("d.tsv")),
                                          "condition\ttest_square\na\t100\nb\t120\nc\t140\n");
    const SeriesOptions chosen{1, false, 0, 5};
    struct Shown
    {
        FieldTexts fields;
        QString comparison;
        QString title;
    };
    // Plays the same steps with and without an interruption and returns what the window then
    // shows. The uninterrupted session serves as the expected value, so no start or default has to
    // be written into the test.
    const auto session = [&](const QString &folder, bool interrupted) -> Shown {
        open(design, chosen, folder);
        m_window->ui.testSurroundField->setText(QStringLiteral("80"));
        // Text in another notation than plain digits: it must come back as typed, not converted to
        // a number.
        m_window->ui.descendingStartField->setText(QStringLiteral("$F0"));
        pressUp(2);
        nextTrial();
        m_window->ui.descendingOrder->click(); // by hand: the same trial again, descending
        m_window->ui.sideField->setText(QStringLiteral("90"));
        pressUp(1);
        // Either the second trial is restarted once more, so that the newest edits belong to a
        // trial that has not ended, or it is ended normally. In the first case the resumed window
        // must show trial 2 again, in the second trial 3.
        if (killedAfterASwitch) {
            m_window->ui.comparisonSurroundField->setText(QStringLiteral("200"));
            m_window->ui.ascendingOrder->click();
        } else {
            nextTrial();
        }
        if (interrupted) {
            // Presses lost in the crash. The comparison must stand at the start of its trial
            // again, as it does in the uninterrupted session, which makes no such presses.
            pressUp(3);
            closeWithoutAWord();
            const Resumption resumption =
                findInterruptedSession(recording(folder), &design, chosen, std::nullopt);
            open(design, chosen, folder, &resumption.run, resumption.position);
        }
        const Shown shown{
            {m_window->ui.sideField->text(), m_window->ui.testSurroundField->text(),
             m_window->ui.testSquareField->text(), m_window->ui.comparisonSurroundField->text(),
             m_window->ui.ascendingStartField->text(), m_window->ui.descendingStartField->text(),
             m_window->ui.ascendingOrder->isChecked()
                 ? std::optional(PresentationOrder::Ascending)
                 : std::optional(PresentationOrder::Descending)},
            m_window->ui.comparisonField->text(),
            m_window->windowTitle()};
        // The second session builds its own series and recorder, so the first must be closed
        // before it begins.
        closeWithoutAWord();
        return shown;
    };
    const Shown uninterrupted = session(m_folder->filePath(QStringLiteral("whole")), false);
    const Shown resumed = session(m_folder->filePath(QStringLiteral("resumed")), true);
    QCOMPARE(resumed.fields, uninterrupted.fields);
    QCOMPARE(resumed.comparison, uninterrupted.comparison);
    QCOMPARE(resumed.title, uninterrupted.title);
    // What the experimenter set is there, not the window's defaults.
    QCOMPARE(resumed.fields.testSurround, QStringLiteral("80"));
    QCOMPARE(resumed.fields.side, QStringLiteral("90"));
    QCOMPARE(resumed.fields.descendingStart, QStringLiteral("$F0"));
}

void TestDesignWindow::resumeTakesTheHighestRun()
{
    // Runs 1 to 3, and run 2 removed: the newest is run 3, and a new start makes run 4.
    const QString folder = m_folder->filePath(QStringLiteral("data"));
    const DesignFile design = writeDesign(m_folder->filePath(QStringLiteral("d.tsv")));
    // Each start without a resumption makes a new run in the same folder, numbered one higher,
    // even with identical options.
    for (int run = 1; run <= 3; ++run) {
        open(design, SeriesOptions{1, false, 0, 77}, folder);
        nextTrial();
        QCOMPARE(m_recorder->run(), run);
        closeWithoutAWord();
    }
    // Removes everything that belongs to run 2, sidecar included, so the numbers have a gap.
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*run-2_*")}))
        QVERIFY(QFile::remove(QDir(folder).filePath(name)));
    const Resumption resumption = findInterruptedSession(
        recording(folder), &design, SeriesOptions{1, false, 0, 0}, std::nullopt);
    // With two runs left, counting them would give 2; the highest number has to be used.
    QCOMPARE(resumption.run.run, 3);
    QCOMPARE(resumption.position, 1);
    open(design, SeriesOptions{1, false, 0, 77}, folder);
    // One more than the highest run, so the gap at 2 is not filled and a run number is not used
    // twice.
    QCOMPARE(m_recorder->run(), 4);
}

void TestDesignWindow::resumedPacedSessionGoesOnAfterTheConfirmedTrials()
{
    // The observer paces the session: each match is confirmed with Enter on the observer's view,
    // and the next trial follows the interval. Two trials confirmed, then a crash.
    const QString folder = m_folder->filePath(QStringLiteral("data"));
    const DesignFile design = writeDesign(m_folder->filePath(QStringLiteral("d.tsv")));
    const SeriesOptions chosen{1, false, 0, 5};
    open(design, chosen, folder);
    m_window->showObserverView(QGuiApplication::primaryScreen(), 128, 0);
    // This first Enter closes the instruction and confirms no match, which is why three Enters
    // below and here give two recorded trials.
    pressEnterOnTheObserversView(); // the instruction read
    // The counter is the trial that should appear after the confirmation: confirming the first
    // trial leads to " 試行 2 / 3".
    for (int trial = 2; trial <= 3; ++trial) {
        pressUp(trial);
        pressEnterOnTheObserversView(); // the match confirmed
        // The next trial comes by way of the event loop, so the title is asked for repeatedly
        // until it matches or the time is up.
        QTRY_COMPARE(m_window->windowTitle(), title + QStringLiteral(" 試行 %1 / 3").arg(trial));
    }
    QCOMPARE(m_recorder->recordedTrials(), 2);
    closeWithoutAWord();

    // The third trial is the first not recorded: the resumed session goes on from there.
    try {
        QCOMPARE(findInterruptedSession(recording(folder), &design, chosen, std::nullopt).position,
                 2);
    } catch (const Failure &failure) {
        QFAIL(qPrintable(failure.message()));
    }
}

void TestDesignWindow::onsetIsOnceTheObserversStimuliArePainted()
{
    const QString folder = m_folder->filePath(QStringLiteral("data"));
    open(writeDesign(m_folder->filePath(QStringLiteral("d.tsv"))), SeriesOptions{1, false, 0, 5},
         folder);
    m_window->showObserverView(QGuiApplication::primaryScreen(), 128, 60000);
    // A slow paint of the observer's screen, and the moment the first with stimuli was done.
    QDateTime painted;
    // An event filter sees the paint event before the view handles it. The delay and the time
    // stamp therefore come just before the actual painting; returning false lets it go on.
    struct SlowPaint : QObject
    {
        std::function<void()> painting;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                painting();
            return false;
        }
    } slowPaint;
    slowPaint.painting = [&] {
        // The delay makes a wrong onset visible: one taken when the trial was started, before the
        // paint, would lie about 30 ms too early, far outside the millisecond allowed below.
        QThread::msleep(30);
        // Keeps the first paint with stimuli. Paints of the instruction do not count, and later
        // repaints must not move the time.
        if (painted.isNull() && m_window->observerView()->showsStimuli())
            painted = QDateTime::currentDateTime();
    };
    m_window->observerView()->installEventFilter(&slowPaint);
    pressEnterOnTheObserversView(); // the instruction read: the first trial's stimuli
    QTRY_VERIFY(!painted.isNull());
    QCoreApplication::processEvents(); // what the paint left for the event loop's next turn
    pressUp(1);
    pressEnterOnTheObserversView();
    QTRY_COMPARE(m_recorder->recordedTrials(), 1);
    m_window->observerView()->removeEventFilter(&slowPaint);

    // Part 1 of the file is the first row after the header. The onset is its cell 4, after trial,
    // design_row, repetition and condition.
    const QList<QByteArray> row =
        readFile(m_recorder->resultsPath()).split('\n').value(1).split('\t');
    const QDateTime onset =
        QDateTime::fromString(QString::fromLatin1(row.value(4)), Qt::ISODateWithMs);
    // The onset is written to the millisecond, cut rather than rounded.
    QVERIFY2(onset >= painted.addMSecs(-1),
             qPrintable(
                 QStringLiteral("onset %1, stimuli painted by %2")
                     .arg(onset.toString(Qt::ISODateWithMs), painted.toString(Qt::ISODateWithMs))));
}

void TestDesignWindow::closedAndResumedCountsEachPlannedTrialOnce()
{
    // The experimenter closes the window in the second trial (a break) and later resumes the
    // session and finishes it: every planned trial's setting counts once in the summary.
    const QString folder = m_folder->filePath(QStringLiteral("data"));
    const DesignFile design = writeDesign(m_folder->filePath(QStringLiteral("d.tsv")));
    const SeriesOptions chosen{1, false, 0, 5};
    open(design, chosen, folder);
    pressUp(2);
    nextTrial();
    pressUp(3);
    // An orderly close, which records the second trial as it stands, in contrast to the crash that
    // the other tests play.
    m_window->close();
    closeWithoutAWord();

    const Resumption resumption =
        findInterruptedSession(recording(folder), &design, chosen, std::nullopt);
    open(design, chosen, folder, &resumption.run, resumption.position);
    // Goes on until the series itself ends, so the test does not depend on whether the trial that
    // was broken off is repeated or taken as done. In both cases the sum below must come out the
    // same.
    while (m_window->ui.nextTrialButton->isEnabled()) {
        pressUp(1);
        nextTrial();
    }
    const QList<QByteArray> summary = readFile(m_recorder->summaryPath()).split('\n');
    const QList<QByteArray> header = summary.first().split('\t');
    int settings = 0;
    for (qsizetype line = 1; line < summary.size(); ++line) {
        const QList<QByteArray> fields = summary[line].split('\t');
        // Passes over the empty part after the last line end, which splits into a single field.
        if (fields.size() == header.size())
            settings += fields[header.indexOf("n_ascending")].toInt() +
                        fields[header.indexOf("n_descending")].toInt();
    }
    // Three rows, run once. Counting the broken-off trial twice would give 4, and losing it would
    // give 2.
    QCOMPARE(settings, 3);
}

void TestDesignWindow::aWholeLastRowWithoutItsLineEndIsNotDropped()
{
    // A row the program wrote whole, whose line end an editor took away (the file looked at, and
    // saved, during a break): resuming may refuse the file, but never throws the row away.
    const QString folder = m_folder->filePath(QStringLiteral("data"));
    const DesignFile design = writeDesign(m_folder->filePath(QStringLiteral("d.tsv")));
    const SeriesOptions chosen{2, true, 5, 77};
    const QString results = recordThreeTrials(design, chosen, folder);
    const QByteArray written = readFile(results);
    // The text after the last line end but one: for "h\nr1\nr2\n", chopping the end and taking
    // what follows the remaining last line end gives "r2".
    const QByteArray lastRow = written.chopped(1).mid(written.chopped(1).lastIndexOf('\n') + 1);
    {
        QFile file(results);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(written.chopped(1)), written.size() - 1);
    }
    const QMap<QString, QByteArray> before = filesIn(folder);
    // Declared outside the try block because a run that is taken is continued after it, while a
    // refusal ends the test in the catch.
    std::optional<Resumption> resumption;
    try {
        resumption = findInterruptedSession(recording(folder), &design, chosen, std::nullopt);
    } catch (const Failure &failure) {
        // Refusing is allowed, but the message must name the file and the file must be untouched,
        // so that the row can still be rescued.
        QVERIFY2(failure.message().contains(results), qPrintable(failure.message()));
        QCOMPARE(filesIn(folder), before);
        return;
    }
    open(design, chosen, folder, &resumption->run, resumption->position);
    nextTrial();
    // The row must be found whole and with its line end back; the next trial's row may not be
    // joined to it.
    QVERIFY2(readFile(results).contains(lastRow + '\n'), readFile(results).constData());
}

void TestDesignWindow::partOfARowThatACrashLeftIsTakenBack_data()
{
    // Where a write cut short (a filesystem that cannot reserve room, another program taking its
    // last blocks) stopped when the program was killed before it could take the part back.
    QTest::addColumn<int>("cutAfter"); // bytes of the row written; negative: from its end
    // Three bytes hold the trial number, a tab and the first character of the next cell.
    QTest::newRow("a few bytes of the row") << 3;
    // Takes 11 bytes from the end, the last cell and its line end, so the part stops right after a
    // tab and has all its separators but an empty last cell.
    QTest::newRow("up to a tab") << -int(qstrlen("next_trial\n"));
    // Takes "rial" and the line end away, so the last cell reads "next_t": all the columns are
    // there, and only the missing line end and the odd word show that the row is not whole.
    QTest::newRow("within its last cell") << -5;
}

void TestDesignWindow::partOfARowThatACrashLeftIsTakenBack()
{
    QFETCH(int, cutAfter);
    const QString folder = m_folder->filePath(QStringLiteral("data"));
    const DesignFile design = writeDesign(m_folder->filePath(QStringLiteral("d.tsv")));
    const SeriesOptions chosen{2, true, 5, 77};
    const QString results = recordThreeTrials(design, chosen, folder);
    const QByteArray written = readFile(results);
    // The part is cut from a believable fourth row: the third row as the program wrote it, with
    // its number changed from 3 to 4.
    QByteArray nextRow = written.chopped(1).mid(written.chopped(1).lastIndexOf('\n') + 1) + '\n';
    nextRow.replace(0, 1, "4");
    {
        QFile file(results);
        QVERIFY(file.open(QIODevice::Append));
        // A positive number counts from the front; a negative one is added to the length, so -11
        // leaves the row without its last 11 bytes.
        const QByteArray part = nextRow.left(cutAfter > 0 ? cutAfter : nextRow.size() + cutAfter);
        QCOMPARE(file.write(part), part.size());
    }

    const Resumption resumption =
        findInterruptedSession(recording(folder), &design, chosen, std::nullopt);
    // The part of the fourth row does not count as a recorded trial, so the fourth trial is run
    // again.
    QCOMPARE(resumption.position, 3);
    open(design, chosen, folder, &resumption.run, resumption.position);
    observe(3);
    nextTrial();
    closeWithoutAWord();
    // The rows before it as they were, and the trial run again after them: whole lines only.
    const QByteArray now = readFile(results);
    // The earlier rows must be the same bytes as before the crash, with the part gone from behind
    // them.
    QVERIFY2(now.startsWith(written), now.constData());
    const QList<QByteArray> after = now.sliced(written.size()).split('\n');
    // One row and the empty part after its line end. A remainder of the cut row would add a line
    // or spoil the start of this one.
    QCOMPARE(after.size(), 2);
    QVERIFY(after[0].startsWith("4\t"));
    // As many tabs as in the header, so the new row has all its cells.
    QCOMPARE(after[0].count('\t'), written.left(written.indexOf('\n')).count('\t'));
    QVERIFY(after[1].isEmpty());
}

void TestDesignWindow::resumeKnowsTheRowsKeptInTheHomeFolder()
{
    // Trials 3 and 4 could not be written to the results file (a copy was saved over it), so they
    // wait in the home folder; then the program is killed. The resumed session takes them in, or
    // says where they are: it never runs them again as if they had never been.
    const HomeFor home(m_folder->filePath(QStringLiteral("home")));
    const QString folder = m_folder->filePath(QStringLiteral("data"));
    const DesignFile design = writeDesign(m_folder->filePath(QStringLiteral("d.tsv")));
    const SeriesOptions chosen{2, false, 0, 5};
    open(design, chosen, folder);
    for (int trial = 0; trial < 4; ++trial) {
        if (trial == 2) {
            const QString results = m_recorder->resultsPath();
            // The bytes are the same, but the file at this path is no longer the one the recorder
            // opened. From the third trial on, the rows go to the home folder.
            QVERIFY(saveOver(results, readFile(results)));
        }
        observe(trial);
        nextTrial();
    }
    // One message for each row that could not be written to its place.
    QCOMPARE(m_said.size(), 2); // trials 3 and 4 wait
    closeWithoutAWord();
    const QString kept =
        m_folder->filePath(QStringLiteral("home/sub-P01_ses-S1_task-lightness_run-1_beh.tsv"));
    // The waiting file has a header of its own, then the two rows.
    QCOMPARE(readFile(kept).count('\n'), 3);

    try {
        const Resumption resumption =
            findInterruptedSession(recording(folder), &design, chosen, std::nullopt);
        // The two rows in the results and the two waiting ones count together. Position 2 would
        // mean that trials 3 and 4 were run a second time.
        QCOMPARE(resumption.position, 4);
    } catch (const Failure &failure) {
        QVERIFY2(failure.message().contains(kept), qPrintable(failure.message()));
    }
}

void TestDesignWindow::aCompleteSeriesTakesItsWaitingRowsAndEnds()
{
    // Trials 5 and 6, the last, wait in the home folder: a copy was saved over the results.
    const HomeFor home(m_folder->filePath(QStringLiteral("home")));
    const QString folder = m_folder->filePath(QStringLiteral("data"));
    const QString designPath = m_folder->filePath(QStringLiteral("d.tsv"));
    const DesignFile design = writeDesign(designPath);
    open(design, SeriesOptions{2, false, 0, 5}, folder);
    for (int trial = 0; trial < 6; ++trial) {
        if (trial == 4) {
            const QString results = m_recorder->resultsPath();
            QVERIFY(saveOver(results, readFile(results)));
        }
        observe(trial);
        nextTrial();
    }
    const QString results = m_recorder->resultsPath();
    closeWithoutAWord();
    const QString kept =
        m_folder->filePath(QStringLiteral("home/sub-P01_ses-S1_task-lightness_run-1_beh.tsv"));
    QCOMPARE(readFile(kept).count('\n'), 3);
    // The header and the four rows written before the copy was saved over the file.
    QCOMPARE(readFile(results).count('\n'), 5);
    // A recording made with a design cannot be resumed without one, even when its series is
    // complete. The message names the option and the file needed.
    try {
        (void)findInterruptedSession(recording(folder), nullptr, SeriesOptions{}, std::nullopt);
        QFAIL("resumed without its design");
    } catch (const Failure &failure) {
        QVERIFY2(failure.message().contains(QStringLiteral("--design d.tsv を付けて")),
                 qPrintable(failure.message()));
    }

    // The resumption brings them home and ends, saying so; it shows no window.
    QProcess program;
    // The program runs as a process of its own, so it gets the temporary home folder and a
    // platform without a screen through its environment.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_folder->filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    // No seed is given, because the program takes it from the recording; the repetitions must be
    // given, because they have to match it.
    program.start(QStringLiteral(LIGHTNESS_EXECUTABLE),
                  {QStringLiteral("--record"), folder, QStringLiteral("--observer"),
                   QStringLiteral("P01"), QStringLiteral("--session"), QStringLiteral("S1"),
                   QStringLiteral("--design"), designPath, QStringLiteral("--repeat"),
                   QStringLiteral("2"), QStringLiteral("--resume")});
    // The program has to end by itself. If it opened a window for a series with no trial left,
    // nobody would close it and the wait would run out.
    QVERIFY(program.waitForFinished(20000));
    const QString said = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(program.exitCode() == 0, qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("系列の 6 試行はすべて記録されました")),
             qPrintable(said));
    // The waiting file must be gone once its rows are in the results, or the next resumption would
    // find them again.
    QVERIFY(!QFileInfo::exists(kept));
    QList<QByteArray> lines = readFile(results).split('\n');
    QCOMPARE(lines.size(), 8); // the header, six rows, and after the last line end nothing
    // The rows brought home must stand after the four others in the order of their trials.
    for (int trial = 1; trial <= 6; ++trial)
        QVERIFY(lines[trial].startsWith(QByteArray::number(trial) + '\t'));
}

void TestDesignWindow::aRunWithoutADesignIsResumed()
{
    // Recorded without a design, killed after two trials with the fields changed.
    const QString folder = m_folder->filePath(QStringLiteral("data"));
    // Built by hand, since open() always makes a series. Without one there is no plan, and the
    // trials go on until the window is closed.
    m_recorder = std::make_unique<Recorder>(recording(folder), QGuiApplication::primaryScreen());
    m_window = std::make_unique<ExperimentWindow>(m_recorder.get());
    m_window->ui.testSquareField->setText(QStringLiteral("170"));
    // The switch ends the trial under way and records it, so it makes the first row; the two
    // clicks on the button make the second and third.
    m_window->ui.descendingOrder->click();
    pressUp(2);
    nextTrial();
    pressUp(1);
    nextTrial();
    closeWithoutAWord();

    // Resumed with a design, it is refused, saying to resume it without one; and the other way.
    const DesignFile design = writeDesign(m_folder->filePath(QStringLiteral("d.tsv")));
    // Fails for lack of a design in the recording, although the folder, observer and session all
    // match. The message says how to resume it instead.
    try {
        (void)findInterruptedSession(recording(folder), &design, SeriesOptions{}, std::nullopt,
                                     ColumnSet{true});
        QFAIL("resumed with a design");
    } catch (const Failure &failure) {
        QVERIFY2(failure.message().contains(QStringLiteral("設計ファイル (--design) なしで")),
                 qPrintable(failure.message()));
    }

    // Nor is it resumed with the observer pacing it, as it was not.
    try {
        (void)findInterruptedSession(recording(folder), nullptr, SeriesOptions{}, std::nullopt,
                                     ColumnSet{}, 1000);
        QFAIL("resumed with the observer pacing it");
    } catch (const Failure &failure) {
        QVERIFY2(
            failure.message().endsWith(QStringLiteral("--observer-paced なしで記録されています")),
            qPrintable(failure.message()));
    }

    // The same call as the refused ones but without design and pacing: the refusals left the
    // recording fit to be resumed.
    const Resumption resumption = findInterruptedSession(
        recording(folder), nullptr, SeriesOptions{}, std::nullopt, ColumnSet{});
    m_recorder = std::make_unique<Recorder>(recording(folder), QGuiApplication::primaryScreen(),
                                            std::nullopt, &resumption.run);
    m_window = std::make_unique<ExperimentWindow>(m_recorder.get());
    // Values set by the experimenter before the crash. No design could have supplied them, so they
    // come from the recording.
    QCOMPARE(m_window->ui.testSquareField->text(), QStringLiteral("170"));
    QVERIFY(m_window->ui.descendingOrder->isChecked());
    pressUp(3);
    // Closing records the fourth trial, which was under way.
    m_window->close();
    const QList<QByteArray> lines = readFile(m_recorder->resultsPath()).split('\n');
    // Rows 1–3 (a switch of the order, two trials), then the resumed one, numbered after them.
    QCOMPARE(lines.size(), 6);
    QVERIFY(lines[4].startsWith("4\t"));
    // Without a design the three design columns are missing, so the order stands in cell 2, right
    // after the trial and the onset.
    QCOMPARE(lines[4].split('\t').value(2), QByteArray("descending"));
    QCOMPARE(lines[4].split('\t').value(5), QByteArray("170"));
    QCOMPARE(lines[4].split('\t').value(9), QByteArray("248"));
}

// Makes the application object and runs the tests. The generated file is included below because a
// class with Q_OBJECT that is defined in a source file needs its meta-object code in the same
// file.
QTEST_MAIN(TestDesignWindow)
#include "tst_design_window.moc"

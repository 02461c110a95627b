// Recording through the real window: the rows that trials give, read back by an independent
// reader; runs that never touch one another; folders that cannot be written; and a full disk,
// where rows wait and nothing already written is lost or written twice.
//
// Run by with_small_filesystems.sh, which provides a tiny and a read-only filesystem.

#include "app/interface_language.h"
#include "controls/error_box.h"
#include "luminance/luminance_table.h"
#include "platform/translation.h"
#include "recording/recorder.h"
#include "run_files/results_file.h"
#include "tests/file_contents.h"
#include "tests/full_disk.h"
#include "tests/svg_marks.h"
#include "window/experiment_window.h"
#include "window/screen_check.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <memory>

namespace {

using Row = QMap<QString, QString>;

// The file as Python's csv module reads it: an independent reader of what R or pandas would see.
QList<Row> readWithPython(const QString &path, QString *error)
{
    QProcess python;
    python.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import csv, json, sys\n"
                        "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                        "    reader = csv.DictReader(f, delimiter='\\t')\n"
                        "    rows = list(reader)\n"
                        "print(json.dumps({'columns': reader.fieldnames, 'rows': rows}))\n"),
         path});
    if (!python.waitForFinished(20000) || python.exitCode() != 0) {
        *error = QString::fromLocal8Bit(python.readAllStandardError());
        return {};
    }
    const QJsonObject read = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    QStringList columns;
    for (const QJsonValue &column : read.value(QStringLiteral("columns")).toArray())
        columns << column.toString();
    QStringList expected;
    for (const ResultColumn &column : resultColumns())
        expected << column.name;
    if (columns != expected) {
        *error = QStringLiteral("columns: ") + columns.join(u',');
        return {};
    }
    QList<Row> rows;
    for (const QJsonValue &value : read.value(QStringLiteral("rows")).toArray()) {
        Row row;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            row.insert(it.key(), it.value().toString());
        rows << row;
    }
    return rows;
}

QDateTime onsetOf(const Row &row)
{
    return QDateTime::fromString(row.value(QStringLiteral("onset")), Qt::ISODateWithMs);
}

} // namespace

class TestRecording : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void trialsGiveRowsWithTheObserversSettings();
    void orderSwitchAndCloseEndTrials();
    void summaryPictureFollowsEachTrial();
    void pictureIsDrawnOffTheWindowsThread();
    void pictureAndReadBackWaitUntilTheKeysRest();
    void aTrialThatFailedBeforeItsStimuliIsNoTrial();
    void sidecarDescribesEveryColumnAndTheSession();
    void laterRunsNeverTouchEarlierOnes();
    void luminanceBesideEveryGreyLevel();
    void newRunIsNumberedAboveEveryRun_data();
    void newRunIsNumberedAboveEveryRun();
    void unwritableFolderIsRefused_data();
    void unwritableFolderIsRefused();
    void aStartThatFailsForRoomLeavesNothing_data();
    void aStartThatFailsForRoomLeavesNothing();
    void leftoversOfKilledWritesGoAtTheNextStart();
    void fullDiskKeepsRowsWaiting();
    void aLongStatusStaysClearOfTheLabelBesideIt_data();
    void aLongStatusStaysClearOfTheLabelBesideIt();
    void rowsStillWaitingAtCloseGoHome_data();
    void rowsStillWaitingAtCloseGoHome();

private:
    void start(const QString &folder);
    void nextTrial() { QTest::mouseClick(m_window->ui.nextTrialButton, Qt::LeftButton); }
    void key(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }
    // A trial's times count from its frame's flush, which the event loop's next turn tells.
    void waitForTheTrialOnTheScreen()
    {
        QTest::qWait(20);
        QCoreApplication::processEvents();
    }
    [[nodiscard]] QList<Row> rows();
    // On a full disk the file's last block still takes a few rows: trials until one does not fit.
    [[nodiscard]] int trialsUntilAWriteFails()
    {
        int trials = 0;
        while (m_recorder->waitingTrials() == 0 && trials < 200) {
            key(Qt::Key_Up);
            nextTrial();
            ++trials;
        }
        return trials;
    }

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<Recorder> m_recorder;
    std::unique_ptr<ExperimentWindow> m_window;
    QStringList m_errors;
};

void TestRecording::init()
{
    m_errors.clear();
    ErrorBox::setPresenterForTesting(
        [this](const QString &, const QString &text) { m_errors << text; });
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    qputenv("HOME", QFile::encodeName(m_folder->filePath(QStringLiteral("home"))));
    QVERIFY(QDir().mkpath(m_folder->filePath(QStringLiteral("home"))));
}

void TestRecording::cleanup()
{
    if (const QString tiny = qEnvironmentVariable("LIGHTNESS_TINY_DIR"); !tiny.isEmpty())
        QFile::remove(QDir(tiny).filePath(QStringLiteral("filler")));
    m_window.reset();
    m_recorder.reset();
    m_folder.reset();
    ErrorBox::setPresenterForTesting({});
}

void TestRecording::start(const QString &folder)
{
    m_recorder = std::make_unique<Recorder>(
        RecordingSettings{folder, QStringLiteral("P01"), QStringLiteral("S1")},
        QGuiApplication::primaryScreen());
    m_window = std::make_unique<ExperimentWindow>(m_recorder.get());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

QList<Row> TestRecording::rows()
{
    QString error;
    const QList<Row> read = readWithPython(m_recorder->resultsPath(), &error);
    if (!error.isEmpty())
        qWarning("%s", qPrintable(error));
    return read;
}

void TestRecording::trialsGiveRowsWithTheObserversSettings()
{
    start(m_folder->filePath(QStringLiteral("data/lab")));
    QCOMPARE(m_window->ui.recordingStatus->text(), QStringLiteral("記録中: 0 試行"));

    // Trial 1: up, up, down: three changes, one reversal, 51.
    waitForTheTrialOnTheScreen();
    key(Qt::Key_Up);
    key(Qt::Key_Up);
    QTest::qWait(20);
    key(Qt::Key_Down);
    QTest::qWait(20);
    nextTrial();
    QCOMPARE(m_window->ui.recordingStatus->text(), QStringLiteral("記録中: 1 試行"));
    // Trial 2: 120 typed over the start value: 1, 12, 120.
    waitForTheTrialOnTheScreen();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("120"));
    QTest::qWait(20);
    nextTrial();
    // Trial 3: down, a new comparison surround, up; nothing after the last change.
    waitForTheTrialOnTheScreen();
    key(Qt::Key_Down);
    m_window->ui.comparisonSurroundField->setText(QStringLiteral("200"));
    m_window->ui.comparisonField->setFocus();
    key(Qt::Key_Up);
    key(Qt::Key_Up); // at 50 again, then 51
    key(Qt::Key_Down);
    QTest::qWait(30);
    m_window->close();

    QVERIFY(m_errors.isEmpty());
    QCOMPARE(m_window->ui.recordingStatus->text(), QStringLiteral("記録中: 3 試行"));
    const QList<Row> read = rows();
    QCOMPARE(read.size(), 3);
    const QStringList expected[] = {
        // trial order start test_surround test_square test_side comparison_surround
        // comparison_side final n_changes n_reversals ended_by
        {"1", "ascending", "50", "50", "140", "60", "255", "60", "51", "3", "1", "next_trial"},
        {"2", "ascending", "50", "50", "140", "60", "255", "60", "120", "3", "1", "next_trial"},
        {"3", "ascending", "50", "50", "140", "60", "200", "60", "50", "4", "2", "close"},
    };
    const QStringList columns{"trial",       "order",     "start_value",         "test_surround",
                              "test_square", "test_side", "comparison_surround", "comparison_side",
                              "final_value", "n_changes", "n_reversals",         "ended_by"};
    for (int i = 0; i < 3; ++i) {
        for (int c = 0; c < columns.size(); ++c)
            QCOMPARE(read[i].value(columns[c]), expected[i][c]);
        // Times: the change before the end, the trial's start before both, onsets in order.
        const double response = read[i].value(QStringLiteral("response_time")).toDouble();
        const double duration = read[i].value(QStringLiteral("duration")).toDouble();
        QVERIFY2(response > 0 && response <= duration && duration < 30,
                 qPrintable(QStringLiteral("trial %1: response %2, duration %3")
                                .arg(i + 1)
                                .arg(response)
                                .arg(duration)));
        QCOMPARE(read[i].value(QStringLiteral("duration")).section(u'.', 1).size(), 3);
        QVERIFY(onsetOf(read[i]).isValid());
        if (i > 0)
            QVERIFY(onsetOf(read[i - 1]) < onsetOf(read[i]));
    }
    QVERIFY(qAbs(onsetOf(read[0]).secsTo(QDateTime::currentDateTime())) < 60);
    // The file is UTF-8 with LF line ends, a header and one line per trial.
    const QByteArray bytes = readFile(m_recorder->resultsPath());
    QVERIFY(!bytes.contains('\r'));
    QCOMPARE(bytes.count('\n'), 4);
    QVERIFY(m_recorder->resultsPath().endsWith(
        QStringLiteral("data/lab/sub-P01_ses-S1_task-lightness_run-1_beh.tsv")));
}

void TestRecording::orderSwitchAndCloseEndTrials()
{
    start(m_folder->path());
    key(Qt::Key_Up);
    m_window->ui.descendingOrder->click();
    QCOMPARE(m_window->ui.comparisonField->text(), QStringLiteral("245"));
    m_window->close();

    const QList<Row> read = rows();
    QCOMPARE(read.size(), 2);
    QCOMPARE(read[0].value(QStringLiteral("ended_by")), QStringLiteral("order_change"));
    QCOMPARE(read[0].value(QStringLiteral("final_value")), QStringLiteral("51"));
    QCOMPARE(read[1].value(QStringLiteral("order")), QStringLiteral("descending"));
    QCOMPARE(read[1].value(QStringLiteral("start_value")), QStringLiteral("245"));
    // The observer changed nothing in the second trial.
    QCOMPARE(read[1].value(QStringLiteral("response_time")), QStringLiteral("n/a"));
    QCOMPARE(read[1].value(QStringLiteral("n_changes")), QStringLiteral("0"));
    QCOMPARE(read[1].value(QStringLiteral("ended_by")), QStringLiteral("close"));
}

void TestRecording::summaryPictureFollowsEachTrial()
{
    start(m_folder->path());
    const QString svgPath = m_recorder->summaryPath().chopped(4) + QStringLiteral(".svg");
    const QColor pse(0, 0, 0), ascending(0, 114, 178);
    // From the start, before any setting: axes and nothing on them.
    QTRY_VERIFY(QFileInfo::exists(svgPath));
    QCOMPARE(readSvgMarks(svgPath).plotted(pse).size(), 0);
    for (const auto &[typed, mean] : {std::pair{"52", 52.0}, std::pair{"120", 86.0}}) {
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(typed));
        const QByteArray before = readFile(svgPath);
        nextTrial();
        // Drawn once the next trial is on the screen, not before it.
        QCOMPARE(readFile(svgPath), before);
        QTRY_VERIFY_WITH_TIMEOUT(readFile(svgPath) != before, 2000);
        const SvgPicture svg = readSvgMarks(svgPath);
        QVERIFY2(svg.error.isEmpty(), qPrintable(svg.error));
        for (const QColor &colour : {pse, ascending}) {
            const QList<SvgMark> marks = svg.plotted(colour);
            QCOMPARE(marks.size(), 1);
            QVERIFY(std::abs(marks[0].centre.y() - svg.yOfGreyLevel(mean)) < 0.01);
        }
        const QImage png(svgPath.chopped(4) + QStringLiteral(".png"));
        QCOMPARE(QSizeF(png.size()), svg.size);
        QCOMPARE(png.pixelColor(svg.plotted(pse)[0].centre.toPoint()), pse);
    }
    QVERIFY(m_errors.isEmpty());
}

void TestRecording::pictureIsDrawnOffTheWindowsThread()
{
    start(m_folder->path());
    const QString svgPath = m_recorder->summaryPath().chopped(4) + QStringLiteral(".svg");
    QTRY_VERIFY(QFileInfo::exists(svgPath.chopped(4) + QStringLiteral(".png")));
    // Qt's pool of threads is busy with other work: the picture waits for it, the window does not.
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    QSemaphore busy;
    pool->start([&busy] { busy.acquire(); });
    const auto freePool = qScopeGuard([&] {
        busy.release();
        pool->waitForDone();
        pool->setMaxThreadCount(threads);
    });
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("52"));
    const QByteArray before = readFile(svgPath);
    nextTrial();
    // Past the moment the picture is due, whether or not the next trial was seen on the screen.
    QTest::qWait(700);
    QCOMPARE(readFile(svgPath), before);
    key(Qt::Key_Up);
    QCOMPARE(m_window->ui.comparisonField->text(), QStringLiteral("51"));
    busy.release();
    QTRY_VERIFY(readFile(svgPath) != before);
    QCOMPARE(readSvgMarks(svgPath).plotted(QColor(0, 0, 0)).size(), 1);
    QVERIFY(m_errors.isEmpty());
}

void TestRecording::pictureAndReadBackWaitUntilTheKeysRest()
{
    // An observer presses as soon as a trial appears: neither the picture nor the screen check's
    // read-back may come meanwhile, for a key pressed then would wait for them.
    start(m_folder->path());
    const QString svgPath = m_recorder->summaryPath().chopped(4) + QStringLiteral(".svg");
    QTRY_VERIFY(QFileInfo::exists(svgPath.chopped(4) + QStringLiteral(".png")));
    auto *screenCheck = m_window->findChild<ScreenCheck *>();
    QVERIFY(screenCheck);
    QTRY_VERIFY(readFile(m_recorder->sidecarPath()).contains("\"ScreenCheck\": \"exact\""));
    QSignalSpy readBacks(screenCheck, &ScreenCheck::checked);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("52"));
    const QByteArray before = readFile(svgPath);
    nextTrial();
    // A key every 100 ms for two seconds, from the moment the trial is on the screen.
    QElapsedTimer sinceKey;
    sinceKey.start();
    for (int press = 0; press < 20; ++press) {
        QTest::qWait(100);
        const qint64 gap = sinceKey.restart();
        QVERIFY2(
            readFile(svgPath) == before && readBacks.isEmpty(),
            qPrintable(QStringLiteral("after press %1, %2 ms after the last").arg(press).arg(gap)));
        key(Qt::Key_Up);
    }
    // Once the keys have rested, both.
    QTRY_VERIFY_WITH_TIMEOUT(readFile(svgPath) != before, 3000);
    QTRY_COMPARE(readBacks.size(), 1);
    QVERIFY(m_errors.isEmpty());
}

void TestRecording::aTrialThatFailedBeforeItsStimuliIsNoTrial()
{
    start(m_folder->path());
    m_window->ui.testSquareField->setText(QStringLiteral("abc"));
    nextTrial(); // ends trial 1; the next one stops before its stimuli are drawn
    QCOMPARE(m_errors.size(), 1);
    key(Qt::Key_Up); // belongs to no trial
    m_window->ui.testSquareField->setText(QStringLiteral("90"));
    nextTrial();
    m_window->close();

    const QList<Row> read = rows();
    QCOMPARE(read.size(), 2);
    QCOMPARE(read[0].value(QStringLiteral("trial")), QStringLiteral("1"));
    QCOMPARE(read[1].value(QStringLiteral("trial")), QStringLiteral("2"));
    QCOMPARE(read[1].value(QStringLiteral("test_square")), QStringLiteral("90"));
    QCOMPARE(read[1].value(QStringLiteral("n_changes")), QStringLiteral("0"));
}

void TestRecording::sidecarDescribesEveryColumnAndTheSession()
{
    start(m_folder->path());
    // The read-back after the first trial, once the keys have rested, is on the disk at once.
    QTRY_VERIFY(readFile(m_recorder->sidecarPath()).contains("\"ScreenCheck\": \"exact\""));
    m_window->close();

    // Read by Python's json module and by Qt's.
    QProcess python;
    python.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import json, sys; json.load(open(sys.argv[1], encoding='utf-8'))"),
         m_recorder->sidecarPath()});
    QVERIFY(python.waitForFinished(20000));
    QCOMPARE(python.exitCode(), 0);
    QJsonParseError error;
    const QJsonObject sidecar =
        QJsonDocument::fromJson(readFile(m_recorder->sidecarPath()), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);

    QCOMPARE(sidecar.value(QStringLiteral("TaskName")).toString(), QStringLiteral("lightness"));
    for (const ResultColumn &column : resultColumns()) {
        const QJsonObject described = sidecar.value(column.name).toObject();
        QVERIFY2(!described.value(QStringLiteral("LongName")).toString().isEmpty(),
                 qPrintable(column.name));
        QVERIFY2(!described.value(QStringLiteral("Description")).toString().isEmpty(),
                 qPrintable(column.name));
    }
    const QJsonObject levels = sidecar.value(QStringLiteral("ended_by"))
                                   .toObject()
                                   .value(QStringLiteral("Levels"))
                                   .toObject();
    QCOMPARE(levels.keys(),
             (QStringList{"close", "confirmed", "next_trial", "order_change", "signal"}));
    QCOMPARE(sidecar.value(QStringLiteral("Observer")).toString(), QStringLiteral("P01"));
    QCOMPARE(sidecar.value(QStringLiteral("Session")).toString(), QStringLiteral("S1"));
    QCOMPARE(sidecar.value(QStringLiteral("Run")).toInt(), 1);
    QVERIFY(sidecar.value(QStringLiteral("Screen")).toObject().contains(QStringLiteral("Width")));
    QVERIFY(sidecar.contains(QStringLiteral("StartTime")));
    QVERIFY(sidecar.contains(QStringLiteral("EndTime")));
    // The offscreen platform reads its screen back exactly.
    QCOMPARE(sidecar.value(QStringLiteral("ScreenCheck")).toString(), QStringLiteral("exact"));
}

void TestRecording::laterRunsNeverTouchEarlierOnes()
{
    start(m_folder->path());
    key(Qt::Key_Up);
    m_window->close();
    const QString firstTsv = m_recorder->resultsPath();
    const QString firstJson = m_recorder->sidecarPath();
    const QByteArray tsv = readFile(firstTsv), json = readFile(firstJson);
    m_window.reset();
    m_recorder.reset();

    start(m_folder->path());
    key(Qt::Key_Down);
    m_window->close();

    QCOMPARE(m_recorder->run(), 2);
    QVERIFY(m_recorder->resultsPath().endsWith(QStringLiteral("_run-2_beh.tsv")));
    QCOMPARE(readFile(firstTsv), tsv);
    QCOMPARE(readFile(firstJson), json);
    QCOMPARE(rows().size(), 1);
}

void TestRecording::luminanceBesideEveryGreyLevel()
{
    const QString tablePath = m_folder->filePath(QStringLiteral("screen.tsv"));
    {
        QFile table(tablePath);
        QVERIFY(table.open(QIODevice::WriteOnly));
        table.write("grey_level\tluminance\n0\t0.5\n64\t10.25\n128\t42\n255\t200\n");
    }
    m_recorder =
        std::make_unique<Recorder>(RecordingSettings{m_folder->filePath(QStringLiteral("data")),
                                                     QStringLiteral("P01"), QStringLiteral("S1")},
                                   QGuiApplication::primaryScreen(), std::nullopt, nullptr, false,
                                   readLuminanceTable(tablePath));
    m_window = std::make_unique<ExperimentWindow>(m_recorder.get());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // One condition with both orders and three settings (a restarted trial between them); a
    // second one, on a black comparison surround, with one.
    key(Qt::Key_Up);
    nextTrial();
    m_window->ui.descendingOrder->click();
    for (int i = 0; i < 10; ++i)
        key(Qt::Key_Down);
    nextTrial();
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_Down);
    m_window->ui.testSquareField->setText(QStringLiteral("128"));
    m_window->ui.comparisonSurroundField->setText(QStringLiteral("0"));
    nextTrial();
    m_window->close();

    // By hand: grey 50 lies between 0 (0.5) and 64 (10.25): 0.5 + 50/64 × 9.75 = 8.1171875.
    const QList<QByteArray> first =
        readFile(m_recorder->resultsPath()).split('\n').value(1).split('\t');
    const QList<QByteArray> header =
        readFile(m_recorder->resultsPath()).split('\n').value(0).split('\t');
    QCOMPARE(first.value(header.indexOf("test_surround_luminance")), QByteArray("8.117"));
    QCOMPARE(header.indexOf("test_surround_luminance"), header.indexOf("test_surround") + 1);
    QCOMPARE(header.indexOf("final_luminance"), header.indexOf("final_value") + 1);
    // Every value against Python's own interpolation of the same table.
    QProcess python;
    python.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral(
             "import csv, sys\n"
             "table = [(int(r['grey_level']), float(r['luminance'])) for r in "
             "csv.DictReader(open(sys.argv[1]), delimiter='\\t')]\n"
             "def at(g):\n"
             "    for (g0, l0), (g1, l1) in zip(table, table[1:]):\n"
             "        if g0 <= g <= g1:\n"
             "            return l0 + (l1 - l0) * (g - g0) / (g1 - g0)\n"
             "rows = list(csv.DictReader(open(sys.argv[2], encoding='utf-8'), delimiter='\\t'))\n"
             "assert len(rows) == 5, rows\n"
             "pairs = [('start_value', 'start_luminance'), ('test_surround', "
             "'test_surround_luminance'), ('test_square', 'test_square_luminance'), "
             "('comparison_surround', 'comparison_surround_luminance'), ('final_value', "
             "'final_luminance')]\n"
             "for row in rows:\n"
             "    for grey, luminance in pairs:\n"
             "        expected = '%.3f' % at(int(row[grey]))\n"
             "        assert row[luminance] == expected, (grey, row[grey], row[luminance], "
             "expected)\n"
             "print('checked', len(rows) * len(pairs))\n"
             "import statistics\n"
             "conditions = {}\n"
             "for row in rows:\n"
             "    if row['ended_by'] in ('next_trial', 'close', 'confirmed'):\n"
             "        key = tuple(row[c] for c in ('test_surround', 'test_square', 'test_side', "
             "'comparison_surround'))\n"
             "        conditions.setdefault(key, []).append(row)\n"
             "summary = list(csv.DictReader(open(sys.argv[3], encoding='utf-8'), "
             "delimiter='\\t'))\n"
             "assert len(summary) == len(conditions), summary\n"
             "for line, (key, settings) in zip(summary, conditions.items()):\n"
             "    values = [at(int(r['final_value'])) for r in settings]\n"
             "    means = [statistics.mean([at(int(r['final_value'])) for r in settings if "
             "r['order'] == o]) for o in ('ascending', 'descending') if any(r['order'] == o for r "
             "in settings)]\n"
             "    pse = statistics.mean(means)\n"
             "    square = at(int(key[1]))\n"
             "    expected = {'test_square_luminance': '%.3f' % square, 'pse_luminance': '%.3f' % "
             "pse, 'sd_luminance': '%.3f' % statistics.stdev(values) if len(values) > 1 else "
             "'n/a', 'constant_error_luminance': '%.3f' % (pse - square)}\n"
             "    for column, value in expected.items():\n"
             "        assert line[column] == value, (column, line[column], value)\n"
             "print('summary', len(summary))\n"),
         tablePath, m_recorder->resultsPath(), m_recorder->summaryPath()});
    QVERIFY(python.waitForFinished(20000));
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
    QCOMPARE(python.readAllStandardOutput(), QByteArray("checked 25\nsummary 2\n"));
    // The sidecar gives the unit, and keeps the table.
    const QJsonObject sidecar =
        QJsonDocument::fromJson(readFile(m_recorder->sidecarPath())).object();
    QCOMPARE(sidecar.value(QStringLiteral("final_luminance"))
                 .toObject()
                 .value(QStringLiteral("Units"))
                 .toString(),
             QStringLiteral("cd/m^2"));
    QCOMPARE(sidecar.value(QStringLiteral("LuminanceTable"))
                 .toObject()
                 .value(QStringLiteral("Pairs"))
                 .toArray()
                 .size(),
             4);
}

void TestRecording::newRunIsNumberedAboveEveryRun_data()
{
    // What stands in the folder before the start: "name" a file, "name->target" a link.
    QTest::addColumn<QStringList>("standing");
    QTest::addColumn<int>("run");
    const QString stem = QStringLiteral("sub-P01_ses-S1_task-lightness_run-");
    QTest::newRow("runs 1 and 3, run 2 removed")
        << QStringList{stem + "1_beh.tsv", stem + "1_beh.json", stem + "3_beh.tsv",
                       stem + "3_beh.json"}
        << 4;
    QTest::newRow("a summary left over") << QStringList{stem + "1_summary.tsv"} << 2;
    QTest::newRow("a link at a summary, leading out of the folder")
        << QStringList{stem + "1_summary.tsv->../outside.tsv", stem + "2_beh.json->../outside.json"}
        << 3;
    QTest::newRow("a link at the results, leading nowhere")
        << QStringList{stem + "1_beh.tsv->nowhere"} << 2;
    QTest::newRow("another observer's and another session's runs")
        << QStringList{"sub-P02_ses-S1_task-lightness_run-5_beh.tsv",
                       "sub-P01_ses-S2_task-lightness_run-7_beh.tsv"}
        << 1;
}

void TestRecording::newRunIsNumberedAboveEveryRun()
{
    QFETCH(QStringList, standing);
    QFETCH(int, run);
    const QDir folder(m_folder->filePath(QStringLiteral("data")));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    for (const QString &name : {QStringLiteral("outside.tsv"), QStringLiteral("outside.json")}) {
        QFile outside(m_folder->filePath(name));
        QVERIFY(outside.open(QIODevice::WriteOnly));
        outside.write("outside the folder\n");
    }
    for (const QString &entry : standing) {
        const QStringList parts = entry.split(QStringLiteral("->"));
        if (parts.size() == 2) {
            QVERIFY(QFile::link(parts[1], folder.filePath(parts[0])));
        } else {
            QFile file(folder.filePath(entry));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("earlier\n");
        }
    }

    start(folder.path());
    key(Qt::Key_Up);
    m_window->close();

    QCOMPARE(m_recorder->run(), run);
    QVERIFY(m_errors.isEmpty());
    QCOMPARE(rows().size(), 1);
    // Nothing that stood there was changed, nor anything a link leads to.
    for (const QString &entry : standing) {
        const QStringList parts = entry.split(QStringLiteral("->"));
        if (parts.size() == 2)
            QCOMPARE(QFileInfo(folder.filePath(parts[0])).symLinkTarget(),
                     QFileInfo(folder.filePath(parts[1])).absoluteFilePath());
        else
            QCOMPARE(readFile(folder.filePath(entry)), QByteArray("earlier\n"));
    }
    for (const QString &name : {QStringLiteral("outside.tsv"), QStringLiteral("outside.json")})
        QCOMPARE(readFile(m_folder->filePath(name)), QByteArray("outside the folder\n"));
}

void TestRecording::unwritableFolderIsRefused_data()
{
    QTest::addColumn<QString>("folder"); // %1: the test's own folder
    QTest::addColumn<QString>("message");
    QTest::newRow("a file where the folder should be") << "%1/file/data"
                                                       << "記録フォルダ %1 を作成できません: ";
    QTest::newRow("a file named as the folder") << "%1/file"
                                                << "記録フォルダ %1 を作成できません: ";
    const QString readOnly = qEnvironmentVariable("LIGHTNESS_READONLY_DIR");
    if (!readOnly.isEmpty()) {
        QTest::newRow("a new folder on a read-only filesystem")
            << readOnly + QStringLiteral("/data") << "記録フォルダ %1 を作成できません: ";
        QTest::newRow("a folder on a read-only filesystem")
            << readOnly
            << "ファイル %1/sub-P01_ses-S1_task-lightness_run-1_beh.tsv を作成できません: ";
    }
}

void TestRecording::unwritableFolderIsRefused()
{
    QFETCH(QString, folder);
    QFETCH(QString, message);
    if (folder.contains(u'%'))
        folder = folder.arg(m_folder->path());
    QFile file(m_folder->filePath(QStringLiteral("file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    try {
        Recorder recorder({folder, QStringLiteral("P01"), QStringLiteral("S1")},
                          QGuiApplication::primaryScreen());
        QFAIL("the folder was taken");
    } catch (const Failure &failure) {
        // Names the folder or file, and the system's reason after it.
        const QString expected = message.arg(folder);
        QVERIFY2(failure.message().startsWith(expected), qPrintable(failure.message()));
        QVERIFY2(failure.message().size() > expected.size(), qPrintable(failure.message()));
    }
}

void TestRecording::aStartThatFailsForRoomLeavesNothing_data()
{
    // Each is short of room at another moment: the results, the sidecar, the summary, its
    // dictionary.
    QTest::addColumn<int>("freeKiB");
    for (int kib : {0, 4, 8, 12, 16, 20})
        QTest::addRow("%d KiB free", kib) << kib;
}

void TestRecording::aStartThatFailsForRoomLeavesNothing()
{
    QFETCH(int, freeKiB);
    const QString tiny = qEnvironmentVariable("LIGHTNESS_TINY_DIR");
    if (tiny.isEmpty())
        QSKIP("needs the filesystems that with_small_filesystems.sh provides");
    QVERIFY(fill(tiny));
    QFile filler(QDir(tiny).filePath(QStringLiteral("filler")));
    QVERIFY(filler.resize(filler.size() - freeKiB * 1024));
    const QStringList before = QDir(tiny).entryList(QDir::AllEntries | QDir::Hidden);

    const QString folder = QDir(tiny).filePath(QStringLiteral("new/data"));
    try {
        Recorder recorder({folder, QStringLiteral("P01"), QStringLiteral("S1")},
                          QGuiApplication::primaryScreen());
        QVERIFY(QFileInfo::exists(recorder.resultsPath()));
    } catch (const Failure &failure) {
        // Said, and nothing it made is left: no file, and no folder.
        QVERIFY2(failure.message().contains(tiny), qPrintable(failure.message()));
        QCOMPARE(QDir(tiny).entryList(QDir::AllEntries | QDir::Hidden), before);
    }
    QVERIFY(QDir(QDir(tiny).filePath(QStringLiteral("new"))).removeRecursively());
}

void TestRecording::leftoversOfKilledWritesGoAtTheNextStart()
{
    const QDir folder(m_folder->filePath(QStringLiteral("data")));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    // Another program records P02's run 1 right now: what it writes beside its files is its own.
    ResultsFile running(
        folder.filePath(QStringLiteral("sub-P02_ses-S1_task-lightness_run-1_beh.tsv")), "trial\n");
    const QStringList leftovers{
        QStringLiteral(".sub-P01_ses-S1_task-lightness_run-1_summary.tsv.0123abcd.tmp"),
        QStringLiteral(".sub-P01_ses-S2_task-lightness_run-4_summary.png.89abcdef.tmp"),
        QStringLiteral(".sub-P01_ses-S1_task-lightness_run-2_beh.json.00ff00ff.tmp"),
    };
    const QStringList others{
        QStringLiteral(".sub-P02_ses-S1_task-lightness_run-1_summary.png.89abcdef.tmp"),
        QStringLiteral(".notes.tmp"),
        QStringLiteral("sub-P01_ses-S1_task-lightness_run-1_summary.tsv.0123abcd.tmp"),
        QStringLiteral(".sub-P01_ses-S1_task-lightness_run-1_summary.tsv.tmp"),
        QStringLiteral(".sub-P01_ses-S1_task-lightness_run-1_notes.txt.0123abcd.tmp"),
    };
    for (const QString &name : leftovers + others) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("part of a file\n");
    }

    start(folder.path());
    for (const QString &name : leftovers)
        QVERIFY2(!QFileInfo::exists(folder.filePath(name)), qPrintable(name));
    for (const QString &name : others)
        QCOMPARE(readFile(folder.filePath(name)), QByteArray("part of a file\n"));
}

void TestRecording::fullDiskKeepsRowsWaiting()
{
    const QString tiny = qEnvironmentVariable("LIGHTNESS_TINY_DIR");
    if (tiny.isEmpty())
        QSKIP("needs the filesystems that with_small_filesystems.sh provides");
    QFile::remove(QDir(tiny).filePath(QStringLiteral("stimulus.bmp")));
    start(QDir(tiny).filePath(QStringLiteral("full")));
    QVERIFY(fill(tiny));

    const QByteArray sidecarBefore = readFile(m_recorder->sidecarPath());
    const QByteArray summaryBefore = readFile(m_recorder->summaryPath());
    const int trials = trialsUntilAWriteFails();
    // The sidecar and summary could not be brought up to date from the first trial on: said
    // once, and their earlier versions stay whole. Then the row, which waits in the home folder.
    QCOMPARE(m_errors.size(), 2);
    QVERIFY2(m_errors[0].contains(m_recorder->sidecarPath()), qPrintable(m_errors[0]));
    QCOMPARE(readFile(m_recorder->sidecarPath()), sidecarBefore);
    QCOMPARE(readFile(m_recorder->summaryPath()), summaryBefore);
    QVERIFY(!summaryBefore.isEmpty() && !sidecarBefore.isEmpty());
    const int written = trials - 1;
    const QString kept = QDir::home().filePath(QFileInfo(m_recorder->resultsPath()).fileName());
    QVERIFY2(m_errors[1].contains(m_recorder->resultsPath()), qPrintable(m_errors[1]));
    QVERIFY2(m_errors[1].contains(QStringLiteral("No space left on device")),
             qPrintable(m_errors[1]));
    QVERIFY2(m_errors[1].contains(kept), qPrintable(m_errors[1]));
    QString error;
    QList<Row> waiting = readWithPython(kept, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(waiting.size(), 1);
    QCOMPARE(waiting[0].value(QStringLiteral("trial")), QString::number(trials));
    QCOMPARE(m_window->ui.recordingStatus->text(),
             QStringLiteral("記録中: %1 試行（1 試行が書き込み待ち）").arg(written));
    QCOMPARE(m_window->ui.recordingStatus->palette().color(QPalette::WindowText),
             QColor(255, 0, 0));
    // Wholly readable, within the window and clear of the label beside it.
    const QRect status = m_window->ui.recordingStatus->geometry();
    QVERIFY2(
        QRect(0, 0, 1008, 699).contains(status),
        qPrintable(QStringLiteral("%1 %2 %3").arg(status.x()).arg(status.width()).arg(status.y())));
    QVERIFY(!status.intersects(m_window->ui.arrowKeysHint->geometry()));
    QCOMPARE(status.width(), m_window->ui.recordingStatus->sizeHint().width());
    key(Qt::Key_Down);
    nextTrial(); // the next one cannot be written either
    QCOMPARE(m_errors.size(), 3);
    QCOMPARE(rows().size(), written);
    QCOMPARE(readWithPython(kept, &error).size(), 2);

    QVERIFY(QFile::remove(QDir(tiny).filePath(QStringLiteral("filler"))));
    key(Qt::Key_Up);
    nextTrial(); // written, with the two waiting before it
    QCOMPARE(m_errors.size(), 3);
    QCOMPARE(m_window->ui.recordingStatus->text(),
             QStringLiteral("記録中: %1 試行").arg(written + 3));
    QCOMPARE(m_window->ui.recordingStatus->palette().color(QPalette::WindowText),
             QColor(0, 128, 128));
    QVERIFY(!QFileInfo::exists(kept)); // the rows it kept are in the results now
    m_window->close();

    // Every trial exactly once, in order, and every line whole.
    QStringList trialNumbers, expected;
    for (const Row &row : rows())
        trialNumbers << row.value(QStringLiteral("trial"));
    for (int trial = 1; trial <= written + 4; ++trial)
        expected << QString::number(trial);
    QCOMPARE(trialNumbers, expected);
    for (const QByteArray &line : readFile(m_recorder->resultsPath()).split('\n'))
        QVERIFY(line.isEmpty() || line.count('\t') == resultColumns().size() - 1);
}

void TestRecording::aLongStatusStaysClearOfTheLabelBesideIt_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("Japanese") << QStringLiteral("ja");
    QTest::newRow("English") << QStringLiteral("en");
}

void TestRecording::aLongStatusStaysClearOfTheLabelBesideIt()
{
    QFETCH(QString, language);
    const QString tiny = qEnvironmentVariable("LIGHTNESS_TINY_DIR");
    if (tiny.isEmpty())
        QSKIP("needs the filesystems that with_small_filesystems.sh provides");
    QVERIFY(speak(language));
    const QString folder = QDir(tiny).filePath(QStringLiteral("status_") + language);
    const auto afterwards = qScopeGuard([&folder] {
        (void)speak(QStringLiteral("ja"));
        QDir(folder).removeRecursively();
    });
    QFile::remove(QDir(tiny).filePath(QStringLiteral("stimulus.bmp")));
    start(folder);
    // Ten trials written, then one that waits: the status's count takes two digits.
    for (int trial = 0; trial < 10; ++trial) {
        key(Qt::Key_Up);
        nextTrial();
    }
    QVERIFY(fill(tiny));
    (void)trialsUntilAWriteFails();
    QCOMPARE(m_recorder->waitingTrials(), 1);
    QVERIFY(m_recorder->recordedTrials() >= 10);
    QCOMPARE(
        m_window->ui.recordingStatus->text(),
        translated("ExperimentWindow", "記録中: %n 試行", nullptr, m_recorder->recordedTrials()) +
            translated("ExperimentWindow", "（%n 試行が書き込み待ち）", nullptr, 1));
    const QRect status = m_window->ui.recordingStatus->geometry();
    const QRect hint = m_window->ui.arrowKeysHint->geometry();
    QVERIFY2(QRect(0, 0, 1008, 699).contains(status) && !status.intersects(hint),
             qPrintable(QStringLiteral("\"%1\" at %2..%3, the hint at %4..%5")
                            .arg(m_window->ui.recordingStatus->text())
                            .arg(status.left())
                            .arg(status.right())
                            .arg(hint.left())
                            .arg(hint.right())));
}

void TestRecording::rowsStillWaitingAtCloseGoHome_data()
{
    QTest::addColumn<bool>("homeWritable");
    QTest::newRow("to the home folder") << true;
    QTest::newRow("lost, and said so") << false;
}

void TestRecording::rowsStillWaitingAtCloseGoHome()
{
    QFETCH(bool, homeWritable);
    const QString tiny = qEnvironmentVariable("LIGHTNESS_TINY_DIR");
    const QString readOnly = qEnvironmentVariable("LIGHTNESS_READONLY_DIR");
    if (tiny.isEmpty() || readOnly.isEmpty())
        QSKIP("needs the filesystems that with_small_filesystems.sh provides");
    QFile::remove(QDir(tiny).filePath(QStringLiteral("stimulus.bmp")));
    if (!homeWritable)
        qputenv("HOME", QFile::encodeName(readOnly));
    start(QDir(tiny).filePath(homeWritable ? QStringLiteral("home") : QStringLiteral("lost")));
    QVERIFY(fill(tiny));
    const int trials = trialsUntilAWriteFails();
    QCOMPARE(m_errors.size(), 2); // the summary, said once; the last trial waits
    key(Qt::Key_Up);
    m_window->close(); // it and the running one: tried once more, then elsewhere

    // The rows; the sidecar that could not be brought up to date is not said again.
    QCOMPARE(m_errors.size(), 3);
    const QString name = QStringLiteral("sub-P01_ses-S1_task-lightness_run-1_beh.tsv");
    const QString home = QDir(qEnvironmentVariable("HOME")).filePath(name);
    QVERIFY2(m_errors[2].contains(QStringLiteral("2 試行")), qPrintable(m_errors[2]));
    QVERIFY2(m_errors[2].contains(home), qPrintable(m_errors[2]));
    if (homeWritable) {
        QVERIFY2(m_errors[2].contains(QStringLiteral("に書き込みました")), qPrintable(m_errors[2]));
        QString error;
        const QList<Row> rescued = readWithPython(home, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(rescued.size(), 2);
        QCOMPARE(rescued[0].value(QStringLiteral("trial")), QString::number(trials));
        QCOMPARE(rescued[1].value(QStringLiteral("ended_by")), QStringLiteral("close"));
    } else {
        QVERIFY2(m_errors[2].contains(QStringLiteral("失われました")), qPrintable(m_errors[2]));
    }
    QCOMPARE(m_recorder->rowsLost(), !homeWritable);
    QVERIFY(QFile::remove(QDir(tiny).filePath(QStringLiteral("filler"))));
    QCOMPARE(rows().size(), trials - 1); // what was written, and nothing half written
}

QTEST_MAIN(TestRecording)
#include "tst_recording.moc"

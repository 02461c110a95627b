// Recording into a BIDS dataset through the real window: the dataset's own files made where
// missing and kept where present, a malformed one refused before anything is written; each run's
// sidecar and the dataset's task-lightness_beh.json together saying exactly what a --record
// sidecar says, for runs of every kind of columns; participants.tsv with each observer once, also
// when programs add observers at the same moment; run numbers, leftovers and a failed start with
// the summary in the derivatives; resume; and the group report of a dataset, the same as of the
// same runs recorded with --record.
//
// Run by with_small_filesystems.sh, which provides a tiny filesystem and small ext2 and ext4 disks
// for the failed start.

#include "controls/error_box.h"
#include "dataset/dataset_files.h"
#include "dataset/participants.h"
#include "luminance/luminance_table.h"
#include "platform/disk.h"
#include "recording/recorder.h"
#include "run_files/results_file.h"
#include "tests/file_contents.h"
#include "tests/full_disk.h"
#include "window/experiment_window.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <list>
#include <memory>
#include <tuple>

namespace {

const QString observer = QStringLiteral("P01");
const QString session = QStringLiteral("S1");

QJsonObject jsonOf(const QString &path)
{
    return QJsonDocument::fromJson(readFile(path)).object();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Every path under the folder with what it holds: what a start changed, and what it left.
QMap<QString, QByteArray> everythingIn(const QString &folder)
{
    QMap<QString, QByteArray> found;
    QDirIterator entries(folder,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        found.insert(QDir(folder).relativeFilePath(path), readFile(path));
    }
    return found;
}

// The settings that a summary counts in its first condition in the ascending order.
QByteArray ascendingSettings(const QString &summaryPath)
{
    const QList<QByteArray> lines = readFile(summaryPath).split('\n');
    return lines.value(1).split('\t').value(lines.first().split('\t').indexOf("n_ascending"));
}

// The settings the program records a run of the dataset with, as main() makes them.
RecordingSettings inDataset(const QString &root, const QString &who = observer,
                            const QString &when = session)
{
    RecordingSettings settings{runFolder(root, who, when), who, when};
    settings.summaryFolder = summaryFolder(root, who, when);
    return settings;
}

// The built program on a machine without a display.
int runProgram(const QStringList &arguments, QString *errors = nullptr)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(LIGHTNESS_EXECUTABLE), arguments);
    if (!program.waitForFinished(60000) || program.exitStatus() != QProcess::NormalExit)
        return -1;
    if (errors)
        *errors = QString::fromLocal8Bit(program.readAllStandardError());
    return program.exitCode();
}

// A child of this test (see main()): waits for a line on its standard input, so that both
// children start together, then adds `count` observers named `prefix`1, `prefix`2, … to the
// dataset, as the program does when it starts recording each.
int addParticipants(const QString &root, const QString &prefix, int count)
{
    std::getchar();
    try {
        (void)prepareDataset({root, {}});
        for (int i = 1; i <= count; ++i)
            addParticipant(root, prefix + QString::number(i));
    } catch (const Failure &failure) {
        std::fprintf(stderr, "%s\n", qPrintable(failure.message()));
        return 1;
    }
    return 0;
}

} // namespace

Q_DECLARE_METATYPE(ColumnSet)

class TestBidsDataset : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aNewDatasetHasItsOwnFiles_data();
    void aNewDatasetHasItsOwnFiles();
    void theTaskFileAndTheRunsSidecarSayWhatRecordSays_data();
    void theTaskFileAndTheRunsSidecarSayWhatRecordSays();
    void anExistingDatasetIsKeptAsItIs();
    void aMalformedFileIsRefusedBeforeAnythingIsWritten_data();
    void aMalformedFileIsRefusedBeforeAnythingIsWritten();
    void eachObserverHasOneRow_data();
    void eachObserverHasOneRow();
    void programsAddingObserversAtOnceLoseNone();
    void rowsLeftOutAreAddedByTheNextStart_data();
    void rowsLeftOutAreAddedByTheNextStart();
    void runNumbersCountTheDerivatives_data();
    void runNumbersCountTheDerivatives();
    void leftoversOfARunBeingRecordedStay();
    void leftoversOfTheDatasetsOwnFilesGo();
    void aStartThatFailsForRoomLeavesNoRun_data();
    void aStartThatFailsForRoomLeavesNoRun();
    void resumeGoesOnInTheDataset();
    void waitingRowsAreTakenBackInTheDataset();
    void reportOfTheDatasetIsThatOfTheSameRunsRecorded();

private:
    // Records a run as the program does in a dataset: the dataset's own files first, the run,
    // then the observer's row.
    void startInDataset(const QString &root, const QString &who = observer,
                        const QString &when = session, const RecordedRun *resumed = nullptr);
    void startRecording(const RecordingSettings &settings, const RecordedRun *resumed = nullptr);
    // Trials of these settings: the comparison moved by each number of steps, up or down, then
    // the next trial; "d" switches to the descending order instead.
    void trials(const QStringList &steps);
    void stop()
    {
        m_window.reset();
        m_recorder.reset();
    }

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<Recorder> m_recorder;
    std::unique_ptr<ExperimentWindow> m_window;
    QStringList m_errors;
    QByteArray m_home;
};

void TestBidsDataset::init()
{
    m_errors.clear();
    ErrorBox::setPresenterForTesting(
        [this](const QString &, const QString &text) { m_errors << text; });
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_home = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(m_folder->filePath(QStringLiteral("home"))));
    QVERIFY(QDir().mkpath(m_folder->filePath(QStringLiteral("home"))));
}

void TestBidsDataset::cleanup()
{
    for (const char *small : {"LIGHTNESS_TINY_DIR", "LIGHTNESS_EXT2_DIR", "LIGHTNESS_EXT4_DIR"}) {
        if (const QString folder = qEnvironmentVariable(small); !folder.isEmpty())
            QFile::remove(QDir(folder).filePath(QStringLiteral("filler")));
    }
    stop();
    qputenv("HOME", m_home);
    m_folder.reset();
    ErrorBox::setPresenterForTesting({});
}

void TestBidsDataset::startRecording(const RecordingSettings &settings, const RecordedRun *resumed)
{
    m_recorder = std::make_unique<Recorder>(settings, QGuiApplication::primaryScreen(),
                                            std::nullopt, resumed);
    m_window = std::make_unique<ExperimentWindow>(m_recorder.get());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestBidsDataset::startInDataset(const QString &root, const QString &who, const QString &when,
                                     const RecordedRun *resumed)
{
    RecordingSettings settings = inDataset(root, who, when);
    settings.inherited = prepareDataset({root, {}});
    startRecording(settings, resumed);
    addParticipant(root, who);
}

void TestBidsDataset::trials(const QStringList &steps)
{
    for (const QString &step : steps) {
        if (step == QStringLiteral("d")) {
            m_window->ui.descendingOrder->click();
            continue;
        }
        for (int i = 0; i < std::abs(step.toInt()); ++i)
            QTest::keyClick(QApplication::focusWidget(),
                            step.toInt() > 0 ? Qt::Key_Up : Qt::Key_Down);
        QTest::mouseClick(m_window->ui.nextTrialButton, Qt::LeftButton);
    }
}

void TestBidsDataset::aNewDatasetHasItsOwnFiles_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("nameGiven"); // --dataset-name
    QTest::addColumn<QString>("name");
    QTest::newRow("named after its folder") << "study1" << QString() << "study1";
    QTest::newRow("named as told") << "study1"
                                   << "明るさの対比 2026"
                                   << "明るさの対比 2026";
    QTest::newRow("in folders yet to be made") << "lab/2026/study" << QString() << "study";
}

void TestBidsDataset::aNewDatasetHasItsOwnFiles()
{
    QFETCH(QString, folder);
    QFETCH(QString, nameGiven);
    QFETCH(QString, name);
    const QString root = m_folder->filePath(folder);
    RecordingSettings settings = inDataset(root);
    checkDataset({root, nameGiven});
    QVERIFY(!QFileInfo::exists(root)); // nothing written by the check
    settings.inherited = prepareDataset({root, nameGiven});
    startRecording(settings);
    addParticipant(root, observer);
    trials({"1", "2"});
    m_window->close();
    QVERIFY(m_errors.isEmpty());

    const QJsonObject description = jsonOf(root + QStringLiteral("/dataset_description.json"));
    QCOMPARE(description.value(QStringLiteral("Name")).toString(), name);
    QCOMPARE(description.value(QStringLiteral("BIDSVersion")).toString(), QStringLiteral("1.9.0"));
    QCOMPARE(description.value(QStringLiteral("DatasetType")).toString(), QStringLiteral("raw"));
    const QJsonObject generatedBy =
        description.value(QStringLiteral("GeneratedBy")).toArray().first().toObject();
    QCOMPARE(generatedBy.value(QStringLiteral("Name")).toString(), QStringLiteral("lightness"));
    QCOMPARE(generatedBy.value(QStringLiteral("Version")).toString(),
             QStringLiteral(LIGHTNESS_VERSION));
    const QJsonObject derivative =
        jsonOf(root + QStringLiteral("/derivatives/lightness/dataset_description.json"));
    QCOMPARE(derivative.value(QStringLiteral("DatasetType")).toString(),
             QStringLiteral("derivative"));
    QCOMPARE(derivative.value(QStringLiteral("GeneratedBy"))
                 .toArray()
                 .first()
                 .toObject()
                 .value(QStringLiteral("Name"))
                 .toString(),
             QStringLiteral("lightness"));
    QVERIFY(derivative.value(QStringLiteral("Name")).toString().startsWith(name));
    QCOMPARE(readFile(root + QStringLiteral("/participants.tsv")),
             QByteArray("participant_id\nsub-P01\n"));
    QVERIFY(jsonOf(root + QStringLiteral("/participants.json"))
                .contains(QStringLiteral("participant_id")));

    // The run's files in its folders, and nothing of it anywhere else.
    const QString stem = QStringLiteral("sub-P01_ses-S1_task-lightness_run-1");
    QCOMPARE(m_recorder->resultsPath(),
             QDir(root).filePath(QStringLiteral("sub-P01/ses-S1/beh/") + stem + "_beh.tsv"));
    QCOMPARE(m_recorder->summaryPath(),
             QDir(root).filePath(QStringLiteral("derivatives/lightness/sub-P01/ses-S1/beh/") +
                                 stem + "_summary.tsv"));
    QCOMPARE(QDir(runFolder(root, observer, session)).entryList(QDir::Files | QDir::Hidden),
             (QStringList{stem + "_beh.json", stem + "_beh.tsv"}));
    QTRY_COMPARE(QDir(summaryFolder(root, observer, session)).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{stem + "_summary.json", stem + "_summary.png", stem + "_summary.svg",
                              stem + "_summary.tsv"}));
    QCOMPARE(readFile(m_recorder->resultsPath()).count('\n'), 1 + 3);
    QCOMPARE(readFile(m_recorder->summaryPath()).count('\n'), 1 + 1);
}

void TestBidsDataset::theTaskFileAndTheRunsSidecarSayWhatRecordSays_data()
{
    QTest::addColumn<ColumnSet>("columns");
    QTest::newRow("the window alone") << ColumnSet{};
    QTest::newRow("a design") << ColumnSet{true, false, false};
    QTest::newRow("the observer's screen") << ColumnSet{false, true, false};
    QTest::newRow("in cd/m²") << ColumnSet{false, false, true};
    QTest::newRow("every column") << ColumnSet{true, true, true};
}

void TestBidsDataset::theTaskFileAndTheRunsSidecarSayWhatRecordSays()
{
    QFETCH(ColumnSet, columns);
    const QString table = m_folder->filePath(QStringLiteral("screen.tsv"));
    writeFile(table, "grey_level\tluminance\n0\t0.5\n255\t200\n");
    const auto record = [&](RecordingSettings settings) {
        const Recorder recorder(
            settings, QGuiApplication::primaryScreen(),
            columns.design ? std::optional(RecordedDesign{"design.tsv", "ab12", 4, 2, true, 5, 7})
                           : std::nullopt,
            nullptr, columns.comparisonPosition,
            columns.luminance ? std::optional(readLuminanceTable(table)) : std::nullopt);
        QJsonObject sidecar = jsonOf(recorder.sidecarPath());
        sidecar.remove(QStringLiteral("StartTime"));
        return std::pair{sidecar, readFile(recorder.resultsPath())};
    };
    const auto [recorded, header] =
        record({m_folder->filePath(QStringLiteral("flat")), observer, session});
    // Another dataset's first run has other columns: the task's file is the same, whichever
    // run makes it.
    const QString root = m_folder->filePath(QStringLiteral("study"));
    RecordingSettings other = inDataset(root, QStringLiteral("P00"));
    other.inherited = prepareDataset({root, {}});
    const QByteArray taskFile = readFile(root + QStringLiteral("/task-lightness_beh.json"));
    (void)Recorder(other, QGuiApplication::primaryScreen(),
                   columns.design
                       ? std::nullopt
                       : std::optional(RecordedDesign{"d.tsv", "cd34", 1, 1, false, 0, 1}),
                   nullptr, !columns.comparisonPosition);

    RecordingSettings settings = inDataset(root);
    settings.inherited = prepareDataset({root, {}});
    const auto [own, datasetHeader] = record(settings);
    QCOMPARE(datasetHeader, header); // the results are --record's
    QCOMPARE(readFile(root + QStringLiteral("/task-lightness_beh.json")), taskFile);

    // What the run inherits and what it keeps make --record's sidecar exactly: nothing missing,
    // nothing described that this run lacks, nothing said twice.
    const QJsonObject task = jsonOf(root + QStringLiteral("/task-lightness_beh.json"));
    QJsonObject merged = task;
    for (auto it = own.begin(); it != own.end(); ++it) {
        QVERIFY2(task.value(it.key()) != it.value(), qPrintable(it.key()));
        merged.insert(it.key(), it.value());
    }
    QCOMPARE(merged, recorded);
    const QStringList runColumns = QString::fromUtf8(header).trimmed().split(u'\t');
    for (const QString &key : task.keys()) {
        if (!key.startsWith(QStringLiteral("Task")))
            QVERIFY2(runColumns.contains(key), qPrintable(key));
    }
    // The run's own: the session, and the columns that only runs like it have.
    for (const char *key : {"Observer", "Run", "Screen", "Options", "SoftwareVersion"})
        QVERIFY2(own.contains(QLatin1String(key)), key);
    QCOMPARE(own.contains(QStringLiteral("condition")), columns.design);
    QCOMPARE(own.contains(QStringLiteral("final_luminance")), columns.luminance);
    QVERIFY(!own.contains(QStringLiteral("trial")) && !own.contains(QStringLiteral("TaskName")));
}

void TestBidsDataset::anExistingDatasetIsKeptAsItIs()
{
    const QString root = m_folder->filePath(QStringLiteral("study"));
    const QMap<QString, QByteArray> kept{
        {"dataset_description.json",
         R"({"Name": "Lightness 2026", "BIDSVersion": "1.8.0", "Authors": ["A. Researcher"]})"},
        // The lab's own words for one column; the others as the program writes them.
        {"task-lightness_beh.json",
         [] {
             QJsonObject task = columnDictionary(resultColumns());
             task.insert(QStringLiteral("trial"),
                         QJsonObject{{QStringLiteral("Description"), QStringLiteral("Trial.")}});
             return QJsonDocument(task).toJson();
         }()},
        {"participants.json", R"({"participant_id": {"Description": "ours"}, "age": {}})"},
        {"derivatives/lightness/dataset_description.json",
         R"({"Name": "ours", "BIDSVersion": "1.8.0", "DatasetType": "derivative"})"},
        {"README", "Our study.\n"},
    };
    for (auto it = kept.begin(); it != kept.end(); ++it)
        writeFile(QDir(root).filePath(it.key()), it.value());
    // A table saved with Windows' line ends, another observer in it, and a column of the lab's.
    const QByteArray participants = "participant_id\tage\r\nsub-P07\t24\r\n";
    writeFile(root + QStringLiteral("/participants.tsv"), participants);

    RecordingSettings settings = inDataset(root);
    settings.inherited = prepareDataset({root, QStringLiteral("another name")});
    startRecording(settings);
    addParticipant(root, observer);
    trials({"1"});
    m_window->close();

    for (auto it = kept.begin(); it != kept.end(); ++it)
        QCOMPARE(readFile(QDir(root).filePath(it.key())), it.value());
    QCOMPARE(readFile(root + QStringLiteral("/participants.tsv")),
             participants + "sub-P01\tn/a\r\n");
    // The run keeps its own where the dataset's words differ, and leaves the rest to them.
    const QJsonObject sidecar = jsonOf(m_recorder->sidecarPath());
    QCOMPARE(sidecar.value(QStringLiteral("trial")),
             columnDictionary(resultColumns()).value(QStringLiteral("trial")));
    QVERIFY(!sidecar.contains(QStringLiteral("onset")));
    // Not described by the lab's file: the run's own.
    QVERIFY(sidecar.contains(QStringLiteral("TaskName")));
}

void TestBidsDataset::aMalformedFileIsRefusedBeforeAnythingIsWritten_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content"); // "folder": a folder in its place
    QTest::addColumn<QString>("problem");
    const QString description = QStringLiteral("dataset_description.json");
    QTest::newRow("a description that is no JSON")
        << description << QByteArray("{\"Name\": \"x\",") << "バイト目";
    QTest::newRow("a description that is a list")
        << description << QByteArray("[]") << "JSON のオブジェクト（{ … }）ではありません";
    QTest::newRow("a description without its name")
        << description << QByteArray(R"({"BIDSVersion": "1.9.0"})") << "Name（文字列）がありません";
    QTest::newRow("a description without its version")
        << description << QByteArray(R"({"Name": "x"})") << "BIDSVersion（文字列）がありません";
    QTest::newRow("a derivative dataset's description")
        << description
        << QByteArray(R"({"Name": "x", "BIDSVersion": "1.9.0", "DatasetType": "derivative"})")
        << "DatasetType が raw ではありません";
    QTest::newRow("a folder named as the description")
        << description << QByteArray("folder") << "を読めません";
    QTest::newRow("a task's file that is no JSON")
        << "task-lightness_beh.json" << QByteArray("trial: number") << "バイト目";
    QTest::newRow("participants without participant_id")
        << "participants.tsv" << QByteArray("subject\tage\nsub-P07\t24\n")
        << "最初の列が participant_id ではありません: 'subject'";
    QTest::newRow("participants with a cell too many")
        << "participants.tsv" << QByteArray("participant_id\tage\nsub-P07\t24\t3\n")
        << "2 行目の列の数が 3 です（見出しは 2 列です）";
    QTest::newRow("participants in Shift-JIS")
        << "participants.tsv" << QByteArray("participant_id\tname\nsub-P07\t\x93\x63\x92\x86\n")
        << "UTF-8 ではありません（29 バイト目）";
    QTest::newRow("participants with lines that end in CR alone")
        << "participants.tsv" << QByteArray("participant_id\tage\rsub-P07\t24\r")
        << "1 行目の途中に CR があります";
    QTest::newRow("empty participants")
        << "participants.tsv" << QByteArray() << "見出しの行がありません";
    QTest::newRow("participants' dictionary cut short")
        << "participants.json" << QByteArray("{\"participant_id\": {") << "バイト目";
    QTest::newRow("the derivatives' description of a raw dataset")
        << "derivatives/lightness/dataset_description.json"
        << QByteArray(R"({"Name": "x", "BIDSVersion": "1.9.0"})")
        << "DatasetType が derivative ではありません";
}

void TestBidsDataset::aMalformedFileIsRefusedBeforeAnythingIsWritten()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, problem);
    const QString root = m_folder->filePath(QStringLiteral("study"));
    const QString path = QDir(root).filePath(file);
    if (content == "folder")
        QVERIFY(QDir().mkpath(path));
    else
        writeFile(path, content);
    const QMap<QString, QByteArray> before = everythingIn(root);
    const QString expected = QStringLiteral("ファイル %1 を読めません: ").arg(path);

    for (const auto &step : {std::function<void()>([&] {
                                 checkDataset({root, {}});
                             }),
                             std::function<void()>([&] {
                                 (void)prepareDataset({root, {}});
                             })}) {
        try {
            step();
            QFAIL("taken");
        } catch (const Failure &failure) {
            QVERIFY2(failure.message().startsWith(expected), qPrintable(failure.message()));
            QVERIFY2(failure.message().contains(problem), qPrintable(failure.message()));
        }
    }
    // Only the lock's own file, which the second step takes before it reads.
    QMap<QString, QByteArray> after = everythingIn(root);
    after.remove(QStringLiteral(".lightness.lock"));
    QCOMPARE(after, before);

    // The program says it and ends with status 2 before any file or window.
    QFile::remove(root + QStringLiteral("/.lightness.lock"));
    QString errors;
    QCOMPARE(
        runProgram({QStringLiteral("--bids-dataset"), root, QStringLiteral("--observer"), observer},
                   &errors),
        2);
    QVERIFY2(errors.contains(expected) && errors.contains(problem), qPrintable(errors));
    QCOMPARE(everythingIn(root), before);
}

void TestBidsDataset::eachObserverHasOneRow_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QByteArray>("added"); // P01's row added
    QTest::newRow("the first") << emptyParticipants() << QByteArray("participant_id\nsub-P01\n");
    QTest::newRow("after another") << QByteArray("participant_id\nsub-P02\n")
                                   << QByteArray("participant_id\nsub-P02\nsub-P01\n");
    QTest::newRow("there already") << QByteArray("participant_id\nsub-P02\nsub-P01\n")
                                   << QByteArray("participant_id\nsub-P02\nsub-P01\n");
    QTest::newRow("there already, with a lab's columns")
        << QByteArray("participant_id\tage\nsub-P01\t24\n")
        << QByteArray("participant_id\tage\nsub-P01\t24\n");
    QTest::newRow("another whose ID begins alike")
        << QByteArray("participant_id\nsub-P010\n")
        << QByteArray("participant_id\nsub-P010\nsub-P01\n");
    QTest::newRow("the lab's columns n/a")
        << QByteArray("participant_id\tage\tsex\n")
        << QByteArray("participant_id\tage\tsex\nsub-P01\tn/a\tn/a\n");
    QTest::newRow("no line end after the last row")
        << QByteArray("participant_id\nsub-P02")
        << QByteArray("participant_id\nsub-P02\nsub-P01\n");
    QTest::newRow("Windows' line ends") << QByteArray("participant_id\r\nsub-P02\r\n")
                                        << QByteArray("participant_id\r\nsub-P02\r\nsub-P01\r\n");
    QTest::newRow("a byte order mark before the header, as Windows' Notepad saved UTF-8")
        << QByteArray("\xEF\xBB\xBFparticipant_id\tage\r\nsub-P02\t24\r\n")
        << QByteArray("\xEF\xBB\xBFparticipant_id\tage\r\nsub-P02\t24\r\nsub-P01\tn/a\r\n");
}

void TestBidsDataset::eachObserverHasOneRow()
{
    QFETCH(QByteArray, table);
    QFETCH(QByteArray, added);
    QCOMPARE(participantsProblem(table), QString());
    QCOMPARE(withParticipant(table, observer), added);
    QCOMPARE(withParticipant(added, observer), added);

    // On the disk, as the program adds it: replaced only where it changes.
    const QString root = m_folder->path();
    writeFile(participantsPath(root), table);
    const auto before = identityAt(participantsPath(root));
    addParticipant(root, observer);
    QCOMPARE(readFile(participantsPath(root)), added);
    QCOMPARE(identityAt(participantsPath(root)) == before, added == table);
}

void TestBidsDataset::programsAddingObserversAtOnceLoseNone()
{
    // Each round, two programs make a new dataset at the same moment and add 40 observers each,
    // their additions crossing one another, while the table is read again and again.
    constexpr int rounds = 10, each = 40;
    for (int round = 0; round < rounds; ++round) {
        const QString root = m_folder->filePath(QStringLiteral("study%1").arg(round));
        QList<std::shared_ptr<QProcess>> programs;
        for (const QString &prefix : {QStringLiteral("A"), QStringLiteral("B")}) {
            auto program = std::make_shared<QProcess>();
            program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            program->start(
                QCoreApplication::applicationFilePath(),
                {QStringLiteral("--add-participants"), root, prefix, QString::number(each)});
            QVERIFY(program->waitForStarted());
            programs << program;
        }
        for (const auto &program : programs) {
            program->write("\n");
            QVERIFY(program->waitForBytesWritten());
        }
        int readings = 0;
        const auto running = [&] {
            return std::any_of(programs.cbegin(), programs.cend(), [](const auto &program) {
                return program->state() != QProcess::NotRunning;
            });
        };
        while (running()) {
            for (const auto &program : programs)
                program->waitForFinished(1); // and their ends noticed
            const QByteArray table = readFile(participantsPath(root));
            if (table.isEmpty())
                continue; // not made yet
            ++readings;
            // Always whole: a header and whole rows, never half of one, never one twice.
            QVERIFY2(participantsProblem(table).isEmpty() && table.endsWith('\n'),
                     table.constData());
            const QList<QByteArray> rows = table.split('\n');
            QCOMPARE(QSet<QByteArray>(rows.cbegin(), rows.cend()).size(), rows.size());
        }
        for (const auto &program : programs) {
            QCOMPARE(program->exitStatus(), QProcess::NormalExit);
            QCOMPARE(program->exitCode(), 0);
        }
        QVERIFY(readings > 0);
        QList<QByteArray> rows = readFile(participantsPath(root)).split('\n');
        QCOMPARE(rows.takeFirst(), QByteArray("participant_id"));
        QCOMPARE(rows.takeLast(), QByteArray());
        QCOMPARE(rows.size(), 2 * each);
        for (const char *prefix : {"A", "B"}) {
            for (int i = 1; i <= each; ++i)
                QVERIFY(rows.contains("sub-" + QByteArray(prefix) + QByteArray::number(i)));
        }
    }
}

void TestBidsDataset::rowsLeftOutAreAddedByTheNextStart_data()
{
    // What stands in the dataset before P01 starts: "observer what", where what is "run" (a
    // run's results and sidecar, whose program was killed before it added the row), "empty" (the
    // results of a start killed before their header), "recording" (results that a running
    // program holds) or "other task" (another task's results).
    QTest::addColumn<QStringList>("standing");
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("a run killed before its row")
        << QStringList{"P02 run"} << emptyParticipants()
        << QByteArray("participant_id\nsub-P02\nsub-P01\n");
    QTest::newRow("runs of several, the starting observer's own among them")
        << QStringList{"P03 run", "P01 run", "P02 run"} << QByteArray("participant_id\tage\n")
        << QByteArray("participant_id\tage\nsub-P01\tn/a\nsub-P02\tn/a\nsub-P03\tn/a\n");
    QTest::newRow("an observer with a row already")
        << QStringList{"P02 run"} << QByteArray("participant_id\nsub-P02\n")
        << QByteArray("participant_id\nsub-P02\nsub-P01\n");
    QTest::newRow("a start killed before its header")
        << QStringList{"P02 empty"} << emptyParticipants()
        << QByteArray("participant_id\nsub-P01\n");
    QTest::newRow("a run another program records, which adds its row itself")
        << QStringList{"P02 recording"} << emptyParticipants()
        << QByteArray("participant_id\nsub-P01\n");
    QTest::newRow("another task's run") << QStringList{"P02 other task"} << emptyParticipants()
                                        << QByteArray("participant_id\nsub-P01\n");
}

void TestBidsDataset::rowsLeftOutAreAddedByTheNextStart()
{
    QFETCH(QStringList, standing);
    QFETCH(QByteArray, table);
    QFETCH(QByteArray, expected);
    const QString root = m_folder->filePath(QStringLiteral("study"));
    (void)prepareDataset({root, {}});
    writeFile(participantsPath(root), table);
    std::list<ResultsFile> recording;
    for (const QString &entry : standing) {
        const QString who = entry.section(u' ', 0, 0);
        const QString what = entry.section(u' ', 1);
        const QDir beh(runFolder(root, who, session));
        QVERIFY(beh.mkpath(QStringLiteral(".")));
        const QString stem =
            beh.filePath(QStringLiteral("sub-%1_ses-%2_task-%3_run-1")
                             .arg(who, session, what == "other task" ? "other" : "lightness"));
        if (what == QStringLiteral("recording"))
            recording.emplace_back(stem + "_beh.tsv", tsvHeader());
        else
            writeFile(stem + "_beh.tsv",
                      what == QStringLiteral("empty") ? QByteArray() : tsvHeader());
        if (what == QStringLiteral("run"))
            writeFile(stem + "_beh.json", "{}\n");
    }
    startInDataset(root);
    QCOMPARE(readFile(participantsPath(root)), expected);
}

void TestBidsDataset::runNumbersCountTheDerivatives_data()
{
    // What stands before the start, "raw/name" in the run's folder and "derived/name" in its
    // summary's: a file, or with "->target" a link.
    QTest::addColumn<QStringList>("standing");
    QTest::addColumn<int>("run");
    const QString stem = QStringLiteral("sub-P01_ses-S1_task-lightness_run-");
    QTest::newRow("runs 1 and 3, run 2 removed")
        << QStringList{"raw/" + stem + "1_beh.tsv", "raw/" + stem + "3_beh.tsv"} << 4;
    QTest::newRow("a summary left in the derivatives")
        << QStringList{"raw/" + stem + "1_beh.tsv", "derived/" + stem + "2_summary.tsv"} << 3;
    QTest::newRow("a link at a picture in the derivatives, leading nowhere")
        << QStringList{"derived/" + stem + "5_summary.png->nowhere"} << 6;
    QTest::newRow("another session's runs")
        << QStringList{"derived/sub-P01_ses-S2_task-lightness_run-4_summary.tsv"} << 1;
}

void TestBidsDataset::runNumbersCountTheDerivatives()
{
    QFETCH(QStringList, standing);
    QFETCH(int, run);
    const QString root = m_folder->filePath(QStringLiteral("study"));
    for (const QString &entry : standing) {
        const QStringList parts = entry.split(QStringLiteral("->"));
        const QString folder = parts[0].startsWith(QStringLiteral("raw/"))
                                   ? runFolder(root, observer, session)
                                   : summaryFolder(root, observer, session);
        const QString path = QDir(folder).filePath(parts[0].section(u'/', 1));
        QVERIFY(QDir().mkpath(folder));
        if (parts.size() == 2)
            QVERIFY(QFile::link(parts[1], path));
        else
            writeFile(path, "earlier\n");
    }
    const QMap<QString, QByteArray> before = everythingIn(root);
    startInDataset(root);
    trials({"1"});
    m_window->close();
    QCOMPARE(m_recorder->run(), run);
    QVERIFY(m_errors.isEmpty());
    QMap<QString, QByteArray> after = everythingIn(root);
    for (auto it = before.begin(); it != before.end(); ++it)
        QCOMPARE(after.value(it.key()), it.value());
}

void TestBidsDataset::leftoversOfARunBeingRecordedStay()
{
    const QString root = m_folder->filePath(QStringLiteral("study"));
    const QDir derived(summaryFolder(root, observer, session));
    QVERIFY(derived.mkpath(QStringLiteral(".")));
    QVERIFY(QDir().mkpath(runFolder(root, observer, session)));
    // Another program records run 1 right now, in another room: what it writes beside its
    // summary is its own. Run 2's program was killed while writing its picture.
    ResultsFile running(
        QDir(runFolder(root, observer, session))
            .filePath(QStringLiteral("sub-P01_ses-S1_task-lightness_run-1_beh.tsv")),
        "trial\n");
    const QString ours =
        QStringLiteral(".sub-P01_ses-S1_task-lightness_run-1_summary.png.0123abcd.tmp");
    const QString killed =
        QStringLiteral(".sub-P01_ses-S1_task-lightness_run-2_summary.png.89abcdef.tmp");
    for (const QString &name : {ours, killed})
        writeFile(derived.filePath(name), "part of a picture\n");

    startInDataset(root);
    QCOMPARE(m_recorder->run(), 2);
    QCOMPARE(readFile(derived.filePath(ours)), QByteArray("part of a picture\n"));
    QVERIFY(!QFileInfo::exists(derived.filePath(killed)));
}

void TestBidsDataset::leftoversOfTheDatasetsOwnFilesGo()
{
    // Programs killed while they replaced each of the dataset's own files; and hidden files of
    // the lab's, which stay.
    const QString root = m_folder->filePath(QStringLiteral("study"));
    (void)prepareDataset({root, {}});
    const QStringList killed{".dataset_description.json.0123abcd.tmp",
                             ".task-lightness_beh.json.89abcdef.tmp",
                             ".participants.tsv.00ff00ff.tmp",
                             ".participants.tsv.12345678.tmp",
                             ".participants.json.deadbeef.tmp",
                             "derivatives/lightness/.dataset_description.json.a1b2c3d4.tmp"};
    const QStringList kept{".participants.tsv.bak", ".participants.tsv.0123abcd.tmp.old",
                           ".README.0123abcd.tmp", ".gitattributes"};
    for (const QString &name : killed + kept)
        writeFile(QDir(root).filePath(name), "part of a file\n");
    startInDataset(root);
    for (const QString &name : killed)
        QVERIFY2(!QFileInfo::exists(QDir(root).filePath(name)), qPrintable(name));
    for (const QString &name : kept)
        QCOMPARE(readFile(QDir(root).filePath(name)), QByteArray("part of a file\n"));
}

void TestBidsDataset::aStartThatFailsForRoomLeavesNoRun_data()
{
    // Short of room at another moment each: the dataset's own files, the run's folders (on ext2
    // and ext4, where a folder takes a block), the results, the sidecar, the summary, the
    // observer's row; and room enough.
    QTest::addColumn<QByteArray>("filesystem"); // the variable that names its folder
    QTest::addColumn<int>("freeKiB");
    for (int kib : {0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40})
        QTest::addRow("tmpfs, %d KiB free", kib) << QByteArray("LIGHTNESS_TINY_DIR") << kib;
    for (const char *filesystem : {"ext2", "ext4"}) {
        for (int kib = 0; kib <= 30; ++kib)
            QTest::addRow("%s, %d KiB free", filesystem, kib)
                << "LIGHTNESS_" + QByteArray(filesystem).toUpper() + "_DIR" << kib;
    }
}

void TestBidsDataset::aStartThatFailsForRoomLeavesNoRun()
{
    QFETCH(QByteArray, filesystem);
    QFETCH(int, freeKiB);
    const QString tiny = qEnvironmentVariable(filesystem.constData());
    if (tiny.isEmpty())
        QSKIP("needs the filesystems that with_small_filesystems.sh provides");
    QVERIFY(fill(tiny));
    QFile filler(QDir(tiny).filePath(QStringLiteral("filler")));
    QVERIFY(filler.resize(filler.size() - freeKiB * 1024));
    const QString root = QDir(tiny).filePath(QStringLiteral("study"));
    const auto cleanUp = qScopeGuard([&] { QDir(root).removeRecursively(); });
    try {
        RecordingSettings settings = inDataset(root);
        settings.inherited = prepareDataset({root, {}});
        startRecording(settings);
    } catch (const Failure &failure) {
        QVERIFY2(failure.message().contains(tiny), qPrintable(failure.message()));
        // Nothing of the run, neither its files nor its folders, in the raw data or the
        // derivatives; the dataset's own files, which any run may rely on, may stay.
        QVERIFY(!QFileInfo::exists(root + QStringLiteral("/sub-P01")));
        QVERIFY(!QFileInfo::exists(root + QStringLiteral("/derivatives/lightness/sub-P01")));
        if (QFileInfo::exists(participantsPath(root)))
            QCOMPARE(readFile(participantsPath(root)), emptyParticipants());
        return;
    }
    // The run started: where its observer's row finds no room, the table stays whole, and the
    // program says so and goes on recording.
    QVERIFY(QFileInfo::exists(m_recorder->resultsPath()));
    try {
        addParticipant(root, observer);
        QCOMPARE(readFile(participantsPath(root)), QByteArray("participant_id\nsub-P01\n"));
    } catch (const Failure &failure) {
        QVERIFY2(failure.message().contains(participantsPath(root)), qPrintable(failure.message()));
        QCOMPARE(readFile(participantsPath(root)), emptyParticipants());
    }
    stop();
}

void TestBidsDataset::resumeGoesOnInTheDataset()
{
    const QString root = m_folder->filePath(QStringLiteral("study"));
    startInDataset(root);
    trials({"3", "1"});
    // While it records, the run is this program's: a resumption is refused, naming it.
    const QString results = m_recorder->resultsPath();
    try {
        (void)readNewestRun(inDataset(root), tsvHeader());
        QFAIL("a second writer took the run");
    } catch (const FileInUse &failure) {
        QVERIFY2(failure.message().contains(results), qPrintable(failure.message()));
    }
    m_window->close();
    stop();

    const RecordedRun run = readNewestRun(inDataset(root), tsvHeader());
    startInDataset(root, observer, session, &run);
    trials({"2"});
    m_window->close();
    QVERIFY(m_errors.isEmpty());
    QCOMPARE(m_recorder->resultsPath(), results);
    // Three trials, the last ended by closing; two more after the resumption.
    QCOMPARE(readFile(results).count('\n'), 1 + 5);
    QVERIFY(!QFileInfo::exists(
        QString(results).replace(QStringLiteral("run-1"), QStringLiteral("run-2"))));
    // The summary in the derivatives counts every setting; the sidecar is still the run's own
    // alone, with its resumption.
    QCOMPARE(ascendingSettings(m_recorder->summaryPath()), QByteArray("5"));
    const QJsonObject sidecar = jsonOf(m_recorder->sidecarPath());
    QCOMPARE(sidecar.value(QStringLiteral("Resumed")).toArray().size(), 1);
    QVERIFY(!sidecar.contains(QStringLiteral("trial")));
    QCOMPARE(readFile(participantsPath(root)), QByteArray("participant_id\nsub-P01\n"));
}

void TestBidsDataset::waitingRowsAreTakenBackInTheDataset()
{
    // Trials 3 and 4 find the results saved over by another program after trial 2: they wait in
    // the home folder; the program is killed, and the resumed run takes them in.
    const QString root = m_folder->filePath(QStringLiteral("study"));
    startInDataset(root);
    trials({"1", "2"});
    const QString results = m_recorder->resultsPath();
    QVERIFY(saveOver(results, readFile(results)));
    trials({"3", "4"});
    QCOMPARE(m_recorder->waitingTrials(), 2);
    const QString copy = QDir::home().filePath(QFileInfo(results).fileName());
    QCOMPARE(readFile(copy).count('\n'), 1 + 2);
    stop(); // nothing more is written, as after kill -9

    const RecordedRun run = readNewestRun(inDataset(root), tsvHeader());
    QCOMPARE(run.keptLines.count('\n'), 2);
    startInDataset(root, observer, session, &run);
    QVERIFY(!QFileInfo::exists(copy));
    m_window->close();
    QStringList trials;
    for (const QByteArray &line : readFile(results).split('\n').mid(1, 5))
        trials << QString::fromUtf8(line.split('\t').first());
    QCOMPARE(trials, (QStringList{"1", "2", "3", "4", "5"}));
    QCOMPARE(readFile(results).count('\n'), 1 + 5);
    QCOMPARE(ascendingSettings(m_recorder->summaryPath()), QByteArray("5"));
}

void TestBidsDataset::reportOfTheDatasetIsThatOfTheSameRunsRecorded()
{
    // Two observers, two sessions of one, each condition in both orders: the same keys into a
    // dataset and into one flat folder with --record.
    const QString root = m_folder->filePath(QStringLiteral("study"));
    const QString flat = m_folder->filePath(QStringLiteral("flat"));
    const QList<std::tuple<QString, QString, QStringList>> runs{
        {"P01", "S1", {"3", "5", "d", "-4", "-8"}},
        {"P01", "S2", {"2", "d", "-6", "1"}},
        {"P02", "S1", {"7", "d", "-2", "-3", "4"}},
    };
    for (const bool dataset : {true, false}) {
        for (const auto &[who, when, steps] : runs) {
            if (dataset)
                startInDataset(root, who, when);
            else
                startRecording({flat, who, when});
            trials(steps);
            m_window->close();
            stop();
        }
    }
    QVERIFY(m_errors.isEmpty());

    const QString flatOut = m_folder->filePath(QStringLiteral("flat report"));
    QCOMPARE(runProgram({QStringLiteral("--report"), flat, QStringLiteral("--out"), flatOut}), 0);
    // A dataset whose derivative dataset has no description yet: the report makes it.
    const QString derivative =
        root + QStringLiteral("/derivatives/lightness/dataset_description.json");
    QVERIFY(QFile::remove(derivative));
    const QMap<QString, QByteArray> before = everythingIn(root);
    QCOMPARE(runProgram({QStringLiteral("--report"), root}), 0);
    QCOMPARE(jsonOf(derivative).value(QStringLiteral("DatasetType")).toString(),
             QStringLiteral("derivative"));
    QCOMPARE(jsonOf(derivative).value(QStringLiteral("Name")).toString(),
             QStringLiteral("study: lightness summaries"));
    const QString group = groupReportFolder(root);
    QCOMPARE(group, root + QStringLiteral("/derivatives/lightness/group"));
    const QByteArray table = readFile(group + QStringLiteral("/group_summary.tsv"));
    QCOMPARE(table, readFile(flatOut + QStringLiteral("/group_summary.tsv")));
    QCOMPARE(table.count('\n'), 1 + 2 * 1 + 1); // observers × the one condition, and the group
    QCOMPARE(jsonOf(group + QStringLiteral("/group_summary.json")),
             jsonOf(flatOut + QStringLiteral("/group_summary.json")));
    // Only the report's files and that description are new; nothing in the raw data changed.
    QMap<QString, QByteArray> after = everythingIn(root);
    after.remove(QStringLiteral("derivatives/lightness/dataset_description.json"));
    for (const char *name : {"", "/group_summary.tsv", "/group_summary.json", "/group_summary.svg",
                             "/group_summary.png"})
        after.remove(QStringLiteral("derivatives/lightness/group") + QLatin1String(name));
    QCOMPARE(after, before);

    // With --out it goes there, and the dataset is left as it was.
    const QString elsewhere = m_folder->filePath(QStringLiteral("elsewhere"));
    after = everythingIn(root);
    QCOMPARE(runProgram({QStringLiteral("--report"), root, QStringLiteral("--out"), elsewhere}), 0);
    QCOMPARE(readFile(elsewhere + QStringLiteral("/group_summary.tsv")), table);
    QCOMPARE(everythingIn(root), after);
}

int main(int argc, char *argv[])
{
    // A child that adds observers beside another (programsAddingObserversAtOnceLoseNone).
    if (argc == 5 && qstrcmp(argv[1], "--add-participants") == 0)
        return addParticipants(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                               QByteArray(argv[4]).toInt());
    QApplication application(argc, argv);
    application.setAttribute(Qt::AA_Use96Dpi, true);
    TestBidsDataset test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_bids_dataset.moc"

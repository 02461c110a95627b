// The group report, through the built program without a display: its table against an independent
// computation with Python's statistics module, its picture with one mark per observer's PSE (the
// SVG read by Python's xml.etree, the PNG's pixels), folders with nothing to report, an earlier
// report that a failed one leaves whole, paths that cannot be read named, copies of a run counted
// once, and a damaged file's endless line read without holding it.
//
// The fixtures (tests/report_fixtures) are results files as the program writes them: two
// observers, two sessions of one of them (in a BIDS dataset's folders), a condition that only one
// observer ran, runs without condition labels, trials restarted by switching the order, a trial cut
// short by a signal, a file without the program's columns and one without its sidecar.
//
// Run by with_small_filesystems.sh, which provides a tiny filesystem for the full disk.

#include "tests/file_contents.h"
#include "tests/svg_marks.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// The build's program and the fixtures, or the copies that as_ordinary_user.sh names: the ordinary
// user may not reach the build and source folders (a clone in root's home, whose folder is root's
// alone).
const QString programFile =
    qEnvironmentVariable("LIGHTNESS_PROGRAM", QStringLiteral(LIGHTNESS_EXECUTABLE));
const QString fixtures = qEnvironmentVariable(
    "LIGHTNESS_FIXTURES", QStringLiteral(LIGHTNESS_TESTS_DIR "/report_fixtures"));
const QStringList reportFiles{
    QStringLiteral("group_summary.tsv"), QStringLiteral("group_summary.json"),
    QStringLiteral("group_summary.svg"), QStringLiteral("group_summary.png")};
const QColor groupColour(0, 0, 0);
const QString usedRun = QStringLiteral("sub-P03_ses-S1_task-lightness_run-1_beh");

struct Outcome
{
    int status = -1;
    QString out;
    QString errors;
};

// The program on a machine without a display: no DISPLAY, no platform asked for.
Outcome report(const QStringList &arguments)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    program.setProcessEnvironment(environment);
    program.start(programFile, arguments);
    Outcome outcome;
    if (!program.waitForFinished(60000) || program.exitStatus() != QProcess::NormalExit)
        return outcome;
    outcome.status = program.exitCode();
    outcome.out = QString::fromLocal8Bit(program.readAllStandardOutput());
    outcome.errors = QString::fromLocal8Bit(program.readAllStandardError());
    return outcome;
}

// A copy of the fixtures, or of the named ones, into `to`.
bool copyFixtures(const QString &to, const QStringList &names = {})
{
    QDirIterator files(fixtures, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = QDir(fixtures).relativeFilePath(path);
        if (!names.isEmpty() && !names.contains(QFileInfo(path).completeBaseName()))
            continue;
        const QString copy = QDir(to).filePath(relative);
        if (!QDir().mkpath(QFileInfo(copy).path()) || !QFile::copy(path, copy))
            return false;
    }
    return true;
}

QList<QStringList> rowsOf(const QByteArray &tsv)
{
    QList<QStringList> rows;
    for (const QString &line : QString::fromUtf8(tsv).split(u'\n', Qt::SkipEmptyParts))
        rows << line.split(u'\t');
    return rows;
}

} // namespace

class TestGroupReport : public QObject
{
    Q_OBJECT

private slots:
    void tableAgreesWithAnIndependentComputation();
    void pictureHasOneMarkPerObserversPse();
    void nothingToReport_data();
    void nothingToReport();
    void failedReportLeavesTheEarlierOneWhole();
    void failedRenamePutsTheEarlierReportBack_data();
    void failedRenamePutsTheEarlierReportBack();
    void unreadablePathsAreNamed_data();
    void unreadablePathsAreNamed();
    void copiesOfARunCountOnce_data();
    void copiesOfARunCountOnce();
    void endlessLineIsLeftOutWithoutHoldingIt();
};

void TestGroupReport::tableAgreesWithAnIndependentComputation()
{
    QTemporaryDir out;
    const Outcome outcome =
        report({QStringLiteral("--report"), fixtures, QStringLiteral("--out"), out.path()});
    QVERIFY2(outcome.status == 0, qPrintable(outcome.errors));
    QVERIFY2(outcome.out.contains(QStringLiteral("5 ファイルを使い、2 ファイルを除外しました")),
             qPrintable(outcome.out));
    // Each file left out is named with its reason.
    QVERIFY2(outcome.errors.contains(QStringLiteral("sub-P04_ses-S1_task-lightness_run-1_beh.tsv: "
                                                    "このプログラムの列がありません")),
             qPrintable(outcome.errors));
    QVERIFY2(outcome.errors.contains(QStringLiteral("sub-P05_ses-S1_task-lightness_run-1_beh.tsv: "
                                                    "サイドカー")),
             qPrintable(outcome.errors));
    QStringList written = QDir(out.path()).entryList(QDir::Files | QDir::Hidden);
    written.sort();
    QStringList four = reportFiles;
    four.sort();
    QCOMPARE(written, four); // and nothing left beside them

    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(LIGHTNESS_TESTS_DIR "/group_summary.py"), fixtures});
    QVERIFY(python.waitForFinished(20000));
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
    const QList<QStringList> expected = rowsOf(python.readAllStandardOutput());
    const QList<QStringList> table = rowsOf(readFile(out.filePath(reportFiles[0])));
    QCOMPARE(table.size(), expected.size());
    QCOMPARE(expected.size(), 1 + 7 + 4); // the header, observers × conditions, conditions
    for (qsizetype row = 0; row < expected.size(); ++row) {
        QCOMPARE(table[row].size(), expected[row].size());
        for (qsizetype field = 0; field < expected[row].size(); ++field) {
            // Python's "%.3f" rounds as R and pandas print: the program's figures print the same.
            const QString where =
                QStringLiteral("row %1 column %2: %3, not %4")
                    .arg(row)
                    .arg(expected[0][field], table[row][field], expected[row][field]);
            QVERIFY2(table[row][field] == expected[row][field], qPrintable(where));
        }
    }
    // Every column is described, and the counts are kept.
    const QJsonObject dictionary =
        QJsonDocument::fromJson(readFile(out.filePath(reportFiles[1]))).object();
    for (const QString &column : expected[0])
        QVERIFY2(dictionary[column].toObject().contains(QStringLiteral("Description")),
                 qPrintable(column));
    QCOMPARE(dictionary[QStringLiteral("FilesUsed")].toInt(), 5);
    QCOMPARE(dictionary[QStringLiteral("FilesLeftOut")].toInt(), 2);
}

void TestGroupReport::pictureHasOneMarkPerObserversPse()
{
    QTemporaryDir out;
    const Outcome outcome =
        report({QStringLiteral("--report"), fixtures, QStringLiteral("--out"), out.path()});
    QVERIFY2(outcome.status == 0, qPrintable(outcome.errors));
    const QList<QStringList> rows = rowsOf(readFile(out.filePath(reportFiles[0])));
    const SvgPicture svg = readSvgMarks(out.filePath(reportFiles[2]));
    QVERIFY2(svg.error.isEmpty(), qPrintable(svg.error));
    const QImage png(out.filePath(reportFiles[3]));
    QCOMPARE(QSizeF(png.size()), svg.size);

    // The conditions in the order of the group's rows; each observer's PSE and the group's mean.
    QStringList conditions;
    QList<QPair<int, double>> observers, groups;
    const qsizetype pse = rows[0].indexOf(QStringLiteral("pse"));
    const qsizetype square = rows[0].indexOf(QStringLiteral("test_square"));
    for (const QStringList &row : rows.mid(1)) {
        if (row[0] == QStringLiteral("group"))
            conditions << row[1] + row[2] + row[3];
    }
    for (const QStringList &row : rows.mid(1)) {
        const int column = int(conditions.indexOf(row[1] + row[2] + row[3]));
        (row[0] == QStringLiteral("group") ? groups : observers)
            << qMakePair(column, row[pse].toDouble());
    }
    QCOMPARE(conditions.size(), 4);
    QList<SvgMark> dots, means;
    for (const SvgMark &mark : svg.marks) {
        if (svg.frame.contains(mark.centre))
            (mark.fill == groupColour ? means : dots) << mark;
    }
    for (const auto &[plotted, expected] : {qMakePair(dots, observers), qMakePair(means, groups)}) {
        QCOMPARE(plotted.size(), expected.size()); // one mark per dot
        QList<QPair<int, double>> seen;
        for (const SvgMark &mark : plotted) {
            const int column = svg.columnAt(mark.centre.x(), int(conditions.size()));
            const auto at = std::find_if(expected.begin(), expected.end(), [&](const auto &e) {
                return e.first == column &&
                       std::abs(svg.yOfGreyLevel(e.second) - mark.centre.y()) < 0.01;
            });
            QVERIFY2(
                at != expected.end(),
                qPrintable(
                    QStringLiteral("a mark at %1, %2").arg(mark.centre.x()).arg(mark.centre.y())));
            seen << *at;
            QCOMPARE(png.pixelColor(mark.centre.toPoint()), mark.fill);
        }
        // Two observers with the same PSE would still be two marks: none is counted twice here.
        std::sort(seen.begin(), seen.end());
        QCOMPARE(std::adjacent_find(seen.begin(), seen.end()), seen.end());
    }
    // The test square marked in each column: seen at its right end, clear of the marks.
    for (int column = 0; column < conditions.size(); ++column) {
        const double value = rows[rows.size() - conditions.size() + column][square].toDouble();
        const double x = svg.frame.left() + (column + 0.9) * svg.frame.width() / 4;
        QCOMPARE(png.pixelColor(QPointF(x, svg.yOfGreyLevel(value)).toPoint()), QColor(213, 94, 0));
    }
}

void TestGroupReport::nothingToReport_data()
{
    QTest::addColumn<QStringList>("files"); // copied from the fixtures
    QTest::addColumn<QString>("message");
    QTest::newRow("empty folder") << QStringList{} << QStringLiteral("結果ファイル");
    QTest::newRow("only files that cannot be used")
        << QStringList{QStringLiteral("sub-P04_ses-S1_task-lightness_run-1_beh.tsv"),
                       QStringLiteral("sub-P04_ses-S1_task-lightness_run-1_beh.json"),
                       QStringLiteral("sub-P05_ses-S1_task-lightness_run-1_beh.tsv")}
        << QStringLiteral(
               "使える結果ファイルがありません（0 ファイルを使い、2 ファイルを除外しました）");
}

void TestGroupReport::nothingToReport()
{
    QFETCH(QStringList, files);
    QFETCH(QString, message);
    QTemporaryDir folder;
    for (const QString &file : files)
        QVERIFY(QFile::copy(QDir(fixtures).filePath(file), folder.filePath(file)));
    const Outcome outcome = report({QStringLiteral("--report"), folder.path()});
    QCOMPARE(outcome.status, 1);
    QVERIFY2(outcome.errors.contains(message), qPrintable(outcome.errors));
    for (const QString &file : reportFiles)
        QVERIFY(!QFileInfo::exists(folder.filePath(file)));
}

void TestGroupReport::failedReportLeavesTheEarlierOneWhole()
{
    const QString tiny = qEnvironmentVariable("LIGHTNESS_TINY_DIR");
    if (tiny.isEmpty())
        QSKIP("needs the tiny filesystem of with_small_filesystems.sh");
    const QDir into(tiny);
    for (const QString &file : reportFiles) {
        QFile earlier(into.filePath(file));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier report");
    }
    // Room for the new table and its dictionary, not for its pictures.
    QFile filler(into.filePath(QStringLiteral("filler")));
    QVERIFY(filler.open(QIODevice::WriteOnly));
    const qint64 room = QStorageInfo(tiny).bytesAvailable() - 16 * 1024;
    QVERIFY(room > 0);
    QCOMPARE(filler.write(QByteArray(room, 'x')), room);
    filler.close();

    const Outcome outcome =
        report({QStringLiteral("--report"), fixtures, QStringLiteral("--out"), tiny});
    QFile::remove(filler.fileName());
    QCOMPARE(outcome.status, 1);
    QVERIFY2(outcome.errors.contains(QStringLiteral("を書き込めません")),
             qPrintable(outcome.errors));
    for (const QString &file : reportFiles)
        QCOMPARE(readFile(into.filePath(file)), QByteArray("earlier report"));
    QCOMPARE(into.entryList(QDir::Files | QDir::Hidden).size(), reportFiles.size() + 1); // the BMP
}

void TestGroupReport::failedRenamePutsTheEarlierReportBack_data()
{
    // A folder where a file of the report goes: no rename puts a file there.
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<QString>("putBack"); // said of those renamed already
    QTest::newRow("the picture, renamed last")
        << reportFiles[3] << reportFiles.first(3).join(QStringLiteral("、"));
    QTest::newRow("the table, renamed first") << reportFiles[0] << QString();
}

void TestGroupReport::failedRenamePutsTheEarlierReportBack()
{
    QFETCH(QString, blocked);
    QFETCH(QString, putBack);
    QTemporaryDir out;
    const QDir into(out.path());
    for (const QString &file : reportFiles) {
        if (file == blocked) {
            QVERIFY(into.mkpath(file + QStringLiteral("/inside")));
            continue;
        }
        QFile earlier(into.filePath(file));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier report");
    }
    const Outcome outcome =
        report({QStringLiteral("--report"), fixtures, QStringLiteral("--out"), out.path()});
    QCOMPARE(outcome.status, 1);
    QVERIFY2(
        outcome.errors.contains(QStringLiteral("%1 を書き込めません").arg(into.filePath(blocked))),
        qPrintable(outcome.errors));
    for (const QString &file : reportFiles) {
        if (file != blocked)
            QCOMPARE(readFile(into.filePath(file)), QByteArray("earlier report"));
    }
    QVERIFY(QFileInfo(into.filePath(blocked + QStringLiteral("/inside"))).isDir());
    QCOMPARE(outcome.errors.contains(QStringLiteral("%1 は前の版に戻しました").arg(putBack)),
             !putBack.isEmpty());
    // Nothing left beside them: no new file, no second name of an old one.
    QCOMPARE(into.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
             reportFiles.size());
}

void TestGroupReport::unreadablePathsAreNamed_data()
{
    QTest::addColumn<QString>("kind"); // what is made, beside a run that can be read
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    QTest::newRow("link that leads nowhere")
        << "link" << QStringLiteral("sub-P09_ses-S1_task-lightness_run-1_beh.tsv")
        << QStringLiteral("リンクの先がありません");
    QTest::newRow("pipe named like a results file")
        << "pipe" << QStringLiteral("sub-P09_ses-S1_task-lightness_run-1_beh.tsv")
        << QStringLiteral("ファイルではありません");
    QTest::newRow("folder that cannot be opened")
        << "folder" << QStringLiteral("sub-P09") << QStringLiteral("フォルダを開けません");
}

// The folder that cannot be opened is for an ordinary user: root opens any. The CTest entry
// tst_group_report_as_user runs that case as one.
void TestGroupReport::unreadablePathsAreNamed()
{
    QFETCH(QString, kind);
    QFETCH(QString, path);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    QVERIFY(copyFixtures(folder.path(), {usedRun}));
    const QString where = folder.filePath(path);
    if (kind == QStringLiteral("link")) {
        QVERIFY(QFile::link(folder.filePath(QStringLiteral("gone.tsv")), where));
    } else if (kind == QStringLiteral("pipe")) {
        QCOMPARE(mkfifo(QFile::encodeName(where).constData(), 0600), 0);
    } else {
        QVERIFY(QDir().mkpath(where + QStringLiteral("/ses-S1/beh")));
        QVERIFY(QFile::setPermissions(where, {}));
        if (QDir(where).isReadable())
            QSKIP("this user opens every folder: tst_group_report_as_user runs this as another");
    }

    const Outcome outcome = report({QStringLiteral("--report"), folder.path()});
    QFile::setPermissions(where, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(outcome.status, 0);
    QVERIFY2(outcome.errors.contains(QStringLiteral("除外: %1: %2").arg(where, reason)),
             qPrintable(outcome.errors));
    QVERIFY2(outcome.out.contains(QStringLiteral("1 ファイルを使い、1 ファイルを除外しました")),
             qPrintable(outcome.out));
}

void TestGroupReport::copiesOfARunCountOnce_data()
{
    QTest::addColumn<QString>("copyFolder"); // beside the fixtures, which are the originals
    QTest::addColumn<int>("copyLines");      // of the results file; 0: all of them
    QTest::addColumn<bool>("startTimes");    // kept in the sidecars, or taken out of all
    QTest::addColumn<bool>("sameRun");
    QTest::newRow("whole copy in a backup folder") << "zz_backup" << 0 << true << true;
    QTest::newRow("copy made during the run, found first") << "aa_backup" << 5 << true << true;
    QTest::newRow("copy, sidecars without a start time") << "zz_backup" << 0 << false << true;
    QTest::newRow("another run of the same names, started at another time")
        << "pilot" << 0 << true << false;
}

void TestGroupReport::copiesOfARunCountOnce()
{
    QFETCH(QString, copyFolder);
    QFETCH(int, copyLines);
    QFETCH(bool, startTimes);
    QFETCH(bool, sameRun);
    const QString run = QStringLiteral("sub-P02_ses-S1_task-lightness_run-1_beh");
    QTemporaryDir originals, folder;
    QVERIFY(copyFixtures(originals.path()));
    QVERIFY(copyFixtures(folder.path()));
    QVERIFY(copyFixtures(QDir(folder.path()).filePath(copyFolder), {run}));
    const QString copy =
        QDir(folder.path()).filePath(copyFolder + u'/' + run + QStringLiteral(".tsv"));
    if (copyLines > 0) {
        const QByteArray rows = readFile(copy);
        QFile shorter(copy);
        QVERIFY(shorter.open(QIODevice::WriteOnly));
        shorter.write(rows.split('\n').first(copyLines).join('\n') + '\n');
    }
    QDirIterator sidecars(folder.path(), {QStringLiteral("*.json")}, QDir::Files,
                          QDirIterator::Subdirectories);
    while (sidecars.hasNext()) {
        const QString path = sidecars.next();
        QJsonObject sidecar = QJsonDocument::fromJson(readFile(path)).object();
        if (!startTimes)
            sidecar.remove(QStringLiteral("StartTime"));
        else if (!sameRun && path.contains(copyFolder))
            sidecar.insert(QStringLiteral("StartTime"),
                           QStringLiteral("2026-12-01T09:00:00.000+09:00"));
        else
            continue;
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(sidecar).toJson());
    }

    QTemporaryDir alone, out;
    const Outcome fixturesAlone = report(
        {QStringLiteral("--report"), originals.path(), QStringLiteral("--out"), alone.path()});
    const Outcome outcome =
        report({QStringLiteral("--report"), folder.path(), QStringLiteral("--out"), out.path()});
    QCOMPARE(fixturesAlone.status, 0);
    QCOMPARE(outcome.status, 0);
    if (!sameRun) {
        QVERIFY2(outcome.out.contains(QStringLiteral("6 ファイルを使い、2 ファイルを除外しました")),
                 qPrintable(outcome.out));
        return;
    }
    QVERIFY2(outcome.out.contains(QStringLiteral("5 ファイルを使い、3 ファイルを除外しました")),
             qPrintable(outcome.out));
    // The copy is named (one with fewer rows, even where it was found first), and the report is
    // that of the originals alone.
    QVERIFY2(outcome.errors.contains(QStringLiteral("除外: %1: ").arg(copy)) &&
                 outcome.errors.contains(QStringLiteral("と同じランの写しです")),
             qPrintable(outcome.errors));
    QCOMPARE(readFile(out.filePath(reportFiles[0])), readFile(alone.filePath(reportFiles[0])));
}

void TestGroupReport::endlessLineIsLeftOutWithoutHoldingIt()
{
    // A run whose second line goes on for 256 MiB of zero bytes: a hole in the file, which takes
    // no room on the disk.
    QTemporaryDir folder;
    QVERIFY(copyFixtures(folder.path(), {usedRun}));
    const QString damaged =
        folder.filePath(QStringLiteral("sub-P08_ses-S1_task-lightness_run-1_beh"));
    QVERIFY(QFile::copy(folder.filePath(usedRun + QStringLiteral(".json")),
                        damaged + QStringLiteral(".json")));
    QByteArray sidecar = readFile(damaged + QStringLiteral(".json"));
    sidecar.replace("\"P03\"", "\"P08\"");
    QFile sidecarFile(damaged + QStringLiteral(".json"));
    QVERIFY(sidecarFile.open(QIODevice::WriteOnly) && sidecarFile.write(sidecar) > 0);
    sidecarFile.close();
    QFile results(damaged + QStringLiteral(".tsv"));
    QVERIFY(results.open(QIODevice::WriteOnly));
    results.write(readFile(folder.filePath(usedRun + QStringLiteral(".tsv"))).split('\n').first());
    results.write("\n");
    QVERIFY(results.resize(256 * 1024 * 1024));
    QVERIFY(results.seek(results.size()));
    results.write("\n");
    results.close();

    // The largest memory of the program, as its parent sees it when it ends.
    const auto largestMemory = [](const QString &folder, QString *errors) {
        QProcess python;
        python.start(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import resource, subprocess, sys\n"
                            "ended = subprocess.run(sys.argv[1:], capture_output=True)\n"
                            "sys.stderr.buffer.write(ended.stderr)\n"
                            "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)"),
             programFile, QStringLiteral("--report"), folder});
        python.waitForFinished(120000);
        *errors = QString::fromLocal8Bit(python.readAllStandardError());
        return python.readAllStandardOutput().trimmed().toLongLong(); // KiB
    };
    QTemporaryDir undamaged;
    QVERIFY(copyFixtures(undamaged.path(), {usedRun}));
    QString errors;
    const qint64 ordinary = largestMemory(undamaged.path(), &errors);
    const qint64 largest = largestMemory(folder.path(), &errors);
    QVERIFY2(errors.contains(QStringLiteral("除外: %1.tsv: 2 行目").arg(damaged)),
             qPrintable(errors));
    QVERIFY2(largest - ordinary < 64 * 1024,
             qPrintable(QStringLiteral("%1 KiB, not %2").arg(largest).arg(ordinary)));
}

QTEST_GUILESS_MAIN(TestGroupReport)
#include "tst_group_report.moc"

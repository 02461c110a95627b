// The group report, through the built program without a display: its table against an independent
// computation with Python's statistics module, its picture with one mark per observer's PSE (the
// SVG read by Python's xml.etree, the PNG's pixels), folders with nothing to report, and an
// earlier report that a failed one leaves whole.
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

namespace {

const QString fixtures = QStringLiteral(LIGHTNESS_TESTS_DIR "/report_fixtures");
const QStringList reportFiles{
    QStringLiteral("group_summary.tsv"), QStringLiteral("group_summary.json"),
    QStringLiteral("group_summary.svg"), QStringLiteral("group_summary.png")};
const QColor observerColour(86, 180, 233);
const QColor groupColour(0, 0, 0);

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
    program.start(QStringLiteral(LIGHTNESS_EXECUTABLE), arguments);
    Outcome outcome;
    if (!program.waitForFinished(60000) || program.exitStatus() != QProcess::NormalExit)
        return outcome;
    outcome.status = program.exitCode();
    outcome.out = QString::fromLocal8Bit(program.readAllStandardOutput());
    outcome.errors = QString::fromLocal8Bit(program.readAllStandardError());
    return outcome;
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
            bool numbers = false, read = false;
            const double want = expected[row][field].toDouble(&numbers);
            const double got = table[row][field].toDouble(&read);
            const QString where =
                QStringLiteral("row %1 column %2: %3, not %4")
                    .arg(row)
                    .arg(expected[0][field], table[row][field], expected[row][field]);
            if (numbers && read)
                QVERIFY2(std::abs(got - want) < 0.0011, qPrintable(where));
            else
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
    for (const auto &[colour, expected] :
         {qMakePair(observerColour, observers), qMakePair(groupColour, groups)}) {
        const QList<SvgMark> plotted = svg.plotted(colour);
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
            QCOMPARE(png.pixelColor(mark.centre.toPoint()), colour);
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

QTEST_GUILESS_MAIN(TestGroupReport)
#include "tst_group_report.moc"

// Design files: what a table sets, in either separator; and for every mistake in one, a message
// that names the file, the line and the column.

#include "design/design_file.h"
#include "platform/failure.h"

#include <QTemporaryDir>
#include <QTest>

class TestDesignFile : public QObject
{
    Q_OBJECT

private slots:
    void readsWhatTheTableSets();
    void commaSeparatedWithQuotes();
    void mistakesAreNamed_data();
    void mistakesAreNamed();
    void unreadableFile();
};

void TestDesignFile::readsWhatTheTableSets()
{
    // A spreadsheet's export: byte-order mark, CRLF line ends, columns in any order, a blank
    // line at the end; empty cells and n/a leave the field as the window has it.
    const QByteArray table = "\xEF\xBB\xBF"
                             "order\ttest_square\tcondition\tside\r\n"
                             "ascending\t140\tlow\t60\r\n"
                             "descending\t\tn/a\tn/a\r\n"
                             "\r\n";
    const DesignFile design = parseDesign(QStringLiteral("d.tsv"), table);
    QCOMPARE(design.rows.size(), 2);
    QCOMPARE(design.rows[0].line, 2);
    QCOMPARE(design.rows[0].order, PresentationOrder::Ascending);
    QCOMPARE(design.rows[0].testSquare, 140);
    QCOMPARE(design.rows[0].condition, QStringLiteral("low"));
    QCOMPARE(design.rows[0].side, 60);
    QVERIFY(!design.rows[0].testSurround);
    QCOMPARE(design.rows[1].line, 3);
    QCOMPARE(design.rows[1].order, PresentationOrder::Descending);
    QVERIFY(!design.rows[1].testSquare);
    QVERIFY(design.rows[1].condition.isEmpty());
    QVERIFY(!design.rows[1].side);
    // The SHA-256 of the bytes, as `sha256sum` prints it.
    QCOMPARE(design.sha256.size(), 64);
    QCOMPARE(parseDesign(QStringLiteral("d.tsv"), table + ' ').sha256 == design.sha256, false);
}

void TestDesignFile::commaSeparatedWithQuotes()
{
    const QByteArray table = "condition,test_surround,ascending_start,descending_start\n"
                             "\"dark, small\",-20,+5,250\n"
                             "\"say \"\"hi\"\"\",255,0,255\n";
    const DesignFile design = parseDesign(QStringLiteral("design.CSV"), table);
    QCOMPARE(design.rows.size(), 2);
    QCOMPARE(design.rows[0].condition, QStringLiteral("dark, small"));
    QCOMPARE(design.rows[0].testSurround, -20);
    QCOMPARE(design.rows[0].ascendingStart, 5);
    QCOMPARE(design.rows[0].descendingStart, 250);
    QCOMPARE(design.rows[1].condition, QStringLiteral("say \"hi\""));
}

void TestDesignFile::mistakesAreNamed_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QString>("message");
    const QString at = QStringLiteral("設計ファイル d.tsv の ");

    QTest::newRow("unknown column") << QByteArray("test_square\tbrightness\n140\t3\n")
                                    << at + QStringLiteral("1 行目、列 brightness: 知らない列です");
    QTest::newRow("a column twice") << QByteArray("side\tside\n1\t2\n")
                                    << at + QStringLiteral("1 行目、列 side: 同じ列が二つあります");
    QTest::newRow("a fraction") << QByteArray("side\ttest_square\n60\t140\n60\t1.5\n")
                                << at + QStringLiteral(
                                            "3 行目、列 test_square: 整数ではありません: '1.5'");
    QTest::newRow("letters") << QByteArray("side\nabc\n")
                             << at + QStringLiteral("2 行目、列 side: 整数ではありません: 'abc'");
    QTest::newRow("a blank after the number")
        << QByteArray("side\n60 \n")
        << at + QStringLiteral("2 行目、列 side: 整数ではありません: '60 '");
    QTest::newRow("hexadecimal") << QByteArray("side\n$3C\n")
                                 << at + QStringLiteral(
                                             "2 行目、列 side: 整数ではありません: '$3C'");
    QTest::newRow("beyond 32 bits")
        << QByteArray("side\n2147483648\n")
        << at + QStringLiteral("2 行目、列 side: 整数ではありません: '2147483648'");
    QTest::newRow("unknown order")
        << QByteArray("order\nup\n")
        << at + QStringLiteral("2 行目、列 order: ascending か descending");
    QTest::newRow("a field too few")
        << QByteArray("side\torder\n60\n")
        << at + QStringLiteral("2 行目: 値が 1 個あります。見出しの列は 2 個です");
    QTest::newRow("header only") << QByteArray("side\torder\n")
                                 << QStringLiteral("設計ファイル d.tsv に試行の行がありません");
    QTest::newRow("empty file") << QByteArray()
                                << at + QStringLiteral("1 行目: 見出しの行がありません");
}

void TestDesignFile::mistakesAreNamed()
{
    QFETCH(QByteArray, table);
    QFETCH(QString, message);
    try {
        (void)parseDesign(QStringLiteral("d.tsv"), table);
        QFAIL("accepted");
    } catch (const Failure &failure) {
        QVERIFY2(failure.message().startsWith(message), qPrintable(failure.message()));
    }
}

void TestDesignFile::unreadableFile()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("missing.tsv"));
    try {
        (void)readDesignFile(path);
        QFAIL("read");
    } catch (const Failure &failure) {
        QVERIFY2(failure.message().startsWith(
                     QStringLiteral("設計ファイル %1 を読めません: ").arg(path)),
                 qPrintable(failure.message()));
    }
}

QTEST_GUILESS_MAIN(TestDesignFile)
#include "tst_design_file.moc"

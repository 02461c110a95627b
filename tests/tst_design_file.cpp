// Design files: what a table sets, in either separator; and for every mistake in one, a message
// that names the file, the line and the column.

#include "app/interface_language.h"
#include "design/design_file.h"
#include "platform/failure.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// Hands small tables, as bytes, to parseDesign and compares either the rows it returns or the text
// of the Failure it throws. Where a test has a _data function, that function fills a table of
// named cases and Qt Test runs the test once for each, fetching the columns by name. The expected
// messages are Japanese except in countsAreSaidInEnglish, which switches the language and has to
// switch it back for the tests after it. The last pair goes through readDesignFile instead, with
// real files, since what it checks is decided before any table is parsed.
class TestDesignFile : public QObject
{
    Q_OBJECT

private slots:
    void readsWhatTheTableSets();
    void commaSeparatedWithQuotes();
    void valuesAtTheirLimits();
    void labelsAreKeptAsWritten();
    void blankRowsAreSkipped_data();
    void blankRowsAreSkipped();
    void mistakesAreNamed_data();
    void mistakesAreNamed();
    void countsAreSaidInEnglish_data();
    void countsAreSaidInEnglish();
    void longValuesAreNamedByTheirBeginning_data();
    void longValuesAreNamedByTheirBeginning();
    void stimuliInCandelas_data();
    void stimuliInCandelas();
    void whatCannotBeReadIsRefused_data();
    void whatCannotBeReadIsRefused();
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
    // The header has no test_surround column; the field stays unset just as an empty cell leaves
    // it.
    QVERIFY(!design.rows[0].testSurround);
    QCOMPARE(design.rows[1].line, 3);
    QCOMPARE(design.rows[1].order, PresentationOrder::Descending);
    QVERIFY(!design.rows[1].testSquare);
    // The cell holds n/a, which means no value: the label is empty, not the text n/a. The spelling
    // matters, as labelsAreKeptAsWritten keeps N/A and NA as labels.
    QVERIFY(design.rows[1].condition.isEmpty());
    QVERIFY(!design.rows[1].side);
    // The SHA-256 of the bytes, as `sha256sum` prints it.
    QCOMPARE(design.sha256.size(), 64);
    // The digest covers the file's bytes and not what was read from them: the added blank makes
    // one more blank line, which gives no row, and still the digest must differ.
    QCOMPARE(parseDesign(QStringLiteral("d.tsv"), table + ' ').sha256 == design.sha256, false);
}

void TestDesignFile::commaSeparatedWithQuotes()
{
    // Between quotes a comma is part of the value and a doubled quote stands for one. A plus sign
    // before a number is accepted, so +5 is read as 5.
    const QByteArray table = "condition,test_surround,ascending_start,descending_start\n"
                             "\"dark, small\",20,+5,250\n"
                             "\"say \"\"hi\"\"\",255,0,255\n";
    // The separator follows from the file name's ending, in capitals too: read as tab-separated,
    // this header would be refused as looking comma-separated.
    const DesignFile design = parseDesign(QStringLiteral("design.CSV"), table);
    QCOMPARE(design.rows.size(), 2);
    QCOMPARE(design.rows[0].condition, QStringLiteral("dark, small"));
    QCOMPARE(design.rows[0].testSurround, 20);
    QCOMPARE(design.rows[0].ascendingStart, 5);
    QCOMPARE(design.rows[0].descendingStart, 250);
    QCOMPARE(design.rows[1].condition, QStringLiteral("say \"hi\""));
}

void TestDesignFile::valuesAtTheirLimits()
{
    // Both ends of each range belong to it: 1 and 400 for the side, 0 and 255 for the greys. The
    // values just outside, such as side 0 and grey 256, are among the refused ones in
    // mistakesAreNamed_data.
    const QByteArray table = "side\ttest_surround\ttest_square\tcomparison_surround\t"
                             "ascending_start\tdescending_start\tcomparison_position\n"
                             "1\t0\t255\t0\t0\t255\tleft\n"
                             "400\t255\t0\t255\t255\t0\tright\n";
    const DesignFile design = parseDesign(QStringLiteral("d.tsv"), table);
    QCOMPARE(design.rows.size(), 2);
    QCOMPARE(design.rows[0].side, 1);
    QCOMPARE(design.rows[1].side, 400);
    QCOMPARE(design.rows[0].testSquare, 255);
    QCOMPARE(design.rows[1].testSurround, 255);
    QCOMPARE(design.rows[1].comparisonSurround, 255);
    // This row's ascending start, 255, lies above its descending start, 0. The two are checked
    // each for itself, and no order between them is asked for.
    QCOMPARE(design.rows[1].ascendingStart, 255);
    QCOMPARE(design.rows[1].descendingStart, 0);
    QCOMPARE(design.rows[0].comparisonPosition, ComparisonPosition::Left);
    QCOMPARE(design.rows[1].comparisonPosition, ComparisonPosition::Right);
}

void TestDesignFile::labelsAreKeptAsWritten()
{
    // What a reader of the results could take for something else is still a label.
    const QStringList labels{"NA", "null",     "\"quoted\"", "it's", "黒い 背景",
                             "01", " spaced ", "N/A",        "TRUE", "😀"};
    QByteArray table = "condition\n";
    for (const QString &label : labels)
        table += label.toUtf8() + '\n';
    // In a tab-separated file a quote is a character like others, so "quoted" keeps its own; in a
    // .csv they would be taken off. Blanks around a label are kept as well.
    const DesignFile design = parseDesign(QStringLiteral("d.tsv"), table);
    // The size is compared first because a failed QCOMPARE leaves the test, so the loop below
    // cannot index past the last row.
    QCOMPARE(design.rows.size(), labels.size());
    for (qsizetype i = 0; i < labels.size(); ++i)
        QCOMPARE(design.rows[i].condition, labels[i]);
}

void TestDesignFile::blankRowsAreSkipped_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("table");
    QTest::newRow("tab-separated, only tabs")
        << "d.tsv" << QByteArray("side\torder\n\t\n60\tascending\n\t\n");
    QTest::newRow("comma-separated, only commas")
        << "d.csv" << QByteArray("side,order\n,\n60,ascending\n,\n");
    QTest::newRow("comma-separated, only quoted empty cells")
        << "d.csv" << QByteArray("side,order\n\"\",\"\"\n60,ascending\n\n");
    // Three blanks are a single value under a header of two columns. Unless the line is found
    // blank before its values are counted, it would be refused for having one value too few.
    QTest::newRow("only blanks") << "d.tsv" << QByteArray("side\torder\n   \n60\tascending\n");
}

void TestDesignFile::blankRowsAreSkipped()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, table);
    const DesignFile design = parseDesign(path, table);
    QCOMPARE(design.rows.size(), 1);
    // A skipped line still counts, so that the line number in a later message is the one an editor
    // shows.
    QCOMPARE(design.rows[0].line, 3);
    QCOMPARE(design.rows[0].side, 60);
}

void TestDesignFile::mistakesAreNamed_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QString>("message"); // what the message starts with
    // After this beginning comes the line, and then the place in one of two forms: the column's
    // name where a value is wrong, or the character's number where the text itself cannot be used.
    const QString at = QStringLiteral("設計ファイル d.tsv の ");
    const QString csvAt = QStringLiteral("設計ファイル d.csv の ");
    const QString tsv = QStringLiteral("d.tsv");
    const QString csv = QStringLiteral("d.csv");

    QTest::newRow("unknown column") << tsv << QByteArray("test_square\tbrightness\n140\t3\n")
                                    << at + QStringLiteral("1 行目、列 brightness: 知らない列です");
    QTest::newRow("a column twice") << tsv << QByteArray("side\tside\n1\t2\n")
                                    << at + QStringLiteral("1 行目、列 side: 同じ列が二つあります");
    // There is no name to show here, so the message gives the column's place, counted from 1.
    QTest::newRow("an empty column name")
        << tsv << QByteArray("side\t\torder\n60\t1\tascending\n")
        << at + QStringLiteral("1 行目、2 列目: 列の名前が空です");
    QTest::newRow("a fraction") << tsv << QByteArray("side\ttest_square\n60\t140\n60\t1.5\n")
                                << at + QStringLiteral(
                                            "3 行目、列 test_square: 整数ではありません: '1.5'");
    QTest::newRow("letters") << tsv << QByteArray("side\nabc\n")
                             << at + QStringLiteral("2 行目、列 side: 整数ではありません: 'abc'");
    // Numbers are not trimmed. The quotes around the value in the message make the blank after 60
    // visible.
    QTest::newRow("a blank after the number")
        << tsv << QByteArray("side\n60 \n")
        << at + QStringLiteral("2 行目、列 side: 整数ではありません: '60 '");
    QTest::newRow("hexadecimal") << tsv << QByteArray("side\n$3C\n")
                                 << at + QStringLiteral(
                                             "2 行目、列 side: 整数ではありません: '$3C'");
    // This is 2 to the power of 31, one more than a signed 32-bit integer can hold. Such a value
    // is refused as no integer, while 100000, which fits, is refused further down with the range
    // that is allowed.
    QTest::newRow("beyond 32 bits")
        << tsv << QByteArray("side\n2147483648\n")
        << at + QStringLiteral("2 行目、列 side: 整数ではありません: '2147483648'");
    QTest::newRow("unknown order")
        << tsv << QByteArray("order\nup\n")
        << at + QStringLiteral("2 行目、列 order: ascending か descending");
    QTest::newRow("unknown comparison position")
        << tsv << QByteArray("comparison_position\nmiddle\n")
        << at + QStringLiteral("2 行目、列 comparison_position: left か right のどちらかです: "
                               "'middle'");

    // Values the stimuli cannot show.
    QTest::newRow("grey past white")
        << tsv << QByteArray("test_square\n300\n")
        << at + QStringLiteral("2 行目、列 test_square: 0〜255 の整数です: '300'");
    QTest::newRow("grey below black")
        << tsv << QByteArray("test_surround\n-5\n")
        << at + QStringLiteral("2 行目、列 test_surround: 0〜255 の整数です: '-5'");
    QTest::newRow("comparison surround past white")
        << tsv << QByteArray("comparison_surround\n256\n")
        << at + QStringLiteral("2 行目、列 comparison_surround: 0〜255 の整数です: '256'");
    QTest::newRow("ascending start past white")
        << tsv << QByteArray("ascending_start\n1400\n")
        << at + QStringLiteral("2 行目、列 ascending_start: 0〜255 の整数です: '1400'");
    QTest::newRow("descending start below black")
        << tsv << QByteArray("descending_start\n-1\n")
        << at + QStringLiteral("2 行目、列 descending_start: 0〜255 の整数です: '-1'");
    QTest::newRow("no side") << tsv << QByteArray("side\n0\n")
                             << at + QStringLiteral("2 行目、列 side: 1〜400 の整数です: '0'");
    QTest::newRow("side past the stimulus")
        << tsv << QByteArray("side\n100000\n")
        << at + QStringLiteral("2 行目、列 side: 1〜400 の整数です: '100000'");

    // Rows and cells that do not fit the header.
    QTest::newRow("a value too few")
        << tsv << QByteArray("side\torder\n60\n")
        << at + QStringLiteral(
                    "2 行目: 値が 1 個あります。見出しの列は 2 個です: 列 order の値がありません");
    // Every column left without a value is named, not just the first: one value under three
    // columns leaves side and order.
    QTest::newRow("values too few")
        << tsv << QByteArray("condition\tside\torder\nx\n")
        << at + QStringLiteral("2 行目: 値が 1 個あります。見出しの列は 3 個です: 列 side, order "
                               "の値がありません");
    QTest::newRow("a value too many")
        << tsv << QByteArray("side\n60\t70\n")
        << at + QStringLiteral(
                    "2 行目: 値が 2 個あります。見出しの列は 1 個です: 2 列目の値 '70' には列"
                    "がありません");
    // Characters are counted from 1 along the line, and the place is that of the opening quote: 6,
    // 0 and the comma come before it, so it is the 4th.
    QTest::newRow("an unclosed quote")
        << csv << QByteArray("side,condition\n60,\"dark, small\n")
        << csvAt + QStringLiteral("2 行目 4 文字目: 引用符 \" が閉じていません");
    QTest::newRow("a line break in a quoted label")
        << csv << QByteArray("condition,side\n\"two\nlines\",60\n")
        << csvAt + QStringLiteral("2 行目 1 文字目: 引用符 \" が閉じていません");
    QTest::newRow("tab-separated text named .csv")
        << csv << QByteArray("side\torder\n60\tascending\n")
        << csvAt + QStringLiteral("1 行目: タブ区切りのようです");
    QTest::newRow("comma-separated text named .tsv")
        << tsv << QByteArray("side,order\n60,ascending\n")
        << at + QStringLiteral("1 行目: カンマ区切りのようです");
    QTest::newRow("semicolon-separated text named .csv, as Excel saves it in Europe")
        << csv << QByteArray("condition;side\ndark;60\n")
        << csvAt +
               QStringLiteral("1 行目: セミコロン (;) 区切りのようです。カンマ区切りで保存し直し"
                              "てください（Excel は Windows の「地域」の設定にある「リストの区"
                              "切り記号」で区切ります。それを , にしてから「CSV UTF-8」で保存し"
                              "ます）");
    // The advice depends on the file's name: this file must also be renamed to .csv, which the
    // case above already is.
    QTest::newRow("semicolon-separated text named .tsv")
        << tsv << QByteArray("condition;side\ndark;60\n")
        << at + QStringLiteral("1 行目: セミコロン (;) 区切りのようです。カンマ区切りで保存し直し、"
                               "ファイル名を .csv にしてください");
    QTest::newRow("header only") << tsv << QByteArray("side\torder\n")
                                 << QStringLiteral("設計ファイル d.tsv に試行の行がありません");
    QTest::newRow("only blank rows") << csv << QByteArray("side,order\n,\n,\n")
                                     << QStringLiteral("設計ファイル d.csv に試行の行がありません");
    QTest::newRow("empty file") << tsv << QByteArray()
                                << at + QStringLiteral("1 行目: 見出しの行がありません");

    // Characters that would break the results table.
    const QString control = QStringLiteral("タブ、改行、制御文字は値に使えません");
    // The opening quote counts as a character of the line: the quote is 1, the letter a is 2 and
    // the tab is 3. In a .csv a tab is no separator, so it is refused as a control character.
    QTest::newRow("a tab in a quoted label")
        << csv << QByteArray("condition,side\n\"a\tb\",60\n")
        << csvAt + QStringLiteral("2 行目 3 文字目: U+0009 があります。") + control;
    // A CR counts as part of the line's end just before the LF. Here it stands inside a line, as
    // the 3rd character.
    QTest::newRow("a CR in a label")
        << tsv << QByteArray("condition\tside\nab\rc\t60\n")
        << at + QStringLiteral("2 行目 3 文字目: U+000D があります。") + control;
    // The zero byte is appended on its own because a QByteArray made from a string literal ends at
    // the first zero.
    QTest::newRow("a NUL in a label")
        << tsv << QByteArray("condition\tside\nab") + '\0' + "c\t60\n"
        << at + QStringLiteral("2 行目 3 文字目: U+0000 があります。") + control;
    // Places are counted in characters and not in bytes: the Japanese one takes three bytes in
    // UTF-8, and the escape after it is still the 2nd character.
    QTest::newRow("an escape after Japanese")
        << tsv << QByteArray("condition\n黒\x1b\n")
        << at + QStringLiteral("2 行目 2 文字目: U+001B があります。") + control;
    QTest::newRow("a C1 control") << tsv << QByteArray("condition\na\xC2\x85\n")
                                  << at + QStringLiteral("2 行目 2 文字目: U+0085 があります。") +
                                         control;
    QTest::newRow("a line separator")
        << tsv << QByteArray("condition\na\xE2\x80\xA8\n")
        << at + QStringLiteral("2 行目 2 文字目: U+2028 があります。") + control;
    // The literal is in two parts because a hexadecimal escape takes in all the hexadecimal digits
    // that follow, and d and e are such digits. The same holds for the split literals below.
    QTest::newRow("a control character in the header")
        << tsv
        << QByteArray("si\x7f"
                      "de\n60\n")
        << at + QStringLiteral("1 行目 3 文字目: U+007F があります。") + control;
    // Characters that are not seen: labels that look identical would be two conditions.
    const QString invisible = QStringLiteral(
        "があります。見えない書式文字（幅のない空白、文字の向きを変える文字など）は値"
        "に使えません");
    QTest::newRow("a zero-width space in a label")
        << tsv << QByteArray("condition\tside\ndark\xE2\x80\x8B\t60\n")
        << at + QStringLiteral("2 行目 5 文字目: U+200B ") + invisible;
    // Before the override come 6, 0, the comma and the opening quote, which makes it the 5th
    // character.
    QTest::newRow("a right-to-left override in a quoted label")
        << csv
        << QByteArray("side,condition\n60,\"\xE2\x80\xAE"
                      "dark\"\n")
        << csvAt + QStringLiteral("2 行目 5 文字目: U+202E ") + invisible;
    // A byte-order mark is dropped at the very start of the file, as in readsWhatTheTableSets;
    // anywhere else it is an invisible character like the others here.
    QTest::newRow("a byte-order mark inside a label")
        << tsv << QByteArray("condition\n\xE9\xBB\x92\xEF\xBB\xBF\n")
        << at + QStringLiteral("2 行目 2 文字目: U+FEFF ") + invisible;
    QTest::newRow("a soft hyphen in the header")
        << tsv
        << QByteArray("con\xC2\xAD"
                      "dition\nx\n")
        << at + QStringLiteral("1 行目 4 文字目: U+00AD ") + invisible;
    // The emoji takes two units in UTF-16 but counts as one character, so the tag after it is the
    // 2nd and not the 3rd.
    QTest::newRow("a language tag after an emoji")
        << tsv << QByteArray("condition\n\xF0\x9F\x98\x80\xF3\xA0\x80\x81\n")
        << at + QStringLiteral("2 行目 2 文字目: U+E0001 ") + invisible;
    // Without a single LF the whole file is one line, so a line number would be of no use and the
    // message speaks of the file. A file whose lines end in LF gets the control character's
    // message instead.
    QTest::newRow("CR-only line ends")
        << tsv << QByteArray("side\r60\r")
        << QStringLiteral("設計ファイル d.tsv の行末が CR だけです。行末を LF か CR LF にして保存"
                          "し直してください");

    // Text that is not UTF-8: where, and what to do.
    const QString notUtf8 = QStringLiteral("UTF-8 ではありません");
    const QString saveAsUtf8 =
        QStringLiteral("UTF-8 で保存し直してください（表計算ソフトなら「CSV UTF-8」で保存します）");
    // In UTF-8 the byte E9 opens a sequence of three, but a line feed follows. The place is that
    // of the byte that cannot be read: caf is read, so it is the 4th character.
    QTest::newRow("Latin-1") << tsv << QByteArray("condition\ncaf\xE9\n")
                             << at + QStringLiteral("2 行目 4 文字目: ") + notUtf8 +
                                    QStringLiteral("（バイト 0xE9）。") + saveAsUtf8;
    QTest::newRow("Shift-JIS") << csv << QByteArray("condition,side\n\x8D\x95,60\n")
                               << csvAt + QStringLiteral("2 行目 1 文字目: ") + notUtf8;
    // What comes before the bad byte is valid and is counted as one character, so the place is 2
    // although three bytes precede it.
    QTest::newRow("Shift-JIS after UTF-8") << tsv << QByteArray("condition\n白\x8D\x95\n")
                                           << at + QStringLiteral("2 行目 2 文字目: ") + notUtf8;
    // The first two bytes of a character that needs three: the place given is where the incomplete
    // character begins.
    QTest::newRow("cut off at the end") << tsv << QByteArray("condition\n\xE7\x99")
                                        << at + QStringLiteral("2 行目 1 文字目: ") + notUtf8;
    // These bytes have the form of a three-byte sequence but would give U+D800, half of a
    // surrogate pair, which UTF-8 does not allow.
    QTest::newRow("a surrogate") << tsv << QByteArray("condition\n\xED\xA0\x80\n")
                                 << at + QStringLiteral("2 行目 1 文字目: ") + notUtf8;
    const QString text = QStringLiteral("side\n60\n");
    QTest::newRow("UTF-16 with its mark")
        << tsv
        << QByteArray(
               QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom)(text))
        << QStringLiteral("設計ファイル d.tsv は UTF-16 で保存されています。") + saveAsUtf8;
    // No mark tells the encoding here. The text is all ASCII, so in big-endian UTF-16 each of its
    // characters has a zero byte in front.
    QTest::newRow("UTF-16 without a mark")
        << tsv << QByteArray(QStringEncoder(QStringConverter::Utf16BE)(text))
        << QStringLiteral("設計ファイル d.tsv は UTF-16 で保存されています");
}

void TestDesignFile::mistakesAreNamed()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, table);
    QFETCH(QString, message);
    // QFAIL marks the case failed and leaves the function, so a table that is accepted cannot
    // pass. An exception of another type is not caught here and fails the run.
    try {
        (void)parseDesign(path, table);
        QFAIL("accepted");
    } catch (const Failure &failure) {
        // The beginning is compared because some expected texts stop before the advice that
        // follows; the whole message is printed when the comparison fails.
        QVERIFY2(failure.message().startsWith(message), qPrintable(failure.message()));
    }
}

// Where a line's values do not fit the header, the English says both counts as English would,
// one of them included.
void TestDesignFile::countsAreSaidInEnglish_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QString>("message"); // all of it
    const QString at = QStringLiteral("Design file d.tsv, line 2: ");
    QTest::newRow("one value, two columns")
        << QByteArray("side\torder\n60\n")
        << at + QStringLiteral("The number of values (1) is not the header's number of columns "
                               "(2): no value is given for order");
    QTest::newRow("one value, three columns")
        << QByteArray("condition\tside\torder\nx\n")
        << at + QStringLiteral("The number of values (1) is not the header's number of columns "
                               "(3): no value is given for side, order");
    QTest::newRow("two values, one column")
        << QByteArray("side\n60\t70\n")
        << at + QStringLiteral("The number of values (2) is not the header's number of columns "
                               "(1): value '70' in place 2 has no column in the header");
}

void TestDesignFile::countsAreSaidInEnglish()
{
    QFETCH(QByteArray, table);
    QFETCH(QString, message);
    QVERIFY(speak(QStringLiteral("en")));
    // Set up once the switch has succeeded, and run on every way out, also when QCOMPARE leaves
    // early: the tests that follow expect Japanese.
    const auto inJapaneseAgain = qScopeGuard([] { (void)speak(QStringLiteral("ja")); });
    try {
        (void)parseDesign(QStringLiteral("d.tsv"), table);
        QFAIL("accepted");
    } catch (const Failure &failure) {
        QCOMPARE(failure.message(), message);
    }
}

void TestDesignFile::longValuesAreNamedByTheirBeginning_data()
{
    // A value of any length would be laid out whole in the box (minutes for a megabyte) and
    // printed whole on standard error: the message names its beginning and its length.
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QString>("message"); // all of it
    const QString at = QStringLiteral("設計ファイル d.tsv の ");
    // One byte for each character, so the length in the messages, 1048576, is 1024 times 1024.
    const QByteArray megabyte(1024 * 1024, 'x');
    const QString fifty(50, u'x');
    QTest::newRow("a megabyte in a number's cell")
        << "side\n" + megabyte + '\n'
        << at + QStringLiteral("2 行目、列 side: 整数ではありません: '%1…'（1048576 文字）")
                    .arg(fifty);
    // A column's name is shortened in the same way as a value, and the list of usable columns
    // after it stays whole.
    QTest::newRow("a megabyte as a column's name")
        << megabyte + "\n60\n"
        << at + QStringLiteral("1 行目、列 %1…（1048576 文字）: 知らない列です（使える列: "
                               "condition test_surround test_square comparison_surround side "
                               "order ascending_start descending_start comparison_position "
                               "test_surround_luminance test_square_luminance "
                               "comparison_surround_luminance）")
                    .arg(fifty);
    QTest::newRow("a megabyte without a column")
        << "side\n60\t" + megabyte + '\n'
        << at + QStringLiteral("2 行目: 値が 2 個あります。見出しの列は 1 個です: 2 列目の値 "
                               "'%1…'（1048576 文字） には列がありません")
                    .arg(fifty);
    // Fifty is the longest text shown whole: with exactly that many characters there is neither an
    // ellipsis nor a length.
    QTest::newRow("fifty characters, whole")
        << "order\n" + fifty.toUtf8() + '\n'
        << at + QStringLiteral("2 行目、列 order: ascending か descending のどちらかです: '%1'")
                    .arg(fifty);
    // Cut before a character that UTF-16 writes in two halves, never between them; counted once.
    QTest::newRow("an emoji where it is cut")
        << "order\n" + QByteArray(49, 'a') + "\xF0\x9F\x98\x80" + QByteArray(10, 'b') + '\n'
        << at + QStringLiteral("2 行目、列 order: ascending か descending のどちらかです: "
                               "'%1…'（60 文字）")
                    .arg(QString(49, u'a'));
}

// Compares whole messages, since the cut and the length after it are what matters. In the emoji's
// case 49 letters, the emoji and 10 letters make 60 characters but 61 UTF-16 units; a cut after 50
// units would split the emoji, so 49 letters are shown.
void TestDesignFile::longValuesAreNamedByTheirBeginning()
{
    QFETCH(QByteArray, table);
    QFETCH(QString, message);
    try {
        (void)parseDesign(QStringLiteral("d.tsv"), table);
        QFAIL("accepted");
    } catch (const Failure &failure) {
        QCOMPARE(failure.message(), message);
    }
}

void TestDesignFile::stimuliInCandelas_data()
{
    // A screen whose luminance is 1 + 0.4 × the grey level, measured at 0, 100 and 255.
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<bool>("withLuminanceTable");
    QTest::addColumn<int>("greyLevel");   // the test square's, where the row is read
    QTest::addColumn<QString>("mistake"); // what the message starts with, where it is not
    // A case that is to be read gives its grey level and no mistake. A case that is to be refused
    // gives the mistake, and its -1 is not compared with anything.
    const auto row = [](const char *name, const char *table, int grey, const QString &mistake = {},
                        bool withTable = true) {
        QTest::newRow(name) << QByteArray(table) << withTable << grey << mistake;
    };
    const QString at = QStringLiteral("設計ファイル d.tsv の ");
    // 1 + 0.4 × 48 = 20.2. Level 48 was not measured itself, so its luminance has to come from
    // those at 0 and 100.
    row("on a level", "test_square_luminance\n20.2\n", 48);
    row("halfway between two levels: the lower", "test_square_luminance\n20.4\n", 48);
    // Level 49 gives 20.6, which is 0.1 away, and level 48 gives 20.2, which is 0.3 away. The 20.4
    // of the case before is 0.2 from both.
    row("nearer the upper level", "test_square_luminance\n20.5\n", 49);
    row("the darkest", "test_square_luminance\n1\n", 0);
    row("the lightest", "test_square_luminance\n103\n", 255);
    // The ends of the table's range, 1 and 103, are accepted above; a value beyond them is refused
    // and not moved to the nearest end.
    row("darker than the screen", "test_square_luminance\n0.5\n", -1,
        at + "2 行目、列 test_square_luminance: 輝度表の範囲（1〜103 cd/m²）の外です: '0.5'");
    row("lighter than the screen", "test_square_luminance\n103.5\n", -1,
        at + "2 行目、列 test_square_luminance: 輝度表の範囲（1〜103 cd/m²）の外です");
    row("a decimal comma", "test_square_luminance\n20,2\n", -1,
        at + "2 行目、列 test_square_luminance: 0 以上の数（小数点は .）ではありません: '20,2'");
    row("both forms in one row", "test_square\ttest_square_luminance\n140\t20.2\n", -1,
        at + "2 行目: test_square と test_square_luminance の両方があります");
    // A cell with n/a gives no value, so the row has just one of the two forms. It is the row that
    // may not have both, not the header.
    row("both columns, one form a row", "test_square\ttest_square_luminance\nn/a\t20.2\n", 48);
    row("without a luminance table", "test_square_luminance\n20.2\n", -1,
        at + "1 行目、列 test_square_luminance: cd/m² の列は、--luminance", false);
}

void TestDesignFile::stimuliInCandelas()
{
    QFETCH(QByteArray, table);
    QFETCH(bool, withLuminanceTable);
    QFETCH(int, greyLevel);
    QFETCH(QString, mistake);
    // Made outside the try block, so that a failure in this table is not taken for the mistake a
    // case expects. It also has to outlive the call below, which gets its address.
    const LuminanceTable screen = parseLuminanceTable(
        QStringLiteral("screen.tsv"), "grey_level\tluminance\n0\t1\n100\t41\n255\t103\n");
    try {
        const DesignFile design =
            parseDesign(QStringLiteral("d.tsv"), table, withLuminanceTable ? &screen : nullptr);
        QVERIFY2(mistake.isEmpty(), "accepted");
        QCOMPARE(design.rows.first().testSquare, greyLevel);
    } catch (const Failure &failure) {
        // A case without an expected mistake needs the first condition: every message starts with
        // an empty text, so startsWith alone would let any failure pass.
        QVERIFY2(!mistake.isEmpty() && failure.message().startsWith(mistake),
                 qPrintable(failure.message()));
    }
}

void TestDesignFile::whatCannotBeReadIsRefused_data()
{
    QTest::addColumn<QString>("name"); // in a fresh folder, or an absolute path
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << "missing.tsv"
                             << "を読めません";
    QTest::newRow("a folder") << "folder.tsv"
                              << "普通のファイルではありません";
#ifdef Q_OS_UNIX
    // Opening a FIFO for reading normally waits until someone writes to it, so a check made after
    // a plain open would hang the test.
    QTest::newRow("a FIFO") << "fifo.tsv"
                            << "普通のファイルではありません";
    // Reading this device does not come to an end, and it has no size that would give that away.
    QTest::newRow("a device") << "/dev/zero"
                              << "普通のファイルではありません";
#endif
    QTest::newRow("too big") << "big.tsv"
                             << "大きすぎます（10 MiB まで）";
}

void TestDesignFile::whatCannotBeReadIsRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    QTemporaryDir folder;
    // An absolute name is used as it is; the others go into a folder that is removed with its
    // object. Nothing is made for missing.tsv.
    const QString path = name.startsWith(u'/') ? name : folder.filePath(name);
    if (name == QStringLiteral("folder.tsv"))
        QVERIFY(QDir(folder.path()).mkdir(name));
#ifdef Q_OS_UNIX
    if (name == QStringLiteral("fifo.tsv"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
    if (name == QStringLiteral("big.tsv")) {
        QFile big(path);
        QVERIFY(big.open(QIODevice::WriteOnly) && big.write("side\n60\n") == 8);
        // One byte past the limit: 10485761. The file begins as a valid table, and it is closed at
        // the end of this block, before it is read.
        QVERIFY(big.resize(10 * 1024 * 1024 + 1));
    }
    try {
        (void)readDesignFile(path);
        QFAIL("read");
    } catch (const Failure &failure) {
        // The message must name the file by its full path, and give the reason somewhere after
        // that.
        QVERIFY2(failure.message().startsWith(QStringLiteral("設計ファイル %1 ").arg(path)) &&
                     failure.message().contains(message),
                 qPrintable(failure.message()));
    }
}

QTEST_GUILESS_MAIN(TestDesignFile)
#include "tst_design_file.moc"

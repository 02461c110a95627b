// The screen's luminance table: what a good table gives, every mistake in one named with its file,
// line and column, the interpolation between measured levels and its inverse checked against
// values worked out by hand, and the table as the measurement writes it read back the same.

#include "luminance/luminance_table.h"
#include "platform/decimal_text.h"
#include "platform/failure.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using Points = QList<LuminancePoint>;
Q_DECLARE_METATYPE(Points)
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// Four measured levels, for the values below worked out by hand.
const QByteArray handTable = "grey_level\tluminance\n"
                             "0\t0.5\n"
                             "64\t10.5\n"
                             "128\t40.5\n"
                             "255\t120\n";

LuminanceTable table(const QByteArray &text)
{
    return parseLuminanceTable(QStringLiteral("t.tsv"), text);
}

} // namespace

class TestLuminanceTable : public QObject
{
    Q_OBJECT

private slots:
    void readsTheTable_data();
    void readsTheTable();
    void mistakesAreNamed_data();
    void mistakesAreNamed();
    void unreadableFile();
    void interpolatesBetweenMeasuredLevels_data();
    void interpolatesBetweenMeasuredLevels();
    void nearestGreyLevel_data();
    void nearestGreyLevel();
    void writtenTableReadsBackTheSame_data();
    void writtenTableReadsBackTheSame();
    void sidecarKeepsTheTable();
    void decimals_data();
    void decimals();
};

void TestLuminanceTable::readsTheTable_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Points>("points");
    QTest::newRow("tab-separated")
        << "t.tsv" << handTable << Points{{0, 0.5}, {64, 10.5}, {128, 40.5}, {255, 120}};
    // A spreadsheet's export: byte-order mark, CRLF line ends, a blank line at the end.
    QTest::newRow("comma-separated from a spreadsheet")
        << "t.CSV" << QByteArray("\xEF\xBB\xBFgrey_level,luminance\r\n0,0.31\r\n255,98.25\r\n\r\n")
        << Points{{0, 0.31}, {255, 98.25}};
    // A spreadsheet puts a cell in quotes where it likes, and always where it holds a comma.
    QTest::newRow("cells in quotes")
        << "t.csv" << QByteArray("\"grey_level\",luminance\n0,\"0.25\"\n\"255\",98\n")
        << Points{{0, 0.25}, {255, 98}};
    QTest::newRow("equal luminances: a flat stretch")
        << "t.tsv" << QByteArray("grey_level\tluminance\n0\t0\n10\t0\n255\t80\n")
        << Points{{0, 0}, {10, 0}, {255, 80}};
    QTest::newRow("no line end after the last row")
        << "t.tsv" << QByteArray("grey_level\tluminance\n0\t1\n255\t2") << Points{{0, 1}, {255, 2}};
}

void TestLuminanceTable::readsTheTable()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, text);
    QFETCH(Points, points);
    const LuminanceTable read = parseLuminanceTable(path, text);
    QCOMPARE(read.points, points);
    QCOMPARE(read.path, path);
    QCOMPARE(read.sha256, QString::fromLatin1(
                              QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex()));
}

void TestLuminanceTable::mistakesAreNamed_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    const auto row = [](const char *name, const char *text, const char *message,
                        const char *path = "t.tsv") {
        QTest::newRow(name) << QString::fromUtf8(path) << QByteArray(text)
                            << QStringLiteral("輝度表 %1 の ").arg(QString::fromUtf8(path)) +
                                   QString::fromUtf8(message);
    };
    row("empty file", "", "1 行目、1 列目（grey_level）: 見出しは grey_level です: ''");
    row("columns swapped", "luminance\tgrey_level\n255\t0\n",
        "1 行目、1 列目（grey_level）: 見出しは grey_level です: 'luminance'");
    row("no luminance column", "grey_level\n0\n255\n",
        "1 行目、2 列目（luminance）: 見出しは luminance です: ''");
    row("a third column", "grey_level\tluminance\tnote\n",
        "1 行目、3 列目: 見出しは grey_level と luminance の 2 列です: 'note'");
    row("tabs in a .csv", "grey_level\tluminance\n0\t1\n255\t2\n",
        "1 行目、1 列目（grey_level）: 見出しは grey_level です: 'grey_level\tluminance'", "t.csv");
    row("no rows", "grey_level\tluminance\n",
        "2 行目、1 列目（grey_level）: 行がありません。"
        "階調 0 から 255 までの行が要ります");
    row("one row", "grey_level\tluminance\n0\t0.5\n",
        "2 行目、1 列目（grey_level）: 最後の階調は 255 です: '0'");
    row("first level not 0", "grey_level\tluminance\n1\t0.5\n255\t100\n",
        "2 行目、1 列目（grey_level）: 最初の階調は 0 です: '1'");
    row("last level not 255", "grey_level\tluminance\n0\t0.5\n254\t100\n",
        "3 行目、1 列目（grey_level）: 最後の階調は 255 です: '254'");
    row("a level twice", "grey_level\tluminance\n0\t0.5\n128\t40\n128\t41\n255\t100\n",
        "4 行目、1 列目（grey_level）: 階調は前の行の 128 より大きくなければなりません: '128'");
    row("levels falling", "grey_level\tluminance\n0\t0.5\n128\t40\n64\t41\n255\t100\n",
        "4 行目、1 列目（grey_level）: 階調は前の行の 128 より大きくなければなりません: '64'");
    row("level as a fraction", "grey_level\tluminance\n0\t0.5\n12.5\t1\n255\t100\n",
        "3 行目、1 列目（grey_level）: 階調は 0〜255 の整数です: '12.5'");
    row("level past white", "grey_level\tluminance\n0\t0.5\n256\t100\n",
        "3 行目、1 列目（grey_level）: 階調は 0〜255 の整数です: '256'");
    row("negative level", "grey_level\tluminance\n-1\t0.5\n255\t100\n",
        "2 行目、1 列目（grey_level）: 階調は 0〜255 の整数です: '-1'");
    row("decimal comma", "grey_level\tluminance\n0\t0,5\n255\t100\n",
        "2 行目、2 列目（luminance）: 小数点は「,」ではなく「.」です（例 12.5）: '0,5'");
    row("decimal comma in a .csv, quoted as a spreadsheet saves it",
        "grey_level,luminance\n0,\"0,5\"\n255,100\n",
        "2 行目、2 列目（luminance）: 小数点は「,」ではなく「.」です（例 12.5）: '0,5'", "t.csv");
    row("a quote never closed", "grey_level,luminance\n0,\"0.5\n255,100\n",
        "2 行目、2 列目（luminance）: 引用符 \" が閉じていません", "t.csv");
    row("negative luminance", "grey_level\tluminance\n0\t-0.5\n255\t100\n",
        "2 行目、2 列目（luminance）: 輝度は 0 以上の数で、小数点は「.」です（例 12.5）: '-0.5'");
    row("luminance with an exponent", "grey_level\tluminance\n0\t0.5\n255\t1e2\n",
        "3 行目、2 列目（luminance）: 輝度は 0 以上の数で、小数点は「.」です（例 12.5）: '1e2'");
    row("empty luminance", "grey_level\tluminance\n0\t\n255\t100\n",
        "2 行目、2 列目（luminance）: 輝度は 0 以上の数で、小数点は「.」です（例 12.5）: ''");
    row("luminance missing", "grey_level\tluminance\n0\n255\t100\n",
        "2 行目、2 列目（luminance）: 輝度の値がありません");
    row("a third value", "grey_level\tluminance\n0\t0.5\t1\n255\t100\n",
        "2 行目、3 列目: 値が 3 個あります。grey_level と luminance の 2 個です");
    row("luminance falling: a misreading",
        "grey_level\tluminance\n0\t0.5\n128\t40\n200\t39.9\n255\t100\n",
        "4 行目、2 列目（luminance）: 輝度が前の行の 40 より小さくなっています（階調が上がって"
        "輝度が下がるのは読み違いです）: '39.9'");
    row("blank lines count as lines", "grey_level\tluminance\n0\t1\n\n255\tx\n",
        "4 行目、2 列目（luminance）: 輝度は 0 以上の数で、小数点は「.」です（例 12.5）: 'x'");
    // A long value named by its beginning and its length, so that a box shows it at once.
    QTest::newRow("a long luminance")
        << QStringLiteral("t.tsv") << "grey_level\tluminance\n0\t" + QByteArray(100000, '9') + 'x'
        << QStringLiteral(
               "輝度表 t.tsv の 2 行目、2 列目（luminance）: 輝度は 0 以上の数で、小数点は"
               "「.」です（例 12.5）: '%1…'（100001 文字）")
               .arg(QString(50, u'9'));
}

void TestLuminanceTable::mistakesAreNamed()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    try {
        (void)parseLuminanceTable(path, text);
        QFAIL("the table was taken");
    } catch (const Failure &failure) {
        QCOMPARE(failure.message(), message);
    }
}

void TestLuminanceTable::unreadableFile()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("missing.tsv"));
    try {
        (void)readLuminanceTable(path);
        QFAIL("a missing file was read");
    } catch (const Failure &failure) {
        QVERIFY2(failure.message().startsWith(QStringLiteral("輝度表 %1 を読めません: ").arg(path)),
                 qPrintable(failure.message()));
    }
}

void TestLuminanceTable::interpolatesBetweenMeasuredLevels_data()
{
    QTest::addColumn<int>("grey");
    QTest::addColumn<std::optional<double>>("luminance");
    QTest::newRow("black, measured") << 0 << std::optional(0.5);
    QTest::newRow("halfway from 0 to 64") << 32 << std::optional(5.5); // 0.5 + 10 / 2
    QTest::newRow("a measured level") << 64 << std::optional(10.5);
    QTest::newRow("a quarter from 64 to 128") << 80 << std::optional(18.0); // 10.5 + 30 / 4
    QTest::newRow("72/127 of the way from 128 to 255")
        << 200 << std::optional(40.5 + 79.5 * 72 / 127); // 85.5708661…
    QTest::newRow("white, measured") << 255 << std::optional(120.0);
    QTest::newRow("below black") << -1 << std::optional<double>();
    QTest::newRow("past white") << 256 << std::optional<double>();
}

void TestLuminanceTable::interpolatesBetweenMeasuredLevels()
{
    QFETCH(int, grey);
    QFETCH(std::optional<double>, luminance);
    const std::optional<double> found = luminanceAt(table(handTable), grey);
    QCOMPARE(found.has_value(), luminance.has_value());
    if (luminance)
        QCOMPARE(*found, *luminance);
}

void TestLuminanceTable::nearestGreyLevel_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("luminance");
    QTest::addColumn<std::optional<int>>("grey");
    // Levels 32 and 33 of the hand table: 5.5 and 5.65625 cd/m².
    QTest::newRow("exactly a level's") << handTable << 5.5 << std::optional(32);
    QTest::newRow("nearer the upper level") << handTable << 5.6 << std::optional(33);
    QTest::newRow("nearer the lower level") << handTable << 5.57 << std::optional(32);
    QTest::newRow("halfway: the lower level") << handTable << 5.578125 << std::optional(32);
    QTest::newRow("the table's lowest") << handTable << 0.5 << std::optional(0);
    QTest::newRow("the table's highest") << handTable << 120.0 << std::optional(255);
    QTest::newRow("darker than black") << handTable << 0.49 << std::optional<int>();
    QTest::newRow("lighter than white") << handTable << 120.01 << std::optional<int>();
    QTest::newRow("a flat stretch: its lowest level")
        << QByteArray("grey_level\tluminance\n0\t2\n100\t10\n150\t10\n255\t20\n") << 10.0
        << std::optional(100);
}

void TestLuminanceTable::nearestGreyLevel()
{
    QFETCH(QByteArray, text);
    QFETCH(double, luminance);
    QFETCH(std::optional<int>, grey);
    QCOMPARE(::nearestGreyLevel(table(text), luminance), grey);
}

void TestLuminanceTable::writtenTableReadsBackTheSame_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("tab-separated") << "t.tsv"
                                   << QByteArray("grey_level\tluminance\n"
                                                 "0\t0.1\n"
                                                 "15\t0.30000000000000004\n"
                                                 "128\t40\n"
                                                 "255\t100000\n");
    QTest::newRow("comma-separated") << "t.csv"
                                     << QByteArray("grey_level,luminance\n"
                                                   "0,0.1\n"
                                                   "15,0.30000000000000004\n"
                                                   "128,40\n"
                                                   "255,100000\n");
}

void TestLuminanceTable::writtenTableReadsBackTheSame()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, text);
    const Points points{{0, 0.1}, {15, 0.1 + 0.2}, {128, 40}, {255, 100000}};
    const QByteArray written = luminanceTableText(points, isCommaSeparated(path));
    QCOMPARE(written, text);
    QCOMPARE(parseLuminanceTable(path, written).points, points);
}

void TestLuminanceTable::sidecarKeepsTheTable()
{
    const LuminanceTable read =
        parseLuminanceTable(QStringLiteral("/data/lab 3/screen.tsv"), handTable);
    const QJsonObject described = describeForSidecar(read);
    QCOMPARE(described.value(QStringLiteral("File")).toString(), QStringLiteral("screen.tsv"));
    // sha256sum of the four rows above.
    QCOMPARE(described.value(QStringLiteral("SHA256")).toString(),
             QString::fromLatin1(
                 QCryptographicHash::hash(handTable, QCryptographicHash::Sha256).toHex()));
    const QJsonArray pairs = described.value(QStringLiteral("Pairs")).toArray();
    QCOMPARE(pairs.size(), 4);
    QCOMPARE(pairs[1].toObject().value(QStringLiteral("grey_level")).toInt(), 64);
    QCOMPARE(pairs[1].toObject().value(QStringLiteral("luminance")).toDouble(), 10.5);
    QCOMPARE(pairs[3].toObject().value(QStringLiteral("luminance")).toDouble(), 120.0);
}

void TestLuminanceTable::decimals_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<double>>("value");
    QTest::newRow("whole") << "12" << std::optional(12.0);
    QTest::newRow("fraction") << "0.5" << std::optional(0.5);
    QTest::newRow("trailing zero") << "12.50" << std::optional(12.5);
    QTest::newRow("zero") << "0" << std::optional(0.0);
    QTest::newRow("decimal comma") << "0,5" << std::optional<double>();
    QTest::newRow("negative") << "-1" << std::optional<double>();
    QTest::newRow("plus sign") << "+1" << std::optional<double>();
    QTest::newRow("exponent") << "1e3" << std::optional<double>();
    QTest::newRow("leading blank") << " 1" << std::optional<double>();
    QTest::newRow("point without digits after it") << "1." << std::optional<double>();
    QTest::newRow("point without digits before it") << ".5" << std::optional<double>();
    QTest::newRow("full-width digits") << "１２" << std::optional<double>();
    QTest::newRow("empty") << "" << std::optional<double>();
    QTest::newRow("too large to hold") << QString(400, u'9') << std::optional<double>();
}

void TestLuminanceTable::decimals()
{
    QFETCH(QString, text);
    QFETCH(std::optional<double>, value);
    QCOMPARE(parseDecimal(text), value);
    if (value)
        QCOMPARE(parseDecimal(decimalText(*value)), value);
}

QTEST_GUILESS_MAIN(TestLuminanceTable)
#include "tst_luminance_table.moc"

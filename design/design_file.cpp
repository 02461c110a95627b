#include "design/design_file.h"

#include "platform/decimal_text.h"
#include "platform/failure.h"
#include "platform/quoted_value.h"
#include "platform/table_line.h"
#include "platform/translation.h"
#include "platform/utf8.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QStringTokenizer>

#include <algorithm>
#include <limits>

namespace {

// What a column's cells hold. A new column is one more line in knownColumns(); a new kind of
// value is one more kind here and its case in Reader::readCell().
enum class Kind {
    Label,       // free text, kept exactly as written; empty or "n/a": none
    Order,       // ascending or descending
    Position,    // left or right
    WholeNumber, // decimal digits after an optional sign, within the column's range
    Luminance,   // cd/m², "." decimals: the grey level whose luminance is nearest, by the table
};

struct KnownColumn
{
    QString name;
    Kind kind = Kind::Label;
    std::int32_t least = 0; // a whole number's range
    std::int32_t most = 0;
    std::optional<std::int32_t> DesignRow::*number = nullptr; // where a whole number goes
};

const QList<KnownColumn> &knownColumns()
{
    static const QList<KnownColumn> columns{
        {QStringLiteral("condition"), Kind::Label},
        {QStringLiteral("test_surround"), Kind::WholeNumber, 0, 255, &DesignRow::testSurround},
        {QStringLiteral("test_square"), Kind::WholeNumber, 0, 255, &DesignRow::testSquare},
        {QStringLiteral("comparison_surround"), Kind::WholeNumber, 0, 255,
         &DesignRow::comparisonSurround},
        // The stimulus is 400 pixels wide: a larger square would be cut to it, and a design
        // that shows no square at all is a typing mistake.
        {QStringLiteral("side"), Kind::WholeNumber, 1, 400, &DesignRow::side},
        {QStringLiteral("order"), Kind::Order},
        {QStringLiteral("ascending_start"), Kind::WholeNumber, 0, 255, &DesignRow::ascendingStart},
        {QStringLiteral("descending_start"), Kind::WholeNumber, 0, 255,
         &DesignRow::descendingStart},
        {QStringLiteral("comparison_position"), Kind::Position},
        // A stimulus in cd/m² instead of a grey level, with the screen's luminance table.
        {QStringLiteral("test_surround_luminance"), Kind::Luminance, 0, 0,
         &DesignRow::testSurround},
        {QStringLiteral("test_square_luminance"), Kind::Luminance, 0, 0, &DesignRow::testSquare},
        {QStringLiteral("comparison_surround_luminance"), Kind::Luminance, 0, 0,
         &DesignRow::comparisonSurround},
    };
    return columns;
}

const KnownColumn *knownColumn(const QString &name)
{
    const QList<KnownColumn> &columns = knownColumns();
    const auto found = std::find_if(columns.begin(), columns.end(),
                                    [&](const KnownColumn &column) { return column.name == name; });
    return found == columns.end() ? nullptr : &*found;
}

const QString notAvailable = QStringLiteral("n/a");

QString saveAsUtf8()
{
    return translated("DesignFile",
                      "UTF-8 で保存し直してください（表計算ソフトなら「CSV UTF-8」で保存します）");
}

// In capitals, as code points and bytes are written: "000D", "E9".
QString hexadecimal(uint value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QChar(u'0')).toUpper();
}

bool isMissing(const QString &text)
{
    return text.isEmpty() || text == notAvailable;
}

// UTF-16, as some programs save "Unicode text": its byte-order mark, or a zero byte beside the
// header's first letter.
bool looksLikeUtf16(QByteArrayView bytes)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return true;
    return bytes.size() >= 2 && (bytes[0] == '\0') != (bytes[1] == '\0');
}

// Characters that no cell may hold: a tab or a line break would split the results table's row,
// and any other control character is invisible in a label and cuts some readers' text short.
bool breaksTheTable(QChar c)
{
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}

// Characters of Unicode's category Cf, which are not seen but change how the text around them
// is shown or joined: a zero-width space, a right-to-left override, a byte-order mark inside the
// text. Two labels that look identical would be two conditions.
bool isInvisibleFormat(char32_t c)
{
    return QChar::category(c) == QChar::Other_Format;
}

// The whole character that starts at `index`, a surrogate pair read as one.
char32_t codePointAt(QStringView line, qsizetype index)
{
    const QChar c = line[index];
    if (c.isHighSurrogate() && index + 1 < line.size() && line[index + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, line[index + 1]);
    return c.unicode();
}

// The character's place within its line as a person counts it: from 1, each character once.
int characterNumber(QStringView line, qsizetype index)
{
    const QStringView before = line.first(index);
    return int(index - std::count_if(before.begin(), before.end(),
                                     [](QChar c) { return c.isLowSurrogate(); })) +
           1;
}

class Reader
{
public:
    explicit Reader(const QString &path, const LuminanceTable *table = nullptr)
        : m_path(path), m_table(table)
    {}

    // What is wrong with the file as a whole, said in a sentence whose %1 is the file.
    [[noreturn]] void failFile(const QString &sentence) const
    {
        throw Failure(sentence.arg(m_path));
    }

    [[noreturn]] void failLine(int line, const QString &what) const
    {
        throw Failure(translated("DesignFile", "設計ファイル %1 の %2 行目: %3")
                          .arg(m_path, QString::number(line), what));
    }

    [[noreturn]] void failAt(int line, int character, const QString &what) const
    {
        throw Failure(translated("DesignFile", "設計ファイル %1 の %2 行目 %3 文字目: %4")
                          .arg(m_path, QString::number(line), QString::number(character), what));
    }

    // `column`: "列 side", or "3 列目" for one without a name.
    [[noreturn]] void failCell(int line, const QString &column, const QString &what) const
    {
        throw Failure(translated("DesignFile", "設計ファイル %1 の %2 行目、%3: %4")
                          .arg(m_path, QString::number(line), column, what));
    }

    void checkCharacters(QStringView line, int lineNumber, bool commas) const
    {
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (breaksTheTable(line[i]) && (commas || line[i] != u'\t'))
                failAt(lineNumber, characterNumber(line, i),
                       translated("DesignFile",
                                  "U+%1 があります。タブ、改行、制御文字は値に使えません")
                           .arg(hexadecimal(line[i].unicode(), 4)));
            const char32_t c = codePointAt(line, i);
            if (isInvisibleFormat(c))
                failAt(lineNumber, characterNumber(line, i),
                       translated("DesignFile", "U+%1 があります。見えない書式文字（幅のない空"
                                                "白、文字の向きを変える文字など）は値に使えませ"
                                                "ん")
                           .arg(hexadecimal(c, 4)));
        }
    }

    [[nodiscard]] TableCells cells(QStringView line, int lineNumber, bool commas) const
    {
        checkCharacters(line, lineNumber, commas);
        TableCells cells = splitTableLine(line, commas);
        if (cells.unclosedQuote >= 0)
            failAt(
                lineNumber, characterNumber(line, cells.unclosedQuote),
                translated("DesignFile", "引用符 \" が閉じていません（値の中で改行はできません）"));
        return cells;
    }

    void readCell(const KnownColumn &column, const QString &value, int line, DesignRow &row) const
    {
        switch (column.kind) {
        case Kind::Label:
            row.condition = value == notAvailable ? QString() : value;
            return;
        case Kind::Order:
            if (!isMissing(value))
                row.order = order(value, line);
            return;
        case Kind::Position:
            if (!isMissing(value))
                row.comparisonPosition = position(value, line);
            return;
        case Kind::WholeNumber:
            if (!isMissing(value))
                row.*column.number = number(value, line, column);
            return;
        case Kind::Luminance:
            if (!isMissing(value))
                row.*column.number = greyOfLuminance(value, line, column);
            return;
        }
    }

    // A field given both as a grey level and in cd/m² in one row: which should it be?
    void checkOneFormEach(const QList<const KnownColumn *> &columns, const QStringList &values,
                          int line) const
    {
        for (qsizetype a = 0; a < columns.size(); ++a)
            for (qsizetype b = a + 1; b < columns.size(); ++b)
                if (columns[a]->number && columns[a]->number == columns[b]->number &&
                    !isMissing(values[a]) && !isMissing(values[b]))
                    failLine(line, translated("DesignFile",
                                              "%1 と %2 の両方があります。どちらか一方だけに"
                                              "してください")
                                       .arg(columns[a]->name, columns[b]->name));
    }

    // The file's text, once it is known to be UTF-8 with line ends that every reader splits
    // alike. Text in another encoding would be read with its letters replaced, and labels that
    // differ, such as 黒 and 白, would become one condition.
    [[nodiscard]] QString text(const QByteArray &bytes) const
    {
        QByteArrayView content = bytes;
        if (content.startsWith("\xEF\xBB\xBF")) // a byte-order mark, as spreadsheets write
            content = content.sliced(3);
        if (looksLikeUtf16(content))
            failFile(translated("DesignFile", "設計ファイル %1 は UTF-16 で保存されています。") +
                     saveAsUtf8());
        if (const qsizetype bad = firstByteNotUtf8(content); bad >= 0) {
            const QByteArrayView before = content.first(bad);
            const QByteArrayView onItsLine = before.sliced(before.lastIndexOf('\n') + 1);
            // Each character has one byte that does not continue another.
            const auto character = std::count_if(onItsLine.begin(), onItsLine.end(), [](char b) {
                return (static_cast<unsigned char>(b) & 0xC0) != 0x80;
            });
            failAt(int(before.count('\n')) + 1, int(character) + 1,
                   translated("DesignFile", "UTF-8 ではありません（バイト 0x%1）。")
                           .arg(hexadecimal(static_cast<unsigned char>(content[bad]), 2)) +
                       saveAsUtf8());
        }
        QString text = QString::fromUtf8(content);
        if (text.contains(u'\r') && !text.contains(u'\n'))
            failFile(translated("DesignFile", "設計ファイル %1 の行末が CR だけです。行末を LF か "
                                              "CR LF にして保存し直してください"));
        return text;
    }

    // The columns that the header line names, in their order.
    [[nodiscard]] QList<const KnownColumn *> header(QStringView line, bool commas) const
    {
        if (line.trimmed().isEmpty())
            failLine(1, translated("DesignFile", "見出しの行がありません"));
        if (commas && line.contains(u'\t') && !line.contains(u','))
            failLine(1, translated("DesignFile",
                                   "タブ区切りのようです。カンマ区切りで保存し直すか、ファイ"
                                   "ル名を .tsv にしてください"));
        if (!commas && line.contains(u',') && !line.contains(u'\t'))
            failLine(1, translated("DesignFile",
                                   "カンマ区切りのようです。ファイル名を .csv にしてください"));
        // As Excel saves "CSV" where the decimal mark is a comma (much of Europe): it separates
        // cells by the system's list separator, which is then a semicolon.
        if (line.contains(u';') && !line.contains(commas ? u',' : u'\t'))
            failLine(
                1, commas
                       ? translated("DesignFile",
                                    "セミコロン (;) 区切りのようです。カンマ区切りで保存し直してく"
                                    "ださい（Excel は Windows の「地域」の設定にある「リストの区切"
                                    "り記号」で区切ります。それを , にしてから「CSV UTF-8」で保存し"
                                    "ます）")
                       : translated("DesignFile",
                                    "セミコロン (;) 区切りのようです。カンマ区切りで保存し直し、フ"
                                    "ァイル名を .csv にしてください（Excel は Windows の「地域」の"
                                    "設定にある「リストの区切り記号」で区切ります。それを , にして"
                                    "から「CSV UTF-8」で保存します）"));
        QList<const KnownColumn *> columns;
        const QStringList names = cells(line, 1, commas).values;
        for (qsizetype c = 0; c < names.size(); ++c) {
            if (names[c].isEmpty())
                failCell(1, translated("DesignFile", "%1 列目").arg(c + 1),
                         translated("DesignFile", "列の名前が空です"));
            const KnownColumn *column = knownColumn(names[c]);
            if (!column) {
                QStringList known;
                for (const KnownColumn &each : knownColumns())
                    known << each.name;
                failCell(1, translated("DesignFile", "列 %1").arg(shortenedValue(names[c])),
                         translated("DesignFile", "知らない列です（使える列: %1）")
                             .arg(known.join(u' ')));
            }
            if (columns.contains(column))
                failCell(1, translated("DesignFile", "列 %1").arg(names[c]),
                         translated("DesignFile", "同じ列が二つあります"));
            if (column->kind == Kind::Luminance && !m_table)
                failCell(1, translated("DesignFile", "列 %1").arg(names[c]),
                         translated("DesignFile",
                                    "cd/m² の列は、--luminance で画面の輝度表を与えたときだけ"
                                    "使えます"));
            columns << column;
        }
        return columns;
    }

    // A row with a value too few or too many: which columns have none, or the first value
    // without a column.
    void checkLength(const QStringList &values, const QList<const KnownColumn *> &columns,
                     int line) const
    {
        if (values.size() == columns.size())
            return;
        QString which;
        if (values.size() < columns.size()) {
            QStringList missing;
            for (qsizetype c = values.size(); c < columns.size(); ++c)
                missing << columns[c]->name;
            which = translated("DesignFile", "列 %1 の値がありません")
                        .arg(missing.join(QStringLiteral(", ")));
        } else {
            which = translated("DesignFile", "%1 列目の値 %2 には列がありません")
                        .arg(columns.size() + 1)
                        .arg(quotedValue(values[columns.size()]));
        }
        failLine(line, translated("DesignFile", "値が %1 個あります。見出しの列は %2 個です: %3")
                           .arg(values.size())
                           .arg(columns.size())
                           .arg(which));
    }

private:
    [[nodiscard]] std::int32_t number(const QString &text, int line,
                                      const KnownColumn &column) const
    {
        // Written out in decimal digits, an optional sign before them, nothing else.
        const QStringView digits =
            text.startsWith(u'-') || text.startsWith(u'+') ? QStringView(text).sliced(1) : text;
        const bool plain =
            !digits.isEmpty() && std::all_of(digits.begin(), digits.end(),
                                             [](QChar c) { return c >= u'0' && c <= u'9'; });
        bool ok = false;
        const qlonglong value = plain ? text.toLongLong(&ok, 10) : 0;
        const QString where = translated("DesignFile", "列 %1").arg(column.name);
        if (!ok || value < std::numeric_limits<std::int32_t>::min() ||
            value > std::numeric_limits<std::int32_t>::max())
            failCell(line, where,
                     translated("DesignFile", "整数ではありません: %1").arg(quotedValue(text)));
        if (value < column.least || value > column.most)
            failCell(line, where,
                     translated("DesignFile", "%1〜%2 の整数です: %3")
                         .arg(column.least)
                         .arg(column.most)
                         .arg(quotedValue(text)));
        return std::int32_t(value);
    }

    [[nodiscard]] std::int32_t greyOfLuminance(const QString &text, int line,
                                               const KnownColumn &column) const
    {
        const QString where = translated("DesignFile", "列 %1").arg(column.name);
        const std::optional<double> luminance = parseDecimal(text);
        if (!luminance)
            failCell(line, where,
                     translated("DesignFile", "0 以上の数（小数点は .）ではありません: %1")
                         .arg(quotedValue(text)));
        const std::optional<int> grey = nearestGreyLevel(*m_table, *luminance);
        if (!grey)
            failCell(line, where,
                     translated("DesignFile", "輝度表の範囲（%1〜%2 cd/m²）の外です: %3")
                         .arg(decimalText(m_table->points.first().luminance),
                              decimalText(m_table->points.last().luminance), quotedValue(text)));
        return *grey;
    }

    [[nodiscard]] ComparisonPosition position(const QString &text, int line) const
    {
        if (text == QStringLiteral("left"))
            return ComparisonPosition::Left;
        if (text == QStringLiteral("right"))
            return ComparisonPosition::Right;
        failCell(
            line, translated("DesignFile", "列 %1").arg(QStringLiteral("comparison_position")),
            translated("DesignFile", "left か right のどちらかです: %1").arg(quotedValue(text)));
    }

    [[nodiscard]] PresentationOrder order(const QString &text, int line) const
    {
        if (text == QStringLiteral("ascending"))
            return PresentationOrder::Ascending;
        if (text == QStringLiteral("descending"))
            return PresentationOrder::Descending;
        failCell(line, translated("DesignFile", "列 %1").arg(QStringLiteral("order")),
                 translated("DesignFile", "ascending か descending のどちらかです: %1")
                     .arg(quotedValue(text)));
    }

    QString m_path;
    const LuminanceTable *m_table;
};

} // namespace

DesignFile readDesignFile(const QString &path, const LuminanceTable *table)
{
    const Reader reader(path);
    const auto tooBig = [&path] {
        throw Failure(translated("DesignFile", "設計ファイル %1 は大きすぎます（%2 MiB まで）")
                          .arg(path, QString::number(largestDesignFile / (1024 * 1024))));
    };
    const auto unreadable = [&path](const QFile &file) {
        throw Failure(translated("DesignFile", "設計ファイル %1 を読めません: %2")
                          .arg(path, file.errorString()));
    };
    // Looked at before it is opened: opening a FIFO would wait for a writer.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        reader.failFile(translated("DesignFile",
                                   "設計ファイル %1 は普通のファイルではありません（フォルダ、"
                                   "装置、FIFO などは読みません）"));
    if (info.size() > largestDesignFile)
        tooBig();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        unreadable(file);
    // No more than the largest, however much the file has grown since.
    const QByteArray bytes = file.read(largestDesignFile + 1);
    if (file.error() != QFileDevice::NoError)
        unreadable(file);
    if (bytes.size() > largestDesignFile)
        tooBig();
    return parseDesign(path, bytes, table);
}

DesignFile parseDesign(const QString &path, const QByteArray &bytes, const LuminanceTable *table)
{
    const Reader reader(path, table);
    DesignFile design;
    design.path = path;
    design.sha256 =
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());

    const QString text = reader.text(bytes);
    const bool commas = path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
    QList<const KnownColumn *> columns;
    int lineNumber = 0;
    for (QStringView line : qTokenize(text, u'\n')) {
        ++lineNumber;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (lineNumber == 1) {
            columns = reader.header(line, commas);
            continue;
        }
        const QStringList values = reader.cells(line, lineNumber, commas).values;
        if (std::all_of(values.begin(), values.end(),
                        [](const QString &value) { return value.trimmed().isEmpty(); }))
            continue;
        reader.checkLength(values, columns, lineNumber);
        reader.checkOneFormEach(columns, values, lineNumber);
        if (design.rows.size() == largestTrialCount)
            reader.failLine(
                lineNumber,
                translated("DesignFile", "試行の行が %1 を超えます").arg(largestTrialCount));
        DesignRow row;
        row.line = lineNumber;
        for (qsizetype c = 0; c < columns.size(); ++c)
            reader.readCell(*columns[c], values[c], lineNumber, row);
        design.rows << row;
    }
    if (design.rows.isEmpty())
        reader.failFile(translated("DesignFile", "設計ファイル %1 に試行の行がありません"));
    return design;
}

#include "luminance/luminance_table.h"

#include "platform/decimal_text.h"
#include "platform/failure.h"
#include "platform/quoted_value.h"
#include "platform/table_line.h"
#include "platform/translation.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace {

const QStringList columns{QStringLiteral("grey_level"), QStringLiteral("luminance")};

class Reader
{
public:
    explicit Reader(const QString &path) : m_path(path) {}

    // `column` counts from 1; the table's own columns are named as well.
    [[noreturn]] void fail(int line, int column, const QString &what) const
    {
        const QString name = column <= columns.size()
                                 ? translated("LuminanceTable", "（%1）").arg(columns[column - 1])
                                 : QString();
        throw Failure(translated("LuminanceTable", "輝度表 %1 の %2 行目、%3 列目%4: %5")
                          .arg(m_path)
                          .arg(line)
                          .arg(column)
                          .arg(name, what));
    }

    [[nodiscard]] QStringList cells(QStringView text, int line, bool commas) const
    {
        const TableCells cells = splitTableLine(text, commas);
        if (cells.unclosedQuote >= 0)
            fail(line, int(cells.values.size()),
                 translated("LuminanceTable", "引用符 \" が閉じていません"));
        return cells.values;
    }

    int grey(const QString &text, int line) const
    {
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,3}$"));
        if (!digits.match(text).hasMatch() || text.toInt() > 255)
            fail(line, 1,
                 translated("LuminanceTable", "階調は 0〜255 の整数です: %1")
                     .arg(quotedValue(text)));
        return text.toInt();
    }

    double luminance(const QString &text, int line) const
    {
        const std::optional<double> value = parseDecimal(text);
        // As a spreadsheet writes it where the decimal mark is a comma.
        static const QRegularExpression decimalComma(QStringLiteral("^[0-9]+,[0-9]+$"));
        if (!value && decimalComma.match(text).hasMatch())
            fail(line, 2,
                 translated("LuminanceTable", "小数点は「,」ではなく「.」です（例 12.5）: '%1'")
                     .arg(text));
        if (!value)
            fail(line, 2,
                 translated("LuminanceTable",
                            "輝度は 0 以上の数で、小数点は「.」です（例 12.5）: %1")
                     .arg(quotedValue(text)));
        return *value;
    }

private:
    QString m_path;
};

} // namespace

bool isCommaSeparated(const QString &path)
{
    return path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
}

LuminanceTable readLuminanceTable(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(translated("LuminanceTable", "輝度表 %1 を読めません: %2")
                          .arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Failure(translated("LuminanceTable", "輝度表 %1 を読めません: %2")
                          .arg(path, file.errorString()));
    return parseLuminanceTable(path, bytes);
}

LuminanceTable parseLuminanceTable(const QString &path, const QByteArray &bytes)
{
    const Reader reader(path);
    LuminanceTable table;
    table.path = path;
    table.sha256 =
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());

    const bool commas = isCommaSeparated(path);
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xfeff))) // a byte-order mark, as spreadsheets write
        text.remove(0, 1);
    QStringList lines = text.split(u'\n');
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }

    const QStringList header = reader.cells(lines.first(), 1, commas);
    for (qsizetype c = 0; c < std::max(header.size(), columns.size()); ++c) {
        if (c >= columns.size())
            reader.fail(
                1, int(c) + 1,
                translated("LuminanceTable", "見出しは grey_level と luminance の 2 列です: %1")
                    .arg(quotedValue(header[c])));
        if (header.value(c) != columns[c])
            reader.fail(1, int(c) + 1,
                        translated("LuminanceTable", "見出しは %1 です: %2")
                            .arg(columns[c], quotedValue(header.value(c))));
    }

    int lastLine = 1;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const int line = int(i) + 1;
        if (lines[i].trimmed().isEmpty())
            continue;
        const QStringList fields = reader.cells(lines[i], line, commas);
        if (fields.size() > columns.size())
            reader.fail(line, int(columns.size()) + 1,
                        translated("LuminanceTable",
                                   "値が %n 個あります。grey_level と luminance の 2 個です",
                                   nullptr, int(fields.size())));
        if (fields.size() < columns.size())
            reader.fail(line, 2, translated("LuminanceTable", "輝度の値がありません"));
        const LuminancePoint point{reader.grey(fields[0], line), reader.luminance(fields[1], line)};
        if (table.points.isEmpty() && point.grey != 0)
            reader.fail(line, 1,
                        translated("LuminanceTable", "最初の階調は 0 です: %1")
                            .arg(quotedValue(fields[0])));
        if (!table.points.isEmpty()) {
            const LuminancePoint &previous = table.points.last();
            if (point.grey <= previous.grey)
                reader.fail(line, 1,
                            translated("LuminanceTable",
                                       "階調は前の行の %1 より大きくなければなりません: %2")
                                .arg(previous.grey)
                                .arg(quotedValue(fields[0])));
            if (point.luminance < previous.luminance)
                reader.fail(line, 2,
                            translated("LuminanceTable",
                                       "輝度が前の行の %1 より小さくなっています（階調が上が"
                                       "って輝度が下がるのは読み違いです）: %2")
                                .arg(decimalText(previous.luminance), quotedValue(fields[1])));
        }
        table.points << point;
        lastLine = line;
    }
    if (table.points.isEmpty())
        reader.fail(
            2, 1,
            translated("LuminanceTable", "行がありません。階調 0 から 255 までの行が要ります"));
    if (table.points.last().grey != 255)
        reader.fail(lastLine, 1,
                    translated("LuminanceTable", "最後の階調は 255 です: '%1'")
                        .arg(table.points.last().grey));
    return table;
}

std::optional<double> luminanceAt(const LuminanceTable &table, int grey)
{
    if (grey < 0 || grey > 255)
        return std::nullopt;
    // The first measured level at or above `grey`; the table reaches 255, so there is one.
    qsizetype above = 0;
    while (table.points[above].grey < grey)
        ++above;
    const LuminancePoint &high = table.points[above];
    if (high.grey == grey)
        return high.luminance;
    const LuminancePoint &low = table.points[above - 1];
    return low.luminance +
           (high.luminance - low.luminance) * (grey - low.grey) / (high.grey - low.grey);
}

std::optional<int> nearestGreyLevel(const LuminanceTable &table, double luminance)
{
    if (!(luminance >= table.points.first().luminance &&
          luminance <= table.points.last().luminance))
        return std::nullopt; // NaN too
    int nearest = 0;
    double nearestDistance = std::abs(*luminanceAt(table, 0) - luminance);
    for (int grey = 1; grey <= 255; ++grey) {
        const double distance = std::abs(*luminanceAt(table, grey) - luminance);
        if (distance < nearestDistance) { // strictly: on a tie the lower level stays
            nearest = grey;
            nearestDistance = distance;
        }
    }
    return nearest;
}

QJsonObject describeForSidecar(const LuminanceTable &table)
{
    QJsonArray pairs;
    for (const LuminancePoint &point : table.points)
        pairs.append(QJsonObject{{columns[0], point.grey}, {columns[1], point.luminance}});
    return QJsonObject{{QStringLiteral("File"), QFileInfo(table.path).fileName()},
                       {QStringLiteral("SHA256"), table.sha256},
                       {QStringLiteral("Pairs"), pairs}};
}

QByteArray luminanceTableText(const QList<LuminancePoint> &points, bool commas)
{
    const QString separator = commas ? QStringLiteral(",") : QStringLiteral("\t");
    QString text = columns.join(separator) + u'\n';
    for (const LuminancePoint &point : points)
        text += QString::number(point.grey) + separator + decimalText(point.luminance) + u'\n';
    return text.toUtf8();
}

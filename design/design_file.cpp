#include "design/design_file.h"

#include "platform/failure.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <limits>

namespace {

const QStringList knownColumns{QStringLiteral("condition"),
                               QStringLiteral("test_surround"),
                               QStringLiteral("test_square"),
                               QStringLiteral("comparison_surround"),
                               QStringLiteral("side"),
                               QStringLiteral("order"),
                               QStringLiteral("ascending_start"),
                               QStringLiteral("descending_start"),
                               QStringLiteral("comparison_position")};

// Splits one line. Tab-separated lines have no quoting; comma-separated ones may quote a field
// in double quotes, with "" for a quote inside it.
QStringList splitLine(const QString &line, bool commas)
{
    if (!commas)
        return line.split(u'\t');
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == u'"' && i + 1 < line.size() && line.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"' && field.isEmpty()) {
            quoted = true;
        } else if (c == u',') {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field;
    return fields;
}

class Reader
{
public:
    Reader(const QString &path) : m_path(path) {}

    [[noreturn]] void fail(int line, const QString &column, const QString &what) const
    {
        throw Failure(QStringLiteral("設計ファイル %1 の %2 行目、列 %3: %4")
                          .arg(m_path)
                          .arg(line)
                          .arg(column, what));
    }

    [[noreturn]] void fail(int line, const QString &what) const
    {
        throw Failure(
            QStringLiteral("設計ファイル %1 の %2 行目: %3").arg(m_path).arg(line).arg(what));
    }

    std::optional<std::int32_t> number(const QString &text, int line, const QString &column) const
    {
        // Written out in decimal digits, an optional sign before them, nothing else.
        const QStringView digits =
            text.startsWith(u'-') || text.startsWith(u'+') ? QStringView(text).sliced(1) : text;
        const bool plain =
            !digits.isEmpty() && std::all_of(digits.begin(), digits.end(),
                                             [](QChar c) { return c >= u'0' && c <= u'9'; });
        bool ok = false;
        const qlonglong value = plain ? text.toLongLong(&ok, 10) : 0;
        if (!ok || value < std::numeric_limits<std::int32_t>::min() ||
            value > std::numeric_limits<std::int32_t>::max())
            fail(line, column, QStringLiteral("整数ではありません: '%1'").arg(text));
        return std::int32_t(value);
    }

    ComparisonPosition position(const QString &text, int line) const
    {
        if (text == QStringLiteral("left"))
            return ComparisonPosition::Left;
        if (text == QStringLiteral("right"))
            return ComparisonPosition::Right;
        fail(line, QStringLiteral("comparison_position"),
             QStringLiteral("left か right のどちらかです: '%1'").arg(text));
    }

    PresentationOrder order(const QString &text, int line) const
    {
        if (text == QStringLiteral("ascending"))
            return PresentationOrder::Ascending;
        if (text == QStringLiteral("descending"))
            return PresentationOrder::Descending;
        fail(line, QStringLiteral("order"),
             QStringLiteral("ascending か descending のどちらかです: '%1'").arg(text));
    }

private:
    QString m_path;
};

bool isMissing(const QString &text)
{
    return text.isEmpty() || text == QStringLiteral("n/a");
}

} // namespace

DesignFile readDesignFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(
            QStringLiteral("設計ファイル %1 を読めません: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Failure(
            QStringLiteral("設計ファイル %1 を読めません: %2").arg(path, file.errorString()));
    return parseDesign(path, bytes);
}

DesignFile parseDesign(const QString &path, const QByteArray &bytes)
{
    const Reader reader(path);
    DesignFile design;
    design.path = path;
    design.sha256 =
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());

    const bool commas = path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xfeff))) // a byte-order mark, as spreadsheets write
        text.remove(0, 1);
    QStringList lines = text.split(u'\n');
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    if (lines.isEmpty() || lines.first().trimmed().isEmpty())
        reader.fail(1, QStringLiteral("見出しの行がありません"));

    const QStringList header = splitLine(lines.first(), commas);
    for (qsizetype c = 0; c < header.size(); ++c) {
        if (!knownColumns.contains(header[c]))
            reader.fail(
                1, header[c],
                QStringLiteral("知らない列です（使える列: %1）").arg(knownColumns.join(u' ')));
        if (header.indexOf(header[c]) != c)
            reader.fail(1, header[c], QStringLiteral("同じ列が二つあります"));
    }

    for (qsizetype i = 1; i < lines.size(); ++i) {
        const int line = int(i) + 1;
        if (lines[i].trimmed().isEmpty())
            continue;
        const QStringList fields = splitLine(lines[i], commas);
        if (fields.size() != header.size())
            reader.fail(line, QStringLiteral("値が %1 個あります。見出しの列は %2 個です")
                                  .arg(fields.size())
                                  .arg(header.size()));
        DesignRow row;
        row.line = line;
        for (qsizetype c = 0; c < header.size(); ++c) {
            const QString &column = header[c];
            const QString &value = fields[c];
            if (column == QStringLiteral("condition")) {
                row.condition = value == QStringLiteral("n/a") ? QString() : value;
                continue;
            }
            if (isMissing(value))
                continue;
            if (column == QStringLiteral("order"))
                row.order = reader.order(value, line);
            else if (column == QStringLiteral("comparison_position"))
                row.comparisonPosition = reader.position(value, line);
            else if (column == QStringLiteral("test_surround"))
                row.testSurround = reader.number(value, line, column);
            else if (column == QStringLiteral("test_square"))
                row.testSquare = reader.number(value, line, column);
            else if (column == QStringLiteral("comparison_surround"))
                row.comparisonSurround = reader.number(value, line, column);
            else if (column == QStringLiteral("side"))
                row.side = reader.number(value, line, column);
            else if (column == QStringLiteral("ascending_start"))
                row.ascendingStart = reader.number(value, line, column);
            else
                row.descendingStart = reader.number(value, line, column);
        }
        design.rows << row;
    }
    if (design.rows.isEmpty())
        throw Failure(QStringLiteral("設計ファイル %1 に試行の行がありません").arg(path));
    return design;
}

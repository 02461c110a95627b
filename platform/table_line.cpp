#include "platform/table_line.h"

TableCells splitTableLine(QStringView line, bool commas)
{
    TableCells cells;
    if (!commas) {
        for (const QStringView value : line.split(u'\t'))
            cells.values << value.toString();
        return cells;
    }
    QString value;
    qsizetype quoteAt = -1;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoteAt >= 0) {
            if (c == u'"' && i + 1 < line.size() && line.at(i + 1) == u'"') {
                value += u'"';
                ++i;
            } else if (c == u'"') {
                quoteAt = -1;
            } else {
                value += c;
            }
        } else if (c == u'"' && value.isEmpty()) {
            quoteAt = i;
        } else if (c == u',') {
            cells.values << value;
            value.clear();
        } else {
            value += c;
        }
    }
    cells.values << value;
    cells.unclosedQuote = quoteAt;
    return cells;
}

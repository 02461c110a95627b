#pragma once

#include <QStringList>
#include <QStringView>

// One line of a plain table, split into its cells. Tab-separated lines have no quoting;
// comma-separated ones may hold a cell in double quotes, with "" for a quote inside it, as
// spreadsheets save a cell that holds a comma ("0,5" where the decimal mark is a comma).
struct TableCells
{
    QStringList values;
    qsizetype unclosedQuote = -1; // where a quote opens that the line never closes
};

[[nodiscard]] TableCells splitTableLine(QStringView line, bool commas);

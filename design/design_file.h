#pragma once

#include "experiment/comparison_position.h"
#include "experiment/presentation_order.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// One trial of a design: the fields it sets. What it does not name stays as the window has it.
struct DesignRow
{
    int line = 0;      // its line in the file, the header being line 1
    QString condition; // empty: none
    std::optional<std::int32_t> testSurround;
    std::optional<std::int32_t> testSquare;
    std::optional<std::int32_t> comparisonSurround;
    std::optional<std::int32_t> side;
    std::optional<PresentationOrder> order;
    std::optional<std::int32_t> ascendingStart;
    std::optional<std::int32_t> descendingStart;
    std::optional<ComparisonPosition> comparisonPosition; // on the observer's screen
};

// A design file: a table with a header line, one row per trial, tab-separated (comma-separated
// when its name ends in ".csv"), UTF-8. Its columns, any subset in any order: condition,
// test_surround, test_square, comparison_surround, side, order, ascending_start,
// descending_start, comparison_position. An empty cell or "n/a" leaves that field as it is.
struct DesignFile
{
    QString path;
    QString sha256; // of the file's bytes, in hexadecimal
    QList<DesignRow> rows;
};

// Reads and checks the whole file. Throws a Failure naming the file, and the line and column of
// what is wrong in it.
[[nodiscard]] DesignFile readDesignFile(const QString &path);
// The same, from bytes already read.
[[nodiscard]] DesignFile parseDesign(const QString &path, const QByteArray &bytes);

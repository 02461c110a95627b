#pragma once

#include "experiment/comparison_position.h"
#include "experiment/presentation_order.h"
#include "luminance/luminance_table.h"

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
// descending_start, comparison_position; and, with a luminance table, test_surround_luminance,
// test_square_luminance and comparison_surround_luminance, in cd/m², which set the field to the
// grey level whose luminance is nearest. An empty cell or "n/a" leaves that field as it is; a row
// whose every cell is empty is no trial.
struct DesignFile
{
    QString path;
    QString sha256; // of the file's bytes, in hexadecimal
    QList<DesignRow> rows;
};

// The largest design file read: far more than any session's table needs.
constexpr qint64 largestDesignFile = 10 * 1024 * 1024;
// The most trials a session may plan; a design with more rows could never run.
constexpr qsizetype largestTrialCount = 100000;

// Reads and checks the whole file; only a regular file is opened, so that a device or a FIFO
// named by mistake can neither fill the memory nor keep the program waiting. Throws a Failure
// naming the file, and the line and column of what is wrong in it. Luminance columns need the
// screen's luminance table.
[[nodiscard]] DesignFile readDesignFile(const QString &path, const LuminanceTable *table = nullptr);
// The same, from bytes already read.
[[nodiscard]] DesignFile parseDesign(const QString &path, const QByteArray &bytes,
                                     const LuminanceTable *table = nullptr);

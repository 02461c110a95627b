#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One level of a screen measured with a photometer: the grey level shown over the whole screen and
// the luminance read at its centre, in cd/m².
struct LuminancePoint
{
    int grey = 0;
    double luminance = 0;

    friend bool operator==(const LuminancePoint &, const LuminancePoint &) = default;
};

// A screen's luminance table: what each grey level looks like in cd/m² on one monitor.
//
// The file is a table with the header `grey_level` `luminance`, tab-separated (comma-separated when
// its name ends in ".csv"), UTF-8, one row per measured level: grey levels whole numbers strictly
// increasing from exactly 0 to exactly 255 (so at least two rows), luminances numbers ≥ 0 written
// with "." that never decrease, since a monitor's output does not fall as its input rises: a
// decrease is a misreading.
struct LuminanceTable
{
    QString path;
    QString sha256; // of the file's bytes, in hexadecimal
    QList<LuminancePoint> points;
};

// Reads and checks the whole file. Throws a Failure naming the file, and the line and column of
// what is wrong in it.
[[nodiscard]] LuminanceTable readLuminanceTable(const QString &path);
// The same, from bytes already read.
[[nodiscard]] LuminanceTable parseLuminanceTable(const QString &path, const QByteArray &bytes);

// The luminance of a grey level, interpolated linearly between the measured levels on either side
// of it. None for a level outside 0-255, which no table describes.
[[nodiscard]] std::optional<double> luminanceAt(const LuminanceTable &table, int grey);

// The grey level (0-255) whose interpolated luminance is nearest to `luminance`, the lower level
// when two are equally near. None when the luminance lies outside the table's range, from the
// luminance of level 0 to that of level 255: the caller says so in its own terms.
[[nodiscard]] std::optional<int> nearestGreyLevel(const LuminanceTable &table, double luminance);

// The table as a sidecar keeps it, so that a results file can be read without it: its file's
// name, its SHA-256 and every measured pair.
[[nodiscard]] QJsonObject describeForSidecar(const LuminanceTable &table);

// The file's text for these points: the header, then one row per point, "." decimals, each
// luminance in the fewest digits that read back as the same number. Comma-separated when
// `commas`, tab-separated otherwise.
[[nodiscard]] QByteArray luminanceTableText(const QList<LuminancePoint> &points, bool commas);

// Whether a file of this name is comma-separated.
[[nodiscard]] bool isCommaSeparated(const QString &path);

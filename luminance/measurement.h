#pragma once

#include "luminance/luminance_table.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// A measurement of the screen, as the command line asks for it.
struct MeasurementSettings
{
    QString file;    // the table to write
    int levels = 18; // how many grey levels, 2-256
};

// The grey levels of a measurement, from dark to light: `count` (2-256) evenly spaced whole
// numbers from 0 to 255, both included. Level i is 255 × i / (count − 1) rounded to the nearest
// whole number, a half upwards: 18 levels are 0, 15, 30, …, 255 and 3 are 0, 128, 255.
[[nodiscard]] QList<int> measurementLevels(int count);

// The highest luminance divided by the lowest; none without points or when the lowest is 0.
[[nodiscard]] std::optional<double> luminanceRatio(const QList<LuminancePoint> &points);

// Where a table's sidecar goes: the same name with ".json" in place of its last suffix.
[[nodiscard]] QString sidecarPath(const QString &tablePath);

// A measurement under way: the level being shown and the readings taken so far. After every
// reading the table and its sidecar are replaced whole, so that a crash loses at most the reading
// being typed.
class Measurement
{
public:
    // `screen` describes the screen measured, for the sidecar.
    Measurement(const MeasurementSettings &settings, const QJsonObject &screen);

    [[nodiscard]] const QString &file() const { return m_file; }
    [[nodiscard]] int count() const { return int(m_levels.size()); }
    // Counting from 0; count() once every level has its reading.
    [[nodiscard]] int position() const { return m_position; }
    [[nodiscard]] bool finished() const { return m_position == count(); }
    // The grey level to show; only before the measurement is finished.
    [[nodiscard]] int level() const { return m_levels[m_position]; }
    // Every level with a reading, from dark to light.
    [[nodiscard]] QList<LuminancePoint> points() const;
    // Whether the table on the disk holds every reading taken: false after a failed write, until
    // a later one succeeds.
    [[nodiscard]] bool written() const { return m_written; }

    // Stores the reading for the level shown, writes the table and its sidecar and moves on to the
    // next level. Throws a Failure when a file cannot be written: the reading is kept, the level
    // stays, and the next reading writes both again.
    void take(double luminance);
    // Goes back one level to measure it again; its earlier reading stays in the table until it is
    // replaced. Nothing happens at the first level.
    void back();

private:
    void write();
    [[nodiscard]] QJsonObject sidecar() const;

    QString m_file;
    QJsonObject m_screen;
    QList<int> m_levels;
    QList<std::optional<double>> m_readings;
    int m_position = 0;
    QDateTime m_started = QDateTime::currentDateTime();
    QDateTime m_lastReading;
    bool m_written = true;
};

#pragma once

#include <QString>

// `lightness --report FOLDER [--out DIR]`: reads every results file under `folder` and writes the
// group's summary into `out` as group_summary.tsv, .json, .svg and .png, all four replacing an
// earlier report together. Files left out are named with the reason on standard error, the
// outcome on standard output. Returns the process's status: 0 when at least one file was used,
// 1 otherwise. Needs a QGuiApplication (for the fonts of the pictures) but no display.
[[nodiscard]] int runGroupReport(const QString &folder, const QString &out);

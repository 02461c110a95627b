#pragma once

#include "recording/summary.h"

#include <QString>
#include <QStringList>

// The results files under a folder, at any depth, in the order of their paths.
[[nodiscard]] QStringList findResultsFiles(const QString &folder);

// One results file's settings, or why it cannot be used.
struct ReadResults
{
    QString observer; // as the file's name and its sidecar give it
    SettingsTally settings;
    QString problem; // empty: read whole
};

// Reads a results file line by line, keeping only the tally, and its sidecar beside it. The file
// is left out whole (`problem` says why) when it or its sidecar cannot be read, when it lacks a
// column of the program's, when a line is not a whole row, or when the sidecar names another
// observer than the file's name.
[[nodiscard]] ReadResults readResults(const QString &path);

#pragma once

#include "analysis/summary.h"

#include <QList>
#include <QString>

// A path under the report's folder that looks like a run: a results file to read, or a path that
// cannot be read (a link that leads nowhere, something named like a results file that is not a
// file, a folder that cannot be opened), with the reason.
struct FoundResults
{
    QString path;
    QString problem; // empty: to be read
};

// The results files under a folder, at any depth, in the order of their paths. Hidden files and
// folders are passed over, and links to folders are not followed.
[[nodiscard]] QList<FoundResults> findResultsFiles(const QString &folder);

// One results file's settings, or why it cannot be used.
struct ReadResults
{
    QString observer; // as the file's name and its sidecar give it
    // What tells this run from every other: its observer, session and run, and the start time its
    // sidecar gives, or, where it gives none, the content of its rows. Copies share it.
    QString run;
    qsizetype trials = 0; // its rows
    SettingsTally settings;
    QString problem; // empty: read whole
};

// Reads a results file line by line, keeping only the tally, and its sidecar beside it. The file
// is left out whole (`problem` says why) when it or its sidecar cannot be read, when it lacks a
// column of the program's, when a line is not a whole row or is longer than any the program
// writes (read no further than that), or when the sidecar names another observer than the file's
// name.
[[nodiscard]] ReadResults readResults(const QString &path);

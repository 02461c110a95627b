#pragma once

#include <QString>
#include <QStringList>

// The names a run's files have on the disk: sub-<observer>_ses-<session>_task-lightness_run-<N>
// followed by one of runFileEndings().

[[nodiscard]] QString runStem(const QString &observer, const QString &session, int run);

// Every ending a file of a run may have: the results, their sidecar, the summary and its
// dictionary and pictures.
[[nodiscard]] const QStringList &runFileEndings();

// The highest run of this observer and session in the folder that has anything at all under one
// of its names, a link included, even one that leads nowhere; 0 when there is none. A new run
// takes the number above it, so that numbers only grow and no file is ever taken over.
[[nodiscard]] int highestRun(const QString &folder, const QString &observer,
                             const QString &session);

// Removes every file of the run whose names begin with `stem` (a folder's path and runStem()),
// and what a write of the program's left beside them.
void removeRunFiles(const QString &stem);

// Removes what the program left in the folder when it was killed while replacing a run's file
// (hidden files of its own temporary names), unless the run is being recorded right now by a
// running program, whose results are in `resultsFolder` (the folder itself when empty). Nothing
// else is ever touched.
void removeLeftovers(const QString &folder, const QString &resultsFolder = {});
// The same for one run, whether or not it is being recorded: for the program that records it.
void removeLeftoversOf(const QString &stem);

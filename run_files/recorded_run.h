#pragma once

#include "run_files/home_copy.h"
#include "run_files/results_file.h"
#include "run_format/sidecar.h"
#include "run_format/trial_row.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// Where and for whom a session is recorded.
struct RecordingSettings
{
    QString folder;
    QString observer;    // letters and digits
    QString session;     // letters and digits
    bool resume = false; // go on with the newest run instead of making a new one
    // Where the summary and its pictures go; beside the results when empty. A BIDS dataset keeps
    // them out of its raw data, in its derivatives.
    QString summaryFolder = {};
    // What the run's sidecar inherits from the dataset it is recorded into (its
    // task-lightness_beh.json), and so leaves out; empty outside a dataset.
    QJsonObject inherited = {};
};

// A copy in the home folder of rows that waited for the run, and how many of them follow the
// results' last row (the others are in the results already).
struct KeptCopy
{
    std::shared_ptr<ResultsFile> file;
    qsizetype rowsTakenIn = 0;
};

// A run already on the disk, read for resuming it: its results file is open and this program's
// alone from the moment it was read.
struct RecordedRun
{
    int run = 0;
    std::shared_ptr<ResultsFile> results;
    QString sidecarPath;
    QJsonObject sidecar;
    QList<TrialRow> rows; // the results' rows, and then those kept in the home folder
    // Rows that waited in the home folder when the run was interrupted, for the results file,
    // and the copies that kept them, to be removed once the rows are in.
    QByteArray keptLines;
    QList<KeptCopy> keptCopies;
    // Copies of the same name that are not this run's, and why: left as they are.
    QStringList otherCopies;
    // The fields as the last recorded trial left them, where the sidecar kept them.
    std::optional<FieldTexts> fieldsAfterLastTrial;
};

// Reads the newest run of this observer and session (the highest number that has any file) and
// checks that its files are whole and as the program writes them, without changing anything; rows
// of the run still waiting in the home folder are read with it.
// Throws FileInUse when another program records it, and a Failure saying what is wrong otherwise.
[[nodiscard]] RecordedRun readNewestRun(const RecordingSettings &settings,
                                        const QByteArray &expectedHeader);
// Removes the home folder's copies of this observer's and session's runs in the folder whose rows
// are all in their run's results: a program ended between taking them in and removing the copy
// left them. Copies in use, or with any row the results lack, stay.
void removeCopiesTakenIn(const QString &folder, const QString &observer, const QString &session);

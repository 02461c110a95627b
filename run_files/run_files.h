#pragma once

#include "run_files/home_copy.h"
#include "run_files/recorded_run.h"
#include "run_files/results_file.h"
#include "run_format/trial_row.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// A run's results file on the disk, this program's alone for as long as it records, and the copy
// in the home folder that keeps rows which cannot be written there until they can.
class RunFiles
{
public:
    // A new run: the folder is made (with its parents) when missing, and so is the summary's
    // folder, and the results file, with its header, numbered above every run of the observer and
    // session that has any file in either. What killed programs left in them goes first. Throws a
    // Failure naming the folder or file and the system's reason, having made nothing.
    RunFiles(const RecordingSettings &settings, ColumnSet columns, const QString &startTime);
    // An interrupted run goes on, its summary in `summaryFolder` (beside the results when empty):
    // rows that waited in the home folder are appended first, and their copies removed. Throws a
    // Failure where they cannot be.
    RunFiles(const RecordedRun &run, const QString &summaryFolder, ColumnSet columns,
             const QString &startTime);

    // Takes away every file of the new run and the folders made for it: a start that fails
    // leaves nothing.
    void removeAll();

    [[nodiscard]] int run() const { return m_run; }
    // The files' path without the ending "_beh.tsv".
    [[nodiscard]] const QString &stem() const { return m_stem; }
    // The same for the summary's files: the stem itself, or its name in the summary's folder.
    [[nodiscard]] const QString &summaryStem() const { return m_summaryStem; }
    [[nodiscard]] QString resultsPath() const { return m_results->path(); }
    // What resuming did with the home folder's copies, and the copies it left, one line each.
    [[nodiscard]] const QStringList &resumeNotes() const { return m_resumeNotes; }

    // Flushes a new run's results file, written but not yet flushed, to the disk. Where the system
    // refuses, the first append tries again and says so.
    void flush() { (void)m_results->flush(); }
    // Appends rows to the results file; where that fails, every row waiting for it is kept in the
    // home folder at once, so that a crash loses none, and false is returned.
    [[nodiscard]] bool append(const QByteArray &lines);
    [[nodiscard]] qsizetype waitingRows() const { return m_results->waitingLines(); }
    [[nodiscard]] bool hasWaitingRows() const { return m_results->hasWaitingLines(); }
    // The copy that keeps the waiting rows; empty while none does.
    [[nodiscard]] QString keptIn() const;
    // After a failed append: why, and where the waiting rows are meanwhile.
    [[nodiscard]] QString appendFailure() const;

    // The last rows, at the session's end: none when every row is in the results file; otherwise
    // where the waiting rows went, or, with `lost` set, which could be written nowhere.
    [[nodiscard]] std::optional<QString> appendLast(const QByteArray &lines, bool *lost);

private:
    std::shared_ptr<ResultsFile> m_results;
    std::optional<HomeCopy> m_homeCopy;
    bool m_waitingRowsKept = false;
    int m_run = 0;
    QString m_stem;
    QString m_summaryStem;
    QStringList m_madeFolders; // by a new run, the deepest first
    QStringList m_resumeNotes;
};

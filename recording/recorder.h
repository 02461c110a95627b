#pragma once

#include "controls/read_back.h"
#include "luminance/luminance_table.h"
#include "recording/derived_files.h"
#include "recording/running_trial.h"
#include "run_files/recorded_run.h"
#include "run_files/run_files.h"
#include "run_format/sidecar.h"
#include "run_format/trial_row.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QScreen;

// Records the observer's settings: one row per trial in the run's results file, with a sidecar
// that describes the columns and the session, and a summary of each condition beside them.
//
// The window tells it what happens: a trial begins, is on the screen, the comparison is drawn,
// the observer changes it, the trial ends. Only the end of a trial touches the disk. It shows
// nothing itself: what went wrong is said by problem() and rowsLostAtEnd(), for the window or the
// program to tell a person as suits the moment.
class Recorder : public QObject
{
    Q_OBJECT

public:
    // Creates the folder (with its parents) and a new run's files, numbered above every run of this
    // observer and session that has any file; or, given an earlier run, goes on appending to it.
    // Throws a Failure naming the folder or file and the system's reason. With the screen's
    // luminance table the sidecar keeps the table; with an interval between trials, the sidecar
    // says that the observer paced the session.
    Recorder(const RecordingSettings &settings, const QScreen *screen,
             std::optional<RecordedDesign> design = std::nullopt,
             const RecordedRun *resumed = nullptr, bool withComparisonPosition = false,
             std::optional<LuminanceTable> luminance = std::nullopt,
             std::optional<int> pacedInterval = std::nullopt, QObject *parent = nullptr);

    // The window is on the screen: a new run's files, written before it, are flushed to the disk
    // now (once), before the first row can exist.
    void windowShown();
    void trialStarted(const TrialStart &start);
    // The trial's stimuli have been handed to the display server, on the screen the observer sees:
    // its onset, from which its times count (the last such moment, where there are several). A
    // change before the first counts as made at the onset.
    void trialShown();
    void comparisonDrawn(int surround, int side, int value);
    void observerChanged();
    // Writes the running trial's row, and any closed but not yet written; a failed write is said
    // and tried again with the next row.
    void endTrial(TrialEnd end);
    // Ends the running trial and fixes its row, to be written by writeClosedTrials(), endTrial()
    // or finish(), whichever comes first: the observer's confirmation takes the stimuli away
    // before the disk is touched. Meanwhile a signal writes it as it would the running trial.
    void closeTrial(TrialEnd end);
    void writeClosedTrials();
    // Ends the running trial and the session: rows still waiting are tried once more, then
    // written to a file of the same name in the home folder; the sidecar is brought up to date.
    void finish(TrialEnd end);
    // The same while the process is being ended from inside Qt (exit() when its connection to the
    // X server broke): the running trial ends as if by a signal, and the summary's picture, which
    // needs parts of Qt that are already torn down by then, is left as it was.
    void finishAsTheProcessEnds();
    void screenChecked(ReadBack::Verdict verdict);
    // Where the recorder reads the experimenter's fields when a trial ends.
    void setFieldReader(std::function<FieldTexts()> reader) { m_fieldReader = std::move(reader); }
    void setScreen(const QScreen *screen);

    [[nodiscard]] QString resultsPath() const { return m_files.resultsPath(); }
    [[nodiscard]] QString sidecarPath() const { return m_derived->sidecarPath(); }
    [[nodiscard]] QString summaryPath() const { return m_derived->summaryPath(); }
    [[nodiscard]] int run() const { return m_files.run(); }
    [[nodiscard]] ColumnSet columns() const { return m_description.columns; }
    // A resumed run: what became of the rows kept in the home folder, one line each.
    [[nodiscard]] const QStringList &resumeNotes() const { return m_files.resumeNotes(); }
    // Rows on the disk: every row ended, but those still waiting and those not yet written.
    [[nodiscard]] int recordedTrials() const
    {
        return int(m_rows.size() - waitingTrials() - m_closed.count('\n'));
    }
    [[nodiscard]] qsizetype waitingTrials() const { return m_files.waitingRows(); }
    // A resumed run: the experimenter's fields as its last recorded trial left them, where the
    // files kept them, and how that trial ended.
    [[nodiscard]] const std::optional<FieldTexts> &resumedFields() const { return m_resumedFields; }
    [[nodiscard]] std::optional<TrialEnd> lastTrialEnd() const
    {
        return m_rows.isEmpty() ? std::nullopt : std::optional(m_rows.last().endedBy);
    }
    // Rows that could be written neither to the results file nor to the home folder.
    [[nodiscard]] bool rowsLost() const { return m_rowsLost; }

signals:
    void statusChanged();
    // Something the session goes on despite (a row that waits, a file beside the results that
    // could not be replaced), said once.
    void problem(const QString &message);
    // Rows that could be written nowhere, said at the session's end.
    void rowsLostAtEnd(const QString &message);

private:
    [[nodiscard]] QJsonObject sidecar();
    [[nodiscard]] DerivedFiles::Rows rowsForSummary() const;
    void finishSession(TrialEnd end, bool processEnding);
    // The sidecar and the summary, which the rows make.
    void bringDerivedFilesUpToDate();
    // The rows in the results file: every row ended, but those still waiting.
    [[nodiscard]] QList<TrialRow> writtenRows() const { return m_rows.first(recordedTrials()); }
    // Ends the running trial: its row joins the others, and its line for the file is returned.
    [[nodiscard]] QByteArray closeRunningTrial(TrialEnd end);

    RunDescription m_description;
    RunFiles m_files;
    QJsonObject m_inherited; // what the sidecar leaves to the dataset's own
    std::unique_ptr<DerivedFiles> m_derived;
    RunningTrial m_trial;
    std::optional<FieldTexts> m_resumedFields;
    std::function<FieldTexts()> m_fieldReader;
    QList<TrialRow> m_rows; // every row ended, written or waiting, for the summary
    QByteArray m_closed;    // the lines of rows closed and not yet written
    int m_trials = 0;       // the last trial's number
    bool m_finished = false;
    bool m_rowsLost = false;
    bool m_flushedAfterStart = true;
};

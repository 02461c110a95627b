#pragma once

#include "controls/read_back.h"
#include "luminance/luminance_table.h"
#include "recording/picture_writer.h"
#include "run_files/home_copy.h"
#include "run_files/recorded_run.h"
#include "run_files/results_file.h"
#include "run_format/trial_row.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QScreen;

// What a trial showed when it began.
struct TrialStart
{
    std::optional<PresentationOrder> order;
    int startValue = 0;
    int testSurround = 0;
    int testSquare = 0;
    int testSide = 0;
    std::optional<DesignTrial> design;
    ComparisonPosition comparisonPosition = ComparisonPosition::Right;
};

// Records the observer's settings: one row per trial in the run's results file, with a sidecar
// that describes the columns and the session, and a summary of each condition beside them.
//
// The window tells it what happens: a trial begins, is on the screen, the comparison is drawn,
// the observer changes it, the trial ends. Only the end of a trial touches the disk.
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

    void trialStarted(const TrialStart &start);
    // The trial's stimuli have been handed to the display server, on the screen the observer sees:
    // its onset, from which its times count (the last such moment, where there are several). A
    // change before the first counts as made at the onset.
    void trialShown();
    void comparisonDrawn(int surround, int side, int value);
    void observerChanged();
    // Writes the running trial's row, and any closed but not yet written; a failed write is shown
    // in the error box and tried again with the next row.
    void endTrial(TrialEnd end);
    // Ends the running trial and fixes its row, to be written by writeClosedTrials(), endTrial()
    // or finish(), whichever comes first: the observer's confirmation takes the stimuli away
    // before the disk is touched. Meanwhile a signal writes it as it would the running trial.
    void closeTrial(TrialEnd end);
    void writeClosedTrials();
    // Ends the running trial and the session: rows still waiting are tried once more, then
    // written to a file of the same name in the home folder; the sidecar is brought up to date.
    // Said in boxes, or, where nobody may be there to read a box (a signal), on standard error.
    void finish(TrialEnd end);
    // The same while the process is being ended from inside Qt (exit() when its connection to the
    // X server broke): the running trial ends as if by a signal, and the summary's picture, which
    // needs parts of Qt that are already torn down by then, is left as it was.
    void finishAsTheProcessEnds();
    void screenChecked(ReadBack::Verdict verdict);
    // Where the recorder reads the experimenter's fields when a trial ends.
    void setFieldReader(std::function<FieldTexts()> reader) { m_fieldReader = std::move(reader); }
    void setScreen(const QScreen *screen);

    [[nodiscard]] QString resultsPath() const { return m_results->path(); }
    [[nodiscard]] QString sidecarPath() const { return m_sidecarPath; }
    [[nodiscard]] QString summaryPath() const { return m_summaryPath; }
    [[nodiscard]] int run() const { return m_run; }
    [[nodiscard]] ColumnSet columns() const { return m_columns; }
    // Rows on the disk: every row ended, but those still waiting and those not yet written.
    [[nodiscard]] int recordedTrials() const
    {
        return int(m_rows.size() - waitingTrials() - m_closed.count('\n'));
    }
    [[nodiscard]] qsizetype waitingTrials() const { return m_results->waitingLines(); }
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

private:
    void createRun();
    void continueRun(const RecordedRun &run);
    [[nodiscard]] QJsonObject sidecar() const;
    void writeSidecar();
    void writeSummary();
    // The summary's picture: written by writeSummary() at the session's end, otherwise when due
    // (once the keys rest), in the background.
    [[nodiscard]] Chart picture() const;
    void writeDuePicture();
    void pictureWritten(const QString &failure);
    // The sidecar (when asked) and the summary, which the rows make; a failure is said once.
    void bringDerivedFilesUpToDate(bool withSidecar, bool inABox);
    // Writes rows to the results file; where that fails, keeps the waiting ones in the home folder.
    [[nodiscard]] bool writeRows(const QByteArray &lines);
    [[nodiscard]] QString keptWhere() const;
    // The rows in the results file: every row ended, but those still waiting.
    [[nodiscard]] QList<TrialRow> writtenRows() const { return m_rows.first(recordedTrials()); }
    // Ends the running trial: its row joins the others, and its line for the file is returned.
    [[nodiscard]] QByteArray closeRunningTrial(TrialEnd end);
    [[nodiscard]] double secondsSinceStart() const;

    RecordingSettings m_settings;
    std::optional<RecordedDesign> m_design;
    ColumnSet m_columns;
    std::optional<LuminanceTable> m_luminance;
    std::optional<int> m_pacedInterval;
    int m_run = 0;
    QString m_sidecarPath;
    QString m_summaryPath;
    std::shared_ptr<ResultsFile> m_results;
    std::optional<HomeCopy> m_homeCopy; // the waiting rows, in the home folder
    bool m_waitingRowsKept = false;
    bool m_rowsLost = false;
    QString m_startTime; // as the sidecar says it: with the results' path, it names the run
    QByteArray m_summaryDictionary; // as last written
    QJsonArray m_resumed;           // when an interrupted run was continued
    QJsonObject m_fields;           // the experimenter's fields after the last trial
    std::optional<FieldTexts> m_resumedFields;
    std::function<FieldTexts()> m_fieldReader;
    QJsonObject m_screen;
    QString m_screenCheck = QStringLiteral("not yet known");
    QList<TrialRow> m_rows; // every row ended, written or waiting, for the summary
    QByteArray m_closed;    // the lines of rows closed and not yet written

    // The running trial, if one is running.
    std::optional<TrialRow> m_trial;
    QElapsedTimer m_sinceTrialStart;
    bool m_shownYet = false;
    int m_valueBeforeChange = 0;
    int m_lastDirection = 0;
    // The comparison as last drawn, whether or not a trial runs.
    int m_comparisonSurround = 0;
    int m_comparisonSide = 0;
    int m_comparisonValue = 0;

    int m_trials = 0; // the last trial's number
    bool m_finished = false;
    bool m_processEnding = false;
    bool m_derivedFailureSaid = false;
    QTimer m_pictureDue;
    PictureWriter m_pictures;
    bool m_pictureFailureSaid = false;
};

#pragma once

#include "platform/read_back.h"
#include "recording/results_file.h"
#include "recording/trial_row.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QScreen;

// Where and for whom a session is recorded.
struct RecordingSettings
{
    QString folder;
    QString observer; // letters and digits
    QString session;  // letters and digits
};

// What a trial showed when it began.
struct TrialStart
{
    std::optional<PresentationOrder> order;
    int startValue = 0;
    int testSurround = 0;
    int testSquare = 0;
    int testSide = 0;
};

// Records the observer's settings: one row per trial in the run's results file, with a sidecar
// that describes the columns and the session.
//
// The window tells it what happens: a trial begins, is on the screen, the comparison is drawn,
// the observer changes it, the trial ends. Only the end of a trial touches the disk.
class Recorder : public QObject
{
    Q_OBJECT

public:
    // Creates the folder (with its parents) and the run's files: the first run number whose files
    // do not exist yet. Throws a Failure naming the folder or file and the system's reason.
    Recorder(const RecordingSettings &settings, const QScreen *screen, QObject *parent = nullptr);

    void trialStarted(const TrialStart &start);
    void trialShown();
    void comparisonDrawn(int surround, int side, int value);
    void observerChanged();
    // Writes the running trial's row, if a trial is running; a failed write is shown in the
    // error box and tried again with the next row.
    void endTrial(TrialEnd end);
    // Ends the running trial and the session: rows still waiting are tried once more, then
    // written to a file of the same name in the home folder; the sidecar is brought up to date.
    // Said in boxes, or, where nobody may be there to read a box (a signal), on standard error.
    void finish(TrialEnd end);
    void screenChecked(ReadBack::Verdict verdict);
    void setScreen(const QScreen *screen);

    [[nodiscard]] QString resultsPath() const { return m_results->path(); }
    [[nodiscard]] QString sidecarPath() const { return m_sidecarPath; }
    [[nodiscard]] int run() const { return m_run; }
    [[nodiscard]] int recordedTrials() const { return m_recorded; }
    [[nodiscard]] qsizetype waitingTrials() const { return m_results->waitingLines(); }

signals:
    void statusChanged();

private:
    [[nodiscard]] QJsonObject sidecar() const;
    void writeSidecar();
    [[nodiscard]] double secondsSinceStart() const;

    RecordingSettings m_settings;
    int m_run = 0;
    QString m_sidecarPath;
    std::unique_ptr<ResultsFile> m_results;
    QDateTime m_started;
    QJsonObject m_screen;
    QString m_screenCheck = QStringLiteral("not yet known");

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

    int m_trials = 0;   // trials begun
    int m_recorded = 0; // rows on the disk
    bool m_finished = false;
};

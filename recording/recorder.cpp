#include "recording/recorder.h"

#include "controls/screen_description.h"
#include "experiment/observer_texts.h"
#include "platform/failure.h"
#include "platform/translation.h"

#include <QDateTime>

#include <utility>

namespace {

RunDescription describeRun(const RecordingSettings &settings,
                           const std::optional<RecordedDesign> &design, const RecordedRun *resumed,
                           bool withComparisonPosition,
                           const std::optional<LuminanceTable> &luminance,
                           std::optional<int> pacedInterval, const QScreen *screen)
{
    RunDescription run;
    run.columns = {design.has_value(), withComparisonPosition, luminance.has_value()};
    run.startTime = isoTime(QDateTime::currentDateTime());
    run.observer = settings.observer;
    run.session = settings.session;
    run.design = design;
    run.pacedInterval = pacedInterval;
    run.language = interfaceLanguage();
    if (pacedInterval)
        run.instructions = observerInstruction();
    if (luminance)
        run.luminanceTable = describeForSidecar(*luminance);
    run.screen = describeScreen(screen);
    run.screenCheck = QStringLiteral("not yet known");
    if (resumed) {
        run.startTime = resumed->sidecar.value(QStringLiteral("StartTime")).toString();
        run.resumed = resumed->sidecar.value(QStringLiteral("Resumed")).toArray();
        run.resumed.append(isoTime(QDateTime::currentDateTime()));
        run.fields = resumed->sidecar.value(QStringLiteral("Fields")).toObject();
    }
    return run;
}

} // namespace

Recorder::Recorder(const RecordingSettings &settings, const QScreen *screen,
                   std::optional<RecordedDesign> design, const RecordedRun *resumed,
                   bool withComparisonPosition, std::optional<LuminanceTable> luminance,
                   std::optional<int> pacedInterval, QObject *parent)
    : QObject(parent), m_description(describeRun(settings, design, resumed, withComparisonPosition,
                                                 luminance, pacedInterval, screen)),
      m_files(resumed ? RunFiles(*resumed, settings.summaryFolder, m_description.columns,
                                 m_description.startTime)
                      : RunFiles(settings, m_description.columns, m_description.startTime)),
      m_inherited(settings.inherited), m_trial(withComparisonPosition, luminance)
{
    m_description.run = m_files.run();
    m_derived =
        std::make_unique<DerivedFiles>(m_files.stem() + QStringLiteral("_beh.json"),
                                       m_files.summaryStem() + QStringLiteral("_summary"),
                                       translated("Recorder", "観察者 %1　セッション %2　ラン %3")
                                           .arg(settings.observer, settings.session)
                                           .arg(m_files.run()),
                                       luminance);
    connect(m_derived.get(), &DerivedFiles::failed, this, &Recorder::problem);
    if (resumed) {
        m_rows = resumed->rows;
        m_trials = int(resumed->rows.size());
        m_resumedFields = resumed->fieldsAfterLastTrial;
        m_derived->write(sidecar(), rowsForSummary());
        return;
    }
    // Written before the window, so that a start that cannot record shows none; flushed to the
    // disk once the window is on the screen (windowShown()), which they would otherwise hold
    // back by several flushes.
    m_flushedAfterStart = false;
    try {
        m_derived->write(sidecar(), rowsForSummary(), Flush::Later);
    } catch (const Failure &) {
        m_files.removeAll();
        throw;
    }
}

void Recorder::setScreen(const QScreen *screen)
{
    m_description.screen = describeScreen(screen);
}

void Recorder::trialStarted(const TrialStart &start)
{
    if (!m_finished)
        m_trial.start(++m_trials, start);
}

void Recorder::windowShown()
{
    if (m_flushedAfterStart)
        return;
    m_flushedAfterStart = true;
    m_files.flush();
    bringDerivedFilesUpToDate();
}

void Recorder::trialShown()
{
    m_trial.shown();
}

void Recorder::comparisonDrawn(int surround, int side, int value)
{
    m_trial.comparisonDrawn(surround, side, value);
}

void Recorder::observerChanged()
{
    m_derived->keysMoved();
    m_trial.observerChanged();
}

QByteArray Recorder::closeRunningTrial(TrialEnd end)
{
    m_rows << m_trial.close(end);
    // What the experimenter had set when the trial ended, so that a resumed session shows it.
    if (m_fieldReader)
        m_description.fields = fieldsToJson(m_rows.last().trial, m_fieldReader());
    return tsvLine(m_rows.last());
}

void Recorder::endTrial(TrialEnd end)
{
    closeTrial(end);
    writeClosedTrials();
}

void Recorder::closeTrial(TrialEnd end)
{
    if (m_trial.isRunning() && !m_finished)
        m_closed += closeRunningTrial(end);
}

void Recorder::writeClosedTrials()
{
    if (m_closed.isEmpty() || m_finished)
        return;
    if (!m_files.append(std::exchange(m_closed, {})))
        emit problem(m_files.appendFailure());
    bringDerivedFilesUpToDate();
    emit statusChanged();
}

void Recorder::finish(TrialEnd end)
{
    finishSession(end, false);
}

void Recorder::finishAsTheProcessEnds()
{
    finishSession(TrialEnd::Signal, true);
}

void Recorder::finishSession(TrialEnd end, bool processEnding)
{
    if (m_finished)
        return;
    closeTrial(end);
    const QByteArray last = std::exchange(m_closed, {});
    m_finished = true;
    m_derived->sessionEnded(processEnding);

    // The waiting rows, tried once more with the last one.
    bool lost = false;
    if (const std::optional<QString> said = m_files.appendLast(last, &lost)) {
        m_rowsLost = lost;
        if (lost)
            emit rowsLostAtEnd(*said);
        else
            emit problem(*said);
    }
    bringDerivedFilesUpToDate();
    emit statusChanged();
}

void Recorder::bringDerivedFilesUpToDate()
{
    m_derived->bringUpToDate(sidecar(), rowsForSummary());
}

DerivedFiles::Rows Recorder::rowsForSummary() const
{
    return {writtenRows(), waitingTrials(), m_files.keptIn()};
}

void Recorder::screenChecked(ReadBack::Verdict verdict)
{
    QString &check = m_description.screenCheck;
    const QString before = check;
    if (verdict == ReadBack::Verdict::Transformed)
        check = QStringLiteral("differs");
    else if (verdict == ReadBack::Verdict::Exact && check != QStringLiteral("differs"))
        check = QStringLiteral("exact");
    // On the disk as soon as it is known, not only when the session ends.
    if (check != before && !m_finished)
        bringDerivedFilesUpToDate();
}

QJsonObject Recorder::sidecar()
{
    if (m_finished)
        m_description.endTime = isoTime(QDateTime::currentDateTime());
    return withoutInherited(sidecarJson(m_description), m_inherited);
}

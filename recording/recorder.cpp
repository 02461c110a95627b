#include "recording/recorder.h"

#include "analysis/summary.h"
#include "analysis/summary_chart.h"
#include "controls/error_box.h"
#include "controls/screen_description.h"
#include "platform/failure.h"
#include "platform/whole_file.h"
#include "run_files/run_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScreen>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

namespace {

// Makes the folder and any of its parents that are missing; returns those it made, the deepest
// first, so that a start that fails can take them away again.
QStringList createFolder(const QString &folder)
{
    QStringList made;
    for (QFileInfo missing(QFileInfo(folder).absoluteFilePath());
         !missing.exists() && !missing.isSymLink() && !missing.isRoot();
         missing = QFileInfo(missing.absolutePath()))
        made << missing.absoluteFilePath();
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), error);
    if (error)
        throw Failure(QStringLiteral("記録フォルダ %1 を作成できません: %2")
                          .arg(folder, QString::fromLocal8Bit(error.message())));
    if (!QFileInfo(folder).isDir())
        throw Failure(QStringLiteral("記録フォルダ %1 を作成できません: %2")
                          .arg(folder, QStringLiteral("フォルダではありません")));
    return made;
}

void tell(const QString &message, bool inABox)
{
    if (inABox)
        ErrorBox::show(message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

Recorder::Recorder(const RecordingSettings &settings, const QScreen *screen,
                   std::optional<RecordedDesign> design, const RecordedRun *resumed,
                   bool withComparisonPosition, std::optional<LuminanceTable> luminance,
                   std::optional<int> pacedInterval, QObject *parent)
    : QObject(parent), m_settings(settings),
      m_design(std::move(design)), m_columns{m_design.has_value(), withComparisonPosition,
                                             luminance.has_value()},
      m_luminance(std::move(luminance)), m_pacedInterval(pacedInterval),
      m_startTime(isoTime(QDateTime::currentDateTime())), m_screen(describeScreen(screen))
{
    m_pictureDue.setSingleShot(true);
    m_pictureDue.setInterval(500);
    connect(&m_pictureDue, &QTimer::timeout, this, &Recorder::writeDuePicture);
    connect(&m_pictures, &PictureWriter::finished, this, &Recorder::pictureWritten);
    if (resumed)
        continueRun(*resumed);
    else
        createRun();
}

void Recorder::createRun()
{
    const QStringList madeFolders = createFolder(m_settings.folder);
    removeLeftovers(m_settings.folder);
    removeCopiesTakenIn(m_settings.folder, m_settings.observer, m_settings.session);
    const QDir folder(m_settings.folder);
    // Above every run that has any file at all: no run's files are ever overwritten, continued or
    // reached through a link.
    QString stem;
    for (int run = highestRun(m_settings.folder, m_settings.observer, m_settings.session) + 1;
         !m_results; ++run) {
        stem = folder.absoluteFilePath(runStem(m_settings.observer, m_settings.session, run));
        const QString tsv = stem + QStringLiteral("_beh.tsv");
        try {
            m_results = std::make_unique<ResultsFile>(tsv, tsvHeader(m_columns));
        } catch (const Failure &) {
            if (QFileInfo(tsv).exists() || QFileInfo(tsv).isSymLink())
                continue; // another program took this run a moment ago
            for (const QString &made : madeFolders)
                QDir().rmdir(made);
            throw;
        }
        m_run = run;
        m_sidecarPath = stem + QStringLiteral("_beh.json");
        m_summaryPath = stem + QStringLiteral("_summary.tsv");
    }
    try {
        writeSidecar();
        writeSummary();
    } catch (const Failure &) {
        // A start that fails leaves nothing it made: every file of the run is this start's own,
        // for the run's number was above every file's.
        m_results.reset();
        removeRunFiles(stem);
        for (const QString &made : madeFolders)
            QDir().rmdir(made);
        throw;
    }
    m_homeCopy.emplace(RunIdentity{QFileInfo(m_results->path()).canonicalFilePath(), m_startTime},
                       tsvHeader(m_columns));
}

void Recorder::continueRun(const RecordedRun &run)
{
    m_results = run.results;
    // What a program killed while replacing this run's sidecar or summary left beside them.
    removeLeftovers(QFileInfo(m_results->path()).absolutePath());
    const QString stem = m_results->path().chopped(int(qstrlen("_beh.tsv")));
    removeLeftoversOf(stem);
    // The rows that waited in the home folder go where they belong first.
    if (!run.keptLines.isEmpty() && !m_results->append(run.keptLines))
        throw Failure(QStringLiteral("控えてあった試行をファイル %1 に書き込めません: %2")
                          .arg(m_results->path(), m_results->error()));
    for (const QString &other : run.otherCopies)
        std::fprintf(stderr, "%s\n", qPrintable(other));
    for (const KeptCopy &kept : run.keptCopies) {
        std::fprintf(
            stderr, "%s\n",
            qPrintable(kept.rowsTakenIn > 0
                           ? QStringLiteral("%1 に控えてあった %2 試行を %3 に書き込みました")
                                 .arg(kept.file->path())
                                 .arg(kept.rowsTakenIn)
                                 .arg(m_results->path())
                           : QStringLiteral("%1 に控えてあった試行はすでに %2 にあります。"
                                            "控えを消しました")
                                 .arg(kept.file->path(), m_results->path())));
        removeCopy(kept.file->path());
    }
    m_run = run.run;
    m_sidecarPath = run.sidecarPath;
    m_summaryPath = stem + QStringLiteral("_summary.tsv");
    m_rows = run.rows;
    m_trials = int(run.rows.size());
    m_startTime = run.sidecar.value(QStringLiteral("StartTime")).toString();
    m_resumed = run.sidecar.value(QStringLiteral("Resumed")).toArray();
    m_resumed.append(isoTime(QDateTime::currentDateTime()));
    m_fields = run.sidecar.value(QStringLiteral("Fields")).toObject();
    m_resumedFields = run.fieldsAfterLastTrial;
    m_homeCopy.emplace(RunIdentity{QFileInfo(m_results->path()).canonicalFilePath(), m_startTime},
                       tsvHeader(m_columns));
    writeSidecar();
    writeSummary();
}

void Recorder::setScreen(const QScreen *screen)
{
    m_screen = describeScreen(screen);
}

void Recorder::trialStarted(const TrialStart &start)
{
    if (m_finished)
        return;
    TrialRow row;
    row.trial = ++m_trials;
    row.design = start.design;
    row.onset = QDateTime::currentDateTime(); // until the trial is seen on the screen
    row.order = start.order;
    row.startValue = start.startValue;
    row.testSurround = start.testSurround;
    row.testSquare = start.testSquare;
    row.testSide = start.testSide;
    if (m_columns.comparisonPosition)
        row.comparisonPosition = start.comparisonPosition;
    row.comparisonSurround = m_comparisonSurround;
    row.comparisonSide = m_comparisonSide;
    row.finalValue = m_comparisonValue;
    m_trial = row;
    m_shownYet = false;
    m_valueBeforeChange = m_comparisonValue;
    m_lastDirection = 0;
    m_sinceTrialStart.start();
}

void Recorder::trialShown()
{
    // Each time: a trial drawn before the observer's screen was there begins again when that
    // screen shows it.
    if (m_trial) {
        m_trial->onset = QDateTime::currentDateTime();
        m_sinceTrialStart.restart();
        m_shownYet = true;
    }
}

void Recorder::comparisonDrawn(int surround, int side, int value)
{
    m_comparisonSurround = surround;
    m_comparisonSide = side;
    m_comparisonValue = value;
    if (m_trial) {
        m_trial->comparisonSurround = surround;
        m_trial->comparisonSide = side;
        m_trial->finalValue = value;
    }
}

void Recorder::observerChanged()
{
    if (m_pictureDue.isActive())
        m_pictureDue.start(); // the picture waits until the keys rest
    if (!m_trial || m_comparisonValue == m_valueBeforeChange)
        return;
    const int direction = m_comparisonValue > m_valueBeforeChange ? 1 : -1;
    if (m_lastDirection != 0 && direction != m_lastDirection)
        ++m_trial->reversals;
    m_lastDirection = direction;
    ++m_trial->changes;
    m_trial->responseTime = m_shownYet ? secondsSinceStart() : 0;
    m_valueBeforeChange = m_comparisonValue;
}

QByteArray Recorder::closeRunningTrial(TrialEnd end)
{
    m_trial->endedBy = end;
    m_trial->duration = secondsSinceStart();
    if (m_luminance) {
        const auto at = [this](int grey) { return luminanceAt(*m_luminance, grey); };
        m_trial->luminance = TrialLuminances{
            at(m_trial->startValue), at(m_trial->testSurround), at(m_trial->testSquare),
            at(m_trial->comparisonSurround), at(m_trial->finalValue)};
    }
    m_rows << *m_trial;
    m_trial.reset();
    // What the experimenter had set when the trial ended, so that a resumed session shows it.
    if (m_fieldReader)
        m_fields = fieldsToJson(m_rows.last().trial, m_fieldReader());
    return tsvLine(m_rows.last());
}

double Recorder::secondsSinceStart() const
{
    return double(m_sinceTrialStart.nsecsElapsed()) / 1e9;
}

void Recorder::endTrial(TrialEnd end)
{
    closeTrial(end);
    writeClosedTrials();
}

void Recorder::closeTrial(TrialEnd end)
{
    if (m_trial && !m_finished)
        m_closed += closeRunningTrial(end);
}

void Recorder::writeClosedTrials()
{
    if (m_closed.isEmpty() || m_finished)
        return;
    if (!writeRows(std::exchange(m_closed, {})))
        ErrorBox::show(
            QStringLiteral("ファイル %1 に書き込めません: %2。この試行は、次の試行と一緒にもう一度"
                           "書き込みます%3")
                .arg(m_results->path(), m_results->error(), keptWhere()));
    bringDerivedFilesUpToDate(true, true);
    emit statusChanged();
}

bool Recorder::writeRows(const QByteArray &lines)
{
    if (m_results->append(lines)) {
        // What waited is in the results now: the copy kept meanwhile has done its work.
        m_homeCopy->remove();
        m_waitingRowsKept = false;
        return true;
    }
    // Waiting rows are kept on the disk at once, in the home folder, so that a crash loses none.
    m_waitingRowsKept = m_homeCopy->keep(m_results->waiting());
    return false;
}

QString Recorder::keptWhere() const
{
    if (m_waitingRowsKept)
        return QStringLiteral("（それまでは %1 に控えてあります）").arg(m_homeCopy->path());
    return QStringLiteral("（控えのファイルも書けません: %1）").arg(m_homeCopy->error());
}

void Recorder::finish(TrialEnd end)
{
    if (m_finished)
        return;
    const bool inABox = end != TrialEnd::Signal;
    closeTrial(end);
    const QByteArray last = std::exchange(m_closed, {});
    m_finished = true;

    // The waiting rows, tried once more with the last one.
    if ((!last.isEmpty() || m_results->hasWaitingLines()) && !writeRows(last)) {
        const qsizetype lines = m_results->waitingLines();
        if (m_waitingRowsKept) {
            tell(QStringLiteral("%1 試行をファイル %2 に書き込めませんでした（%3）。"
                                "それらの試行は %4 に書き込みました")
                     .arg(lines)
                     .arg(m_results->path(), m_results->error(), m_homeCopy->path()),
                 inABox);
        } else {
            m_rowsLost = true;
            // Those the copy took before it failed are safe there.
            const qsizetype kept = m_homeCopy->rowsKept();
            QString lost =
                QStringLiteral("%1 試行をファイル %2 にも控えのファイル%3にも書き込めませんでした"
                               "（%4）。それらの試行は失われました")
                    .arg(lines - kept)
                    .arg(m_results->path(),
                         m_homeCopy->isUsed() ? QStringLiteral(" %1 ").arg(m_homeCopy->path())
                                              : QStringLiteral(" "),
                         m_homeCopy->error());
            if (kept > 0)
                lost += QStringLiteral("（その前の %1 試行は %2 に書き込みました）")
                            .arg(kept)
                            .arg(m_homeCopy->path());
            // Said on standard error as well, whoever started the program.
            std::fprintf(stderr, "%s\n", qPrintable(lost));
            if (inABox)
                ErrorBox::show(lost);
        }
    }
    bringDerivedFilesUpToDate(true, inABox);
    emit statusChanged();
}

void Recorder::finishAsTheProcessEnds()
{
    m_processEnding = true;
    finish(TrialEnd::Signal);
}

void Recorder::bringDerivedFilesUpToDate(bool withSidecar, bool inABox)
{
    try {
        if (withSidecar)
            writeSidecar();
        writeSummary();
        m_derivedFailureSaid = false;
    } catch (const Failure &failure) {
        // The rows are what matters, and they are safe: said once, not after every trial.
        if (!m_derivedFailureSaid)
            tell(failure.message() +
                     QStringLiteral("。前の版はそのまま残り、書き込めるようになれば書き直します"),
                 inABox);
        m_derivedFailureSaid = true;
    }
}

void Recorder::screenChecked(ReadBack::Verdict verdict)
{
    const QString before = m_screenCheck;
    if (verdict == ReadBack::Verdict::Transformed)
        m_screenCheck = QStringLiteral("differs");
    else if (verdict == ReadBack::Verdict::Exact && m_screenCheck != QStringLiteral("differs"))
        m_screenCheck = QStringLiteral("exact");
    // On the disk as soon as it is known, not only when the session ends.
    if (m_screenCheck != before && !m_finished)
        bringDerivedFilesUpToDate(true, true);
}

QJsonObject Recorder::sidecar() const
{
    QJsonObject json{
        {QStringLiteral("TaskName"), QStringLiteral("lightness")},
        {QStringLiteral("TaskDescription"),
         QStringLiteral("Lightness contrast by the method of adjustment: the observer sets the "
                        "grey level of the comparison square until it looks as light as the test "
                        "square.")},
    };
    const QJsonObject columns = columnDictionary(resultColumns(m_columns));
    for (auto it = columns.begin(); it != columns.end(); ++it)
        json.insert(it.key(), it.value());
    json.insert(QStringLiteral("SoftwareName"), QCoreApplication::applicationName());
    json.insert(QStringLiteral("SoftwareVersion"), QCoreApplication::applicationVersion());
    json.insert(QStringLiteral("StartTime"), m_startTime);
    if (m_finished)
        json.insert(QStringLiteral("EndTime"), isoTime(QDateTime::currentDateTime()));
    json.insert(QStringLiteral("Observer"), m_settings.observer);
    json.insert(QStringLiteral("Session"), m_settings.session);
    json.insert(QStringLiteral("Run"), m_run);
    if (!m_resumed.isEmpty())
        json.insert(QStringLiteral("Resumed"), m_resumed);
    if (m_design) {
        json.insert(QStringLiteral("Design"),
                    QJsonObject{{QStringLiteral("File"), m_design->file},
                                {QStringLiteral("SHA256"), m_design->sha256},
                                {QStringLiteral("Rows"), m_design->rows}});
        json.insert(QStringLiteral("Seed"), qint64(m_design->seed));
    }
    // The options that make a run what it is, which a resumed run must share.
    QJsonObject options;
    if (m_design) {
        options.insert(QStringLiteral("Repeat"), m_design->repeat);
        options.insert(QStringLiteral("Shuffle"), m_design->shuffle);
        options.insert(QStringLiteral("StartJitter"), m_design->startJitter);
    }
    options.insert(QStringLiteral("ObserverPaced"), m_pacedInterval.has_value());
    if (m_pacedInterval)
        options.insert(QStringLiteral("InterTrial"), *m_pacedInterval);
    json.insert(QStringLiteral("Options"), options);
    if (!m_fields.isEmpty())
        json.insert(QStringLiteral("Fields"), m_fields);
    if (m_luminance)
        json.insert(QStringLiteral("LuminanceTable"), describeForSidecar(*m_luminance));
    json.insert(QStringLiteral("Screen"), m_screen);
    json.insert(QStringLiteral("ScreenCheck"), m_screenCheck);
    return json;
}

void Recorder::writeSidecar()
{
    replaceWholeFile(m_sidecarPath, QJsonDocument(sidecar()).toJson(QJsonDocument::Indented));
}

void Recorder::writeSummary()
{
    // Of the rows in the results file, beside which it stands; its dictionary says how many more
    // are waiting, and where they are kept meanwhile.
    replaceWholeFile(m_summaryPath, summaryTsv(writtenRows(), m_columns.luminance));
    QJsonObject dictionary = columnDictionary(summaryColumns(m_columns.luminance));
    if (const qsizetype waiting = waitingTrials(); waiting > 0) {
        QJsonObject notIn{{QStringLiteral("Count"), waiting}};
        if (m_waitingRowsKept)
            notIn.insert(QStringLiteral("KeptIn"), m_homeCopy->path());
        dictionary.insert(QStringLiteral("TrialsNotInSummary"), notIn);
    }
    const QByteArray dictionaryBytes = QJsonDocument(dictionary).toJson(QJsonDocument::Indented);
    if (dictionaryBytes != m_summaryDictionary) {
        replaceWholeFile(m_summaryPath.chopped(4) + QStringLiteral(".json"), dictionaryBytes);
        m_summaryDictionary = dictionaryBytes;
    }
    // The picture of the same figures: at the session's end at once; otherwise once the observer
    // has left the keys alone for half a second, so that it holds back neither the next stimuli
    // nor the keys pressed as they appear (it is drawn on another thread, but on another core
    // only if there is one free). Not as the process ends: Qt's image writers are gone by then.
    if (!m_finished) {
        m_pictureDue.start();
        return;
    }
    m_pictureDue.stop();
    if (!m_processEnding)
        m_pictures.writeNow(picture(), m_summaryPath.chopped(4));
}

Chart Recorder::picture() const
{
    return summaryChart(summarize(writtenRows()),
                        QStringLiteral("観察者 %1　セッション %2　ラン %3")
                            .arg(m_settings.observer, m_settings.session)
                            .arg(m_run),
                        m_luminance
                            ? std::optional(luminanceAxis(m_luminance->points.last().luminance))
                            : std::nullopt);
}

void Recorder::writeDuePicture()
{
    m_pictures.write(picture(), m_summaryPath.chopped(4));
}

void Recorder::pictureWritten(const QString &failure)
{
    if (failure.isEmpty()) {
        m_pictureFailureSaid = false;
        return;
    }
    // Said once, and not when the summary's own failure has been said.
    if (!m_pictureFailureSaid && !m_derivedFailureSaid)
        tell(failure + QStringLiteral("。前の版はそのまま残り、書き込めるようになれば書き直します"),
             true);
    m_pictureFailureSaid = true;
}

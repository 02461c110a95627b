#include "design/session_record.h"

#include "platform/failure.h"
#include "platform/translation.h"

#include <QFileInfo>

RecordedDesign describeForRecording(const Series &series)
{
    RecordedDesign recorded;
    recorded.file = QFileInfo(series.design().path).fileName();
    recorded.sha256 = series.design().sha256;
    recorded.rows = int(series.design().rows.size());
    recorded.repeat = series.options().repeat;
    recorded.shuffle = series.options().shuffle;
    recorded.startJitter = series.options().startJitter;
    recorded.seed = series.options().seed;
    return recorded;
}

Resumption findInterruptedSession(const RecordingSettings &recording, const DesignFile *design,
                                  const SeriesOptions &options, std::optional<std::uint64_t> seed,
                                  ColumnSet columns, std::optional<int> pacedInterval)
{
    Resumption resumption{readNewestRun(recording, tsvHeader(columns)), 0, 0};
    const QString run = resumption.run.results->path();
    const auto refuse = [&run](const QString &why) -> Failure {
        return Failure(translated("SessionRecord", "記録 %1 を続けられません: %2").arg(run, why));
    };

    std::optional<RecordedDesign> recorded;
    std::optional<RecordedPacing> pacing;
    QString language;
    try {
        recorded = designOf(resumption.run.sidecar);
        pacing = pacingOf(resumption.run.sidecar);
        language = languageOf(resumption.run.sidecar);
    } catch (const Failure &failure) {
        throw refuse(failure.message());
    }
    // What the observer and the experimenter read stays the same through a run.
    if (language != interfaceLanguage())
        throw refuse(translated("SessionRecord",
                                "言語 %1 で記録されています。--language %1 を付けて続けてください")
                         .arg(language));
    // A run recorded before its pacing was kept says nothing of it, and is taken as it is.
    if (pacing && pacing->interval != pacedInterval) {
        if (!pacing->interval)
            throw refuse(translated("Resume", "--observer-paced なしで記録されて"
                                              "います"));
        throw refuse((pacedInterval
                          ? translated("Resume", "--inter-trial %1 で記録されています")
                          : translated("Resume", "--observer-paced 付き（--inter-trial %1）で"
                                                 "記録されています"))
                         .arg(*pacing->interval));
    }
    if (!design) {
        if (recorded)
            throw refuse(translated("SessionRecord",
                                    "設計ファイル %1 から記録されています。--design %1 を付けて"
                                    "続けてください")
                             .arg(recorded->file));
        return resumption; // the next trial number, with the fields as the last trial left them
    }
    if (!recorded)
        throw refuse(translated("SessionRecord",
                                "設計ファイルなしで記録されています。--design を付けずに"
                                "続けてください"));
    if (recorded->sha256 != design->sha256)
        throw refuse(
            translated("SessionRecord", "別の設計ファイルから記録されています（%1、SHA-256 %2）")
                .arg(recorded->file, recorded->sha256));
    if (recorded->repeat != options.repeat)
        throw refuse(
            translated("SessionRecord", "--repeat %1 で記録されています").arg(recorded->repeat));
    if (recorded->shuffle != options.shuffle)
        throw refuse(recorded->shuffle
                         ? translated("SessionRecord", "--shuffle 付きで記録されています")
                         : translated("SessionRecord", "--shuffle なしで記録されています"));
    if (recorded->startJitter != options.startJitter)
        throw refuse(translated("SessionRecord", "--start-jitter %1 で記録されています")
                         .arg(recorded->startJitter));
    if (seed && *seed != recorded->seed)
        throw refuse(
            translated("SessionRecord", "--seed %1 で記録されています").arg(recorded->seed));
    resumption.seed = recorded->seed;

    // The rows are the planned trials in order: each trial's rows, its restarts after a switch
    // of the order included, until the row that the next trial ended.
    SeriesOptions replayed = options;
    replayed.seed = recorded->seed;
    const QList<PlannedTrial> trials = planTrials(design->rows.size(), replayed);
    for (const TrialRow &row : std::as_const(resumption.run.rows)) {
        if (resumption.position >= trials.size())
            throw refuse(translated("SessionRecord", "試行 %1 は設計の試行の数を超えています")
                             .arg(row.trial));
        const PlannedTrial &planned = trials[resumption.position];
        const DesignRow &designRow = design->rows[planned.row];
        const DesignTrial expected{designRow.line, planned.repetition, designRow.condition};
        if (row.design != expected)
            throw refuse(translated("SessionRecord",
                                    "試行 %1 は設計の %2 行目（反復 %3）のはずですが、記録は "
                                    "%4 行目（反復 %5）です")
                             .arg(row.trial)
                             .arg(expected.designRow)
                             .arg(expected.repetition)
                             .arg(row.design ? row.design->designRow : 0)
                             .arg(row.design ? row.design->repetition : 0));
        // A trial whose setting was taken is done; one restarted by a switch of the order, or cut
        // short by a signal, runs again.
        if (settingTaken(row.endedBy))
            ++resumption.position;
    }
    if (resumption.position >= trials.size()) {
        if (resumption.run.keptLines.isEmpty())
            throw refuse(translated("SessionRecord", "系列の %n 試行はすべて記録されています",
                                    nullptr, int(trials.size())));
        resumption.complete = true;
    }
    return resumption;
}

#include "run_files/run_files.h"

#include "platform/failure.h"
#include "platform/translation.h"
#include "run_files/run_names.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

void removeFolders(const QStringList &folders)
{
    for (const QString &folder : folders)
        QDir().rmdir(folder);
}

// Makes the folder and any of its parents that are missing; returns those it made, the deepest
// first, so that a start that fails can take them away again. Where it fails, those it made
// before (a full disk may take the last folder's block) go at once.
QStringList createFolder(const QString &folder)
{
    QStringList made;
    for (QFileInfo missing(QFileInfo(folder).absoluteFilePath());
         !missing.exists() && !missing.isSymLink() && !missing.isRoot();
         missing = QFileInfo(missing.absolutePath()))
        made << missing.absoluteFilePath();
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), error);
    if (!error && QFileInfo(folder).isDir())
        return made;
    removeFolders(made);
    throw Failure(translated("RunFiles", "記録フォルダ %1 を作成できません: %2")
                      .arg(folder, error ? QString::fromLocal8Bit(error.message())
                                         : translated("RunFiles", "フォルダではありません")));
}

QString summaryStemIn(const QString &summaryFolder, const QString &stem)
{
    return summaryFolder.isEmpty()
               ? stem
               : QDir(summaryFolder).absoluteFilePath(QFileInfo(stem).fileName());
}

} // namespace

RunFiles::RunFiles(const RecordingSettings &settings, ColumnSet columns, const QString &startTime)
    : m_madeFolders(createFolder(settings.folder))
{
    const QString &summaryFolder = settings.summaryFolder;
    if (!summaryFolder.isEmpty()) {
        try {
            // The deepest first: the summary's folders before those of the results, which may
            // hold them.
            m_madeFolders = createFolder(summaryFolder) + m_madeFolders;
        } catch (const Failure &) {
            removeFolders(m_madeFolders);
            throw;
        }
        removeLeftovers(summaryFolder, settings.folder);
    }
    removeLeftovers(settings.folder);
    removeCopiesTakenIn(settings.folder, settings.observer, settings.session);
    const QDir folder(settings.folder);
    // Above every run that has any file at all: no run's files are ever overwritten, continued or
    // reached through a link.
    int highest = highestRun(settings.folder, settings.observer, settings.session);
    if (!summaryFolder.isEmpty())
        highest = std::max(highest, highestRun(summaryFolder, settings.observer, settings.session));
    for (int run = highest + 1; !m_results; ++run) {
        m_stem = folder.absoluteFilePath(runStem(settings.observer, settings.session, run));
        m_summaryStem = summaryStemIn(summaryFolder, m_stem);
        const QString tsv = m_stem + QStringLiteral("_beh.tsv");
        try {
            m_results = std::make_shared<ResultsFile>(tsv, tsvHeader(columns));
        } catch (const Failure &) {
            if (QFileInfo(tsv).exists() || QFileInfo(tsv).isSymLink())
                continue; // another program took this run a moment ago
            removeFolders(m_madeFolders);
            throw;
        }
        m_run = run;
    }
    m_homeCopy.emplace(RunIdentity{QFileInfo(m_results->path()).canonicalFilePath(), startTime},
                       tsvHeader(columns));
}

RunFiles::RunFiles(const RecordedRun &run, const QString &summaryFolder, ColumnSet columns,
                   const QString &startTime)
    : m_results(run.results), m_run(run.run),
      m_stem(m_results->path().chopped(int(qstrlen("_beh.tsv")))),
      m_summaryStem(summaryStemIn(summaryFolder, m_stem))
{
    // What a program killed while replacing this run's sidecar or summary left beside them.
    const QString resultsFolder = QFileInfo(m_results->path()).absolutePath();
    removeLeftovers(resultsFolder);
    removeLeftoversOf(m_stem);
    if (!summaryFolder.isEmpty()) {
        // Made again if it went meanwhile; where it cannot be, the summary's failure is said as
        // any other's.
        QDir().mkpath(summaryFolder);
        removeLeftovers(summaryFolder, resultsFolder);
        removeLeftoversOf(m_summaryStem);
    }
    // The rows that waited in the home folder go where they belong first.
    if (!run.keptLines.isEmpty() && !m_results->append(run.keptLines))
        throw Failure(translated("RunFiles", "控えてあった試行をファイル %1 に書き込めません: %2")
                          .arg(m_results->path(), m_results->error()));
    m_resumeNotes = run.otherCopies;
    for (const KeptCopy &kept : run.keptCopies) {
        m_resumeNotes << (kept.rowsTakenIn > 0
                              ? translated("RunFiles",
                                           "%1 に控えてあった %n 試行を %2 に書き込みました",
                                           nullptr, int(kept.rowsTakenIn))
                                    .arg(kept.file->path(), m_results->path())
                              : translated("RunFiles",
                                           "%1 に控えてあった試行はすでに %2 にあります。"
                                           "控えを消しました")
                                    .arg(kept.file->path(), m_results->path()));
        kept.file->close();
        removeCopy(kept.file->path());
    }
    m_homeCopy.emplace(RunIdentity{QFileInfo(m_results->path()).canonicalFilePath(), startTime},
                       tsvHeader(columns));
}

void RunFiles::removeAll()
{
    // Every file of the run is this start's own, for the run's number was above every file's.
    m_results.reset();
    removeRunFiles(m_stem);
    if (m_summaryStem != m_stem)
        removeRunFiles(m_summaryStem);
    removeFolders(m_madeFolders);
}

bool RunFiles::append(const QByteArray &lines)
{
    if (m_results->append(lines)) {
        // What waited is in the results now: the copy kept meanwhile has done its work.
        m_homeCopy->remove();
        m_waitingRowsKept = false;
        return true;
    }
    m_waitingRowsKept = m_homeCopy->keep(m_results->waiting());
    return false;
}

QString RunFiles::keptIn() const
{
    return m_waitingRowsKept ? m_homeCopy->path() : QString();
}

QString RunFiles::appendFailure() const
{
    return translated("RunFiles",
                      "ファイル %1 に書き込めません: %2。この試行は、次の試行と一緒にもう一度"
                      "書き込みます%3")
        .arg(m_results->path(), m_results->error(),
             m_waitingRowsKept ? translated("RunFiles", "（それまでは %1 に控えてあります）")
                                     .arg(m_homeCopy->path())
                               : translated("RunFiles", "（控えのファイルも書けません: %1）")
                                     .arg(m_homeCopy->error()));
}

std::optional<QString> RunFiles::appendLast(const QByteArray &lines, bool *lost)
{
    *lost = false;
    if ((lines.isEmpty() && !m_results->hasWaitingLines()) || append(lines))
        return std::nullopt;
    const qsizetype waiting = m_results->waitingLines();
    if (m_waitingRowsKept)
        return translated("RunFiles",
                          "%n 試行をファイル %1 に書き込めませんでした（%2）。"
                          "それらの試行は %3 に書き込みました",
                          nullptr, int(waiting))
            .arg(m_results->path(), m_results->error(), m_homeCopy->path());
    *lost = true;
    // Those the copy took before it failed are safe there.
    const qsizetype kept = m_homeCopy->rowsKept();
    const int lostRows = int(waiting - kept);
    QString said =
        m_homeCopy->isUsed()
            ? translated("RunFiles",
                         "%n 試行をファイル %1 にも控えのファイル %2 にも書き込めませんでした"
                         "（%3）。それらの試行は失われました",
                         nullptr, lostRows)
                  .arg(m_results->path(), m_homeCopy->path(), m_homeCopy->error())
            : translated("RunFiles",
                         "%n 試行をファイル %1 にも控えのファイルにも書き込めませんでした"
                         "（%2）。それらの試行は失われました",
                         nullptr, lostRows)
                  .arg(m_results->path(), m_homeCopy->error());
    if (kept > 0)
        said +=
            translated("RunFiles", "（その前の %n 試行は %1 に書き込みました）", nullptr, int(kept))
                .arg(m_homeCopy->path());
    return said;
}

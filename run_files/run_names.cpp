/*
 * Builds a run's file names from observer, session and number, and finds such names again in a
 * folder with regular expressions made from the same list of endings. The highest number in use
 * comes from the names alone, without opening a file. Cleaning up removes a run's files by their
 * stem, or hidden temporary files whose names contain the stem they belong to. Nothing is kept
 * between calls but the list and one compiled pattern, both made at first use.
 */
#include "run_files/run_names.h"

#include "platform/disk.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace {

// The endings hold dots, which are escaped so that they match literally; the caller has to put the
// alternatives in a group of its own.
QString endingsPattern()
{
    QStringList endings;
    for (const QString &ending : runFileEndings())
        endings << QRegularExpression::escape(ending);
    return endings.join(u'|');
}

// The names the program gives a file while it writes it beside the one it replaces.
const QRegularExpression &leftoverName()
{
    // Group 1 is the stem without the leading dot:
    // .sub-A_ses-1_task-lightness_run-2_beh.tsv.0123abcd.tmp gives
    // sub-A_ses-1_task-lightness_run-2.
    static const QRegularExpression name(
        QStringLiteral("^\\.(sub-[A-Za-z0-9]+_ses-[A-Za-z0-9]+_task-lightness_run-[1-9][0-9]*)"
                       "(?:%1)\\.[0-9a-f]{8}\\.tmp$")
            .arg(endingsPattern()));
    return name;
}

} // namespace

QString runStem(const QString &observer, const QString &session, int run)
{
    return QStringLiteral("sub-%1_ses-%2_task-lightness_run-%3").arg(observer, session).arg(run);
}

const QStringList &runFileEndings()
{
    static const QStringList endings{
        QStringLiteral("_beh.tsv"),     QStringLiteral("_beh.json"),
        QStringLiteral("_summary.tsv"), QStringLiteral("_summary.json"),
        QStringLiteral("_summary.svg"), QStringLiteral("_summary.png"),
    };
    return endings;
}

int highestRun(const QString &folder, const QString &observer, const QString &session)
{
    // The stem for run 0 loses its final 0, leaving the part before the number. At most nine
    // digits are taken, so that toInt() cannot overflow; run-01 does not match, as a number starts
    // with 1 to 9.
    const QRegularExpression name(
        QStringLiteral("^%1([1-9][0-9]{0,8})(%2)$")
            .arg(QRegularExpression::escape(runStem(observer, session, 0).chopped(1)),
                 endingsPattern()));
    int highest = 0;
    // System: links that lead nowhere are listed too.
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::System |
                                                       QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        const QRegularExpressionMatch match = name.match(entry);
        if (match.hasMatch())
            highest = std::max(highest, match.captured(1).toInt());
    }
    return highest;
}

void removeRunFiles(const QString &stem)
{
    for (const QString &ending : runFileEndings())
        QFile::remove(stem + ending);
    removeLeftoversOf(stem);
}

void removeLeftovers(const QString &folder, const QString &resultsFolder)
{
    const QDir dir(folder);
    const QDir results(resultsFolder.isEmpty() ? folder : resultsFolder);
    for (const QString &entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch match = leftoverName().match(entry);
        // A program that records the run holds its results locked.
        if (match.hasMatch() && !isHeldByAnotherProgram(results.absoluteFilePath(
                                    match.captured(1) + QStringLiteral("_beh.tsv"))))
            QFile::remove(dir.absoluteFilePath(entry));
    }
}

void removeLeftoversOf(const QString &stem)
{
    const QFileInfo run(stem);
    const QDir dir = run.dir();
    for (const QString &entry : dir.entryList({QStringLiteral(".%1_*.tmp").arg(run.fileName())},
                                              QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch match = leftoverName().match(entry);
        // QDir's name filters ignore case by default, so the captured stem is compared exactly
        // before a file goes.
        if (match.hasMatch() && match.captured(1) == run.fileName())
            QFile::remove(dir.absoluteFilePath(entry));
    }
}

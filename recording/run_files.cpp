#include "recording/run_files.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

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
    QStringList endings;
    for (const QString &ending : runFileEndings())
        endings << QRegularExpression::escape(ending);
    const QRegularExpression name(
        QStringLiteral("^%1([1-9][0-9]{0,8})(%2)$")
            .arg(QRegularExpression::escape(runStem(observer, session, 0).chopped(1)),
                 endings.join(u'|')));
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

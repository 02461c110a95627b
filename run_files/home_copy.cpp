#include "run_files/home_copy.h"

#include "platform/failure.h"
#include "platform/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

QString copyPath(const QString &resultsFileName, int number)
{
    const QString home = QDir::home().absoluteFilePath(resultsFileName);
    return number == 1 ? home : home.chopped(4) + QStringLiteral("-%1.tsv").arg(number);
}

bool isTaken(const QString &path)
{
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

} // namespace

HomeCopy::HomeCopy(RunIdentity run, QByteArray header)
    : m_run(std::move(run)), m_header(std::move(header))
{}

bool HomeCopy::keep(const QByteArray &waiting)
{
    if (m_copy) {
        const bool kept = m_copy->append(waiting.mid(m_handed));
        m_handed = waiting.size();
        m_handedRows = waiting.count('\n');
        if (kept)
            return true;
        m_error = m_copy->error();
        if (!m_copy->isTakenFromUs())
            return false; // it waits there, and is tried again with the next row
        // Somebody else's now, whatever it holds: a new copy keeps every row.
        m_copy.reset();
    }
    try {
        startCopy();
    } catch (const Failure &failure) {
        m_error = failure.message();
        return false;
    }
    m_handed = waiting.size();
    m_handedRows = waiting.count('\n');
    if (m_copy->append(waiting))
        return true;
    m_error = m_copy->error();
    return false;
}

void HomeCopy::startCopy()
{
    const QString name = QFileInfo(m_run.resultsPath).fileName();
    for (int number = 1;; ++number) {
        const QString path = copyPath(name, number);
        if (isTaken(path))
            continue;
        try {
            m_copy = std::make_unique<ResultsFile>(path, m_header);
        } catch (const Failure &) {
            if (isTaken(path))
                continue; // another program took this name a moment ago
            throw;
        }
        break;
    }
    // The note goes on the disk before any row does, so that no row is ever kept without it.
    try {
        replaceWholeFile(notePath(m_copy->path()),
                         QJsonDocument(QJsonObject{
                                           {QStringLiteral("Description"),
                                            QStringLiteral("Rows of the run below that could not "
                                                           "be written to its results file when "
                                                           "they ended. Resuming the run takes "
                                                           "them in.")},
                                           {QStringLiteral("ResultsFile"), m_run.resultsPath},
                                           {QStringLiteral("StartTime"), m_run.startTime},
                                       })
                             .toJson(QJsonDocument::Indented));
    } catch (const Failure &) {
        const QString path = m_copy->path();
        m_copy.reset();
        QFile::remove(path);
        throw;
    }
}

void HomeCopy::remove()
{
    if (!m_copy)
        return;
    const QString path = m_copy->path();
    m_copy.reset();
    m_handed = m_handedRows = 0;
    removeCopy(path);
}

QString notePath(const QString &copyPath)
{
    return copyPath.chopped(4) + QStringLiteral(".json");
}

QList<FoundCopy> copiesInHome(const QString &resultsFileName)
{
    const QRegularExpression copyName(
        QStringLiteral("^%1(-[0-9]+)?\\.tsv$")
            .arg(QRegularExpression::escape(resultsFileName.chopped(4))));
    QList<FoundCopy> found;
    const QDir home = QDir::home();
    for (const QString &entry : home.entryList(QDir::Files | QDir::NoSymLinks, QDir::Name)) {
        if (!copyName.match(entry).hasMatch())
            continue;
        FoundCopy copy{home.absoluteFilePath(entry), std::nullopt};
        QFile note(notePath(copy.path));
        if (note.open(QIODevice::ReadOnly)) {
            const QJsonObject json = QJsonDocument::fromJson(note.readAll()).object();
            const QJsonValue results = json.value(QStringLiteral("ResultsFile"));
            const QJsonValue start = json.value(QStringLiteral("StartTime"));
            if (results.isString() && start.isString())
                copy.run = RunIdentity{results.toString(), start.toString()};
        }
        found << copy;
    }
    return found;
}

void removeCopy(const QString &path)
{
    QFile::remove(path);
    QFile::remove(notePath(path));
}

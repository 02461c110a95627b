#pragma once

#include "run_files/results_file.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// Rows that could not be written to a run's results file wait in the home folder, in a file of the
// results' name (or with -2, -3, … before ".tsv"), until they can be. Beside each such copy a note
// of the same name ending in ".json" names the results file and the run's start time: another run
// of the same observer and session, in another folder, never takes rows that are not its own.

// Which run a copy belongs to.
struct RunIdentity
{
    QString resultsPath; // canonical
    QString startTime;   // the sidecar's
    bool operator==(const RunIdentity &) const = default;
};

class HomeCopy
{
public:
    HomeCopy(RunIdentity run, QByteArray header);

    // Keeps `waiting`, every row not yet in the results, on the disk: what an earlier call kept is
    // not written twice. A copy that is no longer as this program left it (saved over by an
    // editor, removed) is left alone, and a new one beside it takes every waiting row. False, with
    // the reason in error(), when some row could not be kept.
    [[nodiscard]] bool keep(const QByteArray &waiting);
    // The rows are in the results now: the copy and its note go.
    void remove();

    [[nodiscard]] bool isUsed() const { return m_copy != nullptr; }
    // The waiting rows on the disk in the copy: the first ones, where not every one could be kept.
    [[nodiscard]] qsizetype rowsKept() const
    {
        return m_copy ? m_handedRows - m_copy->waitingLines() : 0;
    }
    [[nodiscard]] QString path() const { return m_copy ? m_copy->path() : QString(); }
    [[nodiscard]] const QString &error() const { return m_error; }

private:
    void startCopy();

    RunIdentity m_run;
    QByteArray m_header;
    std::unique_ptr<ResultsFile> m_copy;
    qsizetype m_handed = 0; // bytes of the waiting rows handed to the copy
    qsizetype m_handedRows = 0;
    QString m_error;
};

// A copy found in the home folder, with the run its note names (none where it has no readable
// note: a copy made by an earlier version of the program, or whose note was lost).
struct FoundCopy
{
    QString path;
    std::optional<RunIdentity> run;
};
// The copies for a results file of this name, in the order of their names.
[[nodiscard]] QList<FoundCopy> copiesInHome(const QString &resultsFileName);
// Removes a copy and its note.
void removeCopy(const QString &path);
// The note's name beside a copy.
[[nodiscard]] QString notePath(const QString &copyPath);

#include "run_files/results_file.h"

#include "platform/translation.h"

#include <QFileInfo>

namespace {

// Read and appended to; the system puts every write at the end.
constexpr QIODevice::OpenMode appending =
    QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered;

} // namespace

ResultsFile::ResultsFile(const QString &path, const QByteArray &header)
    : m_path(path), m_file(std::make_unique<QFile>(path))
{
    // Never an existing file: a run's file is never overwritten or continued by another run, and
    // a link standing at the path is not followed. Where the system can, the file is named only
    // once it holds its header and is this program's: neither another program nor a crash ever
    // finds an empty results file, which would be no table at all.
    const bool nameless = openNamelessFile(*m_file, path, appending);
    if (!nameless && !m_file->open(appending | QIODevice::NewOnly))
        throw Failure(translated("ResultsFile", "ファイル %1 を作成できません: %2")
                          .arg(path, m_file->errorString()));
    takeForThisProgram();
    QString reason;
    if (!reserveSpace(*m_file, 0, header.size(), &reason) ||
        m_file->write(header) != header.size()) {
        if (reason.isEmpty())
            reason = m_file->errorString();
        m_file->close();
        if (!nameless)
            QFile::remove(path);
        throw Failure(
            translated("ResultsFile", "ファイル %1 に書き込めません: %2").arg(path, reason));
    }
    if (nameless && !nameNewFile(*m_file, path, &reason)) {
        m_file->close();
        throw Failure(
            translated("ResultsFile", "ファイル %1 を作成できません: %2").arg(path, reason));
    }
    m_goodSize = header.size();
    m_flushed = false;
    noteHowItWasLeft();
}

ResultsFile::ResultsFile(const QString &path) : m_path(path), m_file(std::make_unique<QFile>(path))
{
    if (!m_file->open(appending | QIODevice::ExistingOnly))
        throw Failure(translated("ResultsFile", "ファイル %1 を開けません: %2")
                          .arg(path, m_file->errorString()));
    // Taken before it is read: what is read is what this program goes on from.
    takeForThisProgram();
    if (!m_file->seek(0))
        throw Failure(translated("ResultsFile", "ファイル %1 を読めません: %2")
                          .arg(path, m_file->errorString()));
    m_bytesAtOpen = m_file->readAll();
    if (m_file->error() != QFileDevice::NoError)
        throw Failure(translated("ResultsFile", "ファイル %1 を読めません: %2")
                          .arg(path, m_file->errorString()));
    // Anything after the last whole line was left by a write of this program's that a crash cut
    // short: it goes with the first append.
    m_goodSize = m_bytesAtOpen.lastIndexOf('\n') + 1;
    noteHowItWasLeft();
}

void ResultsFile::takeForThisProgram()
{
    if (!lockExclusively(*m_file))
        throw FileInUse(translated("ResultsFile",
                                   "ファイル %1 には、いま動いている別の lightness が記録して"
                                   "います")
                            .arg(m_path));
}

bool ResultsFile::flush()
{
    if (m_flushed)
        return true;
    if (!syncToDisk(*m_file)) {
        m_error = m_file->errorString();
        return false;
    }
    syncFolder(QFileInfo(m_path).absolutePath());
    m_flushed = true;
    return true;
}

bool ResultsFile::append(const QByteArray &lines)
{
    m_waiting += lines;
    if (writeWaiting()) {
        m_waiting.clear();
        m_error.clear();
        return true;
    }
    return false;
}

bool ResultsFile::isAsLeft()
{
    // What now stands at the path may be another file (saved over it by an editor or a sync
    // tool, or a folder, a FIFO): what is written into the open file then reaches nobody.
    const std::optional<FileIdentity> atPath = identityAt(m_path);
    if (!atPath)
        m_error = translated("ResultsFile", "ファイルが見つかりません");
    else if (!m_left || *atPath != m_left->identity)
        m_error = translated("ResultsFile", "ファイルが別のものに置き換えられています");
    else if (stateOf(*m_file) != m_left)
        m_error = translated("ResultsFile", "ファイルがほかのプログラムに書き換えられています");
    else
        return true;
    m_takenFromUs = true;
    return false;
}

bool ResultsFile::writeWaiting()
{
    // Nothing is written into a file that is not as this program left it, and no row into one
    // whose header may not be on the disk.
    if (!isAsLeft() || !flush())
        return false;
    // A line of this program's that a crash cut short goes first.
    if (m_left->size != m_goodSize) {
        if (!m_file->resize(m_goodSize)) {
            m_error = m_file->errorString();
            noteHowItWasLeft();
            return false;
        }
        noteHowItWasLeft();
    }
    if (!reserveSpace(*m_file, m_goodSize, m_waiting.size(), &m_error)) {
        // A reservation that failed may still have touched the file's times (ext4 does): the
        // file is as this program left it, and must not look changed by anybody else.
        noteHowItWasLeft();
        return false;
    }
    const qint64 written = m_file->write(m_waiting);
    if (written == m_waiting.size() && syncToDisk(*m_file)) {
        m_goodSize += written;
        noteHowItWasLeft();
        return true;
    }
    // A write cut short says why only when the rest is tried.
    if (written >= 0 && written < m_waiting.size())
        (void)m_file->write(m_waiting.mid(written));
    m_error = m_file->errorString();
    // Take back the part of a line that this program wrote, so that the lines are written whole
    // when they are tried again; but only where the file holds nothing of anybody else's. What
    // cannot be taken back now is taken back before the next write.
    const std::optional<FileState> now = stateOf(*m_file);
    if (now && now->identity == m_left->identity && now->size >= m_goodSize &&
        now->size <= m_goodSize + m_waiting.size()) {
        (void)m_file->resize(m_goodSize);
        noteHowItWasLeft();
    }
    return false;
}

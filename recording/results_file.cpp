#include "recording/results_file.h"

#include "platform/disk.h"
#include "platform/failure.h"

#include <QFileInfo>

ResultsFile::ResultsFile(const QString &path, const QByteArray &header)
    : m_path(path), m_file(std::make_unique<QFile>(path))
{
    // Never an existing file: a run's file is never overwritten or continued by another run.
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        throw Failure(
            QStringLiteral("ファイル %1 を作成できません: %2").arg(path, m_file->errorString()));
    if (m_file->write(header) != header.size() || !syncToDisk(*m_file)) {
        const QString reason = m_file->errorString();
        m_file->close();
        QFile::remove(path);
        throw Failure(QStringLiteral("ファイル %1 に書き込めません: %2").arg(path, reason));
    }
    syncFolder(QFileInfo(path).absolutePath());
    m_goodSize = header.size();
    // From now on only appended to.
    m_file->close();
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        throw Failure(
            QStringLiteral("ファイル %1 に書き込めません: %2").arg(path, m_file->errorString()));
}

ResultsFile::ResultsFile(const QString &path) : m_path(path), m_file(std::make_unique<QFile>(path))
{
    if (!m_file->open(QIODevice::ReadOnly))
        throw Failure(
            QStringLiteral("ファイル %1 を読めません: %2").arg(path, m_file->errorString()));
    const QByteArray bytes = m_file->readAll();
    m_file->close();
    // Anything after the last whole line goes with the first append.
    m_goodSize = bytes.lastIndexOf('\n') + 1;
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        throw Failure(
            QStringLiteral("ファイル %1 に書き込めません: %2").arg(path, m_file->errorString()));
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

bool ResultsFile::writeWaiting()
{
    // The open file may no longer be the one at the path (its folder removed, its disk pulled):
    // what is written then reaches nobody.
    if (!QFileInfo::exists(m_path)) {
        m_error = QStringLiteral("ファイルが見つかりません");
        return false;
    }
    // Whatever a failed write left past the last whole line goes first.
    if (m_file->size() != m_goodSize && !m_file->resize(m_goodSize)) {
        m_error = m_file->errorString();
        return false;
    }
    const qint64 written = m_file->write(m_waiting);
    if (written == m_waiting.size() && syncToDisk(*m_file)) {
        m_goodSize += written;
        return true;
    }
    // A write cut short says why only when the rest is tried.
    if (written >= 0 && written < m_waiting.size())
        (void)m_file->write(m_waiting.mid(written));
    m_error = m_file->errorString();
    // Take back the part of a line that did get written, so that the lines are written whole
    // when they are tried again.
    if (written > 0 || m_file->size() != m_goodSize)
        (void)m_file->resize(m_goodSize);
    return false;
}

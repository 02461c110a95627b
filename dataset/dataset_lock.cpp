#include "dataset/dataset_lock.h"

#include "platform/disk.h"
#include "platform/failure.h"
#include "platform/translation.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

namespace {

// A change holds the lock for milliseconds; a disk that a network makes slow may take seconds.
constexpr int longestWaitSeconds = 10;

} // namespace

DatasetLock::DatasetLock(const QString &root) : m_file(QDir(root).filePath(fileName()))
{
    if (!m_file.open(QIODevice::ReadWrite))
        throw Failure(translated("DatasetLock", "ファイル %1 を作成できません: %2")
                          .arg(m_file.fileName(), m_file.errorString()));
    const QDeadlineTimer deadline(longestWaitSeconds * 1000);
    while (!lockExclusively(m_file)) {
        if (deadline.hasExpired())
            throw Failure(translated("DatasetLock",
                                     "データセットのロック %1 を、別のプログラムが %2 秒たっても"
                                     "放しません")
                              .arg(m_file.fileName())
                              .arg(longestWaitSeconds));
        QThread::msleep(5);
    }
}

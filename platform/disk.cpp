#include "platform/disk.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <QDir>

#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#endif

#ifdef Q_OS_WIN

namespace {

HANDLE systemHandle(QFileDevice &file)
{
    return HANDLE(_get_osfhandle(file.handle()));
}

std::optional<FileState> stateOf(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION information = {};
    if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &information))
        return std::nullopt;
    const auto join = [](DWORD high, DWORD low) { return (quint64(high) << 32) | low; };
    return FileState{{information.dwVolumeSerialNumber,
                      join(information.nFileIndexHigh, information.nFileIndexLow)},
                     qint64(join(information.nFileSizeHigh, information.nFileSizeLow)),
                     qint64(join(information.ftLastWriteTime.dwHighDateTime,
                                 information.ftLastWriteTime.dwLowDateTime)) *
                         100};
}

} // namespace

bool syncToDisk(QFileDevice &file)
{
    return file.flush() && FlushFileBuffers(systemHandle(file));
}

// A new name in a folder is part of the filesystem's own journal on Windows: there is nothing to
// flush for it.
void syncFolder(const QString &) {}

bool reserveSpace(QFileDevice &file, qint64 offset, qint64 length, QString *error)
{
    if (length <= 0)
        return true;
    // The allocation, not the end of the file: the file keeps its size, as on Linux.
    FILE_ALLOCATION_INFO allocation = {};
    allocation.AllocationSize.QuadPart = offset + length;
    if (SetFileInformationByHandle(systemHandle(file), FileAllocationInfo, &allocation,
                                   sizeof allocation))
        return true;
    const DWORD code = GetLastError();
    if (code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL) {
        *error = qt_error_string(int(code));
        return false;
    }
    return true; // the filesystem cannot reserve: the write finds out for itself
}

std::optional<FileState> stateOf(QFileDevice &file)
{
    return stateOf(systemHandle(file));
}

std::optional<FileIdentity> identityAt(const QString &path)
{
    // Opened for nothing but its identity, so that neither the rights to read it nor another
    // program holding it open stand in the way; a link or a folder is itself, not what it names.
    const HANDLE handle =
        CreateFileW(QDir::toNativeSeparators(path).toStdWString().c_str(), 0,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    const std::optional<FileState> state = stateOf(handle);
    CloseHandle(handle);
    return state ? std::optional(state->identity) : std::nullopt;
}

bool lockExclusively(QFileDevice &file)
{
    // One byte far past any file's end: another program that asks for it is refused, while the
    // file's own bytes stay readable. Windows' locks keep everybody out of the bytes they cover, so
    // a lock on the whole file would keep R or a spreadsheet from reading the results meanwhile.
    OVERLAPPED farPastTheEnd = {};
    farPastTheEnd.Offset = MAXDWORD;
    farPastTheEnd.OffsetHigh = 0x7fffffff;
    return LockFileEx(systemHandle(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1,
                      0, &farPastTheEnd);
}

#else

bool syncToDisk(QFileDevice &file)
{
    return file.flush() && ::fdatasync(file.handle()) == 0;
}

void syncFolder(const QString &folder)
{
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor >= 0) {
        (void)::fsync(descriptor);
        ::close(descriptor);
    }
}

#ifdef Q_OS_LINUX
namespace {

// Where room cannot be reserved (ext2, some network filesystems), the free blocks are counted
// instead: a write that would not fit is refused before any byte of it is written. Another
// program may still take the last blocks in between; then the write finds out for itself.
bool looksLikeItFits(int descriptor, qint64 offset, qint64 length)
{
    struct stat status = {};
    struct statvfs filesystem = {};
    if (::fstat(descriptor, &status) != 0 || ::fstatvfs(descriptor, &filesystem) != 0 ||
        filesystem.f_frsize == 0)
        return true;
    const qint64 block = qint64(filesystem.f_frsize);
    const qint64 allocated = qint64(status.st_blocks) * 512;
    const qint64 needed = std::max<qint64>(0, offset + length - allocated);
    // Root may also use the blocks kept for it; and a few more for the filesystem's own records
    // of where the new blocks lie.
    const qint64 free = qint64(::geteuid() == 0 ? filesystem.f_bfree : filesystem.f_bavail);
    return (needed + block - 1) / block + 2 <= free;
}

} // namespace
#endif

bool reserveSpace(QFileDevice &file, qint64 offset, qint64 length, QString *error)
{
    if (length <= 0)
        return true;
#ifdef Q_OS_LINUX
    // Room only: the file keeps its size, so a program killed before the write leaves nothing.
    if (::fallocate(file.handle(), FALLOC_FL_KEEP_SIZE, offset, length) == 0)
        return true;
    if (errno == EOPNOTSUPP && !looksLikeItFits(file.handle(), offset, length))
        errno = ENOSPC;
    if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
#else
    Q_UNUSED(file);
    Q_UNUSED(offset);
    Q_UNUSED(error);
#endif
    return true; // the filesystem cannot reserve: the write finds out for itself
}

std::optional<FileState> stateOf(QFileDevice &file)
{
    struct stat status = {};
    if (::fstat(file.handle(), &status) != 0)
        return std::nullopt;
    return FileState{{quint64(status.st_dev), quint64(status.st_ino)},
                     qint64(status.st_size),
                     qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

std::optional<FileIdentity> identityAt(const QString &path)
{
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return FileIdentity{quint64(status.st_dev), quint64(status.st_ino)};
}

bool lockExclusively(QFileDevice &file)
{
    return ::flock(file.handle(), LOCK_EX | LOCK_NB) == 0;
}

#endif

#ifdef Q_OS_LINUX

bool openNamelessFile(QFile &file, const QString &path, QIODevice::OpenMode mode)
{
    int flags = O_TMPFILE | O_CLOEXEC | O_RDWR;
    if (mode & QIODevice::Append)
        flags |= O_APPEND;
    // Readable and writable by all that the user's umask allows, as a file made under its name.
    const int descriptor =
        ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), flags, 0666);
    if (descriptor < 0)
        return false;
    if (!file.open(descriptor, mode, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return false;
    }
    return true;
}

bool nameNewFile(QFile &file, const QString &path, QString *error)
{
    // Linked as the system's own name for the open file: linkat() never replaces what stands at
    // the new name, and never follows a link standing there.
    const QByteArray open = "/proc/self/fd/" + QByteArray::number(file.handle());
    if (::linkat(AT_FDCWD, open.constData(), AT_FDCWD, QFile::encodeName(path).constData(),
                 AT_SYMLINK_FOLLOW) == 0)
        return true;
    *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

#else

bool openNamelessFile(QFile &, const QString &, QIODevice::OpenMode)
{
    return false;
}

bool nameNewFile(QFile &, const QString &, QString *error)
{
    *error = QStringLiteral("no nameless files here");
    return false;
}

#endif

bool isHeldByAnotherProgram(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && !lockExclusively(file);
}

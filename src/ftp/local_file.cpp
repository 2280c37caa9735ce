/*
 * Wraps a read-only POSIX descriptor for the upload. open() drops any earlier descriptor, refuses
 * anything but a regular file and records its size from fstat. readAt() reads by offset, so a pass
 * can start over from 0. The moves hand the descriptor over, so each one is closed by exactly one
 * object.
 */
#include "ftp/local_file.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace shutterhand {

LocalFile::~LocalFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

LocalFile::LocalFile(LocalFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_size(other.m_size)
    , m_error(std::move(other.m_error))
{ }

LocalFile& LocalFile::operator=(LocalFile&& other) noexcept
{
    // Swapping leaves this object's former descriptor in `other`, whose destructor then closes it.
    std::swap(m_fd, other.m_fd);
    std::swap(m_size, other.m_size);
    std::swap(m_error, other.m_error);
    return *this;
}

bool LocalFile::open(const QString& path)
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    // O_CLOEXEC keeps the descriptor out of any program this process later executes.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        m_error = S_ISDIR(info.st_mode) ? QStringLiteral("ist ein Ordner") : QStringLiteral("ist keine Datei");
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_size = info.st_size;
    return true;
}

int64_t LocalFile::readAt(int64_t offset, char* buffer, int64_t length) const
{
    for (;;) {
        // pread leaves the file position alone, so reads at any offset need no seek. An
        // interrupted read is retried, and 0 means the offset is at or past the end.
        const ssize_t got = ::pread(m_fd, buffer, size_t(length), off_t(offset));
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

}  // namespace shutterhand

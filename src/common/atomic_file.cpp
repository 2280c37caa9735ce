/*
 * Replaces a file so that readers see either the old bytes or the new ones. The data goes into a
 * uniquely named temporary file beside the target, which gets its mode, is filled by writeAll, is
 * optionally flushed and closed, and is then renamed over the target. Any failure before the
 * rename deletes the temporary file and returns a German message naming the path and the system
 * error.
 */
#include "common/atomic_file.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shutterhand {

namespace {

QString describeErrno(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

}  // namespace

bool writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

FileResult writeFileAtomically(const QString& path, const QByteArray& data, unsigned mode, Durability durability)
{
    const QFileInfo target(path);
    const QByteArray finalName = QFile::encodeName(target.absoluteFilePath());
    // mkostemp turns the six X's into a unique suffix in place. Keeping the file in the target's
    // folder keeps the rename on one file system.
    QByteArray tempName = finalName + ".XXXXXX";
    auto failure = [&](int code) {
        return FileResult::failure(
            QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2").arg(path, describeErrno(code)));
    };

    const int fd = ::mkostemp(tempName.data(), O_CLOEXEC);
    if (fd < 0)
        return failure(errno);

    // The && chain stops at the first failing step, so errno still holds that step's error when it
    // is read next.
    bool written = ::fchmod(fd, static_cast<mode_t>(mode)) == 0 && writeAll(fd, data.constData(), data.size())
        && (durability == Durability::Unflushed || ::fsync(fd) == 0);
    int code = errno;
    // A failing close counts only when nothing failed before, so the first error's code is the one
    // reported.
    if (::close(fd) != 0 && written) {
        written = false;
        code = errno;
    }
    if (written && ::rename(tempName.constData(), finalName.constData()) != 0) {
        written = false;
        code = errno;
    }
    if (!written) {
        ::unlink(tempName.constData());
        return failure(code);
    }

    if (durability == Durability::Unflushed)
        return FileResult::success();
    // Make the rename itself durable; a failure here does not undo the write, so it is not reported.
    const int dirFd = ::open(QFile::encodeName(target.absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return FileResult::success();
}

}  // namespace shutterhand

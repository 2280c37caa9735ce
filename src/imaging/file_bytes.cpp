/*
 * Opens and reads local files through raw POSIX calls, with FileDescriptor closing each descriptor
 * when its owner goes away. OpenRegularFile checks the file type with fstat before handing the
 * descriptor on. ReadFileBytes builds on it to load a whole file into one vector.
 */
#include "imaging/file_bytes.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shutterhand::imaging {

namespace {

std::string describe(const std::string& path, int code) { return path + ": " + std::strerror(code); }

}  // namespace

FileDescriptor::~FileDescriptor()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    // The self check keeps `x = std::move(x)` from closing the descriptor it still holds.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

Result<FileDescriptor> OpenRegularFile(const std::string& path)
{
    // O_NONBLOCK keeps a FIFO given by mistake from blocking the open; regular files ignore it.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0)
        return failure(describe(path, errno));
    struct stat info = {};
    if (::fstat(file.get(), &info) != 0)
        return failure(describe(path, errno));
    if (!S_ISREG(info.st_mode))
        return failure(path + ": not a regular file");
    return file;
}

Result<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path)
{
    Result<FileDescriptor> opened = OpenRegularFile(path);
    if (!opened)
        return opened.error();
    const FileDescriptor& file = opened.value();
    struct stat info = {};
    if (::fstat(file.get(), &info) != 0)
        return failure(describe(path, errno));

    // The size is the one fstat saw after opening. A file that grows afterwards is read only up to
    // that size, and an empty file gives an empty vector without any read.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(file.get(), bytes.data() + done, bytes.size() - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return failure(describe(path, errno));
        }
        if (got == 0)
            break;  // the file shrank while it was read: keep what is there
        done += static_cast<std::size_t>(got);
    }
    // Trims the vector when the file ended early: 1000 bytes expected and 600 read leaves 600.
    bytes.resize(done);
    return bytes;
}

}  // namespace shutterhand::imaging

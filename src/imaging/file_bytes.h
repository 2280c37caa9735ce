#pragma once

#include "imaging/imaging_result.h"

#include <cstdint>
#include <string>
#include <vector>

namespace shutterhand::imaging {

// Owns an open file descriptor and closes it on every way out.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1)
        : m_fd(fd)
    { }
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept
        : m_fd(other.m_fd)
    {
        other.m_fd = -1;
    }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }

private:
    int m_fd;
};

// Opens a regular file for reading. A FIFO or device given by mistake fails without blocking.
Result<FileDescriptor> OpenRegularFile(const std::string& path);

// Reads a whole regular file into memory; the file is closed again before this returns.
Result<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path);

}  // namespace shutterhand::imaging

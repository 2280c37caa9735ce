#pragma once

#include <QString>

#include <cstdint>

namespace shutterhand {

// A local file opened for reading, owned by its descriptor. Reading by offset lets an upload start again
// from the beginning, and the bytes stay those of the opened file even when the program replaces the
// file under that name (the picture intake renames each new picture over the last).
class LocalFile {
public:
    LocalFile() = default;
    ~LocalFile();
    LocalFile(LocalFile&& other) noexcept;
    LocalFile& operator=(LocalFile&& other) noexcept;
    LocalFile(const LocalFile&) = delete;
    LocalFile& operator=(const LocalFile&) = delete;

    // Opens `path`; on failure the reason is in error().
    bool open(const QString& path);
    bool isOpen() const { return m_fd >= 0; }
    int64_t size() const { return m_size; }
    // Reads up to `length` bytes at `offset`; -1 on a read error.
    int64_t readAt(int64_t offset, char* buffer, int64_t length) const;
    QString error() const { return m_error; }

private:
    int m_fd = -1;
    int64_t m_size = 0;
    QString m_error;
};

}  // namespace shutterhand

#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace shutterhand {

// An open file below the document root, ready to be sent. The descriptor is the object's own.
class OpenedDocument {
public:
    OpenedDocument(int fd, qint64 size, qint64 modifiedSeconds)
        : m_fd(fd)
        , m_size(size)
        , m_modified(modifiedSeconds)
    { }
    // A small file whose bytes are at hand already.
    OpenedDocument(QByteArray bytes, qint64 modifiedSeconds)
        : m_fd(-1)
        , m_size(bytes.size())
        , m_modified(modifiedSeconds)
        , m_bytes(std::move(bytes))
    { }
    ~OpenedDocument();
    OpenedDocument(OpenedDocument&& other) noexcept;
    OpenedDocument& operator=(OpenedDocument&&) = delete;
    OpenedDocument(const OpenedDocument&) = delete;

    qint64 size() const { return m_size; }
    qint64 modifiedSeconds() const { return m_modified; }  // since the epoch
    // Hands the descriptor over (to a QFile that closes it).
    int release();
    // Reads the whole file, for small ones; empty when reading fails.
    std::optional<QByteArray> readAll();

private:
    int m_fd;
    qint64 m_size;
    qint64 m_modified;
    std::optional<QByteArray> m_bytes;
};

// The document root of a running server. Files are opened so that no path and no symbolic link leads
// out of it: the kernel resolves the path beneath the root's own descriptor, and where it cannot (an
// older kernel, or an absolute link) the path is checked with every link resolved before it is opened.
class DocumentRoot {
public:
    explicit DocumentRoot(const QString& root);
    ~DocumentRoot();
    DocumentRoot(const DocumentRoot&) = delete;
    DocumentRoot& operator=(const DocumentRoot&) = delete;

    // The regular file at `relativePath` ("/" + normalised segments) below the root; nothing when there
    // is none, it is no regular file, or it lies outside the root. Files up to `smallFileLimit` bytes come
    // with their bytes read.
    std::optional<OpenedDocument> open(const QString& relativePath);

    static constexpr qint64 smallFileLimit = 256 * 1024;

private:
    // A small file as it was read, and what it was then: a file whose device, inode, size and time are
    // the same is still that file, so a request for it costs one stat. The cache is emptied when it
    // holds more than `kCacheLimit` bytes.
    struct CachedFile {
        QByteArray bytes;
        unsigned long long device, inode;
        qint64 modifiedNanoseconds;
        qint64 modifiedSeconds;
    };
    static constexpr qint64 kCacheLimit = 32 * 1024 * 1024;

    std::optional<OpenedDocument> openChecked(const QString& relativePath) const;
    std::optional<OpenedDocument> remember(const QString& relativePath, std::optional<OpenedDocument> document);

    QString m_root;
    QString m_canonicalRoot;
    int m_fd = -1;
    QHash<QString, CachedFile> m_cache;
    qint64 m_cachedBytes = 0;
};

}  // namespace shutterhand

/*
 * Opens files below a server's document root so that no path or link leads out of it, and caches
 * the bytes of small files. DocumentRoot::open checks the cache with one stat, then asks openat2
 * to resolve the path beneath the root's directory descriptor, and falls back to a canonical-path
 * check when openat2 refuses or is missing. Every opened file passes through remember, which reads
 * files up to smallFileLimit into memory and the cache; larger ones come back as an OpenedDocument
 * owning a descriptor for streaming.
 */
#include "web/document_root.h"

#include "web/request_path.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace shutterhand {

namespace {

// O_NONBLOCK: opening a named pipe someone left in the folder must not wait for a writer.
constexpr int kOpenFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// The descriptor of a regular file with its size and time; closes anything else.
std::optional<OpenedDocument> regularFile(int fd)
{
    // A failed open arrives as a negative value; a directory, pipe or device is closed so its
    // descriptor does not leak.
    if (fd < 0)
        return std::nullopt;
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    // Only whole seconds of the modification time are kept for the caller.
    return OpenedDocument(fd, static_cast<qint64>(info.st_size), static_cast<qint64>(info.st_mtim.tv_sec));
}

}  // namespace

OpenedDocument::~OpenedDocument()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

OpenedDocument::OpenedDocument(OpenedDocument&& other) noexcept
    : m_fd(other.m_fd)
    , m_size(other.m_size)
    , m_modified(other.m_modified)
    , m_bytes(std::move(other.m_bytes))
{
    // The moved-from object gives up the descriptor, so its destructor closes nothing.
    other.m_fd = -1;
}

int OpenedDocument::release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

std::optional<QByteArray> OpenedDocument::readAll()
{
    if (m_bytes)
        return m_bytes;
    // Reads exactly the size fstat reported; a read returning 0 early, or an error other than
    // EINTR, gives nothing rather than a short buffer.
    QByteArray bytes(m_size, Qt::Uninitialized);
    qint64 done = 0;
    while (done < m_size) {
        const ssize_t got = ::read(m_fd, bytes.data() + done, static_cast<size_t>(m_size - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return std::nullopt;  // the file shrank or failed under us
        done += got;
    }
    return bytes;
}

// A root that cannot be opened as a directory leaves the descriptor at -1, and open then finds no
// file at all.
DocumentRoot::DocumentRoot(const QString& root)
    : m_root(root)
    , m_canonicalRoot(QFileInfo(root).canonicalFilePath())
    , m_fd(::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{ }

DocumentRoot::~DocumentRoot()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::optional<OpenedDocument> DocumentRoot::open(const QString& relativePath)
{
    if (m_fd < 0)
        return std::nullopt;
    // Dropping the leading "/" makes the path relative to the root descriptor, as fstatat and
    // openat2 need.
    const QByteArray path = QFile::encodeName(relativePath.mid(1));
    if (const auto cached = m_cache.constFind(relativePath); cached != m_cache.constEnd()) {
        struct stat info { };
        // fstatat follows links, so the entry holds only while the name reaches the same device,
        // inode, size and nanosecond mtime; any difference drops it and the file is opened afresh.
        if (::fstatat(m_fd, path.constData(), &info, 0) == 0 && S_ISREG(info.st_mode)
            && static_cast<unsigned long long>(info.st_dev) == cached->device
            && static_cast<unsigned long long>(info.st_ino) == cached->inode && info.st_size == cached->bytes.size()
            && static_cast<qint64>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec
                == cached->modifiedNanoseconds)
            return OpenedDocument(cached->bytes, cached->modifiedSeconds);
        m_cachedBytes -= cached->bytes.size();
        m_cache.erase(cached);
    }
    open_how how{};
    how.flags = static_cast<__u64>(kOpenFlags);
    // RESOLVE_BENEATH makes the kernel refuse any step above the root, through ".." or a link, and
    // RESOLVE_NO_MAGICLINKS refuses /proc-style links.
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, m_fd, path.constData(), &how, sizeof how);
    if (fd >= 0)
        return remember(relativePath, regularFile(static_cast<int>(fd)));
    // EXDEV: the path or a link in it leaves the root, or is an absolute link, which may still lead
    // back inside; ENOSYS, EPERM: a kernel or sandbox without openat2. Those take the checked way.
    if (errno == EXDEV || errno == ENOSYS || errno == EPERM || errno == EAGAIN)
        return remember(relativePath, openChecked(relativePath));
    return std::nullopt;
}

std::optional<OpenedDocument> DocumentRoot::remember(const QString& relativePath,
                                                     std::optional<OpenedDocument> document)
{
    // Failures and files over the limit pass through untouched, still holding their descriptor.
    if (!document || document->size() > smallFileLimit)
        return document;
    struct stat info { };
    // The descriptor moves to a local document whose destructor closes it after reading, so the
    // returned document owns no descriptor.
    const int fd = document->release();
    const bool known = ::fstat(fd, &info) == 0;
    OpenedDocument reading(fd, document->size(), document->modifiedSeconds());
    const std::optional<QByteArray> bytes = reading.readAll();
    if (!bytes || !known)
        return std::nullopt;
    // Eviction is all or nothing: when the new file would take the total past 32 MiB, the whole
    // cache is dropped and then the file is added.
    if (m_cachedBytes + bytes->size() > kCacheLimit) {
        m_cache.clear();
        m_cachedBytes = 0;
    }
    // Nanoseconds are kept so that a change within the same second still invalidates the entry.
    const qint64 modified = static_cast<qint64>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    m_cache.insert(relativePath,
                   {*bytes, static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino),
                    modified, document->modifiedSeconds()});
    m_cachedBytes += bytes->size();
    return OpenedDocument(*bytes, document->modifiedSeconds());
}

std::optional<OpenedDocument> DocumentRoot::openChecked(const QString& relativePath) const
{
    // m_root is joined to the path without its leading slash, so m_root must end with a separator.
    const QString path = m_root + relativePath.mid(1);
    if (!IsInsideRoot(m_canonicalRoot, path))
        return std::nullopt;
    // Opened by its resolved name, so that a link changed after the check cannot lead elsewhere.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return regularFile(::open(QFile::encodeName(canonical).constData(), kOpenFlags));
}

}  // namespace shutterhand

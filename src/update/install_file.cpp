/*
 * Installs one downloaded file over its destination without ever leaving a half-written
 * destination. The bytes go to a fresh temporary file beside the target while their SHA-256 digest
 * is computed; the temporary file then gets its permissions, is synced and is renamed over the
 * target. FileDescriptor closes the temporary file on every early return, and the discard lambda
 * unlinks it. normalizedDestination supplies the path used both for writing and in every message.
 */
#include "update/install_file.h"

#include "common/atomic_file.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shutterhand {

namespace {

// Closes the descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    { }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    // Closes now; false when closing reports an error (a delayed write error, for instance).
    bool close()
    {
        // m_fd is set to -1 before closing, so the destructor never closes this descriptor a
        // second time.
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool isProgramFile(const QString& fileName)
{
    return fileName == QLatin1String("shutterhand") || fileName == QLatin1String("update")
        || fileName == QLatin1String("shutterhand-tool");
}

}  // namespace

QString normalizedDestination(const QString& destination)
{
    QString result = destination;
    // One replace pass can leave doubled separators, so the loop repeats until none are left:
    // "a///b" becomes "a//b" and then "a/b".
    while (result.contains(QLatin1String("//")))
        result.replace(QStringLiteral("//"), QStringLiteral("/"));
    return result;
}

FileResult CopyUpdateFile(const QString& source, const QString& destination, const QString& expectedSha256)
{
    const QString target = normalizedDestination(destination);
    const auto failure = [&](const QString& reason) {
        return FileResult::failure(
            QStringLiteral("Die Datei %1 kann nicht installiert werden: %2").arg(target, reason));
    };
    const auto systemFailure = [&](int code) { return failure(QString::fromLocal8Bit(std::strerror(code))); };

    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        return failure(input.errorString());

    const QByteArray targetName = QFile::encodeName(target);
    struct stat old { };
    // A new "shutterhand-tool" gets 0755 and a new "data.db" gets 0644. An existing file keeps its
    // own permission bits, masked with 07777 to drop the file-type bits.
    mode_t mode = isProgramFile(QFileInfo(target).fileName()) ? 0755 : 0644;
    if (::stat(targetName.constData(), &old) == 0) {
        if (S_ISDIR(old.st_mode))
            return failure(QStringLiteral("Dort liegt ein Ordner."));
        mode = old.st_mode & 07777;
    }

    // mkstemp replaces the XXXXXX in tempName in place, so tempName holds the real name for the
    // later unlink and rename. The temporary file lies in the target's folder, so the rename stays
    // on one filesystem.
    QByteArray tempName = targetName + ".update-XXXXXX";
    FileDescriptor output(::mkstemp(tempName.data()));
    if (output.get() < 0)
        return systemFailure(errno);
    const auto discard = [&](FileResult result) {
        ::unlink(tempName.constData());
        return result;
    };

    QCryptographicHash digest(QCryptographicHash::Sha256);
    QByteArray block(1 << 16, Qt::Uninitialized);
    while (true) {
        const qint64 read = input.read(block.data(), block.size());
        if (read < 0)
            return discard(failure(input.errorString()));
        if (read == 0)
            break;
        // The digest covers exactly the bytes that were written, chunk by chunk.
        digest.addData(QByteArrayView(block.constData(), read));
        if (!writeAll(output.get(), block.constData(), read))
            return discard(systemFailure(errno));
    }
    // toHex yields lower-case digits, so expectedSha256 must be lower-case to match. An empty
    // expectedSha256 skips the check.
    if (!expectedSha256.isEmpty() && digest.result().toHex() != expectedSha256.toLatin1())
        return discard(FileResult::failure(
            QStringLiteral("Die Prüfsumme der Datei %1 stimmt nicht; die Datei wurde nicht installiert.")
                .arg(QFileInfo(target).fileName())));
    // fsync runs before the rename, so the new contents are on disk before they take the
    // destination's name.
    if (::fchmod(output.get(), mode) != 0 || ::fsync(output.get()) != 0)
        return discard(systemFailure(errno));
    // The close result is checked because it can report a delayed write error; a failure discards
    // the temporary file.
    if (!output.close())
        return discard(systemFailure(errno));
    if (::rename(tempName.constData(), targetName.constData()) != 0)
        return discard(systemFailure(errno));

    // Make the rename itself durable; the file is in place either way.
    FileDescriptor folder(
        ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY));
    if (folder.get() >= 0)
        ::fsync(folder.get());
    return FileResult::success();
}

}  // namespace shutterhand

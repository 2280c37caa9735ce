/*
 * Writes the server's daily access log in a W3C-style extended format: one file per local day
 * named by its date, begun with four "#" header lines, then one CR LF line per request. Every
 * field loses its control characters, empty or blank fields become "-", and fields are joined by
 * single spaces. AccessLogFile keeps the day's descriptor open and compares its device and inode
 * with what stat finds under the name, so a file removed or replaced meanwhile is recreated with
 * its header rather than written to unseen.
 */
#include "web/access_log.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shutterhand {

namespace {

// Control characters (CR and LF above all) would end the line early and let a client write a line of its
// own into the log; the W3C format has no escape for them, so they are dropped.
QString withoutControlCharacters(const QString& text)
{
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Drops C0 controls, DEL, C1 controls U+0080 to U+009F and the Unicode line and paragraph
        // separators; plain blanks are kept.
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || u == 0x2028 || u == 0x2029)
            continue;
        clean.append(c);
    }
    return clean;
}

QString blanksTrimmed(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Only the space character is trimmed here, not tabs or other whitespace.
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    return text.mid(begin, end - begin);
}

// A blank-only field becomes "-"; otherwise the text comes back untrimmed, edge blanks included.
QString orDash(const QString& text) { return blanksTrimmed(text).isEmpty() ? QStringLiteral("-") : text; }

}  // namespace

QString AccessLogFileName(const QString& logDir, const QDate& day)
{
    // logDir is prepended as it is, so it needs a trailing separator; the date part is always
    // eight digits, day first.
    return logDir + day.toString(QStringLiteral("ddMMyyyy")) + QStringLiteral(".log");
}

QByteArray AccessLogHeader(const QString& version, const QDateTime& now)
{
    QByteArray header = "#Software: Shutterhand " + version.toUtf8() + "\r\n";
    header += "#Version: 1.0\r\n";
    header += "#Date: " + now.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")).toUtf8() + "\r\n";
    header += "#Fields: date time s-sitename s-ip cs-method cs-uri-stem cs-uri-query s-port cs-username c-ip "
              "cs(User-Agent) sc-status sc-substatus sc-win32-status\r\n";
    return header;
}

QByteArray FormatAccessLogLine(const AccessLogEntry& entry)
{
    const auto field = [](const QString& text) { return orDash(withoutControlCharacters(text)); };
    QString userAgent = field(entry.userAgent);
    userAgent.replace(u' ', u'+');
    // The first entry holds date and time separated by a blank, filling the header's two columns
    // date and time, so thirteen entries give the fourteen header fields.
    const QStringList fields{
        entry.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
        field(entry.siteName),
        blanksTrimmed(field(entry.serverAddress)),
        blanksTrimmed(field(entry.method)),
        field(entry.uriStem),
        field(entry.uriQuery),
        field(entry.serverPort),
        field(entry.userName),
        field(entry.clientAddress),
        userAgent,
        field(entry.status),
        field(entry.substatus),
        field(entry.win32Status),
    };
    return fields.join(u' ').toUtf8() + "\r\n";
}

bool CreateAccessLog(const QString& logDir, const QString& version, const QDateTime& now)
{
    QFile file(AccessLogFileName(logDir, now.date()));
    // Truncate empties a file that already exists, so any lines the day's log held are lost.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray header = AccessLogHeader(version, now);
    // True only when the whole header was written and flushed; a short write counts as failure.
    return file.write(header) == header.size() && file.flush();
}

AccessLogFile::~AccessLogFile() { close(); }

void AccessLogFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void AccessLogFile::WriteAccessLog(const QString& logDir, const QString& version, const AccessLogEntry& entry)
{
    const QByteArray path = QFile::encodeName(AccessLogFileName(logDir, entry.time.date()));
    struct stat named { };
    // No file under the day's name means a new day or a removed log: the old descriptor is dropped
    // and the file created, and if it still cannot be found the line is lost.
    if (::stat(path.constData(), &named) != 0) {
        close();
        if (!CreateAccessLog(logDir, version, entry.time) || ::stat(path.constData(), &named) != 0)
            return;
    }
    // The open descriptor is reused only when it was opened for this name and the name still
    // reaches the same device and inode.
    const bool same = m_fd >= 0 && path == m_path && static_cast<unsigned long long>(named.st_dev) == m_device
        && static_cast<unsigned long long>(named.st_ino) == m_inode;
    if (!same) {
        close();
        // O_APPEND places each write at the current end of the file; the file is not created here,
        // only by CreateAccessLog.
        m_fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY);
        struct stat opened { };
        if (m_fd < 0 || ::fstat(m_fd, &opened) != 0) {
            close();
            return;
        }
        m_path = path;
        // Identity is taken from the opened descriptor, not the earlier stat, so it describes
        // exactly the file being written.
        m_device = static_cast<unsigned long long>(opened.st_dev);
        m_inode = static_cast<unsigned long long>(opened.st_ino);
    }
    // One write call per line: requests are served one after another, and a line is never split.
    const QByteArray line = FormatAccessLogLine(entry);
    // The result is not checked; a failed write simply loses the line.
    [[maybe_unused]] const ssize_t written = ::write(m_fd, line.constData(), static_cast<size_t>(line.size()));
}

}  // namespace shutterhand

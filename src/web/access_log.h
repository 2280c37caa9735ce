#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace shutterhand {

// The fields of one access log line, in the order of the log's "#Fields:" header.
struct AccessLogEntry {
    QString siteName;       // always "Shutterhand"
    QString serverAddress;  // the request's Host header
    QString method;
    QString uriStem;   // the path below the document root, URL-decoded, starting with "/"
    QString uriQuery;  // the query without its "?"
    QString serverPort;
    QString userName;
    QString clientAddress;
    QString userAgent;
    QString status;
    QString substatus = QStringLiteral("0");
    QString win32Status = QStringLiteral("0");
    QDateTime time;  // local date and time of the request
};

// The day's log file: the log folder, then the date as ddMMyyyy, then ".log".
QString AccessLogFileName(const QString& logDir, const QDate& day);

// The four header lines of a new log file, each ending in CR LF.
QByteArray AccessLogHeader(const QString& version, const QDateTime& now);

// One log line, ending in CR LF, UTF-8. Empty or blank fields become "-"; host and method are trimmed;
// blanks in the user agent become "+". Control characters are removed from every field first, so that no
// header value can start a forged line of its own.
QByteArray FormatAccessLogLine(const AccessLogEntry& entry);

// Creates (or empties) the day's log file with its header; false when it cannot be written.
bool CreateAccessLog(const QString& logDir, const QString& version, const QDateTime& now);

// The access log as the server writes it: the day's file stays open between requests, so that a line
// costs one check that the file is still the one under the day's name and one write. A file that was
// removed or replaced meanwhile is opened (or created with its header) anew.
class AccessLogFile {
public:
    AccessLogFile() = default;
    ~AccessLogFile();
    AccessLogFile(const AccessLogFile&) = delete;
    AccessLogFile& operator=(const AccessLogFile&) = delete;

    // Appends the entry's line to the day's log file, creating the file with its header first. A log that
    // cannot be written loses the line without a word: the request is served all the same.
    void WriteAccessLog(const QString& logDir, const QString& version, const AccessLogEntry& entry);

private:
    void close();

    QByteArray m_path;
    int m_fd = -1;
    unsigned long long m_device = 0;
    unsigned long long m_inode = 0;
};

}  // namespace shutterhand

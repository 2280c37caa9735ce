#pragma once

#include "common/result.h"
#include "ftp/ftp_account.h"

#include <QByteArray>
#include <QString>

namespace shutterhand {

// How the push talks to the server.
enum class FtpProtocol {
    Ftp,     // plain FTP: a bare host name
    FtpTls,  // FTP with explicit TLS (AUTH TLS on the usual port): "ftps://" in front of the host
    Sftp,    // SSH file transfer: "sftp://" in front of the host
};

// Where the pictures go: the server and the folder of an account, as the URLs that libcurl takes.
struct FtpTarget {
    FtpProtocol protocol = FtpProtocol::Ftp;
    QString hostName;  // without brackets, also for an IPv6 address
    int port = 21;
    QString hostDir;  // the folder as the account gives it, never empty

    // The server's top ("ftp://host:21/"): logging in without changing the folder.
    QByteArray serverUrl() const;
    // The folder, ending in "/".
    QByteArray folderUrl() const;
    // A file in the folder.
    QByteArray fileUrl(const QString& fileName) const;
    // For messages: "ftp://host:21", without user name or password.
    QString displayName() const;
};

// The account's host and port as a target. A host or port that cannot be used gives the reason (in
// German, for the log). The folder is taken as it is; an empty folder is the caller's to refuse.
Result<FtpTarget, QString> ParseFtpTarget(const FtpAccount& account);

}  // namespace shutterhand

#pragma once

#include "ftp/curl_handle.h"
#include "ftp/ftp_target.h"
#include "ftp/ftp_upload.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>

namespace shutterhand {

// The result of one request to the server.
struct FtpStepOutcome {
    CURLcode code = CURLE_OK;
    QString detail;  // why it failed, for the log; never holds the password
    bool ok() const { return code == CURLE_OK; }
    bool cancelled() const { return code == CURLE_ABORTED_BY_CALLBACK; }
};

// One FTP (or SFTP) session on one libcurl easy handle. Each step is a request of its own on the same
// connection, so that a failure belongs to exactly one step of the push.
class FtpSession {
public:
    FtpSession(const FtpTarget& target, const FtpAccount& account, const FtpUploadSettings& settings,
               const std::atomic_bool* cancel);

    // Connects and logs in (USER and PASS; for SFTP the SSH handshake and authentication).
    FtpStepOutcome login();
    // CWD into the account's folder. SFTP has no current folder: its missing folder shows at the upload.
    FtpStepOutcome changeDirectory();
    // Sends the file under a temporary name and renames it onto `remoteName`. libcurl sets the binary
    // type (TYPE I) right before the first transfer of the session; a refusal fails the request with
    // CURLE_FTP_COULDNT_SET_TYPE and sends nothing. SFTP always transfers bytes as they are. A server that refuses the
    // rename gets the old file removed first and, if it refuses that too, the file under its own name.
    FtpStepOutcome upload(const LocalFile& file, const QString& remoteName);

    bool renameRefused() const { return m_mode == RenameMode::Direct; }
    bool isSftp() const { return m_target.protocol == FtpProtocol::Sftp; }

private:
    enum class RenameMode { Rename, ReplaceThenRename, Direct };
    struct Request {
        QByteArray url;
        bool noBody = false;
        const LocalFile* upload = nullptr;
        QList<QByteArray> before;  // commands before the request (SFTP)
        QList<QByteArray> after;   // commands after it, in the folder (FTP) or by path (SFTP)
    };

    FtpStepOutcome perform(const Request& request);
    FtpStepOutcome sendFile(const LocalFile& file, const QString& name, QList<QByteArray> after);
    FtpStepOutcome runCommands(const QList<QByteArray>& commands);
    QList<QByteArray> renameCommands(const QString& from, const QString& to, bool replace) const;
    QByteArray deleteCommand(const QString& name, bool ignoreFailure) const;
    // An SFTP command argument: the file's path in the folder, quoted for libcurl.
    QByteArray sftpPath(const QString& name) const;
    QString describe(CURLcode code, const char* errorText) const;

    static size_t readFile(char* buffer, size_t size, size_t count, void* state);
    static int seekFile(void* state, curl_off_t offset, int origin);
    static int progress(void* state, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    FtpTarget m_target;
    QString m_password;
    const std::atomic_bool* m_cancel;
    CurlEasy m_curl;
    QByteArray m_userName, m_passwordBytes, m_caFile, m_knownHosts, m_keyFile, m_publicKeyFile;
    RenameMode m_mode = RenameMode::Rename;
    // How the server's host key compared with the known hosts at the last request (SFTP).
    curl_khmatch m_hostKeyMatch = CURLKHMATCH_OK;
    // The file being sent and how far it has been read.
    const LocalFile* m_source = nullptr;
    int64_t m_sourceOffset = 0;
};

}  // namespace shutterhand

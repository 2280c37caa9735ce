#pragma once

#include "ftp/curl_handle.h"
#include "ftp/ftp_target.h"
#include "ftp/ftp_upload.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>

namespace shutterhand {

// The steps of a push, each with an error entry of its own.
enum class FtpStep { Login, ChangeDirectory, BinaryMode, Upload };

// The result of one request to the server.
struct FtpStepOutcome {
    CURLcode code = CURLE_OK;
    FtpStep step = FtpStep::Login;  // where it stopped
    QString detail;                 // why it failed, for the log; never holds the password
    bool ok() const { return code == CURLE_OK; }
    bool cancelled() const { return code == CURLE_ABORTED_BY_CALLBACK; }
};

// One FTP (or SFTP) session on one libcurl easy handle. An FTP upload is one request that logs in
// (USER, PASS), changes into the folder (CWD), sets the binary type (TYPE I) and sends the file; the
// commands libcurl sends tell which of these steps a failure or a time-out belongs to. Later files
// of the session reuse the connection.
class FtpSession {
public:
    FtpSession(const FtpTarget& target, const FtpAccount& account, const FtpUploadSettings& settings,
               const std::atomic_bool* cancel);

    // Connects and logs in, and nothing more (USER and PASS; for SFTP the SSH handshake and
    // authentication).
    FtpStepOutcome login();
    // Sends the file under a temporary name and renames it onto `remoteName`. A server that refuses the
    // rename gets the old file removed first and, if it refuses that too, the file under its own name.
    // SFTP changes into no folder and always transfers bytes as they are.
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
        bool freshConnection = false;
    };

    FtpStepOutcome perform(const Request& request);
    FtpStepOutcome sendFile(const LocalFile& file, const QString& name, QList<QByteArray> after, bool fresh = false);
    FtpStepOutcome runCommands(const QList<QByteArray>& commands);
    QList<QByteArray> renameCommands(const QString& from, const QString& to, bool replace) const;
    QByteArray deleteCommand(const QString& name, bool ignoreFailure) const;
    // An SFTP command argument: the file's path in the folder, quoted for libcurl.
    QByteArray sftpPath(const QString& name) const;
    QString describe(CURLcode code, const char* errorText) const;
    FtpStep stepOf(CURLcode code) const;

    static size_t readFile(char* buffer, size_t size, size_t count, void* state);
    static int seekFile(void* state, curl_off_t offset, int origin);
    static int progress(void* state, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    static int watchCommands(CURL*, curl_infotype type, char* data, size_t size, void* state);

    FtpTarget m_target;
    QString m_password;
    const std::atomic_bool* m_cancel;
    CurlEasy m_curl;
    QByteArray m_userName, m_passwordBytes, m_caFile, m_knownHosts, m_keyFile, m_publicKeyFile;
    RenameMode m_mode = RenameMode::Rename;
    // The step of the last FTP command sent in the current request.
    FtpStep m_step = FtpStep::Login;
    // How the server's host key compared with the known hosts at the last request (SFTP).
    curl_khmatch m_hostKeyMatch = CURLKHMATCH_OK;
    // The file being sent and how far it has been read.
    const LocalFile* m_source = nullptr;
    int64_t m_sourceOffset = 0;
};

}  // namespace shutterhand

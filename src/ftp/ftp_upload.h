#pragma once

#include "common/log_kind.h"
#include "ftp/ftp_account.h"
#include "ftp/local_file.h"

#include <QList>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

namespace shutterhand {

// One file of an upload.
struct FtpUploadFile {
    QString localPath;
    QString remoteName;  // the name on the server: the file name part of the local path
    // The file, opened when it was handed over; null to open `localPath` when its turn comes.
    std::shared_ptr<LocalFile> opened;
};

// An upload's list of files, each under the file name part of its path.
QList<FtpUploadFile> FtpUploadFiles(const QStringList& localPaths);

// How an upload waits and whom it trusts.
struct FtpUploadSettings {
    // A step that makes no progress for this long (no answer, no byte moved) fails with its error entry.
    int stallSeconds = 60;
    QString caFile;          // FTP over TLS: the certificates to trust; empty for the system's
    QString knownHostsFile;  // SFTP: the known host keys; empty for ~/.ssh/known_hosts
    QString sshKeyFile;      // SFTP: the private key; empty for the first of ~/.ssh/id_ed25519, id_ecdsa, id_rsa
};

// A line for the log window.
struct FtpLogLine {
    LogKind kind;
    QString text;
    bool operator==(const FtpLogLine&) const = default;
};

// What happened to one file.
struct FtpFileResult {
    QString remoteName;
    int64_t bytes = 0;
    double seconds = 0;  // from the start of its upload to the end of its rename
    bool uploaded = false;
};

// The outcome of one upload session: the log lines to write (each error entry followed by the line that
// explains it) and the files that arrived.
struct FtpUploadReport {
    QList<FtpLogLine> log;
    QList<FtpFileResult> files;
    // The server refused to rename the finished file onto its name, so it was written under its name
    // directly (visitors may see it half written while it arrives).
    bool renameRefused = false;
    // The upload was ended from outside (the program is closing); it wrote no error entry.
    bool cancelled = false;
    bool failed() const;
};

// Uploads the files in one session: log in, change into the account's folder, set the binary type (with
// the first transfer), then each file in turn under a temporary name in the same folder, renamed onto its
// name when it has arrived; the session ends with QUIT. A failed login, folder change or type change ends the session
// with its error entry; a failed file gets its entry and the next file is sent. Blocks: call it on a
// worker thread. `cancel` (may be null) ends it early, within about a second.
FtpUploadReport FtpUpload(const QList<FtpUploadFile>& files, const FtpAccount& account,
                          const FtpUploadSettings& settings = {}, const std::atomic_bool* cancel = nullptr);

// The temporary name a file is written under before it is renamed onto `remoteName`.
QString FtpTemporaryName(const QString& remoteName);

}  // namespace shutterhand

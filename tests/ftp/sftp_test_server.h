#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace shutterhand::test {

// Debian's OpenSSH server on a loopback port, for the user running the test, with a throw-away host key
// and user key: key login only, SFTP inside the server. The folder "pics" below root() is writable.
class SftpTestServer {
public:
    SftpTestServer();
    ~SftpTestServer();

    // Empty when the server runs; otherwise why it could not start.
    QString problem() const { return m_problem; }
    int port() const { return m_port; }
    QString userName() const { return m_user; }
    QString userKey() const { return m_keys.filePath(QStringLiteral("user_key")); }
    // A known_hosts file that holds the server's key.
    QString knownHosts() const { return m_keys.filePath(QStringLiteral("known_hosts")); }
    QString root() const { return m_root.path(); }

private:
    bool keygen(const QString& name);

    QTemporaryDir m_keys;
    QTemporaryDir m_root;
    QProcess m_process;
    QString m_problem;
    QString m_user;
    int m_port = 0;
};

}  // namespace shutterhand::test

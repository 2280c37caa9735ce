#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace shutterhand::test {

// The loopback FTP server of a test (pyftpdlib, see ftp_server.py): a temporary root with the folders
// "pics" (writable) and "ro" (read-only for the user "cam"). Users "cam", "norename" (may not rename) and
// "notype" (gets no binary type), password "secret".
class FtpTestServer {
public:
    enum class Security { Plain, Tls };
    explicit FtpTestServer(Security security = Security::Plain);
    ~FtpTestServer();

    bool started() const { return m_port > 0; }
    int port() const { return m_port; }
    // A path below the server's root.
    QString path(const QString& relative) const { return m_root.path() + u'/' + relative; }
    QByteArray fileBytes(const QString& relative) const;
    QStringList files(const QString& folder) const;
    // The files received so far, as "<name> <size>" in the order they arrived.
    QStringList received();
    // FTP over TLS: the server's self-signed certificate, which the client must trust.
    QString certificate() const { return m_certificate; }

private:
    QTemporaryDir m_root;
    QTemporaryDir m_keys;
    QString m_certificate;
    QProcess m_process;
    int m_port = 0;
    QStringList m_received;
};

// Debian's Python, which has the test peers' packages (a python3 found first on the search path may not).
QString systemPython();

// A loopback port on which nothing listens (taken and given back at once).
int closedLoopbackPort();

}  // namespace shutterhand::test

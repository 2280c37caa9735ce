/*
 * Runs the Python FTP server script as a child process over a temporary root, optionally with a
 * throw-away self-signed certificate, and reads its standard output line by line. The constructor
 * waits for the first complete line and takes the port from a "PORT n" announcement. Any other
 * outcome leaves the port at 0, which started() reports. Later "RECEIVED ..." lines are collected
 * by received(), so one output stream serves both start-up and upload reports. Stopping closes the
 * script's input first and kills it only if it still runs after three seconds.
 */
#include "ftp/ftp_test_server.h"

#include "support/program_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>

namespace shutterhand::test {

QString systemPython()
{
    // Prefers the fixed system interpreter when it exists; otherwise the search path picks
    // python3.
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                 : QStringLiteral("python3");
}

int closedLoopbackPort()
{
    QTcpServer server;
    // Port 0 lets the system choose a free port. The server closes when it leaves scope, so the
    // returned port has no listener.
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

FtpTestServer::FtpTestServer(Security security)
{
    // Both folders exist before the script starts, and the script gets the root as its argument.
    QDir(m_root.path()).mkpath(QStringLiteral("pics"));
    QDir(m_root.path()).mkpath(QStringLiteral("ro"));
    QStringList arguments{sourceDir() + QStringLiteral("/tests/ftp/ftp_server.py"), m_root.path()};
    if (security == Security::Tls) {
        m_certificate = m_keys.path() + QStringLiteral("/server.pem");
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=localhost",
                       "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout", m_certificate, "-out",
                       m_certificate});
        // If openssl fails or takes over 60 s, the constructor returns before any server starts,
        // so m_port stays 0 and started() is false.
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
            return;
        arguments << QStringLiteral("--tls") << m_certificate;
    }
    // Only standard output is captured here, for the PORT and RECEIVED lines; the script's error
    // output goes straight to the test's own stderr.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(systemPython(), arguments);
    if (!m_process.waitForStarted(10000))
        return;
    // Each wait gives up after 15 s without new output, and a partial line waits for more. The
    // first whole line ends the loop either way, so "PORT 40123" gives 40123 and any other first
    // line leaves the port at 0.
    while (m_process.waitForReadyRead(15000)) {
        if (!m_process.canReadLine())
            continue;
        const QByteArray line = m_process.readLine().trimmed();
        if (line.startsWith("PORT "))
            m_port = line.mid(5).toInt();
        break;
    }
}

FtpTestServer::~FtpTestServer()
{
    // Closing the script's standard input comes first; only a script still running after 3 s is
    // killed.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

QByteArray FtpTestServer::fileBytes(const QString& relative) const
{
    QFile file(path(relative));
    // A missing or unreadable file gives empty bytes, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList FtpTestServer::received()
{
    // The short wait lets output already on its way arrive. Lines other than RECEIVED are dropped,
    // and "RECEIVED tmp.jpg.part 20001" adds "tmp.jpg.part 20001" to m_received, so each call
    // returns everything so far.
    m_process.waitForReadyRead(100);
    while (m_process.canReadLine()) {
        const QByteArray line = m_process.readLine().trimmed();
        if (line.startsWith("RECEIVED "))
            m_received.append(QString::fromUtf8(line.mid(9)));
    }
    return m_received;
}

QStringList FtpTestServer::files(const QString& folder) const
{
    // Hidden files count too, sorted by name; a missing folder gives an empty list.
    return QDir(path(folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

}  // namespace shutterhand::test

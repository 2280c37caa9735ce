/*
 * Starts a private sshd in the foreground on a loopback port. It uses a generated host key, a
 * generated user key as the only authorized key, and a known_hosts line for that host key written
 * beside them. Each failing step stores a reason in m_problem and returns, so callers check
 * problem() rather than the port. The constructor polls until a TCP connection to the port
 * succeeds, and an sshd that exits early reports its merged output. The destructor terminates the
 * process and kills it after three seconds.
 */
#include "ftp/sftp_test_server.h"

#include "ftp/ftp_test_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

namespace shutterhand::test {

namespace {

const QString kSshd = QStringLiteral("/usr/sbin/sshd");

bool writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    // True only when the whole text was written.
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

QByteArray readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

}  // namespace

bool SftpTestServer::keygen(const QString& name)
{
    QProcess keygen;
    // -N with an empty string makes a key without a passphrase; -f writes name and name.pub into
    // the key folder, and both are named in the settings below.
    keygen.start(QStringLiteral("ssh-keygen"), {"-q", "-t", "ed25519", "-N", "", "-f", m_keys.filePath(name)});
    return keygen.waitForFinished(30000) && keygen.exitCode() == 0;
}

SftpTestServer::SftpTestServer()
{
    if (!QFileInfo::exists(kSshd)) {
        m_problem = QStringLiteral("openssh-server is not installed");
        return;
    }
    const passwd* user = getpwuid(geteuid());
    // A missing password entry leaves the user name empty.
    m_user = user ? QString::fromLocal8Bit(user->pw_name) : QString();
    // As root, sshd separates its privileges into this folder, which the package's service would make.
    if (geteuid() == 0 && !QDir(QStringLiteral("/run/sshd")).exists())
        QDir().mkpath(QStringLiteral("/run/sshd"));
    if (!keygen(QStringLiteral("host_key")) || !keygen(QStringLiteral("user_key"))) {
        m_problem = QStringLiteral("ssh-keygen failed");
        return;
    }
    QDir(m_root.path()).mkpath(QStringLiteral("pics"));
    // A port free at this moment, which sshd is then told to listen on.
    m_port = closedLoopbackPort();
    const QString config = m_keys.filePath(QStringLiteral("sshd_config"));
    // StrictModes no stops sshd from checking the permissions of the temporary key files. PidFile
    // none with -D keeps it from writing a pid file, and internal-sftp serves SFTP inside sshd
    // itself.
    const QByteArray settings = "Port " + QByteArray::number(m_port) + "\nListenAddress 127.0.0.1\n" + "HostKey "
        + QFile::encodeName(m_keys.filePath("host_key")) + "\nPidFile none\n" + "AuthorizedKeysFile "
        + QFile::encodeName(m_keys.filePath("user_key.pub")) + "\n"
        + "StrictModes no\nPasswordAuthentication no\nKbdInteractiveAuthentication no\nPubkeyAuthentication yes\n"
        + "PermitRootLogin prohibit-password\nUsePAM no\nSubsystem sftp internal-sftp\n";
    // The bracketed host:port form is how ssh clients look up a host on a non-default port,
    // followed by the public host key.
    const QByteArray known
        = "[127.0.0.1]:" + QByteArray::number(m_port) + ' ' + readText(m_keys.filePath("host_key.pub")) + '\n';
    if (!writeText(config, settings) || !writeText(knownHosts(), known)) {
        m_problem = QStringLiteral("cannot write the server's settings");
        return;
    }
    // Merged channels let readAll() below capture sshd's -e log output when it ends early.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(kSshd, {"-D", "-e", "-f", config});
    if (!m_process.waitForStarted(10000)) {
        m_problem = QStringLiteral("sshd did not start");
        return;
    }
    QElapsedTimer clock;
    clock.start();
    // Polls for up to 10 s. Each round checks that sshd still runs, then tries a 200 ms connect
    // and sleeps 50 ms; a successful connect returns with m_problem empty.
    while (clock.elapsed() < 10000) {
        if (m_process.state() != QProcess::Running) {
            m_problem = QStringLiteral("sshd ended: ") + QString::fromLocal8Bit(m_process.readAll()).trimmed();
            return;
        }
        QTcpSocket probe;
        probe.connectToHost(QStringLiteral("127.0.0.1"), quint16(m_port));
        if (probe.waitForConnected(200))
            return;
        QThread::msleep(50);
    }
    m_problem = QStringLiteral("sshd does not listen");
}

SftpTestServer::~SftpTestServer()
{
    // Nothing to stop when the start failed before the process ran or after it ended.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

}  // namespace shutterhand::test

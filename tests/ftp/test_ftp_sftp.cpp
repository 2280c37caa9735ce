// The push over SFTP against an OpenSSH server that the test starts on loopback.

#include "ftp/ftp_upload.h"
#include "ftp/sftp_test_server.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace shutterhand;
using namespace shutterhand::test;

namespace {

// A missing file gives empty bytes, so the comparison fails instead of aborting.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Aborts the whole run on failure; returning the path lets calls be used inline.
QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Keeps only the error lines, dropping the notices that say what went wrong.
QStringList errors(const FtpUploadReport& report)
{
    QStringList texts;
    for (const FtpLogLine& line : report.log) {
        if (line.kind == LogKind::Error)
            texts.append(line.text);
    }
    return texts;
}

}  // namespace

class SftpTest : public QObject {
    Q_OBJECT

private slots:
    void picturesArriveOverSftp()
    {
        SftpTestServer server;
        // A machine without sshd or a working ssh-keygen skips the test rather than failing it.
        if (!server.problem().isEmpty())
            QSKIP(qPrintable("no SSH server for the test: " + server.problem()));
        QTemporaryDir local;
        const QString picture = local.filePath("tmp.jpg");
        // The password is empty because the login uses the key file from the settings. The folder
        // is absolute, the server's root plus pics.
        FtpAccount account{"sftp://127.0.0.1", QString::number(server.port()), server.userName(), "",
                           server.root() + "/pics"};
        FtpUploadSettings settings;
        settings.stallSeconds = 10;
        settings.knownHostsFile = server.knownHosts();
        settings.sshKeyFile = server.userKey();

        // The second push replaces the first: OpenSSH renames onto no existing file, so the old one goes first.
        for (int round = 1; round <= 2; ++round) {
            // Round 1 writes 40000 bytes of '1' and round 2 writes 80000 bytes of '2', so a
            // leftover from round 1 would differ in both size and content.
            const QByteArray bytes(40000 * round, char('0' + round));
            writeFile(picture, bytes);
            const FtpUploadReport report = FtpUpload(FtpUploadFiles({picture}), account, settings);
            QVERIFY2(!report.failed(), qPrintable(report.log.isEmpty() ? QString() : report.log.last().text));
            QVERIFY(!report.renameRefused);
            QCOMPARE(fileBytes(server.root() + "/pics/tmp.jpg"), bytes);
            // Only tmp.jpg remains, so no temporary upload file survives the replacement.
            QCOMPARE(QDir(server.root() + "/pics").entryList(QDir::Files), QStringList{"tmp.jpg"});
        }

        // A missing folder, an unknown host key and a key the server does not know.
        FtpAccount missing = account;
        missing.hostDir = server.root() + "/nope";
        QCOMPARE(errors(FtpUpload(FtpUploadFiles({picture}), missing, settings)),
                 QStringList{"Fehler beim Wechsel in das Verzeichnis"});
        FtpUploadSettings stranger = settings;
        stranger.knownHostsFile = local.filePath("empty_known_hosts");
        // An empty known_hosts file has no entry for the server, so the host key check fails at
        // login.
        writeFile(stranger.knownHostsFile, {});
        FtpUploadReport report = FtpUpload(FtpUploadFiles({picture}), account, stranger);
        QCOMPARE(errors(report), QStringList{"Fehler beim FTP- Login"});
        // The notice after the error names the known_hosts problem.
        QVERIFY(report.log.last().text.contains("known_hosts"));
        FtpUploadSettings wrongKey = settings;
        // No key file exists at this path.
        wrongKey.sshKeyFile = local.filePath("none");
        QCOMPARE(errors(FtpUpload(FtpUploadFiles({picture}), account, wrongKey)),
                 QStringList{"Fehler beim FTP- Login"});
    }
};

QTEST_GUILESS_MAIN(SftpTest)
#include "test_ftp_sftp.moc"

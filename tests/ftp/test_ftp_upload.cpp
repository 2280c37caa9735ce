// The FTP upload against a real FTP server on loopback: what arrives, and the error entry of each step.

#include "ftp/ftp_target.h"
#include "ftp/ftp_test_server.h"
#include "ftp/ftp_upload.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace shutterhand;
using namespace shutterhand::test;

namespace {

// Fills size/4 32-bit words from a generator seeded with seed, so the same seed always gives the
// same bytes.
QByteArray randomBytes(int size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

// Writes or overwrites the file and aborts the run on failure.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The defaults match the test server's writable folder and its user cam with password secret.
FtpAccount account(int port, const QString& dir = QStringLiteral("pics"), const QString& user = QStringLiteral("cam"),
                   const QString& password = QStringLiteral("secret"))
{
    return {QStringLiteral("127.0.0.1"), QString::number(port), user, password, dir};
}

// Keeps the texts of one kind, in log order.
QStringList lines(const FtpUploadReport& report, LogKind kind)
{
    QStringList texts;
    for (const FtpLogLine& line : report.log) {
        if (line.kind == kind)
            texts.append(line.text);
    }
    return texts;
}

// A 5 s stall limit keeps the failing cases short.
FtpUploadSettings quick()
{
    FtpUploadSettings settings;
    settings.stallSeconds = 5;
    return settings;
}

}  // namespace

class FtpUploadTest : public QObject {
    Q_OBJECT

private slots:
    void accountBecomesUrls_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("folderUrl");  // empty: the account is refused

        // The root folder "/" becomes %2F, which in an ftp URL marks the path as absolute, and the
        // default port 21 is written out.
        QTest::newRow("plain host, root") << "ftp.example.com"
                                          << "21"
                                          << "/"
                                          << "ftp://ftp.example.com:21/%2F/";
        // Spaces around the host are trimmed, and a relative folder keeps its trailing slash.
        QTest::newRow("relative folder") << " web.example.org "
                                         << "2121"
                                         << "htdocs/cam/"
                                         << "ftp://web.example.org:2121/htdocs/cam/";
        // An empty port means 21, and the space, # and % become %20, %23 and %25; the leading
        // slash again becomes %2F.
        QTest::newRow("absolute folder, odd names") << "h"
                                                    << ""
                                                    << "/a b/#1%/"
                                                    << "ftp://h:21/%2Fa%20b/%231%25/";
        QTest::newRow("explicit TLS") << "ftps://h"
                                      << ""
                                      << "x"
                                      << "ftp://h:21/x/";
        // The scheme's case is ignored; SFTP defaults to port 22 and a relative folder hangs under
        // ~.
        QTest::newRow("SFTP relative") << "SFTP://h/"
                                       << ""
                                       << "pics"
                                       << "sftp://h:22/~/pics/";
        // An absolute SFTP folder is used as written, without %2F.
        QTest::newRow("SFTP absolute") << "sftp://h"
                                       << "2222"
                                       << "/var/www"
                                       << "sftp://h:2222/var/www/";
        // An IPv6 address gets brackets so its colons are not read as a port.
        QTest::newRow("IPv6") << "::1"
                              << "21"
                              << "p"
                              << "ftp://[::1]:21/p/";
        // Any path after the host is dropped in favour of the folder field.
        QTest::newRow("address copied from a browser") << "ftp://h/some/path"
                                                       << "21"
                                                       << "p"
                                                       << "ftp://h:21/p/";
        // Refused rows: a blank host, a port inside the host, a non-numeric port, a port above
        // 65535, and a user name in the host.
        QTest::newRow("no host") << "  "
                                 << "21"
                                 << "p"
                                 << "";
        QTest::newRow("port in the host") << "h:2121"
                                          << "21"
                                          << "p"
                                          << "";
        QTest::newRow("port not a number") << "h"
                                           << "21a"
                                           << "p"
                                           << "";
        QTest::newRow("port out of range") << "h"
                                           << "65536"
                                           << "p"
                                           << "";
        QTest::newRow("user in the host") << "me@h"
                                          << "21"
                                          << "p"
                                          << "";
    }

    void accountBecomesUrls()
    {
        QFETCH(QString, host);
        QFETCH(QString, port);
        QFETCH(QString, dir);
        QFETCH(QString, folderUrl);
        // Only host, port and folder vary; user "u" and password "p" are fixed.
        const Result<FtpTarget, QString> target = ParseFtpTarget({host, port, "u", "p", dir});
        QCOMPARE(target.ok(), !folderUrl.isEmpty());
        if (target.ok()) {
            QCOMPARE(QString::fromUtf8(target.value().folderUrl()), folderUrl);
            // The file URL is the folder URL plus the encoded name, so "tmp 1.jpg" becomes
            // tmp%201.jpg.
            QCOMPARE(QString::fromUtf8(target.value().fileUrl("tmp 1.jpg")), folderUrl + "tmp%201.jpg");
        } else {
            // A refused account must carry a reason.
            QVERIFY(!target.error().isEmpty());
        }
    }

    void pictureArrivesUnderItsNameByteForByte()
    {
        FtpTestServer server;
        QVERIFY(server.started());
        QTemporaryDir local;
        // 700 KiB and 300 KiB + 3 bytes from different seeds, so the second upload differs in size
        // and content.
        const QByteArray first = randomBytes(700 * 1024, 1);
        const QByteArray second = randomBytes(300 * 1024 + 3, 2);
        const QString picture = writeFile(local, "tmp.jpg", first);

        FtpUploadReport report = FtpUpload(FtpUploadFiles({picture}), account(server.port()), quick());
        // An empty log means success; on failure the notices are shown.
        QVERIFY2(report.log.isEmpty(), qPrintable(lines(report, LogKind::Notice).join('\n')));
        QCOMPARE(report.files.size(), 1);
        QCOMPARE(report.files[0].remoteName, QStringLiteral("tmp.jpg"));
        QCOMPARE(report.files[0].bytes, first.size());
        QVERIFY(report.files[0].uploaded && !report.renameRefused);
        QCOMPARE(server.fileBytes("pics/tmp.jpg"), first);
        // Written under the temporary name, then renamed: visitors never see half a picture.
        QCOMPARE(server.received(), QStringList{QStringLiteral("tmp.jpg.part %1").arg(first.size())});
        QCOMPARE(server.files("pics"), QStringList{"tmp.jpg"});

        // The next push replaces it; an absolute folder names the same place.
        writeFile(local, "tmp.jpg", second);
        // "/pics/" counts from the server's root, the same folder as the relative "pics".
        report = FtpUpload(FtpUploadFiles({picture}), account(server.port(), "/pics/"), quick());
        QVERIFY(!report.failed());
        QCOMPARE(server.fileBytes("pics/tmp.jpg"), second);
        QCOMPARE(server.files("pics"), QStringList{"tmp.jpg"});
    }

    void eachFailingStepGivesItsEntry_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        // False dials a port with no listener instead of the server's.
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("entry");

        QTest::newRow("wrong password") << "cam"
                                        << "wrong-Pa55" << true << "pics"
                                        << "Fehler beim FTP- Login";
        QTest::newRow("unknown user") << "nobody"
                                      << "secret" << true << "pics"
                                      << "Fehler beim FTP- Login";
        // The password is the port's number here, which the connection error names: it must not show.
        QTest::newRow("unreachable host") << "cam"
                                          << "" << false << "pics"
                                          << "Fehler beim FTP- Login";
        QTest::newRow("missing folder") << "cam"
                                        << "secret" << true << "nope"
                                        << "Fehler beim Wechsel in das Verzeichnis";
        // An empty folder is refused at the directory step, and nothing lands in the root either.
        QTest::newRow("empty folder") << "cam"
                                      << "secret" << true << ""
                                      << "Fehler beim Wechsel in das Verzeichnis";
        // The server refuses the binary type to the user notype.
        QTest::newRow("binary type refused") << "notype"
                                             << "secret" << true << "pics"
                                             << "Fehler beim Wechsel in den Binary-Mode";
        // cam may not write in ro, so the upload step fails and names the file.
        QTest::newRow("read-only folder") << "cam"
                                          << "secret" << true << "ro"
                                          << "Fehler beim Hochladen der Datei \"tmp.jpg\"";
    }

    void eachFailingStepGivesItsEntry()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, reachable);
        QFETCH(QString, dir);
        QFETCH(QString, entry);
        FtpTestServer server;
        QVERIFY(server.started());
        // Unreachable rows dial a closed loopback port.
        const int port = reachable ? server.port() : closedLoopbackPort();
        if (password.isEmpty())
            password = QString::number(port);
        QTemporaryDir local;
        const QString picture = writeFile(local, "tmp.jpg", randomBytes(4096, 3));

        const FtpUploadReport report
            = FtpUpload(FtpUploadFiles({picture}), account(port, dir, user, password), quick());
        QCOMPARE(lines(report, LogKind::Error), QStringList{entry});
        // The line after the entry says what went wrong, and names the server.
        QCOMPARE(report.log.size(), 2);
        QCOMPARE(report.log[1].kind, LogKind::Notice);
        QVERIFY2(report.log[1].text.contains("127.0.0.1"), qPrintable(report.log[1].text));
        // No log line may contain the password, which in the unreachable row is the port's digits.
        for (const FtpLogLine& line : report.log)
            QVERIFY2(!line.text.contains(password), qPrintable(line.text));
        // A failed step leaves no file in the report, no RECEIVED line and nothing in any of the
        // three folders.
        QVERIFY(report.files.isEmpty());
        QCOMPARE(server.received(), QStringList());
        QVERIFY(server.files("pics").isEmpty() && server.files("ro").isEmpty() && server.files("").isEmpty());
    }

    void serverThatRefusesTheRenameStillGetsThePicture()
    {
        FtpTestServer server;
        QVERIFY(server.started());
        QTemporaryDir local;
        // Two rounds, so the second must replace the tmp.jpg the first left while the server
        // refuses renames both times.
        for (quint32 round = 1; round <= 2; ++round) {
            // Sizes are 100 KiB + 1 and 100 KiB + 2 with seeds 1 and 2, so each round's content is
            // distinct.
            const QByteArray bytes = randomBytes(100 * 1024 + int(round), round);
            const QString picture = writeFile(local, "tmp.jpg", bytes);
            const FtpUploadReport report
                = FtpUpload(FtpUploadFiles({picture}), account(server.port(), "pics", "norename"), quick());
            QVERIFY2(!report.failed(), qPrintable(lines(report, LogKind::Notice).join('\n')));
            // The upload counts as successful while renameRefused reports that the rename was
            // refused.
            QVERIFY(report.renameRefused);
            QCOMPARE(server.fileBytes("pics/tmp.jpg"), bytes);
            // The temporary file that could not be renamed is removed again.
            QCOMPARE(server.files("pics"), QStringList{"tmp.jpg"});
        }
    }

    void aFailedFileDoesNotStopTheOthers()
    {
        FtpTestServer server;
        QVERIFY(server.started());
        QTemporaryDir local;
        const QString a = writeFile(local, "a.jpg", randomBytes(2000, 4));
        const QString c = writeFile(local, "c.jpg", randomBytes(3000, 5));
        // b.jpg is never written, so the middle file fails on its own.
        const FtpUploadReport report
            = FtpUpload(FtpUploadFiles({a, local.filePath("b.jpg"), c}), account(server.port()), quick());
        QCOMPARE(lines(report, LogKind::Error), QStringList{"Fehler beim Hochladen der Datei \"b.jpg\""});
        // Only the two uploaded files appear in the report.
        QCOMPARE(report.files.size(), 2);
        QCOMPARE(server.files("pics"), (QStringList{"a.jpg", "c.jpg"}));
        // Each arrives under its .part name first, in argument order.
        QCOMPARE(server.received(), (QStringList{"a.jpg.part 2000", "c.jpg.part 3000"}));
        // An empty file list logs nothing, here with the default settings.
        QVERIFY(FtpUpload({}, account(server.port())).log.isEmpty());
    }

    void explicitTlsWhenTheHostSaysSo()
    {
        FtpTestServer server(FtpTestServer::Security::Tls);
        // Skips when the certificate could not be made or the script could not start with TLS.
        if (!server.started())
            QSKIP("the FTP server with TLS could not start (pyOpenSSL or openssl missing)");
        QTemporaryDir local;
        const QByteArray bytes = randomBytes(300 * 1024, 6);
        const QString picture = writeFile(local, "tmp.jpg", bytes);
        FtpAccount tls = account(server.port(), "pics");
        tls.host = "ftps://127.0.0.1";
        FtpUploadSettings trusting = quick();
        // caFile makes the self-signed certificate trusted for this upload.
        trusting.caFile = server.certificate();

        // With the server's certificate trusted, the picture travels over TLS, data connection included
        // (the server refuses plain data connections).
        FtpUploadReport report = FtpUpload(FtpUploadFiles({picture}), tls, trusting);
        QVERIFY2(!report.failed(), qPrintable(lines(report, LogKind::Notice).join('\n')));
        QCOMPARE(server.fileBytes("pics/tmp.jpg"), bytes);
        // Logged in over TLS, a missing folder is the next step's error.
        tls.hostDir = "nope";
        report = FtpUpload(FtpUploadFiles({picture}), tls, trusting);
        QCOMPARE(lines(report, LogKind::Error), QStringList{"Fehler beim Wechsel in das Verzeichnis"});
        // A certificate nobody vouches for, and plain FTP to a server that wants TLS, end at the login.
        report = FtpUpload(FtpUploadFiles({picture}), tls, quick());
        QCOMPARE(lines(report, LogKind::Error), QStringList{"Fehler beim FTP- Login"});
        // A plain account against the TLS server.
        report = FtpUpload(FtpUploadFiles({picture}), account(server.port()), quick());
        QCOMPARE(lines(report, LogKind::Error), QStringList{"Fehler beim FTP- Login"});
    }
};

QTEST_GUILESS_MAIN(FtpUploadTest)
#include "test_ftp_upload.moc"

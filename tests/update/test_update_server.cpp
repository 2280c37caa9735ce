// Our update server and its catalog: make-update's catalog of the stuff folder, the script's answers to the
// short and the full query (read back with the updater's own list reader), the files it serves and the
// requests it refuses, and https.

#include "update/update_list.h"
#include "update/updater.h"
#include "update_fixture.h"

#include <QCryptographicHash>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpSocket>
#include <QtTest>

using namespace shutterhand;
using namespace shutterhand::test;

namespace {

// Sends a request as written and returns the whole answer, letting the event loop (and so the server) run.
QByteArray rawRequest(quint16 port, const QByteArray& head)
{
    // Appends Host and Connection: close to the head; the close makes the server end the
    // connection, which is what the wait below relies on.
    QTcpSocket socket;
    QByteArray answer;
    // Collects the pieces as they arrive while the spy's wait runs the event loop.
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { answer += socket.readAll(); });
    QSignalSpy closed(&socket, &QTcpSocket::disconnected);
    socket.connectToHost(QHostAddress::LocalHost, port);
    socket.write(head + "Host: 127.0.0.1\r\nConnection: close\r\n\r\n");
    if (!closed.wait(5000))
        qFatal("no answer to %s", head.constData());
    // Adds bytes that arrived with the disconnect but were not read yet.
    return answer + socket.readAll();
}

QByteArray statusLine(const QByteArray& answer) { return answer.left(answer.indexOf("\r\n")); }
QByteArray bodyOf(const QByteArray& answer) { return answer.mid(answer.indexOf("\r\n\r\n") + 4); }

}  // namespace

class UpdateServerTest : public QObject {
    Q_OBJECT

private slots:
    // Each published file gets a catalog entry. Its name is the last path segment, its dest is
    // %WORKDIR% plus the path's folder, ofile is the path and date is the publishing date. The
    // entries come out in a different order from the one they were published in.
    void catalogOfTheStuffFolder()
    {
        PublishedUpdates published;
        published.publish("shutterhand", "program", "2024-03-01 10:00:00");
        published.publish("Lang/en.dat", "english", "2024-03-02 11:30:15");
        published.publish("www/style/site.css", "css", "2024-03-03 00:00:00");

        QFile file(published.dir.filePath("updates.xml"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const Result<QList<CatalogEntry>, QString> catalog = readCatalog(file.readAll());
        QVERIFY(catalog.ok());
        QCOMPARE(catalog.value(),
                 (QList<CatalogEntry>{
                     {"en.dat", "%WORKDIR%Lang/", "Lang/en.dat", "2024-03-02 11:30:15"},
                     {"shutterhand", "%WORKDIR%", "shutterhand", "2024-03-01 10:00:00"},
                     {"site.css", "%WORKDIR%www/style/", "www/style/site.css", "2024-03-03 00:00:00"},
                 }));

        QTemporaryDir empty;
        // Without a stuff folder MakeUpdate fails, and the message mentions stuff.
        const Result<qsizetype, QString> noStuff = MakeUpdate(empty.path());
        QVERIFY(!noStuff.ok());
        QVERIFY(noStuff.error().contains("stuff"));
        // A date in another form, or a missing dest, makes the whole catalog unreadable.
        QVERIFY(!readCatalog("<updates><file name=\"a\" dest=\"d\" ofile=\"a\" date=\"yesterday\"/></updates>").ok());
        QVERIFY(!readCatalog("<updates><file name=\"a\" ofile=\"a\" date=\"2024-01-01 00:00:00\"/></updates>").ok());
    }

    // The three files are published a month apart. Only files strictly newer than ldate count: a
    // date equal to the first file's leaves the two others. A blank sent as %20 is read like the
    // underscore, and a date in another form counts as no date at all.
    void scriptAnswers_data()
    {
        QTest::addColumn<QByteArray>("ldate");
        QTest::addColumn<QStringList>("newer");
        QTest::newRow("no date yet") << QByteArray("") << QStringList{"a", "b", "c"};
        QTest::newRow("after the first") << QByteArray("2024-01-01_00:00:00") << QStringList{"b", "c"};
        QTest::newRow("blank sent as it is") << QByteArray("2024-02-01%2000:00:00") << QStringList{"c"};
        QTest::newRow("up to date") << QByteArray("2024-03-01_00:00:00") << QStringList{};
        QTest::newRow("a date of another form") << QByteArray("01.01.2024") << QStringList{"a", "b", "c"};
    }
    void scriptAnswers()
    {
        QFETCH(QByteArray, ldate);
        QFETCH(QStringList, newer);
        PublishedUpdates published;
        published.publish("a", "bytes of a", "2024-01-01 00:00:00");
        published.publish("b", "bytes of b", "2024-02-01 00:00:00");
        published.publish("c", "bytes of c", "2024-03-01 00:00:00");

        // The short answer's count must match the number of files the full list names.
        const QByteArray shortAnswer
            = rawRequest(published.port, "GET /update?ldate=" + ldate + "&short=1 HTTP/1.1\r\n");
        QCOMPARE(statusLine(shortAnswer), QByteArray("HTTP/1.1 200 OK"));
        QCOMPARE(bodyOf(shortAnswer), "<resultcount value=\"" + QByteArray::number(newer.size()) + "\"/>");

        const QByteArray list = bodyOf(rawRequest(published.port, "GET /update?ldate=" + ldate + " HTTP/1.1\r\n"));
        const Result<UpdateList, QString> read = ReadUpdateList(list);
        QVERIFY(read.ok());
        // In every row the requestdate equals the newest date in the catalog, even when nothing is
        // newer.
        QCOMPARE(read.value().requestdate, QStringLiteral("2024-03-01 00:00:00"));
        QStringList names;
        for (const UpdateEntry& entry : read.value().entries) {
            names << entry.name;
            // The list carries the lower-case hex SHA-256 of the bytes the server sends.
            QCOMPARE(entry.sha256.toLatin1(),
                     QCryptographicHash::hash("bytes of " + entry.name.toLatin1(), QCryptographicHash::Sha256).toHex());
        }
        QCOMPARE(names, newer);
    }

    void servesFilesOfStuffOnly()
    {
        PublishedUpdates published;
        published.publish("dir/a.bin", "0123456789", "2024-01-01 00:00:00");
        // A link inside stuff that points at a file outside the served folder.
        QFile::link(QStringLiteral("/etc/hostname"), published.dir.filePath("stuff/outside"));
        const quint16 port = published.port;

        const QByteArray get = rawRequest(port, "GET /stuff/dir/a.bin HTTP/1.1\r\n");
        QCOMPARE(statusLine(get), QByteArray("HTTP/1.1 200 OK"));
        QVERIFY(get.contains("Content-Length: 10\r\n"));
        QCOMPARE(bodyOf(get), QByteArray("0123456789"));
        // A path before /stuff/ is accepted, and HEAD gives the length without a body.
        const QByteArray head = rawRequest(port, "HEAD /app/stuff/dir/a.bin HTTP/1.1\r\n");
        QCOMPARE(statusLine(head), QByteArray("HTTP/1.1 200 OK"));
        QVERIFY(head.contains("Content-Length: 10\r\n"));
        QCOMPARE(bodyOf(head), QByteArray());

        // Climbing out with plain or percent-encoded dots, following the link, a missing file, a
        // folder and stuff/ itself all get 404.
        for (const QByteArray target :
             {"/stuff/../updates.xml", "/stuff/%2e%2e/updates.xml", "/stuff/dir/../../updates.xml", "/stuff/outside",
              "/stuff/missing", "/stuff/dir", "/stuff/"}) {
            QCOMPARE(statusLine(rawRequest(port, "GET " + target + " HTTP/1.1\r\n")),
                     QByteArray("HTTP/1.1 404 Not Found"));
        }
        QCOMPARE(statusLine(rawRequest(port, "POST /update HTTP/1.1\r\nContent-Length: 0\r\n")),
                 QByteArray("HTTP/1.1 405 Method Not Allowed"));

        // Without a readable catalog the script says so instead of offering nothing.
        QFile::remove(published.dir.filePath("updates.xml"));
        // Both a missing catalog and a catalog with an unreadable date give 500.
        QCOMPARE(statusLine(rawRequest(port, "GET /update?ldate= HTTP/1.1\r\n")),
                 QByteArray("HTTP/1.1 500 Internal Server Error"));
        published.writeCatalog({{"a", "%WORKDIR%", "a", "not a date"}});
        QCOMPARE(statusLine(rawRequest(port, "GET /update?ldate= HTTP/1.1\r\n")),
                 QByteArray("HTTP/1.1 500 Internal Server Error"));
    }

    void updatesOverHttps()
    {
        PublishedUpdates published;
        published.publish("a.txt", "over tls", "2024-01-01 00:00:00");
        QFile certificateFile(sourceDir() + "/tests/update/data/localhost.crt");
        QFile keyFile(sourceDir() + "/tests/update/data/localhost.key");
        QVERIFY(certificateFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
        const QSslCertificate certificate(&certificateFile);
        // A second server on the same folder, set up for TLS before it listens.
        UpdateServer tlsServer(published.dir.path());
        // TLS is set up before listen. listen with port 0 returns the chosen port, and 0 on
        // failure.
        tlsServer.sslSetup(certificate, QSslKey(&keyFile, QSsl::Rsa));
        const quint16 port = tlsServer.listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);
        const QString url = QStringLiteral("https://127.0.0.1:%1/update").arg(port);

        ProgramFolder folder;
        // The program folder's var.dat points the updater at the https address.
        folder.writeFile("data/var.dat", updaterVarDat(url));
        FakeEnder ender;
        Updater updater(folder.path(), ender);
        QVERIFY(updater.ReadSettings().ok());

        // A server the system does not trust is refused.
        const Updater::Search untrusted = updater.FetchUpdateList();
        QCOMPARE(untrusted.outcome, Updater::SearchOutcome::Failed);

        // The server's certificate is added to the default configuration's CAs before
        // FetchUpdateList. The original is put back only after InstallUpdates, since the downloads
        // go over TLS as well.
        QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
        const QSslConfiguration original = trusting;
        trusting.addCaCertificate(certificate);
        QSslConfiguration::setDefaultConfiguration(trusting);
        const Updater::Search search = updater.FetchUpdateList();
        QVERIFY2(search.outcome == Updater::SearchOutcome::Found, qPrintable(search.error));
        // An empty lastError means every file was installed.
        QCOMPARE(updater.InstallUpdates().lastError(), QString());
        QSslConfiguration::setDefaultConfiguration(original);
        // The catalog's dest was %WORKDIR% alone, so the file lands at the root of the program
        // folder.
        QCOMPARE(folder.readFile("a.txt"), QByteArray("over tls"));
    }
};

QTEST_GUILESS_MAIN(UpdateServerTest)
#include "test_update_server.moc"

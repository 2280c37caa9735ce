// The updater's work against loopback servers (our update server, and a scripted one for faults): the list
// query, the downloads with their progress, the installation and the recorded settings.

#include "http_peers.h"
#include "update/updater.h"
#include "update_fixture.h"

#include <QCryptographicHash>
#include <QtTest>

using namespace shutterhand;
using namespace shutterhand::test;

namespace {

// Keeps every callback in the order it came. Progress from all files ends up in one list.
class RecordingObserver : public InstallObserver {
public:
    void fileStarted(const UpdateEntry& entry, qint64 size) override { started.append({entry.name, size}); }
    void fileProgress(qint64 received) override { progress.append(received); }
    void fileFinished(const FileReport& report) override { finished.append(report); }

    QList<QPair<QString, qint64>> started;
    QList<qint64> progress;
    QList<FileReport> finished;
};

// A fixed byte pattern, so comparisons notice misplaced or missing bytes. i*7 alone would repeat
// every 256 bytes. Adding i/251, which grows by one every 251 bytes (byte 251 gets 251*7+1), keeps
// that repeat from lining up with piece boundaries.
QByteArray bigFile(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + i / 251);
    return bytes;
}

// QByteArray::toHex gives lowercase hex, the form compared with an entry's sha256 below.
QByteArray sha256Hex(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// A program folder with var.dat and an updater for it whose ender ends nothing.
struct UpdaterFixture {
    // Reads the settings at once and stops the binary if that fails, so each test starts with
    // loaded settings. extraLines are appended after the standard lines, as the endsWith check in
    // findsInstallsAndRecordsTheUpdate shows.
    explicit UpdaterFixture(const QString& updateUrl, const QByteArray& updateVer = "2024-01-01 00:00:00",
                            const QByteArray& extraLines = {})
    {
        folder.writeFile("data/var.dat", updaterVarDat(updateUrl, updateVer, extraLines));
        const FileResult read = updater.ReadSettings();
        if (!read.ok())
            qFatal("%s", qPrintable(read.error));
    }
    ProgramFolder folder;
    FakeEnder ender;
    Updater updater{folder.path(), ender};
};

}  // namespace

class UpdaterTest : public QObject {
    Q_OBJECT

private slots:
    void findsInstallsAndRecordsTheUpdate()
    {
        PublishedUpdates published;
        QStringList served;
        connect(&published.server, &UpdateServer::requestAnswered, this,
                [&](const QString& line) { served << line.section(u' ', 1); });
        const QByteArray program = bigFile(300 * 1024);
        published.publish("shutterhand", program, "2024-03-01 10:00:00");
        published.publish("Lang/de.dat", "LANGUAGE=Deutsch\r\n", "2024-04-01 09:30:00");
        // Its date is before the version in var.dat, so it is not listed, which leaves two
        // entries.
        published.publish("old.txt", "published before the last update", "2023-12-31 23:59:59");

        // A line in another letter case is read (the later line wins), but only the exact line is rewritten.
        UpdaterFixture f(published.updateUrl(), "2024-01-01 00:00:00", "proxyusername/:/String/:/anna\r\n");
        // The old program is made executable first, so the check after installing shows that the
        // new file is executable too.
        f.folder.writeFile("shutterhand", "old program");
        QFile::setPermissions(f.folder.filePath("shutterhand"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QByteArray varDatBefore = f.folder.readFile("data/var.dat");

        // The search changes only memory. UpdateVer becomes the date of the list, which is the
        // later publish date, and var.dat stays untouched until something is installed.
        const Updater::Search search = f.updater.FetchUpdateList();
        QCOMPARE(search.outcome, Updater::SearchOutcome::Found);
        QCOMPARE(f.updater.UpdateEntries().size(), 2);
        QCOMPARE(f.updater.UpdateEntries()[0].ofile, QStringLiteral("Lang/de.dat"));
        QCOMPARE(f.updater.UpdateEntries()[0].dest, QStringLiteral("%WORKDIR%Lang/"));
        QCOMPARE(f.updater.UpdateEntries()[1].sha256.toLatin1(), sha256Hex(program));
        QCOMPARE(f.updater.settings().UpdateVer, QStringLiteral("2024-04-01 09:30:00"));
        // The lowercase proxyusername line was read into the setting.
        QCOMPARE(f.updater.settings().ProxyUsername, QStringLiteral("anna"));
        QCOMPARE(f.folder.readFile("data/var.dat"), varDatBefore);  // nothing recorded before installing

        RecordingObserver observer;
        const Updater::Installation installation = f.updater.InstallUpdates(&observer);
        QCOMPARE(installation.lastError(), QString());
        // Each file is reported with its name and size from HEAD. "LANGUAGE=Deutsch\r\n" is 8 + 1
        // + 7 + 2 = 18 bytes.
        QCOMPARE(observer.started, (QList<QPair<QString, qint64>>{{"de.dat", 18}, {"shutterhand", program.size()}}));
        // Progress starts again for each file. The first value is the language file's 18, and the
        // rest belong to shutterhand and must rise.
        QVERIFY(std::is_sorted(observer.progress.cbegin() + 1, observer.progress.cend()));
        QCOMPARE(observer.progress.last(), qint64(program.size()));
        QCOMPARE(f.folder.readFile("shutterhand"), program);
        QVERIFY(QFileInfo(f.folder.filePath("shutterhand")).isExecutable());
        QCOMPARE(f.folder.readFile("Lang/de.dat"), QByteArray("LANGUAGE=Deutsch\r\n"));
        // Downloads are staged in tmp, and no staged file, hidden ones included, is left there.
        QCOMPARE(QDir(f.folder.filePath("tmp")).entryList(QDir::Files | QDir::Hidden), QStringList{});

        // The exact lines of the settings are rewritten; every other line, the one in another letter case too,
        // stays as it was.
        QByteArray expected = varDatBefore;
        // Only the exact UpdateVer and ProxyUsername lines are rewritten. The username line takes
        // the value read from the lowercase line, which itself stays at the end as it was.
        expected.replace("UpdateVer/:/Hidden/:/2024-01-01 00:00:00", "UpdateVer/:/Hidden/:/2024-04-01 09:30:00");
        expected.replace("ProxyUsername/:/String/:/\r\n", "ProxyUsername/:/String/:/anna\r\n");
        QVERIFY(expected.endsWith("proxyusername/:/String/:/anna\r\n"));
        QCOMPARE(f.folder.readFile("data/var.dat"), expected);

        // The list is fetched once, then each file gets a HEAD before its GET. The space in the
        // recorded version becomes an underscore in the ldate query.
        QCOMPARE(
            served,
            (QStringList{"GET /update?ldate=2024-01-01_00:00:00 200", "HEAD /stuff/Lang/de.dat 200",
                         "GET /stuff/Lang/de.dat 200", "HEAD /stuff/shutterhand 200", "GET /stuff/shutterhand 200"}));

        // Asked again, the server has nothing newer, and var.dat is left alone.
        Updater again(f.folder.path(), f.ender);
        // A fresh updater reads the recorded later date, so the server lists nothing, and a search
        // with no updates writes nothing.
        QVERIFY(again.ReadSettings().ok());
        QCOMPARE(again.FetchUpdateList().outcome, Updater::SearchOutcome::NoUpdates);
        QCOMPARE(f.folder.readFile("data/var.dat"), expected);
    }

    void progressFollowsTheBytesAsTheyArrive()
    {
        ScriptedHttpServer server;
        server.answer("/u",
                      {200, "<u><requestdate>9</requestdate><file name=\"f\" dest=\"%WORKDIR%\" ofile=\"f\"/></u>"});
        // The list names one file with no digest, and the server sends its 4000 bytes in pieces.
        server.answer("/stuff/f", {200, bigFile(4000), true, -1, false, 4});
        UpdaterFixture f(server.url("/u"));
        QCOMPARE(f.updater.FetchUpdateList().outcome, Updater::SearchOutcome::Found);
        RecordingObserver observer;
        QCOMPARE(f.updater.InstallUpdates(&observer).lastError(), QString());
        QCOMPARE(observer.started, (QList<QPair<QString, qint64>>{{"f", 4000}}));
        // Reported as the pieces came (pieces that arrive together are reported together).
        QVERIFY(observer.progress.size() >= 2);
        // At least one report comes before the whole file has arrived, so progress is not only
        // reported at the end.
        QVERIFY(observer.progress.first() < 4000);
        QVERIFY(std::is_sorted(observer.progress.cbegin(), observer.progress.cend()));
        QCOMPARE(observer.progress.last(), qint64(4000));
        QCOMPARE(f.folder.readFile("f"), bigFile(4000));
    }

    // Failures are counted per file, and the installation goes on to the next entry after one
    // fails.
    void destinationsAndFailingFiles()
    {
        PublishedUpdates published;
        for (const char* name : {"a.txt", "c.txt", "d.txt"})
            published.publish(name, QByteArray("new ") + name, "2024-05-01 00:00:00");
        published.writeCatalog({
            {"a.txt", "%WORKDIR%/www/", "a.txt", "2024-05-01 00:00:00"},   // doubled separator after the folder
            {"b.txt", "%WORKDIR%", "missing.txt", "2024-05-01 00:00:00"},  // not on the server: 404
            {"c.txt", "%WORKDIR%data/", "c.txt", "2024-05-01 00:00:00"},
            {"d.txt", "%WORKDIR%nofolder/", "d.txt", "2024-05-01 00:00:00"},  // folders are not created
        });
        // The reports below keep the catalog order: a, b, c, d.
        UpdaterFixture f(published.updateUrl());
        QCOMPARE(f.updater.FetchUpdateList().outcome, Updater::SearchOutcome::Found);
        const Updater::Installation installation = f.updater.InstallUpdates();

        QCOMPARE(installation.files.size(), 4);
        QStringList outcome;
        for (const FileReport& file : installation.files)
            outcome << QStringLiteral("%1 %2").arg(file.entry.name, file.ok() ? "ok" : "failed");
        QCOMPARE(outcome, (QStringList{"a.txt ok", "b.txt failed", "c.txt ok", "d.txt failed"}));
        // The doubled separator after %WORKDIR% does not show up in the destination, which is the
        // folder path followed by www/a.txt.
        QCOMPARE(installation.files[0].destination, f.folder.filePath("www/a.txt"));
        QCOMPARE(f.folder.readFile("www/a.txt"), QByteArray("new a.txt"));
        QCOMPARE(f.folder.readFile("data/c.txt"), QByteArray("new c.txt"));
        QVERIFY2(installation.files[1].error.contains("404"), qPrintable(installation.files[1].error));
        QVERIFY2(installation.files[3].error.contains(f.folder.filePath("nofolder/d.txt")),
                 qPrintable(installation.files[3].error));
        // lastError is the error of the last failing file, d.txt, not the first one.
        QCOMPARE(installation.lastError(), installation.files[3].error);
        // The update is recorded all the same.
        QVERIFY(f.folder.readFile("data/var.dat").contains("\r\nUpdateVer/:/Hidden/:/2024-05-01 00:00:00\r\n"));
        // tmp is empty after failed files too.
        QCOMPARE(QDir(f.folder.filePath("tmp")).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }

    // The expected error is a substring. The empty string in "connection lost" only requires that
    // the file failed, whatever the message.
    void faultyDownloadsLeaveTheOldFileWhole_data()
    {
        QTest::addColumn<QByteArray>("sha256");
        QTest::addColumn<bool>("announceLength");
        QTest::addColumn<qint64>("cutAfter");
        QTest::addColumn<QString>("error");
        const QByteArray body(1000, 'n');
        // Sixty-four 'b' characters are well-formed hex that cannot match the body's digest.
        QTest::newRow("digest differs") << QByteArray(64, 'b') << true << qint64(-1)
                                        << "Prüfsumme der Datei target.dat";
        QTest::newRow("connection lost") << sha256Hex(body) << true << qint64(300) << "";
        QTest::newRow("connection lost, no length") << QByteArray() << false << qint64(300) << "nicht vollständig";
    }
    void faultyDownloadsLeaveTheOldFileWhole()
    {
        QFETCH(QByteArray, sha256);
        QFETCH(bool, announceLength);
        QFETCH(qint64, cutAfter);
        QFETCH(QString, error);
        ScriptedHttpServer server;
        // The sha256 attribute is left out when the row gives none, so the last row has neither a
        // digest nor an announced length to check against.
        QByteArray list = "<u><requestdate>9</requestdate><file name=\"target.dat\" dest=\"%WORKDIR%data/\" "
                          "ofile=\"f.dat\"";
        if (!sha256.isEmpty())
            list += " sha256=\"" + sha256 + "\"";
        server.answer("/u/check", {200, list + "/></u>"});
        // HEAD announces the whole file; GET sends it whole, or cuts the connection.
        server.answer("/u/stuff/f.dat", {200, QByteArray(1000, 'n'), announceLength, cutAfter});
        UpdaterFixture f(server.url("/u/check"));
        f.folder.writeFile("data/target.dat", "old");
        QCOMPARE(f.updater.FetchUpdateList().outcome, Updater::SearchOutcome::Found);

        const Updater::Installation installation = f.updater.InstallUpdates();
        QCOMPARE(installation.files.size(), 1);
        QVERIFY(!installation.files[0].ok());
        QVERIFY2(installation.files[0].error.contains(error), qPrintable(installation.files[0].error));
        // The old file keeps its content, and no partial copy stays in data or tmp.
        QCOMPARE(f.folder.readFile("data/target.dat"), QByteArray("old"));
        QCOMPARE(QDir(f.folder.filePath("data")).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"target.dat", "var.dat"}));
        QCOMPARE(QDir(f.folder.filePath("tmp")).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }

    void listAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("outcome");
        // QString converts implicitly from the char literals in the rows below.
        QTest::addColumn<QString>("updateVer");  // in memory afterwards
        QTest::addColumn<QString>("error");
        const int found = int(Updater::SearchOutcome::Found);
        const int none = int(Updater::SearchOutcome::NoUpdates);
        const int failed = int(Updater::SearchOutcome::Failed);
        // A body of only whitespace counts as no updates and keeps the old version.
        QTest::newRow("empty") << 200 << QByteArray(" \r\n ") << none << "old"
                               << "";
        // A date with no files is taken even though nothing is newer.
        QTest::newRow("date, no files") << 200 << QByteArray("<r><requestdate>new</requestdate></r>") << none << "new"
                                        << "";
        QTest::newRow("files") << 200
                               << QByteArray("<r><requestdate>new</requestdate><file name=\"a\" dest=\"d/\" "
                                             "ofile=\"a\"/></r>")
                               << found << "new"
                               << "";
        QTest::newRow("not found") << 404 << QByteArray("<r/>") << failed << "old"
                                   << "404";
        QTest::newRow("malformed") << 200 << QByteArray("<r><requestdate>new</requestdate><file></r>") << failed
                                   << "old"
                                   << "fehlerhaft";
        // A date from a list that could not be read is not taken: recorded later, it would skip the update.
        QTest::newRow("date, then a broken file")
            << 200 << QByteArray("<r><requestdate>new</requestdate><file name=\"a\" dest=\"d/\"/></r>") << failed
            << "old"
            << "fehlt das Attribut „ofile“";
        // A name with a path in it is rejected, so no entry can write outside its destination
        // folder.
        QTest::newRow("a path as name") << 200
                                        << QByteArray(
                                               "<r><file name=\"../data/var.dat\" dest=\"%WORKDIR%\" ofile=\"x\"/></r>")
                                        << failed << "old"
                                        << "„../data/var.dat“ ist kein einfacher Dateiname";
    }
    void listAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, outcome);
        QFETCH(QString, updateVer);
        QFETCH(QString, error);
        ScriptedHttpServer server;
        server.answer("/check", {status, body});
        // Starting from version "old" makes the query ?ldate=old, as checked below.
        UpdaterFixture f(server.url("/check"), "old");
        const Updater::Search search = f.updater.FetchUpdateList();
        QCOMPARE(int(search.outcome), outcome);
        QCOMPARE(f.updater.settings().UpdateVer, updateVer);
        QVERIFY2(search.error.contains(error), qPrintable(search.error));
        // Each search sends exactly one request, with the fixed user agent given below.
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(server.requests[0].target, QByteArray("/check?ldate=old"));
        QCOMPARE(server.requests[0].headers.value("user-agent"), QByteArray("nestUpdater V1.0"));
    }

    // Listening and then closing gives a loopback port where the connection is refused.
    void searchFailsWithoutAddressOrServer()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString url = QStringLiteral("http://127.0.0.1:%1/update").arg(closed.serverPort());
        closed.close();
        // An empty address and a refused connection both give Failed with a non-empty message.
        for (const QString& address : {QString(), url}) {
            UpdaterFixture f(address);
            const Updater::Search search = f.updater.FetchUpdateList();
            QCOMPARE(search.outcome, Updater::SearchOutcome::Failed);
            QVERIFY(!search.error.isEmpty());
        }
    }

    void downloadsThroughTheProxy()
    {
        PublishedUpdates published;
        published.publish("a.txt", "new", "2024-05-01 00:00:00");
        // The proxy is built with the credentials it requires, and the same pair is put into the
        // settings.
        ForwardingProxy proxy("anna:geheim");
        UpdaterFixture f(published.updateUrl());
        f.updater.settings().ProxyServer = QStringLiteral("127.0.0.1");
        f.updater.settings().ProxyPort = QString::number(proxy.port());
        f.updater.settings().ProxyUsername = QStringLiteral("anna");
        f.updater.settings().ProxyPassword = QStringLiteral("geheim");
        QCOMPARE(f.updater.FetchUpdateList().outcome, Updater::SearchOutcome::Found);
        QCOMPARE(f.updater.InstallUpdates().lastError(), QString());
        QCOMPARE(f.folder.readFile("a.txt"), QByteArray("new"));
        QStringList methods;
        for (const ReceivedRequest& request : proxy.forwarded)
            methods << QString::fromLatin1(request.method + ' ' + QUrl::fromEncoded(request.target).path().toLatin1());
        QCOMPARE(methods, (QStringList{"GET /update", "HEAD /stuff/a.txt", "GET /stuff/a.txt"}));
        // The proxy settings are recorded with the update.
        const QByteArray varDat = f.folder.readFile("data/var.dat");
        // The proxy settings in memory are written along with the update.
        QVERIFY(varDat.contains("\r\nProxyServer/:/String/:/127.0.0.1\r\n"));
        QVERIFY(varDat.contains("\r\nProxyPassword/:/String/:/geheim\r\n"));

        // A port that is no number fails the file, not the whole installation.
        f.updater.settings().ProxyPort = QStringLiteral("x");
        // A port that is no number fails each file with an error naming the port. InstallUpdates
        // still returns normally.
        const Updater::Installation installation = f.updater.InstallUpdates();
        QVERIFY2(installation.lastError().contains("Proxy-Port „x“"), qPrintable(installation.lastError()));
    }

    void settingsOfAnUnreadableFileAreNeverWritten()
    {
        ProgramFolder folder;
        // With a folder in the file's place, reading fails, writing refuses, and the folder is
        // left as it is.
        QDir(folder.path()).mkpath("data/var.dat");  // a folder where the file should be
        FakeEnder ender;
        Updater updater(folder.path(), ender);
        QVERIFY(!updater.ReadSettings().ok());
        QVERIFY(!updater.WriteSettings().ok());
        QVERIFY(QFileInfo(folder.filePath("data/var.dat")).isDir());

        // Without var.dat every setting is empty, and recording writes an empty file.
        ProgramFolder empty;
        // A missing var.dat reads as all settings empty. Writing then creates the file with no
        // content at all.
        Updater fresh(empty.path(), ender);
        QVERIFY(fresh.ReadSettings().ok());
        QCOMPARE(fresh.settings().UpdateURL, QString());
        QVERIFY(fresh.WriteSettings().ok());
        QCOMPARE(empty.readFile("data/var.dat"), QByteArray());
    }

    void missingTmpFolderFailsTheFile()
    {
        PublishedUpdates published;
        published.publish("a.txt", "new", "2024-05-01 00:00:00");
        UpdaterFixture f(published.updateUrl());
        // Without tmp the download cannot be staged. The error names tmp/a.txt, and no a.txt is
        // created in the program folder.
        QVERIFY(QDir(f.folder.filePath("tmp")).removeRecursively());
        QCOMPARE(f.updater.FetchUpdateList().outcome, Updater::SearchOutcome::Found);
        const Updater::Installation installation = f.updater.InstallUpdates();
        QVERIFY2(installation.lastError().contains("tmp/a.txt"), qPrintable(installation.lastError()));
        QVERIFY(!QFile::exists(f.folder.filePath("a.txt")));
    }
};

// No widgets are used here, so a core application and its event loop are enough for the loopback
// servers.
QTEST_GUILESS_MAIN(UpdaterTest)
#include "test_updater.moc"

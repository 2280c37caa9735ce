// The push of new pictures as the program runs it: one at a time on a worker while the UI thread's event
// loop keeps running, with a bounded queue behind it.

#include "ftp/ftp_push.h"
#include "ftp/ftp_test_server.h"

#include "common/atomic_file.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace shutterhand;
using namespace shutterhand::test;

namespace {

class RecordingHost : public FtpPushHost {
public:
    const TVarContainer& ftpAccountVars() const override { return vars; }
    void WriteLog(LogKind kind, const QString& message) override
    {
        log.append(QString::number(int(kind)) + u' ' + message);
    }
    QStringList errors() const { return log.filter(QRegularExpression("^2 ")); }

    TVarContainer vars;
    QStringList log;
};

void setAccount(TVarContainer& vars, int port)
{
    vars.InitValueByName("ftphost", "String", "127.0.0.1");
    vars.InitValueByName("ftpport", "Integer", QString::number(port));
    vars.InitValueByName("ftpusername", "String", "cam");
    vars.InitValueByName("ftppassword", "String", "secret");
    vars.InitValueByName("ftphostdir", "String", "pics");
}

QByteArray picture(int number) { return QByteArray(20000 + number, char('a' + number)); }

// Puts a new picture in place as the picture intake does: renamed over the last one.
void arrive(const QString& path, int number)
{
    if (!writeFileAtomically(path, picture(number)).ok())
        qFatal("cannot write the picture");
}

FtpUploadSettings withLimit(int seconds)
{
    FtpUploadSettings settings;
    settings.stallSeconds = seconds;
    return settings;
}

}  // namespace

class FtpPushTest : public QObject {
    Q_OBJECT

private slots:
    void unresponsiveServerEndsAtTheTimeLimitWhileTheLoopRuns()
    {
        // A server that accepts the connection and never says a word.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        QList<QTcpSocket*> held;
        connect(&silent, &QTcpServer::newConnection, [&] { held.append(silent.nextPendingConnection()); });
        RecordingHost host;
        setAccount(host.vars, silent.serverPort());
        QTemporaryDir dir;
        const QString file = dir.filePath("tmp.jpg");
        arrive(file, 1);
        FtpPush push(host, withLimit(2));

        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(20);
        QElapsedTimer clock;
        clock.start();
        push.pushPicture(file);
        const qint64 waited = clock.elapsed();
        timer.stop();

        QVERIFY2(waited >= 1900 && waited < 20000, qPrintable(QString::number(waited)));
        QCOMPARE(held.size(), 1);
        // The UI thread handled its timer all along: about one tick in 20 ms.
        QVERIFY2(ticks >= waited / 20 / 2, qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(ticks).arg(waited)));
        QCOMPARE(host.errors(), QStringList{"2 Fehler beim FTP- Login"});
        QCOMPARE(host.log.size(), 2);
        QVERIFY(host.log[1].startsWith("1 ") && host.log[1].contains("Zeitgrenze"));
        QVERIFY(!push.busy());
    }

    void picturesInQuickSuccessionArriveInOrder()
    {
        FtpTestServer server;
        QVERIFY(server.started());
        RecordingHost host;
        setAccount(host.vars, server.port());
        QTemporaryDir dir;
        const QString file = dir.filePath("tmp.jpg");
        arrive(file, 1);
        FtpPush push(host, withLimit(10));

        // The second picture arrives while the first is on its way; it replaces the file at once.
        bool secondReturned = false;
        QTimer::singleShot(0, [&] {
            arrive(file, 2);
            push.pushPicture(file);
            secondReturned = true;  // queued behind the first, without a wait of its own
        });
        push.pushPicture(file);
        QVERIFY(secondReturned);
        QTRY_VERIFY(!push.busy());
        QCOMPARE(host.log, QStringList());
        QCOMPARE(server.received(),
                 (QStringList{QStringLiteral("tmp.jpg.part %1").arg(picture(1).size()),
                              QStringLiteral("tmp.jpg.part %1").arg(picture(2).size())}));
        QCOMPARE(server.fileBytes("pics/tmp.jpg"), picture(2));
    }

    void burstKeepsABoundedQueueAndTheNewestPicture()
    {
        FtpTestServer server;
        QVERIFY(server.started());
        RecordingHost host;
        setAccount(host.vars, server.port());
        QTemporaryDir dir;
        const QString file = dir.filePath("tmp.jpg");
        arrive(file, 1);
        FtpPush push(host, withLimit(10), 1);

        QTimer::singleShot(0, [&] {
            for (int number = 2; number <= 5; ++number) {
                arrive(file, number);
                push.pushPicture(file);
            }
        });
        push.pushPicture(file);
        QTRY_VERIFY(!push.busy());
        // One waits behind the running push; the older of each pair is left out and logged.
        QCOMPARE(host.log.filter("ausgelassen").size(), 3);
        QCOMPARE(host.errors(), QStringList());
        QCOMPARE(server.received(),
                 (QStringList{QStringLiteral("tmp.jpg.part %1").arg(picture(1).size()),
                              QStringLiteral("tmp.jpg.part %1").arg(picture(5).size())}));
        QCOMPARE(server.fileBytes("pics/tmp.jpg"), picture(5));
    }

    void accountIsReadAnewForEachPush()
    {
        FtpTestServer server;
        QVERIFY(server.started());
        RecordingHost host;
        setAccount(host.vars, server.port());
        host.vars.SetValueByName("ftphostdir", "nope");
        QTemporaryDir dir;
        const QString file = dir.filePath("tmp.jpg");
        arrive(file, 1);
        FtpPush push(host, withLimit(10));
        push.pushPicture(file);
        QCOMPARE(host.errors(), QStringList{"2 Fehler beim Wechsel in das Verzeichnis"});
        host.vars.SetValueByName("ftphostdir", "pics");
        push.pushPicture(file);
        QCOMPARE(host.errors().size(), 1);
        QCOMPARE(server.fileBytes("pics/tmp.jpg"), picture(1));
        // A picture file that is gone by the time of the push gets the upload's entry.
        push.pushPicture(dir.filePath("gone.jpg"));
        QCOMPARE(host.errors().last(), QStringLiteral("2 Fehler beim Hochladen der Datei \"gone.jpg\""));
    }
};

QTEST_GUILESS_MAIN(FtpPushTest)
#include "test_ftp_push.moc"

// shutterhand-tool serve: the gallery of a program folder without windows, from the start-up's events
// to the stop on SIGTERM.

#include "actions/photo_event.h"
#include "support/program_folder.h"
#include "web/web_test_support.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <csignal>

using namespace shutterhand;
using namespace shutterhand::test;

namespace {

// A program folder with the delivered data and a copy of the tool, whose events are bound to actions
// named after them: the log line of each firing tells when it ran.
struct ServeFolder {
    ProgramFolder folder;
    // Chosen once per fixture and written in the constructor as the only binding, so the tool
    // listens on this port and the test's requests reach it.
    quint16 port = freePort();

    ServeFolder()
    {
        // The delivered data is copied first, because the var.dat edited below is read from this
        // copy.
        folder.copyDelivery();
        const QString tool = folder.filePath(QStringLiteral("shutterhand-tool"));
        if (!QFile::copy(QStringLiteral(SHUTTERHAND_TOOL), tool))
            qFatal("cannot copy the tool");
        // Gives the owner the execute bit, which QProcess needs to start the copied tool.
        QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QByteArray vars = folder.readFile(QStringLiteral("data/var.dat"));
        // Each of the five events gets an action file named after it, whose code does nothing, so
        // the firings can be told apart only by the log line that names each file.
        for (const char* event :
             {"StartShutterhand", "StartWebserver", "WebserverIndexrequest", "StopWebserver", "EndShutterhand"}) {
            TPhotoEvent action;
            action.Name = QString::fromLatin1(event);
            action.Code = QStringLiteral("begin\nend.");
            action.SetFileName(folder.filePath(QStringLiteral("Events/%1.evn").arg(event)));
            if (!action.WriteToFile().ok())
                qFatal("cannot write an action");
            // Fills the empty file field of the event's line in var.dat:
            // "StartWebserver/:/Event/:/" plus CR LF becomes the same line ending in
            // "StartWebserver.evn". A line written any other way stays as it is, and that event
            // stays unbound.
            vars.replace(QByteArray(event) + "/:/Event/:/\r\n", QByteArray(event) + "/:/Event/:/" + event + ".evn\r\n");
        }
        folder.writeFile(QStringLiteral("data/var.dat"), vars);
        folder.writeFile(QStringLiteral("data/httpbindings.dat"), "127.0.0.1:" + QByteArray::number(port) + "\r\n");
    }

    // Returns, in the order they appear, the names of the actions that the standard error reports
    // as run. Repeats are kept, so a second firing would show.
    QStringList firings(const QByteArray& err) const
    {
        QStringList names;
        // The three leading blanks and the ".evn wird ausgeführt." part belong to the match, so
        // only the report lines count and not other mentions of a file.
        const QRegularExpression line(QStringLiteral("   (\\w+)\\.evn wird ausgeführt\\."));
        for (auto it = line.globalMatch(QString::fromUtf8(err)); it.hasNext();)
            names.append(it.next().captured(1));
        return names;
    }
};

}  // namespace

class ServeToolTest : public QObject {
    Q_OBJECT

private slots:
    void servesUntilTerminatedThenStops()
    {
        ServeFolder f;
        f.folder.writeFile(QStringLiteral("www/1_Image.jpg"), jpegPicture(320, 240));
        QProcess tool;
        // Starts the copy inside the folder, not the build's tool, with "serve" as its only
        // argument.
        tool.start(f.folder.filePath(QStringLiteral("shutterhand-tool")), {QStringLiteral("serve")});
        QVERIFY(tool.waitForStarted());
        QByteArray out;
        // Collects standard output until the first newline, for up to 30 s. The comparison below
        // then requires exactly that one line and nothing more.
        QTRY_VERIFY_WITH_TIMEOUT((out += tool.readAllStandardOutput()).contains("\n"), 30000);
        QCOMPARE(out, "Serving the gallery at http://127.0.0.1:" + QByteArray::number(f.port) + "/\n");

        // The index request makes the missing thumbnail of 1_Image.jpg on disk, and that thumbnail
        // is then served like any other file.
        const HttpResponse page = get(f.port, "/");
        QCOMPARE(page.status, 200);
        QVERIFY(page.body.contains("<img src=\"1_Image_thumb.jpg\""));
        QVERIFY(QFile::exists(f.folder.filePath(QStringLiteral("www/1_Image_thumb.jpg"))));
        QCOMPARE(get(f.port, "/1_Image_thumb.jpg").status, 200);

        ::kill(static_cast<pid_t>(tool.processId()), SIGTERM);
        // SIGTERM must end the tool within 30 s with a normal exit and code 0, not with death by
        // the signal.
        QVERIFY(tool.waitForFinished(30000));
        QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tool.exitCode(), 0);
        const QByteArray err = tool.readAllStandardError();
        // All five events fire once, in this order. StopWebserver and EndShutterhand appear only
        // if the signal led to an orderly stop.
        QCOMPARE(f.firings(err),
                 (QStringList{"StartShutterhand", "StartWebserver", "WebserverIndexrequest", "StopWebserver",
                              "EndShutterhand"}));
        QVERIFY2(!err.contains("Sanitizer") && !err.contains("runtime error"), err.constData());
        // A status of 0 means no answer came, because the port is closed once the tool has ended.
        QCOMPARE(get(f.port, "/").status, 0);
    }

    void withoutABindingItSaysSoAndEnds()
    {
        ServeFolder f;
        // The only binding names an address this test expects the machine not to hold, so no
        // server can start.
        f.folder.writeFile(QStringLiteral("data/httpbindings.dat"), "192.0.2.77:8080\r\n");
        QProcess tool;
        tool.start(f.folder.filePath(QStringLiteral("shutterhand-tool")), {QStringLiteral("serve")});
        // Without a binding the tool ends by itself, so no signal is sent.
        QVERIFY(tool.waitForFinished(30000));
        QCOMPARE(tool.exitCode(), 1);
        const QByteArray err = tool.readAllStandardError();
        QVERIFY2(err.contains("Der Webserver konnte nicht gestartet werden."), err.constData());
        QVERIFY2(err.contains("no binding of"), err.constData());
        // StartWebserver must not fire when no server runs, although StartShutterhand may.
        QVERIFY(!f.firings(err).contains(QStringLiteral("StartWebserver")));
    }
};

QTEST_GUILESS_MAIN(ServeToolTest)
#include "test_serve_tool.moc"

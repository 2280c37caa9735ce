// The web server in the program: the menu toggle, the restart after a confirmed configuration, with the
// application core raising the events through the actions bound to them.

#include "actions/event_names.h"
#include "app/app_fixture.h"
#include "app/core/web_server_plug.h"
#include "web/web_server_module.h"
#include "web/web_settings.h"
#include "web/web_test_support.h"

#include <QtTest>

using namespace shutterhand;
using namespace shutterhand::test;

namespace {

// A started core with the real web server on one binding, and actions bound to its four events.
struct ServerFixture : CoreFixture {
    // The port is picked before the core starts so that the default bindings file can name it.
    quint16 port = freePort();
    std::unique_ptr<WebServerModule> module;
    std::unique_ptr<WebServerPlug> plug;

    explicit ServerFixture(const QByteArray& bindings = {})
    {
        writeLanguageFiles(folder);
        QByteArray vars = "WWWRoot/:/Directory/:/%WORKDIR%www/\r\nImages/:/Directory/:/%WORKDIR%www/\r\n"
                          "LogDir/:/Directory/:/%WORKDIR%logs/\r\n";
        // Each event gets an action of the same name, which is why the timeline entries read
        // "run:<event name>".
        for (const QString& event :
             {events::StartWebserver, events::StopWebserver, events::RestartWebserver, events::WebserverIndexrequest})
            vars += bindAction(folder, event, event);
        writeVarDat(folder, vars);
        folder.writeFile(QStringLiteral("data/httpbindings.dat"),
                         bindings.isNull() ? "127.0.0.1:" + QByteArray::number(port) + "\r\n" : bindings);
        ApplicationCore& core = create();
        if (!core.start(view))
            qFatal("start failed");
        // Stopping the poll timer keeps timer-driven core work from running while get spins its
        // event loop.
        core.pollTimer().stop();
        module = std::make_unique<WebServerModule>(core);
        plug = std::make_unique<WebServerPlug>(*module);
        // The core holds only a raw pointer to the plug. The destructor clears it before plug and
        // module are destroyed.
        core.setWebServerControl(plug.get());
        // Clears what start recorded, so each test sees only the runs its own calls cause.
        timeline.entries.clear();
    }
    ~ServerFixture() { core->setWebServerControl(nullptr); }
};

}  // namespace

class WebServerCoreTest : public QObject {
    Q_OBJECT

private slots:
    void toggleStartsAndStops()
    {
        ServerFixture f;
        // From the stopped state the toggle starts the server. The GET of "/" then raises
        // WebserverIndexrequest after StartWebserver.
        f.core->ToggleWebserver();
        QVERIFY(f.core->webserverChecked());
        QCOMPARE(get(f.port, "/").status, 200);
        QCOMPARE(f.timeline.runs(), (QStringList{"run:StartWebserver", "run:WebserverIndexrequest"}));
        f.timeline.entries.clear();
        f.core->ToggleWebserver();
        QVERIFY(!f.core->webserverChecked());
        QCOMPARE(f.timeline.runs(), QStringList{"run:StopWebserver"});
        // Status 0 means no response arrived, since the connection to the closed port failed.
        QCOMPARE(get(f.port, "/").status, 0);
    }

    void startWithoutAValidBindingLeavesItOff()
    {
        ServerFixture f("192.0.2.77:80\r\n");
        f.core->ToggleWebserver();
        QVERIFY(!f.core->webserverChecked());
        // A failed start raises no StartWebserver. It writes a log entry and opens the log book
        // instead.
        QVERIFY(f.timeline.runs().isEmpty());
        QVERIFY(f.core->logBook().isOpen());
        QCOMPARE(f.core->logBook().entries().last().message,
                 QStringLiteral("Der Webserver konnte nicht gestartet werden."));
    }

    void restartRaisesStopStartRestart()
    {
        ServerFixture f;
        f.core->ToggleWebserver();
        f.timeline.entries.clear();
        // New bindings, as the configuration dialog stores them: the restart opens the new port.
        const quint16 newPort = freePort();
        WebServerSettings settings = LoadWebServerSettings(f.core->config().Vars(), f.core->directory("Data"));
        settings.bindings = QStringList{QStringLiteral("127.0.0.1:%1").arg(newPort)};
        // The store is passed a callback that saves the system vars. It must succeed, or the
        // restart would read the old bindings.
        QVERIFY(StoreWebServerSettings(settings, f.core->config().Vars(), f.core->directory("Data"), [&] {
                    return f.core->SaveSystemVars();
                }).ok());
        f.core->RestartWebserver();
        QVERIFY(f.core->webserverChecked());
        // A restart raises stop, start and then restart, in that order.
        QCOMPARE(f.timeline.runs(), (QStringList{"run:StopWebserver", "run:StartWebserver", "run:RestartWebserver"}));
        QCOMPARE(get(newPort, "/").status, 200);
        // The old port no longer answers, so the restart bound only the new binding.
        QCOMPARE(get(f.port, "/").status, 0);
    }

    void restartThatFindsNoBindingLeavesItOff()
    {
        ServerFixture f;
        f.core->ToggleWebserver();
        f.timeline.entries.clear();
        // An empty bindings file leaves the restart nothing to bind, so only the stop happens.
        f.folder.writeFile(QStringLiteral("data/httpbindings.dat"), "");
        f.core->RestartWebserver();
        QVERIFY(!f.core->webserverChecked());
        QCOMPARE(f.timeline.runs(), QStringList{"run:StopWebserver"});
    }

    void restartWhileStoppedChangesNothing()
    {
        ServerFixture f;
        // A restart while stopped neither raises events nor starts the server.
        f.core->RestartWebserver();
        QVERIFY(!f.core->webserverChecked());
        QVERIFY(f.timeline.runs().isEmpty());
        QCOMPARE(get(f.port, "/").status, 0);
    }
};

QTEST_GUILESS_MAIN(WebServerCoreTest)
#include "test_web_server_core.moc"

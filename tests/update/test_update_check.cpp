// The main program's update check against loopback servers: the short query, its answers and failures,
// the time limit and the proxy.

#include "http_peers.h"
#include "update/update_check.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

using namespace shutterhand;
using namespace shutterhand::test;

namespace {

// Hands the check whatever settings the test put into `settings`, and records each cursor change
// and each panel in the order the check asks for them, so the tests can compare whole sequences
// afterwards.
class FakeCheckHost : public UpdateCheckHost {
public:
    UpdateSettings updateSettings() const override { return settings; }
    void setBusyCursor(bool on) override { cursor.append(on); }
    void ShowInfoPanel(const QString& text, const QString& action) override { panels.append({text, action}); }

    // Read when a check starts, not when UpdateCheck is built: every test fills these fields after
    // constructing the check, and an empty UpdateURL would keep the check from starting.
    UpdateSettings settings;
    QList<bool> cursor;
    QList<QPair<QString, QString>> panels;
};

// Runs one check to its end; whether it showed the panel.
bool runCheck(UpdateCheck& check)
{
    // The spy exists before CheckForUpdates, so a checkFinished that comes quickly is still
    // caught.
    QSignalSpy finished(&check, &UpdateCheck::checkFinished);
    check.CheckForUpdates();
    // A check that never started emits nothing, so waiting would only run into the time limit;
    // qFatal stops the whole test program with the cause instead.
    if (!check.isRunning())
        qFatal("the check did not start");
    if (!finished.wait(20000))
        qFatal("the check did not end");
    // The first argument of the first checkFinished tells whether the panel was shown.
    return finished.first().first().toBool();
}

}  // namespace

class UpdateCheckTest : public QObject {
    Q_OBJECT

private slots:
    // Only the exact lower-case element with double quotes and the value 0 means "nothing new".
    // Any other 200 body, even an empty one, shows the panel. A status other than 200 shows
    // nothing, whatever the body holds.
    void shortAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("panel");
        QTest::newRow("no updates") << 200 << QByteArray("<resultcount value=\"0\"/>") << false;
        QTest::newRow("no updates, within a list") << 200 << QByteArray("<r>\n<resultcount value=\"0\"/></r>") << false;
        QTest::newRow("two updates") << 200 << QByteArray("<resultcount value=\"2\"/>") << true;
        QTest::newRow("zero written otherwise") << 200 << QByteArray("<resultcount value='0'/>") << true;
        QTest::newRow("zero in capitals") << 200 << QByteArray("<RESULTCOUNT VALUE=\"0\"/>") << true;
        QTest::newRow("empty answer") << 200 << QByteArray() << true;
        // A chunk's text ends at a zero byte: what follows it is not read.
        QTest::newRow("zero byte before the answer") << 200 << QByteArray("\0<resultcount value=\"0\"/>", 26) << true;
        // The body here names two updates, yet no panel appears: the status decides before the
        // body is looked at.
        QTest::newRow("not found") << 404 << QByteArray("<resultcount value=\"2\"/>") << false;
        QTest::newRow("server error") << 500 << QByteArray() << false;
    }
    void shortAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, panel);
        ScriptedHttpServer server;
        // Status and body only; the other Answer fields keep their defaults: length announced,
        // whole body, one piece, answered.
        server.answer("/u/check.php", {status, body});
        FakeCheckHost host;
        host.settings.UpdateURL = server.url("/u/check.php");
        // The blank in this version turns into an underscore in the ldate parameter checked below.
        host.settings.UpdateVer = QStringLiteral("2024-05-01 12:00:00");
        UpdateCheck check(host);

        QCOMPARE(runCheck(check), panel);
        QCOMPARE(host.panels.size(), panel ? 1 : 0);
        if (panel) {
            QCOMPARE(host.panels[0].first,
                     QStringLiteral("Es sind neuere Updates für Shutterhand verfügbar. Mit einem "
                                    "Klick können Sie nun das Update starten."));
            QCOMPARE(host.panels[0].second, QStringLiteral("Update:Start"));
        }
        // The cursor is switched on once and off once per check, whether or not a panel follows.
        QCOMPARE(host.cursor, (QList<bool>{true, false}));
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(server.requests[0].method, QByteArray("GET"));
        QCOMPARE(server.requests[0].target, QByteArray("/u/check.php?ldate=2024-05-01_12:00:00&short=1"));
        // The key is lower case because takeRequestHead stores header names that way.
        QCOMPARE(server.requests[0].headers.value("user-agent"), QByteArray("nestUpdater V1.0"));
    }

    // Three failures, each of which must end the check without a panel: a refused connection, a
    // server that accepts but never answers, and a host name under the reserved .invalid domain
    // that cannot resolve.
    void unreachableOrSilentServersShowNothing()
    {
        // A port nobody listens on: taken, then given back.
        QTcpServer closed;
        // Listening on port 0 lets the system pick a free port; closing it again leaves a port
        // where connections are refused.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 freePort = closed.serverPort();
        closed.close();

        ScriptedHttpServer silent;
        // In field order: status, body, announceLength, cutAfter, and never set to true, so the
        // connection stays open without an answer.
        silent.answer("/update", {200, {}, true, -1, true});
        FakeCheckHost host;
        UpdateCheck check(host);
        for (const QString& url : {QStringLiteral("http://127.0.0.1:%1/update").arg(freePort), silent.url("/update"),
                                   QStringLiteral("http://no-such-host.invalid/update")}) {
            host.settings.UpdateURL = url;
            // 500 ms keeps the silent server's case short; the limit is set again before every
            // run.
            check.setTimeLimit(std::chrono::milliseconds(500));
            QVERIFY2(!runCheck(check), qPrintable(url));
        }
        QVERIFY(host.panels.isEmpty());
        // Even failed checks turn the cursor on and off: three runs give six entries.
        QCOMPARE(host.cursor, (QList<bool>{true, false, true, false, true, false}));
    }

    // Neither an empty UpdateURL nor a proxy port that is not a number starts a check. The cursor
    // is never touched, and port 1 is never contacted.
    void withoutAddressOrWithABadProxyPortNothingIsAsked()
    {
        FakeCheckHost host;
        UpdateCheck check(host);
        check.CheckForUpdates();
        QVERIFY(!check.isRunning());
        host.settings.UpdateURL = QStringLiteral("http://127.0.0.1:1/update");
        host.settings.ProxyServer = QStringLiteral("127.0.0.1");
        host.settings.ProxyPort = QStringLiteral("eighty");
        check.CheckForUpdates();
        QVERIFY(!check.isRunning());
        QVERIFY(host.cursor.isEmpty() && host.panels.isEmpty());
    }

    void askedThroughTheProxy_data()
    {
        QTest::addColumn<QByteArray>("required");  // credentials the proxy wants
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("answered");
        QTest::newRow("open proxy") << QByteArray() << ""
                                    << "" << true;
        QTest::newRow("credentials given") << QByteArray("anna:geheim") << "anna"
                                           << "geheim" << true;
        QTest::newRow("credentials missing") << QByteArray("anna:geheim") << ""
                                             << "" << false;
        QTest::newRow("wrong password") << QByteArray("anna:geheim") << "anna"
                                        << "falsch" << false;
    }
    void askedThroughTheProxy()
    {
        QFETCH(QByteArray, required);
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(bool, answered);
        ScriptedHttpServer server;
        server.answer("/update", {200, "<resultcount value=\"1\"/>"});
        ForwardingProxy proxy(required);
        FakeCheckHost host;
        host.settings.UpdateURL = server.url("/update");
        host.settings.ProxyServer = QStringLiteral("127.0.0.1");
        // The port goes in as text, the form in which the settings hold it.
        host.settings.ProxyPort = QString::number(proxy.port());
        host.settings.ProxyUsername = username;
        host.settings.ProxyPassword = password;
        UpdateCheck check(host);

        QCOMPARE(runCheck(check), answered);
        QCOMPARE(proxy.forwarded.size(), answered ? 1 : 0);
        QCOMPARE(server.requests.size(), answered ? 1 : 0);
        if (answered)
            QCOMPARE(proxy.forwarded[0].target, server.url("/update?ldate=&short=1").toLatin1());
        // An open proxy must never refuse, and a proxy whose credentials are missing or wrong must
        // refuse at least once. How often a proxy that finally let the request through refused
        // before that is left open.
        if (required.isEmpty())
            QCOMPARE(proxy.refused, 0);
        else if (!answered)
            QVERIFY(proxy.refused > 0);
    }

    // A CheckForUpdates while a check is running starts nothing: one finish and one request for
    // two calls.
    void aSecondCheckWaitsForTheFirst()
    {
        ScriptedHttpServer server;
        server.answer("/update", {200, "<resultcount value=\"0\"/>"});
        FakeCheckHost host;
        host.settings.UpdateURL = server.url("/update");
        UpdateCheck check(host);
        QSignalSpy finished(&check, &UpdateCheck::checkFinished);
        check.CheckForUpdates();
        check.CheckForUpdates();
        QVERIFY(finished.wait(20000));
        // Gives a second check, had one started, time to finish before the counts are taken.
        QTest::qWait(100);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(server.requests.size(), 1);
        // A check cancelled as the program closes takes its cursor along and reports nothing.
        check.CheckForUpdates();
        // Cancelled right after starting: checkFinished stays at one, yet the cursor gets its
        // second true/false pair.
        check.cancel();
        QTest::qWait(100);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(host.cursor, (QList<bool>{true, false, true, false}));
    }
};

QTEST_GUILESS_MAIN(UpdateCheckTest)
#include "test_update_check.moc"

// The main program's share of the online update: the check when the window is shown, the info panel and
// its click, and "Online Update...", which start the updater.

#include "app/widgets/main_window.h"
#include "app_fixture.h"
#include "update/http_peers.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

using namespace shutterhand;
using namespace shutterhand::test;

namespace {

// An updater that only notes how it was started: its arguments and its working folder.
void writeFakeUpdater(const ProgramFolder& folder)
{
    folder.writeFile("update", "#!/bin/sh\necho \"$# $(pwd)\" > \"$(dirname \"$0\")/tmp/updater-started\"\n");
    QFile::setPermissions(folder.filePath("update"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QByteArray updateVars(const QString& updateUrl)
{
    return "UpdateURL/:/String/:/" + updateUrl.toUtf8() + "\r\nUpdateVer/:/Hidden/:/2024-01-01 00:00:00\r\n";
}

struct WindowFixture : CoreFixture {
    std::unique_ptr<MainWindow> window;

    MainWindow& open(const QByteArray& extraVars)
    {
        writeLanguageFiles(folder);
        writeVarDat(folder, extraVars);
        writeFakeUpdater(folder);
        create();
        window = std::make_unique<MainWindow>(*core, prompter);
        if (!window->startUp())
            qFatal("start-up failed");
        return *window;
    }
    // Shows the window, which runs the check, and waits for the check's end.
    bool showAndCheck()
    {
        QSignalSpy finished(&core->updateCheck(), &UpdateCheck::checkFinished);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()) || !finished.wait(20000))
            qFatal("the check did not end");
        return finished.first().first().toBool();
    }
    QString updaterStarted() const { return QString::fromUtf8(folder.readFile("tmp/updater-started")).trimmed(); }
};

}  // namespace

class ProgramUpdateTest : public QObject {
    Q_OBJECT

private slots:
    void showingTheWindowAsksAndAClickStartsTheUpdater()
    {
        ScriptedHttpServer server;
        server.answer("/update", {200, "<resultcount value=\"2\"/>"});
        WindowFixture f;
        f.open(updateVars(server.url("/update")));
        auto* panel = f.window->findChild<QWidget*>("PanelInfo");
        auto* text = f.window->findChild<QLabel*>("LabelInfo");
        QVERIFY(!panel->isVisible());

        QVERIFY(f.showAndCheck());
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(server.requests[0].target, QByteArray("/update?ldate=2024-01-01_00:00:00&short=1"));
        QVERIFY(panel->isVisible());
        QCOMPARE(text->text(),
                 QStringLiteral("Es sind neuere Updates für Shutterhand verfügbar. Mit einem Klick "
                                "können Sie nun das Update starten."));
        QCOMPARE(text->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(f.window->cursor().shape(), Qt::ArrowCursor);  // the busy cursor went with the check

        QTest::mouseClick(text, Qt::LeftButton);
        QVERIFY(!panel->isVisible());
        // Started without parameters and without a working folder of its own.
        QTRY_COMPARE(f.updaterStarted(), QStringLiteral("0 ") + QDir::currentPath());
    }

    void noUpdatesOrNoServerLeaveThePanelHidden()
    {
        ScriptedHttpServer server;
        server.answer("/update", {200, "<updates><resultcount value=\"0\"/></updates>"});
        for (const QString& url : {server.url("/update"), server.url("/missing")}) {
            WindowFixture f;
            f.open(updateVars(url));
            QVERIFY(!f.showAndCheck());
            QVERIFY(!f.window->findChild<QWidget*>("PanelInfo")->isVisible());
            QVERIFY(f.prompter.messages.isEmpty());
            QVERIFY(f.core->logBook().entries().isEmpty());
        }
        QCOMPARE(server.requests.size(), 2);
    }

    void onlineUpdateEntryStartsTheUpdater()
    {
        WindowFixture f;
        f.open({});
        auto* entry = f.window->findChild<QAction*>("ActionOnlineUpdate");
        QVERIFY(entry->isEnabled());
        entry->trigger();
        QTRY_COMPARE(f.updaterStarted(), QStringLiteral("0 ") + QDir::currentPath());
    }

    void infoActions()
    {
        CoreFixture f;
        writeFakeUpdater(f.folder);
        writeVarDat(f.folder);
        ApplicationCore& core = f.create();
        QVERIFY(core.start(f.view));

        // Another action is opened by the desktop; the panel goes.
        core.ShowInfoPanel(QStringLiteral("Neues"), QStringLiteral("https://example.org/neu.html"));
        core.clickInfoText();
        QCOMPARE(f.desktop.opened, QList<QUrl>{QUrl("https://example.org/neu.html")});
        QVERIFY(!core.infoPanelVisible());

        // Without an action the click does nothing and the panel stays.
        core.ShowInfoPanel(QStringLiteral("Nur ein Hinweis"), QStringLiteral("  "));
        core.clickInfoText();
        QVERIFY(core.infoPanelVisible());

        // After the close mark, a click finds no action any more.
        core.ShowInfoPanel(QStringLiteral("Update"), QStringLiteral("Update:Start"));
        core.CloseInfoPanel();
        core.clickInfoText();
        QVERIFY(!QFile::exists(f.folder.filePath("tmp/updater-started")));

        // The updater's action in any letter case.
        core.RunInfoAction(QStringLiteral("uPdAtE:sTaRt"));
        QTRY_VERIFY(QFile::exists(f.folder.filePath("tmp/updater-started")));
        QCOMPARE(f.desktop.opened.size(), 1);
    }
};

QTEST_MAIN(ProgramUpdateTest)
#include "test_program_update.moc"

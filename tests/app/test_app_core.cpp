// The application core: start-up and shutdown order, the log window's rules, saving settings,
// switching language, the delete option and the poll timer.

#include "actions/event_names.h"
#include "app/core/poll_marks.h"
#include "app/core/program_info.h"
#include "app/core/window_drag.h"
#include "app_fixture.h"

#include <QtTest>

using namespace shutterhand;
using namespace shutterhand::test;

// Each slot builds its own CoreFixture, so every test gets a fresh temporary program folder, an
// empty timeline and new fakes; nothing carries over from one test to the next.
class AppCoreTest : public QObject {
    Q_OBJECT

private slots:
    // The expected order: ConfigLoad runs before the window is placed, StartShutterhand after it,
    // and the language menu is built before the language is applied.
    void startUpRunsItsStepsInOrder()
    {
        CoreFixture f;
        writeLanguageFiles(f.folder);
        writeVarDat(f.folder,
                    bindAction(f.folder, events::ConfigLoad, "ConfigLoad")
                        + bindAction(f.folder, events::StartShutterhand, "StartShutterhand"));
        ApplicationCore& core = f.create();
        // The hook is set after create() but before start(), so it runs inside both action runs.
        // It checks that %WORKDIR% in var.dat was already replaced by the folder path and that
        // caption 29 already comes from de.dat, the DefaultLang.
        f.runner.onRun = [&](const ActionRun&) {
            // By ConfigLoad the directories and the language table are complete.
            QCOMPARE(core.directory(QStringLiteral("Lang")), f.folder.path() + "Lang/");
            QCOMPARE(core.GetLangText(29), QStringLiteral("Auslösen"));
        };
        QVERIFY(core.start(f.view));
        QCOMPARE(f.timeline.entries,
                 (QStringList{"run:ConfigLoad", "view:place", "run:StartShutterhand", "view:languageMenu",
                              "view:applyLanguage"}));
        // WorkDir is the program folder the core was created with, not a value from var.dat.
        QCOMPARE(core.directory(QStringLiteral("WorkDir")), f.folder.path());
        QCOMPARE(core.config().Version(), GetFileVersionString());
        QVERIFY(core.pollTimer().isActive());
        // A normal start with both language files present reports nothing to the user.
        QVERIFY(f.prompter.messages.isEmpty());
    }

    void shutdownRaisesEndShutterhandOnce()
    {
        CoreFixture f;
        writeLanguageFiles(f.folder);
        writeVarDat(f.folder, bindAction(f.folder, events::EndShutterhand, "EndShutterhand"));
        ApplicationCore& core = f.create();
        QVERIFY(core.start(f.view));
        // The start-up entries are dropped, so only what shutdown adds is compared.
        f.timeline.entries.clear();
        core.shutdown();
        core.shutdown();
        // The second shutdown adds no entry, so EndShutterhand runs only once however often
        // shutdown is called.
        QCOMPARE(f.timeline.entries, QStringList{"run:EndShutterhand"});
        QVERIFY(!core.pollTimer().isActive());
    }

    void missingLanguageFileIsReportedOnceAndStartGoesOn()
    {
        CoreFixture f;
        // No language files are written, and the appended fr line overrides the delivered de,
        // since later lines win.
        writeVarDat(f.folder, "DefaultLang/:/String/:/fr\r\n" + bindAction(f.folder, events::StartShutterhand, "S"));
        ApplicationCore& core = f.create();
        QVERIFY(core.start(f.view));
        // The missing file is reported once, with its full path under the program folder.
        QCOMPARE(f.prompter.messages.size(), 1);
        QCOMPARE(f.prompter.messages[0].text,
                 QStringLiteral("Sprachdatei: \n%1Lang/fr.dat\nnicht gefunden.").arg(f.folder.path()));
        // With no table loaded, a caption number yields an empty string.
        QCOMPARE(core.GetLangText(12), QString());
        // The StartShutterhand action still runs after the failed language load.
        QVERIFY(f.timeline.entries.contains("run:S"));
    }

    void unreadableSettingsStopTheStart()
    {
        CoreFixture f;
        // A directory named var.dat cannot be read as a file, so loading the settings fails.
        QDir(f.folder.path()).mkpath(QStringLiteral("data/var.dat"));  // a folder where the file should be
        ApplicationCore& core = f.create();
        // start() returns false, reports one message naming var.dat, and neither runs an action
        // nor calls the view.
        QVERIFY(!core.start(f.view));
        QCOMPARE(f.prompter.messages.size(), 1);
        QVERIFY(f.prompter.messages[0].text.contains(QStringLiteral("var.dat")));
        QVERIFY(f.timeline.entries.isEmpty());
    }

    void errorsOpenTheLogWindowAndNotesNeedItOpen()
    {
        CoreFixture f;
        writeLanguageFiles(f.folder);
        writeVarDat(f.folder,
                    bindAction(f.folder, events::OpenLogWindow, "opened")
                        + bindAction(f.folder, events::CloseLogWindow, "closed"));
        ApplicationCore& core = f.create();
        QVERIFY(core.start(f.view));
        QSignalSpy opened(&core, &ApplicationCore::logWindowOpened);

        // A note written while the log window is closed is dropped: it neither opens the window
        // nor appears later among the entries.
        core.WriteLog(LogKind::Note, QStringLiteral("lost"));
        QVERIFY(!core.logBook().isOpen());
        QCOMPARE(opened.size(), 0);

        // An error opens the window, emits logWindowOpened once and runs the OpenLogWindow action
        // once.
        core.WriteLog(LogKind::Error, QStringLiteral("Fehler 1"));
        QVERIFY(core.logBook().isOpen());
        QCOMPARE(opened.size(), 1);
        QCOMPARE(f.timeline.runs(), QStringList{"run:opened"});
        // Each entry is rendered as its kind, as a number, followed by its message, so one
        // comparison checks both.
        const auto messages = [&] {
            QStringList texts;
            for (const LogEntry& entry : core.logBook().entries())
                texts.append(QString::number(int(entry.kind)) + u' ' + entry.message);
            return texts;
        };
        // The notice of the OpenLogWindow action comes first, then the error that opened the window.
        QCOMPARE(messages(), (QStringList{"0 OpenLogWindow.evn wird ausgeführt.", "2 Fehler 1"}));
        // text() puts a prefix before the message that ends in three spaces.
        QVERIFY(core.logBook().entries()[1].text().endsWith(QStringLiteral("   Fehler 1")));

        // Closing the window runs the CloseLogWindow action.
        core.ToggleLogWindow();  // closed by the user
        QVERIFY(!core.logBook().isOpen());
        QCOMPARE(f.timeline.runs(), (QStringList{"run:opened", "run:closed"}));

        core.WriteLog(LogKind::Error, QStringLiteral("Fehler 2"));
        // Reopening starts with an empty book: "Fehler 1" is gone, and the notice of the
        // OpenLogWindow run again comes first.
        QCOMPARE(messages(), (QStringList{"0 OpenLogWindow.evn wird ausgeführt.", "2 Fehler 2"}));
    }

    void missingOpenLogWindowActionIsLoggedIntoTheFreshWindow()
    {
        CoreFixture f;
        writeLanguageFiles(f.folder);
        // The event points at an action file that does not exist.
        writeVarDat(f.folder, "OpenLogWindow/:/Event/:/gone.evn\r\n");
        ApplicationCore& core = f.create();
        QVERIFY(core.start(f.view));
        core.WriteLog(LogKind::Error, QStringLiteral("Fehler"));
        // Exactly two entries: the core logs the missing action file into the window that the
        // error just opened, before the error itself.
        QCOMPARE(core.logBook().entries().size(), 2);
        QCOMPARE(core.logBook().entries()[0].message, QStringLiteral("gone.evn nicht gefunden."));
        QCOMPARE(core.logBook().entries()[1].message, QStringLiteral("Fehler"));
    }

    void savingRaisesConfigSaveOnlyWhenWritten()
    {
        CoreFixture f;
        writeLanguageFiles(f.folder);
        writeVarDat(f.folder, bindAction(f.folder, events::ConfigSave, "saved"));
        ApplicationCore& core = f.create();
        QVERIFY(core.start(f.view));
        // The new variable is set without a type, so it is saved with an empty type field:
        // "x/://:/1".
        core.config().Vars().SetValueByName(QStringLiteral("x"), QStringLiteral("1"));
        QVERIFY(core.SaveSystemVars().ok());
        QVERIFY(f.folder.readFile(QStringLiteral("data/var.dat")).endsWith("x/://:/1\r\n"));
        // A successful save runs ConfigSave once.
        QCOMPARE(f.timeline.runs(), QStringList{"run:saved"});

        // Without the data folder the write fails, and the failed save runs no ConfigSave.
        QDir(f.folder.filePath(QStringLiteral("data"))).removeRecursively();
        QVERIFY(!core.SaveSystemVars().ok());
        QCOMPARE(f.timeline.runs(), QStringList{"run:saved"});
    }

    void switchingLanguageSavesReloadsAndRelabels()
    {
        CoreFixture f;
        writeLanguageFiles(f.folder);
        writeVarDat(f.folder);
        ApplicationCore& core = f.create();
        QVERIFY(core.start(f.view));
        // One choice is listed for each language file. The caption is the file's LANGUAGE line
        // with the file's code in parentheses, and de comes before en.
        const QList<LanguageChoice> choices = core.languageChoices();
        QCOMPARE(choices.size(), 2);
        QCOMPARE(choices[0].caption, QStringLiteral("Deutsch (de)"));
        QVERIFY(core.isCurrentLanguage(choices[0]));
        f.timeline.entries.clear();

        QVERIFY(core.SelectLanguage(choices[1]));
        QCOMPARE(core.GetLangText(29), QStringLiteral("Release"));
        // A switch only re-applies the language; it neither rebuilds the menu nor places the
        // window again.
        QCOMPARE(f.timeline.entries, QStringList{"view:applyLanguage"});
        // The setting is written at once, and the DefaultLang line comes first in the saved file.
        QVERIFY(f.folder.readFile(QStringLiteral("data/var.dat")).startsWith("DefaultLang/:/String/:/en\r\n"));
        QVERIFY(core.isCurrentLanguage(choices[1]));
    }

    void languageFileThatCannotBeReadIsNotSaved()
    {
        CoreFixture f;
        writeLanguageFiles(f.folder);
        writeVarDat(f.folder);
        ApplicationCore& core = f.create();
        QVERIFY(core.start(f.view));
        const LanguageChoice english = core.languageChoices().at(1);
        // The file is removed after the choices were listed, so the choice points to a path that
        // no longer exists.
        QFile::remove(english.path);
        core.SelectLanguage(english);
        // One message is shown, and both the stored setting and the loaded table stay German; the
        // return value is not checked here.
        QCOMPARE(f.prompter.messages.size(), 1);
        QCOMPARE(core.config().Vars().GetValueByName(QStringLiteral("DefaultLang")), QStringLiteral("de"));
        QCOMPARE(core.GetLangText(29), QStringLiteral("Auslösen"));
    }

    void languageWhoseSettingCannotBeSavedIsNotSwitchedTo()
    {
        CoreFixture f;
        writeLanguageFiles(f.folder);
        writeVarDat(f.folder);
        ApplicationCore& core = f.create();
        QVERIFY(core.start(f.view));
        f.timeline.entries.clear();
        // A folder in the place of var.dat: the file cannot be replaced, also for root.
        QVERIFY(QFile::remove(f.folder.filePath("data/var.dat")));
        QVERIFY(QDir().mkpath(f.folder.filePath("data/var.dat")));

        // SelectLanguage returns false when the setting cannot be saved, even though en.dat itself
        // can be read.
        QVERIFY(!core.SelectLanguage(core.languageChoices().at(1)));
        QCOMPARE(f.prompter.messages.size(), 1);
        QCOMPARE(core.GetLangText(29), QStringLiteral("Auslösen"));
        QVERIFY(f.timeline.entries.isEmpty());  // the window is not relabelled
        // The in-memory setting also stays de, not only the file on disk.
        QCOMPARE(core.config().Vars().GetValueByName(QStringLiteral("DefaultLang")), QStringLiteral("de"));
    }

    void deleteOptionAsksBeforeSwitchingOn()
    {
        CoreFixture f;
        writeLanguageFiles(f.folder);
        // The appended 1 overrides the delivered 0, so the option starts switched on.
        writeVarDat(f.folder, "system_deleteimages/:/Boolean/:/1\r\n");
        ApplicationCore& core = f.create();
        QVERIFY(core.start(f.view));
        QVERIFY(core.deleteImagesChecked());

        // Switching off shows no question and saves 0 right away.
        core.ToggleDeleteImages();  // switching off asks nothing
        QVERIFY(!core.deleteImagesChecked());
        QVERIFY(f.prompter.questions.isEmpty());
        QVERIFY(f.folder.readFile(QStringLiteral("data/var.dat")).contains("system_deleteimages/:/Boolean/:/0\r\n"));

        // The answer queue is empty here, and the option stays off, as for the answer No.
        core.ToggleDeleteImages();  // answered No
        QVERIFY(!core.deleteImagesChecked());
        QCOMPARE(f.prompter.questions.size(), 1);
        QVERIFY(f.prompter.questions[0].text.startsWith(QStringLiteral("Wenn diese Funktion aktiviert ist")));

        // A queued Yes lets the option switch on, and 1 is saved.
        f.prompter.yesNoAnswers.enqueue(true);
        core.ToggleDeleteImages();
        QVERIFY(core.deleteImagesChecked());
        QVERIFY(f.folder.readFile(QStringLiteral("data/var.dat")).contains("system_deleteimages/:/Boolean/:/1\r\n"));
    }

    void pollTimerStartsTheWebServerOnlyAtTheFirstTick_data()
    {
        // Only the exact text 1 counts as on. Both a missing line and the text "true" leave the
        // server stopped.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("starts");
        QTest::newRow("on") << QByteArray("StartWebserverOnStartup/:/Boolean/:/1\r\n") << 1;
        QTest::newRow("off") << QByteArray("StartWebserverOnStartup/:/Boolean/:/0\r\n") << 0;
        QTest::newRow("absent") << QByteArray() << 0;
        QTest::newRow("other text") << QByteArray("StartWebserverOnStartup/:/Boolean/:/true\r\n") << 0;
    }
    void pollTimerStartsTheWebServerOnlyAtTheFirstTick()
    {
        QFETCH(QByteArray, line);
        CoreFixture f;
        writeLanguageFiles(f.folder);
        writeVarDat(f.folder, line);
        ApplicationCore& core = f.create();
        QVERIFY(core.start(f.view));
        // The first tick comes after 500 ms; after that the timer runs every 5000 ms and keeps
        // running.
        QCOMPARE(core.pollTimer().interval(), 500);
        // The wait gives the event loop up to 3 s for the first timer shot.
        QTRY_VERIFY_WITH_TIMEOUT(!core.isFirstTick(), 3000);  // the first tick comes by itself
        QCOMPARE(core.pollTimer().interval(), 5000);
        QVERIFY(core.pollTimer().isActive());
        // The two extra ticks check that later ticks never start the server again: starts stays at
        // 1 or 0.
        core.PollTick();
        core.PollTick();
        QTEST(f.webServer.starts, "starts");
        // The webserver menu mark is checked only when the server was started.
        QCOMPARE(core.webserverChecked(), f.webServer.starts == 1);
    }

    void pollTickWithoutCameraHidesBatteryAndIso()
    {
        CoreFixture f;
        writeLanguageFiles(f.folder);
        writeVarDat(f.folder);
        ApplicationCore& core = f.create();
        QVERIFY(core.start(f.view));
        QSignalSpy marks(&core, &ApplicationCore::pollMarksChanged);
        // Without a camera a tick still emits one change, with default marks, so battery and ISO
        // are hidden.
        core.PollTick();
        QCOMPARE(marks.size(), 1);
        QCOMPARE(marks[0][0].value<PollMarks>(), PollMarks());
    }

    void batteryTable_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("icon");
        // Steps by percentage: 75 and up give icon 0, 50 to 74 give 1, 25 to 49 give 2, 10 to 24
        // give 3, below 10 give 4. Each limit is tested on both sides, for example 75 gives 0 and
        // 74 gives 1.
        for (const auto& [value, icon] : QList<std::pair<int, int>>{
                 {100, 0}, {75, 0}, {74, 1}, {50, 1}, {49, 2}, {25, 2}, {24, 3}, {10, 3}, {9, 4}, {0, 4}})
            QTest::addRow("%d", value) << QString::number(value) << true << icon;
        // A value that is not a whole number, including one with a percent sign, hides the battery
        // and leaves icon 0.
        QTest::newRow("not a number") << "Full" << false << 0;
        QTest::newRow("percent sign") << "85%" << false << 0;
    }
    void batteryTable()
    {
        QFETCH(QString, value);
        QFETCH(bool, shown);
        PollMarks marks;
        applyDeviceProperty(marks, QStringLiteral("Battery Status"), value);
        QCOMPARE(marks.battery, shown);
        QTEST(marks.batteryIcon, "icon");
        // The hint repeats the raw value, for example "50% Batterieleistung verfügbar".
        if (shown)
            QCOMPARE(marks.batteryHint, value + QStringLiteral("% Batterieleistung verfügbar"));
    }

    void isoProperty()
    {
        PollMarks marks;
        // An Exposure Index of 400 becomes "ISO 400". An unknown property name such as Name
        // changes no mark, and the battery stays hidden.
        applyDeviceProperty(marks, QStringLiteral("Exposure Index"), QStringLiteral("400"));
        applyDeviceProperty(marks, QStringLiteral("Name"), QStringLiteral("Kamera"));
        QVERIFY(marks.iso);
        QCOMPARE(marks.isoText, QStringLiteral("ISO 400"));
        QVERIFY(!marks.battery);
    }

    void windowDragStartsOnlyInTheTopStrip()
    {
        WindowDrag drag;
        // Rows 0 to 19 form the strip: y 20 starts no drag, y 19 does.
        QVERIFY(!drag.press({50, 20}));
        QVERIFY(!drag.release());
        QVERIFY(drag.press({50, 19}));
        // release() returns true only if the window was moved during the drag.
        QVERIFY(!drag.release());  // pressed and released without moving
        QVERIFY(drag.press({50, 5}));
        // move() returns the offset from the press point: (70-50, 8-5) = (20, 3).
        QCOMPARE(drag.move({70, 8}), QPoint(20, 3));
        QVERIFY(drag.release());
        // The drag ended with the first release, so a second release returns false.
        QVERIFY(!drag.release());
    }

    void actionThatAsksToCloseClosesAfterItsRun()
    {
        CoreFixture f;
        writeLanguageFiles(f.folder);
        writeVarDat(f.folder, bindAction(f.folder, events::ConfigSave, "Application.close;"));
        ApplicationCore& core = f.create();
        QVERIFY(core.start(f.view));
        // The hook sets the close flag during the ConfigSave run. The window closes only after the
        // run has finished.
        f.runner.onRun = [&](const ActionRun&) { core.SetCloseAfterAction(true); };
        f.timeline.entries.clear();
        QVERIFY(core.SaveSystemVars().ok());
        QCOMPARE(f.timeline.entries, (QStringList{"run:Application.close;", "view:close"}));
    }

    void helpAndWebsiteOpenInTheDesktopsBrowser()
    {
        CoreFixture f;
        writeLanguageFiles(f.folder);
        writeVarDat(f.folder);
        ApplicationCore& core = f.create();
        QVERIFY(core.start(f.view));
        core.OpenHelp();
        core.OpenWebsite();
        // Help is the local file shutterhand.html in the HelpDir folder, and the website is the
        // fixed product address, opened in that order.
        QCOMPARE(f.desktop.opened,
                 (QList<QUrl>{QUrl::fromLocalFile(f.folder.path() + "help/shutterhand.html"), QUrl(kProductWebsite)}));
    }

    void infoPanel()
    {
        CoreFixture f;
        // The info panel works without start().
        ApplicationCore& core = f.create();
        core.ShowInfoPanel(QStringLiteral("Neue Updates"), QStringLiteral(" update "));
        QVERIFY(core.infoPanelVisible());
        QCOMPARE(core.infoAction(), QStringLiteral(" update "));
        // Hiding clears the text but keeps the action. Only CloseInfoPanel clears the action.
        core.HideInfoPanel();
        QVERIFY(!core.infoPanelVisible());
        QCOMPARE(core.infoText(), QString());
        QCOMPARE(core.infoAction(), QStringLiteral(" update "));
        core.ShowInfoPanel(QStringLiteral("x"), QStringLiteral("y"));
        core.CloseInfoPanel();
        QCOMPARE(core.infoAction(), QString());
    }
};

QTEST_GUILESS_MAIN(AppCoreTest)
#include "test_app_core.moc"

// The main window on the offscreen platform: captions, language switch, log window, dragging and the
// system variables dialog.

#include "actions/event_names.h"
#include "app/widgets/about_dialog.h"
#include "app/widgets/log_window.h"
#include "app/widgets/main_window.h"
#include "app_fixture.h"
#include "config/widgets/system_vars_dialog.h"
#include "web/widgets/web_server_config_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace shutterhand;
using namespace shutterhand::test;

namespace {

// Keeps the main window alive for the whole test, so child lookups and triggered actions act on a
// window that is still shown.
struct WindowFixture : CoreFixture {
    std::unique_ptr<MainWindow> window;

    // Writes the language files and var.dat before create(), so the core reads them when it is
    // built; extraVars go into var.dat, which is how tests bind event actions. A failed start-up,
    // or a window the offscreen platform never exposes, aborts the run with qFatal instead of
    // failing later on a half-built window.
    MainWindow& open(const QByteArray& extraVars = {})
    {
        writeLanguageFiles(folder);
        writeVarDat(folder, extraVars);
        create();
        window = std::make_unique<MainWindow>(*core, prompter);
        if (!window->startUp())
            qFatal("start-up failed");
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qFatal("window not shown");
        return *window;
    }

    // Finds a child by object name and type; a missing child stops the run with qFatal, so a test
    // never dereferences a null pointer.
    template <typename T> T* child(const char* name) const
    {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no child %s", name);
        return found;
    }
};

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // The written var.dat selects German, which gives German captions, and no camera is attached,
    // so the camera controls start disabled and the list holds one placeholder entry.
    void showsTheFramelessWindowWithItsCaptions()
    {
        WindowFixture f;
        MainWindow& window = f.open();
        QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(window.size(), QSize(433, 502));
        QCOMPARE(window.windowTitle(), QStringLiteral("Shutter Hand V1.0"));
        QCOMPARE(f.child<QPushButton>("ButtonRelease")->text(), QStringLiteral("Auslösen"));
        QVERIFY(!f.child<QPushButton>("ButtonRelease")->isEnabled());
        QVERIFY(!f.child<QPushButton>("ButtonCameraInfo")->isEnabled());
        auto* cameras = f.child<QComboBox>("ComboBoxCameras");
        QVERIFY(!cameras->isEnabled());
        QCOMPARE(cameras->count(), 1);
        QCOMPARE(cameras->currentText(), QStringLiteral("Keine Kamera gefunden"));
        QCOMPARE(f.child<QAction>("ActionBeenden")->text(), QStringLiteral("B&eenden"));
        // A number the language file lacks gives an empty caption.
        QCOMPARE(f.child<QAction>("ActionSystemvariablen")->text(), QString());
        // Entries the language table does not set keep their own texts.
        QCOMPARE(f.child<QAction>("ActionHilfe")->text(), QStringLiteral("Hilfe öffnen"));
        // The info panel, battery image and ISO label stay hidden until an update notice or poll
        // marks show them.
        QVERIFY(!f.child<QWidget>("PanelInfo")->isVisible());
        QVERIFY(!f.child<QWidget>("ImageBattarie")->isVisible());
        QVERIFY(!f.child<QWidget>("LabelISO")->isVisible());
    }

    // A trigger is judged by the entry's own check mark: the checked entry is ignored, while an
    // unchecked one recaptions the window, moves the mark and writes DefaultLang as the first line
    // of var.dat.
    void languageMenuSwitchesAndMovesTheCheckMark()
    {
        WindowFixture f;
        MainWindow& window = f.open();
        const QList<QAction*> languages = window.languageMenu()->actions();
        QCOMPARE(languages.size(), 2);
        QCOMPARE(languages[0]->text(), QStringLiteral("Deutsch (de)"));
        QVERIFY(languages[0]->isChecked());
        QVERIFY(!languages[1]->isChecked());

        languages[0]->trigger();  // the checked language: nothing happens, it stays checked
        QVERIFY(languages[0]->isChecked());
        QVERIFY(f.folder.readFile("data/var.dat").startsWith("DefaultLang/:/String/:/de\r\n"));

        // Switching to English recaptions the widgets at once, including the camera list's
        // placeholder entry, and saves en as the default language.
        languages[1]->trigger();
        QCOMPARE(f.child<QPushButton>("ButtonRelease")->text(), QStringLiteral("Release"));
        QCOMPARE(f.child<QComboBox>("ComboBoxCameras")->currentText(), QStringLiteral("No camera found"));
        QVERIFY(!languages[0]->isChecked());
        QVERIFY(languages[1]->isChecked());
        QVERIFY(f.folder.readFile("data/var.dat").startsWith("DefaultLang/:/String/:/en\r\n"));

        // The check mark decides, not the setting: after DefaultLang was changed in the system variables
        // dialog, the unchecked entry of that language still switches.
        f.core->config().Vars().SetValueByName("DefaultLang", "de");
        languages[0]->trigger();
        QCOMPARE(f.child<QPushButton>("ButtonRelease")->text(), QStringLiteral("Auslösen"));
        QVERIFY(languages[0]->isChecked());
        QVERIFY(!languages[1]->isChecked());

        // A setting that cannot be saved stops the switch: captions and check marks stay.
        QVERIFY(QFile::remove(f.folder.filePath("data/var.dat")));
        QVERIFY(QDir().mkpath(f.folder.filePath("data/var.dat")));
        languages[1]->trigger();
        QCOMPARE(f.prompter.messages.size(), 1);
        QCOMPARE(f.child<QPushButton>("ButtonRelease")->text(), QStringLiteral("Auslösen"));
        QVERIFY(languages[0]->isChecked());
        QVERIFY(!languages[1]->isChecked());
    }

    // CloseLogWindow is bound to an action named closed, so each close of the log window shows up
    // in the timeline as run:closed.
    void errorsOpenTheLogWindowWhichStartsEmptyEachTime()
    {
        WindowFixture f;
        f.open(bindAction(f.folder, events::CloseLogWindow, "closed"));
        auto* logEntry = f.child<QAction>("ActionLogfenster");

        // A note alone does not create the log window; an error does, and the note written after
        // it is listed too, giving two rows.
        f.core->WriteLog(LogKind::Note, QStringLiteral("dropped"));
        QVERIFY(!f.window->logWindow());
        f.core->WriteLog(LogKind::Error, QStringLiteral("erster Fehler"));
        f.core->WriteLog(LogKind::Note, QStringLiteral("Hinweis"));
        LogWindow* log = f.window->logWindow();
        QVERIFY(log && log->isVisible());
        QVERIFY(logEntry->isChecked());
        QCOMPARE(log->windowTitle(), QStringLiteral("Hinweise"));
        QListWidget* lines = log->lines();
        QCOMPARE(lines->count(), 2);
        QVERIFY(lines->item(0)->text().endsWith(QStringLiteral("   erster Fehler")));
        QCOMPARE(lines->item(0)->foreground().color(), QColor(255, 0, 0));
        QCOMPARE(lines->item(1)->foreground().color(), QColor(128, 128, 128));
        QCOMPARE(lines->visualItemRect(lines->item(1)).top() - lines->visualItemRect(lines->item(0)).top(), 18);

        log->close();  // the window's own close box
        // Polls with the event loop running until the main window no longer reports a log window,
        // then checks that the menu mark was cleared and the bound action ran once.
        QTRY_VERIFY(!f.window->logWindow());
        QVERIFY(!logEntry->isChecked());
        QCOMPARE(f.timeline.runs(), QStringList{"run:closed"});

        // A new error opens a fresh window that lists only this error, not the rows of the closed
        // one.
        f.core->WriteLog(LogKind::Error, QStringLiteral("zweiter Fehler"));
        QVERIFY(f.window->logWindow());
        QCOMPARE(f.window->logWindow()->lines()->count(), 1);

        // Triggering the checked menu entry closes the window the same way, and CloseLogWindow
        // runs a second time.
        logEntry->trigger();  // the menu entry closes it too
        QTRY_VERIFY(!f.window->logWindow());
        QCOMPARE(f.timeline.runs(), (QStringList{"run:closed", "run:closed"}));
    }

    // Only presses inside a top strip drag the window: y 19 still counts, y 20 does not. The
    // ApplicationMove action runs after a drag that moved the window.
    void draggingTheTopStripMovesTheWindow()
    {
        WindowFixture f;
        MainWindow& window = f.open(bindAction(f.folder, events::ApplicationMove, "moved"));
        window.move(100, 100);
        const QPoint start = window.pos();

        // A press and release at the same point in the strip is no move, so nothing is raised.
        QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(300, 10));
        QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(300, 10));
        QVERIFY(f.timeline.runs().isEmpty());  // pressed and let go without moving

        // y 20 lies just below the strip, so the window stays put even though the mouse moves 40
        // by 10 pixels.
        QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(300, 20));
        QTest::mouseMove(&window, QPoint(340, 30));
        QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(340, 30));
        QCOMPARE(window.pos(), start);  // below the strip nothing moves
        QVERIFY(f.timeline.runs().isEmpty());

        QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(300, 19));
        // The move event is built by hand so that it carries the held left button. Pressed at x
        // 300, y 19 and moved to x 330, y 29, the window follows by 30 right and 10 down.
        QMouseEvent move(QEvent::MouseMove, QPointF(330, 29), window.mapToGlobal(QPointF(330, 29)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &move);
        QCOMPARE(window.pos(), start + QPoint(30, 10));
        QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(300, 19));
        QCOMPARE(f.timeline.runs(), QStringList{"run:moved"});
    }

    // The dialog is modal and openSystemVarsDialog blocks in its event loop, so a zero-delay timer
    // queued beforehand does the dialog's work once that loop runs.
    void systemVariablesDialogStoresAndSavesOnOk()
    {
        WindowFixture f;
        // zzz sorts after every other visible name and UpdateVer is hidden, which shows at the end
        // of the file the order the save uses.
        f.open("zzz/:/String/:/last\r\nUpdateVer/:/Hidden/:/2026\r\n"
               + bindAction(f.folder, events::ConfigSave, "saved"));
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<SystemVarsDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->accept();
        });
        f.window->openSystemVarsDialog();
        const QByteArray saved = f.folder.readFile("data/var.dat");
        // Rewritten in name order with the hidden variable last, and ConfigSave raised.
        QVERIFY2(saved.startsWith("ConfigSave/:/Event/:/ConfigSave.evn\r\nData/:/"), saved.constData());
        QVERIFY(saved.endsWith("zzz/:/String/:/last\r\nUpdateVer/:/Hidden/:/2026\r\n"));
        QCOMPARE(f.timeline.runs(), QStringList{"run:saved"});

        QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
        f.window->openSystemVarsDialog();  // "Abbrechen" changes nothing
        QCOMPARE(f.timeline.runs(), QStringList{"run:saved"});
    }

    // ConfigSave and RestartWebserver are both bound, so the timeline shows the order in which
    // they run after the settings are accepted.
    void webServerSettingsAreStoredAndRestartARunningServer()
    {
        WindowFixture f;
        f.open(bindAction(f.folder, events::ConfigSave, "saved")
               + bindAction(f.folder, events::RestartWebserver, "restarted"));
        auto* settings = f.child<QAction>("ActionEinstellungen");
        auto* webserver = f.child<QAction>("ActionWebserver");
        f.window->setWebServerAvailable(false);
        QVERIFY(!settings->isEnabled() && !webserver->isEnabled());
        f.window->setWebServerAvailable(true);
        QVERIFY(settings->isEnabled() && webserver->isEnabled());
        // Turning the server on here is what makes the accepted settings restart it: one stop and
        // a second start.
        webserver->trigger();
        QVERIFY(webserver->isChecked());

        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<WebServerConfigDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QVERIFY(dialog->AddBinding(QStringLiteral("127.0.0.1:8000")));
            dialog->findChild<QLineEdit*>(QStringLiteral("EditHost"))->setText(QStringLiteral("ftp.example.org"));
            dialog->accept();
        });
        settings->trigger();
        // Accepting writes the binding list to its own file and the host into var.dat, then
        // restarts the running server, whose entry stays checked.
        QCOMPARE(f.folder.readFile("data/httpbindings.dat"), QByteArray("127.0.0.1:8000\r\n"));
        QVERIFY(f.folder.readFile("data/var.dat").contains("ftphost/:/String/:/ftp.example.org\r\n"));
        QCOMPARE(f.webServer.stops, 1);
        QCOMPARE(f.webServer.starts, 2);
        QVERIFY(webserver->isChecked());
        QCOMPARE(f.timeline.runs(), (QStringList{"run:saved", "run:restarted"}));
    }

    // Data points to a folder that does not exist, so httpbindings.dat cannot be written. The
    // changed refresh value must then stay out of memory and out of var.dat, and ConfigSave must
    // not run.
    void webServerSettingsThatCannotBeWrittenAreNotHalfStored()
    {
        WindowFixture f;
        f.open("Data/:/Directory/:/%WORKDIR%gone/\r\n" + bindAction(f.folder, events::ConfigSave, "saved"));
        f.window->setWebServerAvailable(true);
        const QByteArray before = f.folder.readFile("data/var.dat");
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<WebServerConfigDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->findChild<QLineEdit*>(QStringLiteral("SpinEditRefresh"))->setText(QStringLiteral("5"));
            dialog->accept();
        });
        // The refused save is reported once through the prompter, naming the file.
        f.window->openWebServerConfig();
        QCOMPARE(f.prompter.messages.size(), 1);
        QVERIFY(f.prompter.messages[0].text.contains(QStringLiteral("httpbindings.dat kann nicht geschrieben werden")));
        // WebRefresh stays empty and var.dat keeps its bytes, so nothing of the dialog was half
        // stored.
        QCOMPARE(f.core->config().Vars().GetValueByName(QStringLiteral("WebRefresh")), QString());
        QCOMPARE(f.folder.readFile("data/var.dat"), before);
        QVERIFY(f.timeline.runs().isEmpty());
    }

    // UpdateVer's value appears unchanged as the dialog's last update text.
    void aboutDialogShowsVersionAndLastUpdate()
    {
        WindowFixture f;
        f.open("UpdateVer/:/Hidden/:/05.12.2026\r\n");
        QTimer::singleShot(0, [] {
            auto* about = qobject_cast<AboutDialog*>(QApplication::activeModalWidget());
            QVERIFY(about);
            QVERIFY(about->findChild<QLabel*>("LabelHeading")->text().startsWith(QStringLiteral("Shutterhand V1.")));
            QCOMPARE(about->findChild<QLabel*>("LabelUpdate")->text(), QStringLiteral("05.12.2026"));
            QCOMPARE(about->findChild<QPushButton*>("ButtonClose")->text(), QStringLiteral("Schließen"));
            about->accept();
        });
        f.window->openAboutDialog();
    }

    // Poll marks filled from the battery and exposure index properties show the battery image with
    // a percentage tool tip and the ISO label; a poll tick without a camera hides both again.
    void pollMarksShowBatteryAndIso()
    {
        WindowFixture f;
        f.open();
        PollMarks marks;
        applyDeviceProperty(marks, QStringLiteral("Battery Status"), QStringLiteral("42"));
        applyDeviceProperty(marks, QStringLiteral("Exposure Index"), QStringLiteral("800"));
        emit f.core->pollMarksChanged(marks);
        QVERIFY(f.child<QLabel>("ImageBattarie")->isVisible());
        QCOMPARE(f.child<QLabel>("ImageBattarie")->toolTip(), QStringLiteral("42% Batterieleistung verfügbar"));
        QVERIFY(f.child<QLabel>("LabelISO")->isVisible());
        QCOMPARE(f.child<QLabel>("LabelISO")->text(), QStringLiteral("ISO 800"));
        f.core->PollTick();  // no camera: both hidden again
        QVERIFY(!f.child<QLabel>("ImageBattarie")->isVisible());
        QVERIFY(!f.child<QLabel>("LabelISO")->isVisible());
    }

    // Closing the window runs the EndShutterhand action exactly once and shuts the core down, even
    // while the log window is open.
    void closingRaisesEndShutterhand()
    {
        WindowFixture f;
        f.open(bindAction(f.folder, events::EndShutterhand, "end"));
        f.core->WriteLog(LogKind::Error, QStringLiteral("offen"));
        f.window->close();
        QCOMPARE(f.timeline.runs(), QStringList{"run:end"});  // the log window goes silently
        QVERIFY(f.core->isShutDown());
    }
};

// QTEST_MAIN creates the application object the widgets need and runs each private slot as a test.
QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"

// The updater's window on the offscreen platform: its pages, texts, states and buttons through a search and
// an installation against our update server, its errors, and the network settings dialog.

#include "support/scripted_prompter.h"
#include "update/widgets/network_settings_dialog.h"
#include "update/widgets/update_wizard.h"
#include "update_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest>

using namespace shutterhand;
using namespace shutterhand::test;

namespace {

// The members are built in declaration order, so updater gets an existing folder and ender. The
// wizard is created in the body only after var.dat is written, because building it reads the
// settings. It is destroyed first, before the updater and prompter it was given.
struct WizardFixture {
    explicit WizardFixture(const QString& updateUrl, const QByteArray& updateVer = "2024-01-01 00:00:00")
    {
        folder.writeFile("data/var.dat", updaterVarDat(updateUrl, updateVer));
        wizard = std::make_unique<UpdateWizard>(updater, prompter);
        wizard->show();
        // Even on the offscreen platform, clicks are only sent after the window is exposed.
        if (!QTest::qWaitForWindowExposed(wizard.get()))
            qFatal("the wizard is not shown");
    }
    // Finds a widget by its object name. A missing name stops the run with that name printed,
    // instead of handing back a null pointer.
    template <typename T> T* child(const char* name) const
    {
        T* found = wizard->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no child %s", name);
        return found;
    }
    // Pages are told apart by the object name of the stack's current widget, such as Willkommen,
    // Anzeige or Finish.
    QString page() const { return child<QStackedWidget>("Pages")->currentWidget()->objectName(); }
    QPushButton* ok() const { return child<QPushButton>("ButtonOk"); }
    QPushButton* cancel() const { return child<QPushButton>("ButtonCancel"); }
    QString finishText() const { return child<QLabel>("LabelFinish")->text(); }
    // Whether the page's buttons are as the state table says: OK enabled?, Cancel enabled and its caption.
    QString buttons() const
    {
        // Gives "ok" or "-" for OK, "cancel" or "-" for Cancel, then Cancel's caption. For
        // example, the Finish page reads "- cancel Schließen", and a running search reads "- -
        // Abbrechen".
        return QStringLiteral("%1 %2 %3")
            .arg(ok()->isEnabled() ? "ok" : "-", cancel()->isEnabled() ? "cancel" : "-", cancel()->text());
    }

    ProgramFolder folder;
    FakeEnder ender;
    Updater updater{folder.path(), ender};
    ScriptedPrompter prompter;
    // Kept as a unique_ptr so that creating the wizard can wait until var.dat exists.
    std::unique_ptr<UpdateWizard> wizard;
};

// Acts on the network settings dialog once it is open, then closes it with its OK or Abbrechen.
void onSettingsDialog(const std::function<void(NetworkSettingsDialog*)>& act, bool confirm)
{
    // The click on the settings label blocks in the dialog's own event loop. The zero-delay timer
    // queues the action so it runs inside that loop, once the dialog is the active modal widget.
    // act and confirm are captured by value.
    QTimer::singleShot(0, [act, confirm] {
        auto* dialog = qobject_cast<NetworkSettingsDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            qFatal("the settings dialog is not open");
        act(dialog);
        // Clicking the dialog's OK or Cancel ends its event loop, which lets the test's mouse
        // click return.
        QTest::mouseClick(dialog->findChild<QPushButton*>(confirm ? "ButtonOk" : "ButtonCancel"), Qt::LeftButton);
    });
}

}  // namespace

class UpdateWizardTest : public QObject {
    Q_OBJECT

private slots:
    // The 200000-byte program makes the progress bar's numbers easy to tell apart from the 18-byte
    // language file.
    void findsAndInstallsAnUpdate()
    {
        PublishedUpdates published;
        published.publish("shutterhand", QByteArray(200000, 'p'), "2024-03-01 10:00:00");
        published.publish("Lang/en.dat", "LANGUAGE=English\r\n", "2024-03-02 10:00:00");
        WizardFixture f(published.updateUrl());

        QCOMPARE(f.wizard->windowTitle(), QStringLiteral("Online Update"));
        QCOMPARE(f.page(), QStringLiteral("Willkommen"));
        // WizardState is 0 on the welcome page, 1 once updates have been found, and 4 on Finish,
        // as the checks below show.
        QCOMPARE(f.wizard->WizardState(), 0);
        QCOMPARE(f.child<QLabel>("LabelWillkommen")->text(),
                 QStringLiteral("Herzlich willkommen zum Onlineupdate, \r\n\r\nes wird nun nach einer neuen Version "
                                "für Shutterhand gesucht.\r\n\r\nKlicken Sie auf \"Ok\" wenn Sie die Suche starten "
                                "möchten"));
        QCOMPARE(f.child<QLabel>("LabelNetworkSettings")->text(), QStringLiteral("Netzwerkeinstellungen"));
        // OK is the default button, so Enter would start the search.
        QVERIFY(f.ok()->isDefault());
        QCOMPARE(f.buttons(), QStringLiteral("ok cancel Abbrechen"));

        QTest::mouseClick(f.ok(), Qt::LeftButton);
        // One ending attempt per search. The finishedPages case without any request shows that the
        // ending comes before the list is fetched.
        QCOMPARE(f.ender.calls, 1);
        QCOMPARE(f.page(), QStringLiteral("Anzeige"));
        QCOMPARE(f.wizard->WizardState(), 1);
        QCOMPARE(f.buttons(), QStringLiteral("ok cancel Abbrechen"));
        QCOMPARE(f.child<QLabel>("LabelUpdateinfo")->text(),
                 QStringLiteral("Es wurde(n) 2 Update(s) gefunden.\r\n\r\nKlicken Sie nun auf \"Ok\" um die Updates "
                                "zu installieren."));

        // The second OK installs and leads straight to Finish, with no page in between that can be
        // seen here.
        QTest::mouseClick(f.ok(), Qt::LeftButton);
        QCOMPARE(f.page(), QStringLiteral("Finish"));
        QCOMPARE(f.wizard->WizardState(), 4);
        QCOMPARE(f.finishText(), QStringLiteral("Das Update wurde erfolgreich durchgeführt."));
        QCOMPARE(f.buttons(), QStringLiteral("- cancel Schließen"));
        // The bar follows one file at a time. It ends at the 200000 bytes of shutterhand, the last
        // file installed, not at the 200018-byte total of both files.
        QCOMPARE(f.child<QProgressBar>("ProgressBar")->maximum(), 200000);
        QCOMPARE(f.child<QProgressBar>("ProgressBar")->value(), 200000);
        QCOMPARE(f.folder.readFile("shutterhand"), QByteArray(200000, 'p'));
        QCOMPARE(f.folder.readFile("Lang/en.dat"), QByteArray("LANGUAGE=English\r\n"));
        QVERIFY(f.folder.readFile("data/var.dat").contains("\r\nUpdateVer/:/Hidden/:/2024-03-02 10:00:00\r\n"));
        // No busy cursor is left behind once the installation is done.
        QCOMPARE(QApplication::overrideCursor(), nullptr);

        // OK is disabled on Finish, so the click neither searches again nor tries to end the
        // program again.
        QTest::mouseClick(f.ok(), Qt::LeftButton);  // disabled: nothing more happens
        QCOMPARE(f.ender.calls, 1);
        QTest::mouseClick(f.cancel(), Qt::LeftButton);
        QVERIFY(!f.wizard->isVisible());
    }

    // listStatus 0 points at the real server, whose only file is older than the version in
    // var.dat, so nothing is newer. 404 points at a path the server does not serve. The requests
    // column counts answers the server sent.
    void finishedPages_data()
    {
        QTest::addColumn<bool>("endSucceeds");
        QTest::addColumn<int>("listStatus");  // 0: our update server with nothing newer
        QTest::addColumn<QString>("finish");
        QTest::addColumn<int>("requests");
        QTest::newRow("nothing newer") << true << 0 << "Es sind keine neueren Updates verfügbar." << 1;
        // When the program cannot be ended, the search stops before any request is made, so no
        // request is answered.
        QTest::newRow("main program not ended")
            << false << 0
            << "Bei dem Update ist es zu einem Fehler gekommen: \r\n\r\n\r\nDie Anwendung Shutterhand konnte nicht "
               "beendet werden."
            << 0;
        // Only the start of the error text is given for the 404 row, because finishedPages checks
        // with startsWith.
        QTest::newRow("list not found") << true << 404 << "Bei dem Update ist es zu einem Fehler gekommen: \r\n\r\n\r\n"
                                        << 1;
    }
    void finishedPages()
    {
        QFETCH(bool, endSucceeds);
        QFETCH(int, listStatus);
        QFETCH(QString, finish);
        QFETCH(int, requests);
        PublishedUpdates published;
        published.publish("a.txt", "a", "2023-01-01 00:00:00");
        int served = 0;
        connect(&published.server, &UpdateServer::requestAnswered, this, [&] { ++served; });
        // Any listStatus other than 0 leads to a path under stuff that does not exist, on the same
        // running server.
        const QString url = listStatus == 0 ? published.updateUrl()
                                            : QStringLiteral("http://127.0.0.1:%1/stuff/none").arg(published.port);
        WizardFixture f(url);
        f.ender.succeeds = endSucceeds;
        // A copy of var.dat taken before the click. None of these outcomes may change the file.
        const QByteArray varDat = f.folder.readFile("data/var.dat");

        // A single OK reaches Finish directly, without showing the Anzeige page.
        QTest::mouseClick(f.ok(), Qt::LeftButton);
        QCOMPARE(f.page(), QStringLiteral("Finish"));
        QCOMPARE(f.wizard->WizardState(), 4);
        QVERIFY2(f.finishText().startsWith(finish), qPrintable(f.finishText()));
        QCOMPARE(f.buttons(), QStringLiteral("- cancel Schließen"));
        QCOMPARE(served, requests);
        QCOMPARE(f.folder.readFile("data/var.dat"), varDat);
    }

    // The second entry points into a folder that does not exist. a.txt installs, b.txt fails, and
    // the error text starts with b.txt's full destination.
    void aFailedFileShowsItsError()
    {
        PublishedUpdates published;
        published.publish("a.txt", "a", "2024-05-01 00:00:00");
        published.writeCatalog({{"a.txt", "%WORKDIR%", "a.txt", "2024-05-01 00:00:00"},
                                {"b.txt", "%WORKDIR%missing/", "a.txt", "2024-05-02 00:00:00"}});
        WizardFixture f(published.updateUrl());
        QTest::mouseClick(f.ok(), Qt::LeftButton);
        QTest::mouseClick(f.ok(), Qt::LeftButton);
        QCOMPARE(f.page(), QStringLiteral("Finish"));
        QVERIFY2(f.finishText().startsWith(QStringLiteral("Bei dem Update ist es zu einem Fehler gekommen: \r\n\r\n\r\n"
                                                          "Die Datei %1missing/b.txt")
                                               .arg(f.folder.path())),
                 qPrintable(f.finishText()));
        QCOMPARE(f.folder.readFile("a.txt"), QByteArray("a"));
        // The later date, which is b.txt's, is recorded even though b.txt itself failed.
        QVERIFY(f.folder.readFile("data/var.dat").contains("\r\nUpdateVer/:/Hidden/:/2024-05-02 00:00:00\r\n"));
    }

    // The dialog is opened from the Anzeige page after a search, so the settings in memory already
    // hold the date of the list found.
    void networkSettingsAreRecordedAtOnce()
    {
        PublishedUpdates published;
        published.publish("a.txt", "a", "2024-05-01 00:00:00");
        WizardFixture f(published.updateUrl());
        QTest::mouseClick(f.ok(), Qt::LeftButton);
        QCOMPARE(f.page(), QStringLiteral("Anzeige"));

        // Cancelled, nothing changes.
        const QByteArray before = f.folder.readFile("data/var.dat");
        // The text typed into the proxy field is dropped on Abbrechen, and var.dat stays byte for
        // byte the same.
        onSettingsDialog(
            [](NetworkSettingsDialog* dialog) { dialog->findChild<QLineEdit*>("EditProxy")->setText("x"); }, false);
        // The label works as a link: clicking it opens the dialog and blocks until the dialog is
        // closed.
        QTest::mouseClick(f.child<QLabel>("LabelNetworkSettings"), Qt::LeftButton);
        QCOMPARE(f.folder.readFile("data/var.dat"), before);

        // Confirmed, the four fields are written at once, and with them the date of the list just found.
        onSettingsDialog(
            [](NetworkSettingsDialog* dialog) {
                QCOMPARE(dialog->windowTitle(), QStringLiteral("Einstellungen"));
                // The port shown comes from var.dat, whose ProxyPort line holds 8080 before the
                // change.
                QCOMPARE(dialog->findChild<QSpinBox*>("SpinEditPort")->value(), 8080);
                QCOMPARE(dialog->findChild<QLineEdit*>("EditPassword")->echoMode(), QLineEdit::Password);
                dialog->findChild<QLineEdit*>("EditProxy")->setText("proxy.example");
                dialog->findChild<QSpinBox*>("SpinEditPort")->setValue(3128);
                dialog->findChild<QLineEdit*>("EditUsername")->setText("anna");
                dialog->findChild<QLineEdit*>("EditPassword")->setText("geheim");
            },
            true);
        QTest::mouseClick(f.child<QLabel>("LabelNetworkSettings"), Qt::LeftButton);
        // The expected file is the earlier copy with exactly five lines replaced, so any other
        // change to var.dat fails the comparison.
        QByteArray expected = before;
        expected.replace("UpdateVer/:/Hidden/:/2024-01-01 00:00:00", "UpdateVer/:/Hidden/:/2024-05-01 00:00:00");
        expected.replace("ProxyServer/:/String/:/\r\n", "ProxyServer/:/String/:/proxy.example\r\n");
        expected.replace("ProxyPort/:/Integer/:/8080", "ProxyPort/:/Integer/:/3128");
        expected.replace("ProxyUsername/:/String/:/\r\n", "ProxyUsername/:/String/:/anna\r\n");
        expected.replace("ProxyPassword/:/String/:/\r\n", "ProxyPassword/:/String/:/geheim\r\n");
        QCOMPARE(f.folder.readFile("data/var.dat"), expected);
        // Saving the settings keeps the wizard on its page and shows the user no message.
        QCOMPARE(f.page(), QStringLiteral("Anzeige"));
        QVERIFY(f.prompter.messages.isEmpty());
    }

    // Nothing has been searched here, so only the confirmed dialog writes var.dat.
    void aPortTheUserLeavesKeepsItsText()
    {
        PublishedUpdates published;
        WizardFixture f(published.updateUrl());
        // The port in memory is text that is no number. Because the user leaves the port alone,
        // confirming writes that text back unchanged.
        f.updater.settings().ProxyPort = QStringLiteral("unknown");
        onSettingsDialog([](NetworkSettingsDialog* d) { d->findChild<QLineEdit*>("EditUsername")->setText("u"); },
                         true);
        QTest::mouseClick(f.child<QLabel>("LabelNetworkSettings"), Qt::LeftButton);
        QVERIFY(f.folder.readFile("data/var.dat").contains("\r\nProxyPort/:/Integer/:/unknown\r\n"));
        QVERIFY(f.folder.readFile("data/var.dat").contains("\r\nProxyUsername/:/String/:/u\r\n"));
    }

    // whileEnding runs during the search. Both buttons must be disabled then, and close() and
    // Escape must both be refused.
    void theWindowStaysWhileTheSearchRuns()
    {
        PublishedUpdates published;
        WizardFixture f(published.updateUrl());
        // Starts as true, so the check after the click also fails if whileEnding never ran.
        bool closedWhileBusy = true;
        f.ender.whileEnding = [&] {
            QCOMPARE(f.buttons(), QStringLiteral("- - Abbrechen"));
            f.wizard->close();
            QTest::keyClick(f.wizard.get(), Qt::Key_Escape);
            closedWhileBusy = !f.wizard->isVisible();
        };
        QTest::mouseClick(f.ok(), Qt::LeftButton);
        QVERIFY(!closedWhileBusy);
        QCOMPARE(f.page(), QStringLiteral("Finish"));
        // Once the wizard is on Finish, Escape closes the window.
        QTest::keyClick(f.wizard.get(), Qt::Key_Escape);
        QVERIFY(!f.wizard->isVisible());
    }

    // A folder named var.dat cannot be read as a file, so building the wizard already reports an
    // error that names var.dat.
    void anUnreadableSettingsFileIsReported()
    {
        ProgramFolder folder;
        QDir(folder.path()).mkpath("data/var.dat");
        FakeEnder ender;
        Updater updater(folder.path(), ender);
        ScriptedPrompter prompter;
        UpdateWizard wizard(updater, prompter);
        // QTRY_COMPARE allows the report to arrive only after the constructor, through the event
        // loop. The wizard is never shown here.
        QTRY_COMPARE(prompter.messages.size(), 1);
        QVERIFY(prompter.messages[0].text.contains("var.dat"));
        // The welcome text still appears, with nothing between "für" and the following space,
        // because no settings could be read.
        QCOMPARE(wizard.findChild<QLabel*>("LabelWillkommen")->text().count(QStringLiteral("Version für  gesucht")), 1);
    }
};

// QTEST_MAIN creates a QApplication, which the widgets require.
QTEST_MAIN(UpdateWizardTest)
#include "test_update_wizard.moc"

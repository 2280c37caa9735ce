// The web server configuration dialog: its lists and buttons, the guests' addresses and QR code, and
// storing what it holds, all or nothing.

#include "support/program_folder.h"
#include "support/scripted_prompter.h"
#include "web/web_settings.h"
#include "web/widgets/qr_code_view.h"
#include "web/widgets/web_server_config_dialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using namespace shutterhand;
using namespace shutterhand::test;

namespace {

// The error text the dialog gives through the prompter when the chosen IP and port pair is already
// in the binding list.
const QString kDuplicate
    = QStringLiteral("Für die ausgewählte Konfiguration existiert schon eine Bindung in der Liste.");

// Each test gets its own folder, prompter and dialog. The dialog's texts come from the lambda,
// which turns an id into "T" followed by the id.
struct DialogFixture {
    ProgramFolder folder;
    ScriptedPrompter prompter;
    // Members are initialised in the order they are declared, so the prompter exists before the
    // dialog that is given it.
    WebServerConfigDialog dialog{[](int id) { return QStringLiteral("T%1").arg(id); }, prompter};

    // Looks up a child widget by object name and type. Callers dereference the result directly, so
    // a wrong name or type crashes the test instead of failing it.
    template <typename T> T* find(const char* name) { return dialog.findChild<T*>(QString::fromLatin1(name)); }
    // Reads the binding list's entries row by row, exactly as shown, with no trimming.
    QStringList bindings()
    {
        QStringList entries;
        auto* list = find<QListWidget>("ListBoxBindings");
        for (int row = 0; row < list->count(); ++row)
            entries.append(list->item(row)->text());
        return entries;
    }
    // Every load uses the same refresh time and FTP values, so the settings test can check which
    // fields come back untouched. The dialog is shown so that later clicks and item rectangles act
    // on a laid-out window.
    void load(const QStringList& bindings, const QStringList& local = {})
    {
        WebServerSettings settings;
        settings.bindings = bindings;
        settings.refreshTime = QStringLiteral("30");
        settings.ftpHost = QStringLiteral("ftp.example.org");
        settings.ftpPort = QStringLiteral("21");
        settings.ftpPassword = QStringLiteral("secret");
        // The data path ends in a slash, and portlist.dat is read from that folder. The local list
        // supplies the addresses offered after 127.0.0.1.
        dialog.load(settings, folder.filePath(QStringLiteral("data/")), local);
        dialog.show();
    }
    // Setting the index emits the combo's change signals, and those signals enable or disable the
    // add button.
    void choose(const char* comboName, int index) { find<QComboBox>(comboName)->setCurrentIndex(index); }
};

}  // namespace

class WebConfigDialogTest : public QObject {
    Q_OBJECT

private slots:
    void fillsFromTheSettingsAndFiles()
    {
        DialogFixture f;
        // Each portlist line is a port, a colon and a description, and the combo shows the whole
        // line.
        f.folder.writeFile(QStringLiteral("data/portlist.dat"), "8080: Alternativer HTTP-Port\r\n8000: Port\r\n");
        f.load({QStringLiteral("127.0.0.1:8080")}, {QStringLiteral("192.0.2.5")});
        // Ids 86 and 69 pass through the fixture's lambda, which shows that the title and the
        // second tab's caption come from the text table.
        QCOMPARE(f.dialog.windowTitle(), QStringLiteral("T86"));
        QCOMPARE(f.find<QTabWidget>("PageControl")->currentIndex(), 0);
        QCOMPARE(f.find<QTabWidget>("PageControl")->tabText(1), QStringLiteral("T69"));
        auto* ips = f.find<QComboBox>("ComboBoxIP");
        QCOMPARE(ips->count(), 2);
        QCOMPARE(ips->itemText(0), QStringLiteral("127.0.0.1"));
        QCOMPARE(ips->itemText(1), QStringLiteral("192.0.2.5"));
        QCOMPARE(f.find<QComboBox>("ComboBoxPorts")->itemText(0), QStringLiteral("8080: Alternativer HTTP-Port"));
        QCOMPARE(f.bindings(), QStringList{QStringLiteral("127.0.0.1:8080")});
        QCOMPARE(f.find<QLineEdit>("EditHost")->text(), QStringLiteral("ftp.example.org"));
        QCOMPARE(f.find<QLineEdit>("EditPasswort")->echoMode(), QLineEdit::Password);
        // Both buttons start disabled, because nothing is chosen in the combos and nothing is
        // selected in the list.
        QVERIFY(!f.find<QToolButton>("SpeedButtonIn")->isEnabled());
        QVERIFY(!f.find<QToolButton>("SpeedButtonOut")->isEnabled());
    }

    void addsChosenPairsOnce()
    {
        DialogFixture f;
        f.folder.writeFile(QStringLiteral("data/portlist.dat"), "8080: Alternativer HTTP-Port\r\n8888\r\n");
        // The loaded binding keeps its surrounding blanks in the list.
        f.load({QStringLiteral(" 127.0.0.1:8000 ")});
        auto* in = f.find<QToolButton>("SpeedButtonIn");
        f.choose("ComboBoxIP", 0);
        QVERIFY(!in->isEnabled());  // both lists need a choice
        f.choose("ComboBoxPorts", 0);
        QVERIFY(in->isEnabled());
        QTest::mouseClick(in, Qt::LeftButton);
        QCOMPARE(f.bindings(), (QStringList{QStringLiteral(" 127.0.0.1:8000 "), QStringLiteral("127.0.0.1:8080")}));
        QVERIFY(f.prompter.messages.isEmpty());

        // A second click with the same choice adds nothing and reports the duplicate exactly once,
        // as an error.
        QTest::mouseClick(in, Qt::LeftButton);
        QCOMPARE(f.bindings().size(), 2);
        QCOMPARE(f.prompter.messages.size(), 1);
        QCOMPARE(f.prompter.messages[0].text, kDuplicate);
        QCOMPARE(f.prompter.messages[0].icon, Prompter::Icon::Error);

        // Blanks around an entry do not make it another binding.
        QVERIFY(!f.dialog.AddBinding(QStringLiteral("127.0.0.1:8000")));
        // A port entry without ":" gives an empty port.
        f.choose("ComboBoxPorts", 1);
        QTest::mouseClick(in, Qt::LeftButton);
        QCOMPARE(f.bindings().last(), QStringLiteral("127.0.0.1:"));
    }

    void removesTheSelectedEntryOnly()
    {
        DialogFixture f;  // no portlist.dat: nothing to add, but bindings can go
        f.load({QStringLiteral("127.0.0.1:8080"), QStringLiteral("127.0.0.1:8000")});
        // Without portlist.dat the port combo is empty, so the add button stays disabled whatever
        // IP is chosen.
        QCOMPARE(f.find<QComboBox>("ComboBoxPorts")->count(), 0);
        f.choose("ComboBoxIP", 0);
        QVERIFY(!f.find<QToolButton>("SpeedButtonIn")->isEnabled());
        auto* list = f.find<QListWidget>("ListBoxBindings");
        auto* out = f.find<QToolButton>("SpeedButtonOut");
        // Clicks the centre of the second row to select it, as a user would. Only a selection
        // enables the remove button.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        QVERIFY(out->isEnabled());
        QTest::mouseClick(out, Qt::LeftButton);
        QCOMPARE(f.bindings(), QStringList{QStringLiteral("127.0.0.1:8080")});
        // After the removal no row is selected, so a further remove has nothing to act on.
        QVERIFY(list->selectedItems().isEmpty());
        f.dialog.SpeedButtonOutClick();  // nothing selected: nothing removed
        QCOMPARE(f.bindings().size(), 1);
    }

    void settingsAreWhatTheFieldsHold()
    {
        DialogFixture f;
        // Loads no bindings, because this test is only about the text fields.
        f.load({});
        f.find<QLineEdit>("SpinEditRefresh")->setText(QStringLiteral("soon"));
        f.find<QLineEdit>("SpinEditPort")->setText(QStringLiteral("2121"));
        f.find<QLineEdit>("EditDir")->setText(QStringLiteral("/pictures"));
        // settings() reads the fields' current texts. Fields that were not edited keep what load
        // put there, as the password shows.
        const WebServerSettings settings = f.dialog.settings();
        QCOMPARE(settings.refreshTime, QStringLiteral("soon"));  // any text, as typed
        QCOMPARE(settings.ftpPort, QStringLiteral("2121"));
        QCOMPARE(settings.ftpHostDir, QStringLiteral("/pictures"));
        QCOMPARE(settings.ftpPassword, QStringLiteral("secret"));
    }

    void guestsGetAnAddressAndQrCodePerBinding()
    {
        DialogFixture f;
        f.load({QStringLiteral("127.0.0.1:8000"), QStringLiteral("0.0.0.0:8080")},
               {QStringLiteral("192.0.2.5"), QStringLiteral("198.51.100.7")});
        QCOMPARE(f.dialog.guestAddresses(),
                 (QStringList{QStringLiteral("http://127.0.0.1:8000/"), QStringLiteral("http://192.0.2.5:8080/"),
                              QStringLiteral("http://198.51.100.7:8080/")}));
        // The code shows the first address guests can reach, not this computer's own.
        auto* qr = f.find<QrCodeView>("GuestQrCode");
        QCOMPARE(qr->text(), QStringLiteral("http://192.0.2.5:8080/"));
        QVERIFY(!qr->code().isEmpty());
        // Choosing a row in the address list switches the code's text to that row's address.
        f.find<QListWidget>("ListGuestAddresses")->setCurrentRow(0);
        QCOMPARE(qr->text(), QStringLiteral("http://127.0.0.1:8000/"));
        // At arm's length a phone needs a few pixels per module.
        qr->resize(qr->sizeHint());
        // The 8 added to code().size() allows a margin of four modules on each side. For example,
        // a code 25 modules wide in a 132-pixel hint gives 132 / 33 = 4 pixels per module.
        QVERIFY(qr->sizeHint().width() / (qr->code().size() + 8) >= 4);
    }

    void storingIsAllOrNothing()
    {
        // This test calls the settings functions directly, without a dialog.
        ProgramFolder folder;
        const QString data = folder.filePath(QStringLiteral("data/"));
        folder.writeFile(QStringLiteral("data/httpbindings.dat"), "127.0.0.1:8080\r\n");
        // WebRefresh starts as Integer 30 and ftpport as String 21. ftphost does not exist yet.
        TVarContainer vars;
        vars.AddValue(QStringLiteral("WebRefresh"), QStringLiteral("Integer"), QStringLiteral("30"));
        vars.AddValue(QStringLiteral("ftpport"), QStringLiteral("String"), QStringLiteral("21"));
        // The bindings are read from httpbindings.dat in the data folder, one per CR LF line.
        WebServerSettings settings = LoadWebServerSettings(vars, data);
        QCOMPARE(settings.bindings, QStringList{QStringLiteral("127.0.0.1:8080")});
        settings.bindings = {QStringLiteral("127.0.0.1:8000"), QStringLiteral("0.0.0.0:80")};
        settings.refreshTime = QStringLiteral("5");
        settings.ftpHost = QStringLiteral("ftp.example.org");

        // var.dat cannot be saved: the variables and the bindings get back what they held.
        const FileResult failed = StoreWebServerSettings(settings, vars, data, [] {
            // The save callback reports failure, so StoreWebServerSettings has to undo everything
            // it changed before returning.
            return FileResult::failure(QStringLiteral("Die Datei var.dat kann nicht geschrieben werden"));
        });
        QVERIFY(!failed.ok());
        // The variable is back to its old value, and the variable that was added is gone again.
        QCOMPARE(vars.GetValueByName(QStringLiteral("WebRefresh")), QStringLiteral("30"));
        QVERIFY(!vars.ValueExists(QStringLiteral("ftphost")));
        // httpbindings.dat still holds the old binding, byte for byte.
        QCOMPARE(folder.readFile(QStringLiteral("data/httpbindings.dat")), QByteArray("127.0.0.1:8080\r\n"));

        int saves = 0;
        // With a successful callback the settings are stored, and the callback runs exactly once.
        QVERIFY(StoreWebServerSettings(settings, vars, data, [&] {
                    ++saves;
                    return FileResult::success();
                }).ok());
        QCOMPARE(saves, 1);
        // The bindings are written in list order, each followed by CR LF.
        QCOMPARE(folder.readFile(QStringLiteral("data/httpbindings.dat")),
                 QByteArray("127.0.0.1:8000\r\n0.0.0.0:80\r\n"));
        QCOMPARE(vars.GetValueByName(QStringLiteral("WebRefresh")), QStringLiteral("5"));
        const auto typeOf = [&](const QString& name) {
            for (const TVar& var : vars.entries())
                if (var.Name == name)
                    return var.VarType;
            return QString();
        };
        // Storing turns ftpport from String into Integer and creates ftphost as a String.
        QCOMPARE(typeOf(QStringLiteral("ftpport")), QStringLiteral("Integer"));
        QCOMPARE(typeOf(QStringLiteral("ftphost")), QStringLiteral("String"));
        QCOMPARE(vars.GetValueByName(QStringLiteral("ftphost")), QStringLiteral("ftp.example.org"));

        // httpbindings.dat cannot be written (its folder is gone): nothing else is touched.
        const FileResult noFolder
            = StoreWebServerSettings(settings, vars, folder.filePath(QStringLiteral("gone/")), [&] {
                  ++saves;
                  return FileResult::success();
              });
        // A data folder that does not exist makes writing the bindings fail before the callback
        // runs, so saves stays at 1.
        QVERIFY(!noFolder.ok());
        // The error uses the same wording as the var.dat failure above.
        QVERIFY(noFolder.error.contains(QStringLiteral("kann nicht geschrieben werden")));
        QCOMPARE(saves, 1);
    }
};

QTEST_MAIN(WebConfigDialogTest)
#include "test_web_config_dialog.moc"

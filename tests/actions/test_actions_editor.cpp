// The actions editor: listing, editing, checking, jumping to an error and saving.

#include "actions/photo_event.h"
#include "actions/widgets/actions_editor.h"
#include "support/program_folder.h"

#include <Qsci/qsciscintilla.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace shutterhand;

namespace {

// Each caption becomes "#" plus its number, so a test can tell which caption a widget got: 87
// shows as "#87".
const LangText kLang = [](int id) { return QStringLiteral("#%1").arg(id); };

// Writes through TPhotoEvent, so the files have the same form the program itself writes. qFatal
// stops the run if the file cannot be written.
void writeAction(const test::ProgramFolder& folder, const QString& file, const QString& name, const QString& code)
{
    TPhotoEvent action;
    action.Name = name;
    action.Description = QStringLiteral("Beschreibung von ") + name;
    action.Code = code;
    action.SetFileName(folder.filePath(QStringLiteral("Events/") + file));
    if (!action.WriteToFile().ok())
        qFatal("cannot write");
}

// A checker that fails on code containing "Foo" with one message pointing at it.
struct FakeCheck {
    // Every code passed to the checker, in call order, so a test can see what was checked and how
    // often.
    QStringList checked;
    // Matches the checker signature the editor expects: returns true when the code passes, and on
    // failure appends messages to the list given.
    bool operator()(const QString& code, QStringList& messages)
    {
        checked.append(code);
        const qsizetype at = code.indexOf(QStringLiteral("Foo"));
        if (at < 0)
            return true;
        messages.append(QStringLiteral("[Error] (2:3): Unknown identifier 'Foo'"));
        return false;
    }
};

struct EditorFixture {
    test::ProgramFolder folder;
    FakeCheck checker;
    std::unique_ptr<ActionsEditor> editor;
    TVarContainer vars;
    QStringList unreadable;

    // The editor is created here rather than in the fixture, so a test can write files and set
    // vars first. load returns one entry per action file it could not read.
    ActionsEditor& open()
    {
        editor = std::make_unique<ActionsEditor>(
            kLang, [this](const QString& code, QStringList& messages) { return checker(code, messages); });
        unreadable = editor->load(folder.filePath(QStringLiteral("Events")), vars);
        return *editor;
    }
};

}  // namespace

class ActionsEditorTest : public QObject {
    Q_OBJECT

private slots:
    void listsActionsSortedAndShowsTheFirst()
    {
        EditorFixture f;
        // a.evn is read before c.evn, and the expected order puts "Alpha" before "alpha". Both
        // names are kept as separate entries.
        writeAction(f.folder, "b.evn", "zeta", "begin end.");
        writeAction(f.folder, "a.evn", "Alpha", "begin\r\n  ShowMessage('a');\r\nend.");
        writeAction(f.folder, "c.evn", "alpha", "begin end.");  // the same name twice is fine
        // The broken file ends up in unreadable, and the .txt file is skipped without any entry.
        f.folder.writeFile("Events/broken.evn", "<xml><code>");
        f.folder.writeFile("Events/notes.txt", "x");
        writeAction(f.folder, "LOUD.EVN", "zz upper", "begin end.");  // the extension in any letter case
        // Both variables name a.evn, so the label for that action lists them, sorted and
        // comma-separated.
        f.vars.SetValueByName(QStringLiteral("TakePicture"), QStringLiteral("a.evn"));
        f.vars.SetValueByName(QStringLiteral("ConfigLoad"), QStringLiteral("a.evn"));
        ActionsEditor& editor = f.open();

        // Expects four actions: a, b, c and LOUD.EVN. The broken file and the .txt file are not
        // listed.
        QCOMPARE(editor.list()->topLevelItemCount(), 4);
        QCOMPARE(editor.list()->topLevelItem(0)->text(0), QStringLiteral("Alpha"));
        QCOMPARE(editor.list()->topLevelItem(1)->text(0), QStringLiteral("alpha"));
        QCOMPARE(editor.list()->topLevelItem(2)->text(0), QStringLiteral("zeta"));
        QCOMPARE(editor.list()->topLevelItem(3)->text(0), QStringLiteral("zz upper"));
        QCOMPARE(f.unreadable.size(), 1);
        QVERIFY(f.unreadable[0].startsWith(QStringLiteral("broken.evn: ")));

        QCOMPARE(editor.list()->currentItem(), editor.list()->topLevelItem(0));
        QCOMPARE(editor.findChild<QLabel*>("LabelBeschreibung")->text(), QStringLiteral("Beschreibung von Alpha"));
        QCOMPARE(editor.findChild<QLabel*>("LabelEreignisse")->text(),
                 QStringLiteral("Gebunden an: ConfigLoad, TakePicture"));
        QVERIFY(editor.editor()->text().contains(QStringLiteral("ShowMessage('a');")));
    }

    void emptyFolderGivesAnEmptyEditorThatStillChecks()
    {
        EditorFixture f;
        ActionsEditor& editor = f.open();
        QCOMPARE(editor.list()->topLevelItemCount(), 0);
        QCOMPARE(editor.editor()->text(), QString());
        editor.check();
        // The check runs once even with no action, on empty code.
        QCOMPARE(f.checker.checked, QStringList{QString()});
        QVERIFY(!editor.errorPanelVisible());
    }

    void editsStayWithTheirActionUntilSaved()
    {
        EditorFixture f;
        writeAction(f.folder, "a.evn", "A", "begin end.");
        writeAction(f.folder, "b.evn", "B", "begin end.");
        ActionsEditor& editor = f.open();
        // The editor is given LF line ends, and when the action comes back its text uses CR LF.
        editor.editor()->setText(QStringLiteral("begin\n  x := 1;\nend."));
        // Switching to B and back to A shows that the unsaved text stayed with A.
        editor.list()->setCurrentItem(editor.list()->topLevelItem(1));
        QCOMPARE(editor.editor()->text(), QStringLiteral("begin end."));
        editor.list()->setCurrentItem(editor.list()->topLevelItem(0));
        QCOMPARE(editor.editor()->text(), QStringLiteral("begin\r\n  x := 1;\r\nend."));

        QVERIFY(editor.SaveAll().isEmpty());
        TPhotoEvent read;
        QVERIFY(read.LoadFromBytes(f.folder.readFile("Events/a.evn")).ok());
        // After saving and reading the file back, the code has LF line ends, as the XML parser
        // gives them.
        QCOMPARE(read.Code, QStringLiteral("begin\n  x := 1;\nend."));
    }

    void checkShowsErrorsAndOkStaysOpenUntilTheyAreGone()
    {
        EditorFixture f;
        writeAction(f.folder, "a.evn", "A", "begin\r\n  Foo;\r\nend.");
        ActionsEditor& editor = f.open();
        editor.show();
        // With code that fails the check, accept keeps the dialog open and shows the error panel.
        QMetaObject::invokeMethod(&editor, "accept");
        QVERIFY(editor.isVisible());
        QVERIFY(editor.errorPanelVisible());
        QCOMPARE(editor.errorList()->count(), 1);

        // A double-click on the message selects the word at its row and column.
        editor.jumpToMessage(editor.errorList()->item(0)->text());
        int line = 0;
        int index = 0;
        editor.editor()->getCursorPosition(&line, &index);
        // Row 2 of the message is index 1 of the editor, since editor lines count from zero.
        QCOMPARE(line, 1);
        QCOMPARE(editor.editor()->selectedText(), QStringLiteral("Foo"));
        // A message without a position, or with a line past the end, must do nothing and must not
        // crash.
        editor.jumpToMessage(QStringLiteral("no position here"));  // nothing happens
        editor.jumpToMessage(QStringLiteral("[Error] (99:1): past the end"));

        editor.editor()->setText(QStringLiteral("begin\r\n  Bar;\r\nend."));
        // Once the checker finds no "Foo", accept hides the panel and closes with Accepted.
        QMetaObject::invokeMethod(&editor, "accept");
        QVERIFY(!editor.errorPanelVisible());
        QCOMPARE(editor.result(), int(QDialog::Accepted));
    }

    void saveAllRewritesEveryActionInTheSixLineForm()
    {
        EditorFixture f;
        // A hand-written file with LF line ends and the name after the code.
        f.folder.writeFile("Events/hand.evn", "<xml>\n  <code>begin end.</code>\n  <name>Hand</name>\n</xml>\n");
        writeAction(f.folder, "b.evn", "B", "begin end.");
        ActionsEditor& editor = f.open();
        QVERIFY(editor.SaveAll().isEmpty());
        const QByteArray hand = f.folder.readFile("Events/hand.evn");
        QVERIFY(
            hand.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<xml>\r\n<name><![CDATA[Hand]]></name>"));
        // After saving it is rewritten in the six-line form: six CR LF line ends.
        QCOMPARE(hand.count("\r\n"), 6);
    }

    void newActionsAreWrittenWithTheOthersOnSave()
    {
        EditorFixture f;
        // The existing file name, with an upper-case extension, blocks the name
        // "Bilder_sichern.evn" for new actions.
        writeAction(f.folder, "Bilder_sichern.EVN", "alt", "begin end.");
        ActionsEditor& editor = f.open();
        QCOMPARE(editor.findChild<QPushButton*>("ButtonNeu")->text(), QStringLiteral("#87"));
        // Two new actions with the same name get the suffixes _2 and _3 when saved. The second one
        // added, "Noch eine", is the one written to _3.
        editor.addNewAction(QStringLiteral("Bilder sichern"), QStringLiteral("Neu"));
        editor.addNewAction(QStringLiteral("Bilder sichern"), QStringLiteral("Noch eine"));
        QCOMPARE(editor.list()->currentItem()->text(0), QStringLiteral("Bilder sichern"));
        // A new action starts with an empty begin/end block.
        QCOMPARE(editor.editor()->text(), QStringLiteral("begin\r\n\r\nend."));
        // Nothing is written before OK: "Abbrechen" leaves the folder as it was.
        QCOMPARE(QDir(f.folder.filePath("Events")).entryList(QDir::Files), QStringList{"Bilder_sichern.EVN"});

        QVERIFY(editor.SaveAll().isEmpty());
        QCOMPARE(QDir(f.folder.filePath("Events")).entryList(QDir::Files, QDir::Name),
                 (QStringList{"Bilder_sichern.EVN", "Bilder_sichern_2.evn", "Bilder_sichern_3.evn"}));
        TPhotoEvent read;
        QVERIFY(read.LoadFromBytes(f.folder.readFile("Events/Bilder_sichern_3.evn")).ok());
        QCOMPARE(read.Description, QStringLiteral("Noch eine"));
    }

    void codeIsDrawnThirteenPixelsHigh()
    {
        EditorFixture f;
        writeAction(f.folder, "a.evn", "A", "HHHHHHHH");
        ActionsEditor& editor = f.open();
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        // The rows of the text area that hold ink of the capital letters: their cap height is about
        // three quarters of the font's 13 pixels.
        const QImage drawn = editor.editor()->viewport()->grab().toImage();
        // The two margins plus 4 pixels skip the line number and folding margins, so only text
        // pixels are scanned.
        const int textLeft = editor.editor()->marginWidth(0) + editor.editor()->marginWidth(1) + 4;
        int top = -1;
        int bottom = -1;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = textLeft; x < drawn.width(); ++x) {
                // Grey below 128 counts as ink. Only the first dark pixel of each row is needed,
                // then the scan moves to the next row.
                if (qGray(drawn.pixel(x, y)) < 128) {
                    if (top < 0)
                        top = y;
                    bottom = y;
                    break;
                }
            }
        }
        QVERIFY2(top >= 0, "no text drawn");
        // Worked example: ink from row 20 to row 29 gives a cap height of 10, inside the range 8
        // to 12.
        const int capHeight = bottom - top + 1;
        QVERIFY2(capHeight >= 8 && capHeight <= 12, qPrintable(QStringLiteral("cap height %1 px").arg(capHeight)));
    }

    void fileNamesForNewActions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("blanks") << "Jede Aufnahme"
                                << "Jede_Aufnahme.evn";
        QTest::newRow("umlauts") << "Größe ändern"
                                 << "Groesse_aendern.evn";
        // Each of the dots and slashes becomes "_", so the name cannot lead out of the Events
        // folder.
        QTest::newRow("path characters") << "../a/b"
                                         << "___a_b.evn";
        // A name with only blanks falls back to "Aktion.evn".
        QTest::newRow("nothing usable") << "  "
                                        << "Aktion.evn";
    }
    void fileNamesForNewActions()
    {
        QFETCH(QString, name);
        test::ProgramFolder folder;
        // QTEST compares the result with the "file" column of the current data row.
        QTEST(ActionsEditor::fileNameFor(folder.filePath("Events/"), name), "file");
    }
};

// Uses a full application, because the editor creates widgets.
QTEST_MAIN(ActionsEditorTest)
#include "test_actions_editor.moc"

// The system variables dialog and the value editor: what they show, what OK stores.

#include "config/var_file.h"
#include "config/widgets/system_vars_dialog.h"
#include "config/widgets/value_editor_dialog.h"
#include "support/scripted_prompter.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

using namespace shutterhand;

namespace {

// Each text id comes back as "#" plus its number, so a test can see which id a widget asked for:
// title id 78 shows as "#78".
const LangText kLang = [](int id) { return QStringLiteral("#%1").arg(id); };

// Adds the variables in list order through InitValueByName, so each row keeps the name, type and
// value spelled as given.
TVarContainer varsOf(const QList<TVar>& list)
{
    TVarContainer vars;
    for (const TVar& var : list)
        vars.InitValueByName(var.Name, var.VarType, var.Value);
    return vars;
}

// Turns each top-level row into "name|type|value" from columns 0, 1 and 2, in display order, so a
// whole list can be checked with one QCOMPARE.
QStringList rows(const SystemVarsDialog& dialog)
{
    QStringList texts;
    for (int i = 0; i < dialog.list()->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = dialog.list()->topLevelItem(i);
        texts.append(row->text(0) + u'|' + row->text(1) + u'|' + row->text(2));
    }
    return texts;
}

// Answers the next modal dialog: lets `edit` fill it in, then accepts it.
void answerNextDialog(std::function<void(ValueEditorDialog&)> edit)
{
    // A zero-delay timer only fires once an event loop runs, and here that is the modal editor's
    // loop. So call this before the action that opens the editor, or the lambda finds no modal
    // widget. A failing QVERIFY inside the lambda returns only from the lambda.
    QTimer::singleShot(0, [edit] {
        auto* editor = qobject_cast<ValueEditorDialog*>(QApplication::activeModalWidget());
        QVERIFY(editor);
        edit(*editor);
        editor->accept();
    });
}

}  // namespace

class SystemVarsDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Rows are sorted by name ignoring case (alpha, beta, Gamma, zeta), and the type "hidden"
    // keeps UpdateVer out of the list. The Boolean type is matched ignoring case: "1" shows as
    // True, and "yes" shows as False.
    void showsSortedRowsAndKeepsHiddenAside()
    {
        test::ScriptedPrompter prompter;
        SystemVarsDialog dialog(kLang, prompter);
        TVarContainer vars = varsOf({{"zeta", "String", "z"},
                                     {"UpdateVer", "hidden", "2026-01-01"},
                                     {"alpha", "Boolean", "1"},
                                     {"beta", "BOOLEAN", "yes"},
                                     {"Gamma", "", "untyped"}});
        dialog.load(vars);
        QCOMPARE(rows(dialog),
                 (QStringList{"alpha|Boolean|True", "beta|BOOLEAN|False", "Gamma||untyped", "zeta|String|z"}));
        // Store writes the listed rows back in their shown order, then the variables set aside at
        // load.
        dialog.Store(vars);
        // Name order, Booleans as 1/0, the hidden variable at the end with its type spelt "Hidden".
        QCOMPARE(vars.entries(),
                 (QList<TVar>{{"alpha", "Boolean", "1"},
                              {"beta", "BOOLEAN", "0"},
                              {"Gamma", "", "untyped"},
                              {"zeta", "String", "z"},
                              {"UpdateVer", "Hidden", "2026-01-01"}}));
        // The title is text id 78, looked up through kLang.
        QCOMPARE(dialog.windowTitle(), QStringLiteral("#78"));
    }

    // A long name widens column 0 to fit, the column stays user-resizable, and the dialog can grow
    // beyond its starting size.
    void longNamesAndValuesCanBeReadWhole()
    {
        test::ScriptedPrompter prompter;
        SystemVarsDialog dialog(kLang, prompter);
        const QString longValue = QStringLiteral("%WORKDIR%ein/sehr/langer/Pfad/zu/einem/Ordner/mit/Bildern/");
        dialog.load(
            varsOf({{"ApplicationMinimizeAndRestoreEvent", "Event", "x.evn"}, {"Images", "Directory", longValue}}));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Checked after the window is exposed, so this is the size the dialog really opens with.
        QCOMPARE(dialog.size(), QSize(420, 400));  // the starting layout
        const QFontMetrics metrics(dialog.list()->font());
        QVERIFY(dialog.list()->columnWidth(0) > metrics.horizontalAdvance("ApplicationMinimizeAndRestoreEvent"));
        QCOMPARE(dialog.list()->header()->sectionResizeMode(0), QHeaderView::Interactive);
        QVERIFY(dialog.minimumWidth() < dialog.maximumWidth());
        dialog.resize(900, 500);
        QCOMPARE(dialog.size(), QSize(900, 500));
        const QTreeWidgetItem* images = dialog.list()->topLevelItem(1);
        // The name and value cells carry a two-line tooltip, name then value, so a value cut off
        // in its column can still be read whole.
        QCOMPARE(images->toolTip(0), "Images\n" + longValue);
        QCOMPARE(images->toolTip(2), "Images\n" + longValue);

        // Renaming row 1 through the editor must widen column 0 again and rebuild the row's
        // tooltips with the new name.
        answerNextDialog([](ValueEditorDialog& editor) {
            editor.findChild<QLineEdit*>("EditName")->setText("EinNochViel_Viel_VielLaengererNameAlsDieAnderen");
        });
        dialog.list()->setCurrentItem(dialog.list()->topLevelItem(1));
        dialog.editSelected();
        QVERIFY(dialog.list()->columnWidth(0)
                > metrics.horizontalAdvance("EinNochViel_Viel_VielLaengererNameAlsDieAnderen"));
        QVERIFY(dialog.list()->topLevelItem(1)->toolTip(1).startsWith("EinNochViel_Viel_Viel"));
    }

    // Row "b" has an empty type, which the editor does not know.
    void editingARowWritesItBack()
    {
        test::ScriptedPrompter prompter;
        SystemVarsDialog dialog(kLang, prompter);
        TVarContainer vars = varsOf({{"a", "String", "1"}, {"b", "", "x"}});
        dialog.load(vars);
        dialog.list()->setCurrentItem(dialog.list()->topLevelItem(1));
        answerNextDialog([](ValueEditorDialog& editor) {
            // An unknown type leaves the type list without a selection and the value in the text field.
            QCOMPARE(editor.editedType(), QString());
            QCOMPARE(editor.editedValue(), QStringLiteral("x"));
            editor.findChild<QLineEdit*>(QStringLiteral("EditValue"))->setText(QStringLiteral("y"));
        });
        dialog.editSelected();
        // The edited row is updated in place: "b" keeps its empty type and gets the new value "y".
        QCOMPARE(rows(dialog), (QStringList{"a|String|1", "b||y"}));
        dialog.Store(vars);
        // The id is the row's position in the stored list, so "b" is id 1.
        QCOMPARE(vars.GetValueByID(1), (TVar{"b", "", "y"}));
    }

    // "ScriptTimeout" sorts after "m" when case is ignored, so this order holds whether the new
    // row is appended or sorted in. It also becomes the current item.
    void newValueIsAddedAndSelected()
    {
        test::ScriptedPrompter prompter;
        SystemVarsDialog dialog(kLang, prompter);
        dialog.load(varsOf({{"m", "String", "1"}}));
        answerNextDialog(
            [](ValueEditorDialog& editor) { editor.preset(QStringLiteral("ScriptTimeout"), "Integer", "60"); });
        dialog.addValue();
        QCOMPARE(rows(dialog), (QStringList{"m|String|1", "ScriptTimeout|Integer|60"}));
        QCOMPARE(dialog.list()->currentItem()->text(0), QStringLiteral("ScriptTimeout"));
    }

    // The first call has no selection and must not ask anything; the second is answered by the
    // empty answer queue; only the queued true lets the third call delete "a".
    void deletingAsksFirst()
    {
        test::ScriptedPrompter prompter;
        SystemVarsDialog dialog(kLang, prompter);
        TVarContainer vars = varsOf({{"a", "String", "1"}, {"b", "String", "2"}});
        dialog.load(vars);
        dialog.deleteSelected();  // nothing selected: nothing asked
        QVERIFY(prompter.questions.isEmpty());
        dialog.list()->setCurrentItem(dialog.list()->topLevelItem(0));
        dialog.deleteSelected();  // answered No
        QCOMPARE(prompter.questions.size(), 1);
        // This question text is fixed and does not go through the language lookup.
        QCOMPARE(prompter.questions[0].text,
                 QStringLiteral("Sind Sie sicher das Sie den ausgewählten Wert löschen möchten?"));
        prompter.yesNoAnswers.enqueue(true);
        dialog.deleteSelected();
        dialog.Store(vars);
        QCOMPARE(vars.entries(), (QList<TVar>{{"b", "String", "2"}}));
    }

    // The type is matched ignoring case and shown in the list's own spelling: "boolean" becomes
    // "Boolean" and "INTEGER" becomes "Integer". A Boolean value other than true or false leaves
    // the boolean list empty. An unknown type such as "Hidden" leaves no type selected and puts
    // the value in the text field.
    void valueEditorPresetsByType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("editedType");
        QTest::addColumn<QString>("editedValue");
        QTest::addColumn<bool>("booleanList");
        QTest::newRow("boolean true") << "boolean"
                                      << "true"
                                      << "Boolean"
                                      << "True" << true;
        QTest::newRow("boolean unknown value") << "Boolean"
                                               << "yes"
                                               << "Boolean"
                                               << "" << true;
        QTest::newRow("integer") << "INTEGER"
                                 << "60"
                                 << "Integer"
                                 << "60" << false;
        QTest::newRow("unknown type") << "Hidden"
                                      << "v"
                                      << ""
                                      << "v" << false;
    }
    // The editor is shown first because isVisible is only true for children of a shown window.
    // This lets the test check that exactly one of the boolean list and the text field is visible.
    void valueEditorPresetsByType()
    {
        QFETCH(QString, type);
        QFETCH(QString, value);
        QFETCH(bool, booleanList);
        test::ScriptedPrompter prompter;
        ValueEditorDialog editor(kLang, prompter);
        editor.preset(QStringLiteral("n"), type, value);
        editor.show();
        QTEST(editor.editedType(), "editedType");
        QTEST(editor.editedValue(), "editedValue");
        QCOMPARE(editor.findChild<QComboBox*>(QStringLiteral("ComboBoxBoolean"))->isVisible(), booleanList);
        QCOMPARE(editor.findChild<QLineEdit*>(QStringLiteral("EditValue"))->isVisible(), !booleanList);
    }

    // Switching from String to Integer clears "text" rather than carrying it over to a type it may
    // not fit.
    void changingTheTypeEmptiesTheValue()
    {
        test::ScriptedPrompter prompter;
        ValueEditorDialog editor(kLang, prompter);
        editor.preset(QStringLiteral("n"), QStringLiteral("String"), QStringLiteral("text"));
        editor.findChild<QComboBox*>(QStringLiteral("ComboBoxType"))->setCurrentText(QStringLiteral("Integer"));
        QCOMPARE(editor.editedValue(), QString());
    }

    // Typing "1a2-3 4" leaves "1234": every key that is not a digit is dropped, while editing keys
    // such as Backspace still act.
    void integerFieldTakesOnlyTypedDigits()
    {
        test::ScriptedPrompter prompter;
        ValueEditorDialog editor(kLang, prompter);
        editor.preset(QStringLiteral("n"), QStringLiteral("Integer"), QString());
        editor.show();
        auto* field = editor.findChild<QLineEdit*>(QStringLiteral("EditValue"));
        QTest::keyClicks(field, QStringLiteral("1a2-3 4"));
        QCOMPARE(field->text(), QStringLiteral("1234"));
        QTest::keyClick(field, Qt::Key_Backspace);  // editing keys still work
        QCOMPARE(field->text(), QStringLiteral("123"));
        field->setText(QStringLiteral("x9"));  // only typing is filtered; nothing checks the value
        QCOMPARE(editor.editedValue(), QStringLiteral("x9"));

        // Presetting the same editor as String lifts the digit filter on the same field, so the
        // filter follows the current type.
        editor.preset(QStringLiteral("n"), QStringLiteral("String"), QString());
        QTest::keyClicks(field, QStringLiteral("a1"));
        QCOMPARE(field->text(), QStringLiteral("a1"));
    }

    void folderChooserGivesADirectoryWithSlash()
    {
        test::ScriptedPrompter prompter;
        // The one queued path answers the first folder prompt; on the second click the queue is
        // empty and the prompt counts as cancelled.
        prompter.pathAnswers.enqueue(QStringLiteral("/home/foto/Bilder"));
        ValueEditorDialog editor(kLang, prompter);
        editor.preset(QStringLiteral("Images"), QStringLiteral("Directory"), QStringLiteral("/old/"));
        editor.show();
        auto* choose = editor.findChild<QPushButton*>(QStringLiteral("ButtonChooseFolder"));
        QVERIFY(choose->isVisible());
        choose->click();
        // A chosen folder gets a trailing slash: "/home/foto/Bilder" becomes "/home/foto/Bilder/".
        QCOMPARE(editor.editedValue(), QStringLiteral("/home/foto/Bilder/"));
        choose->click();  // cancelled: the value stays
        QCOMPARE(editor.editedValue(), QStringLiteral("/home/foto/Bilder/"));
    }
};

// A full QApplication is needed here, unlike the guiless tests, because the dialogs are widgets
// and answerNextDialog looks up the active modal widget.
QTEST_MAIN(SystemVarsDialogTest)
#include "test_system_vars_dialog.moc"

/*
 * A fixed-size dialog for editing actions. load reads every .evn file of a folder into m_actions
 * and lists each one by name; each list entry keeps its index into that vector. Selecting an entry
 * shows the action's description, the events bound to it and its code. Edits flow back into the
 * selected action with CR LF line ends, and m_showing keeps the filling of the editor from
 * counting as an edit. check passes the editor text to the injected checker and lists its
 * messages; a double click on a message jumps to the position it reports. accept closes the dialog
 * only after a passing check. New actions get a file name no other action or file uses, and
 * SaveAll writes every action and collects the failures.
 */
#include "actions/widgets/actions_editor.h"

#include "actions/event_names.h"
#include "actions/widgets/new_action_dialog.h"
#include "common/name_order.h"

#include <Qsci/qscilexerpascal.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace shutterhand {

namespace {

// The entry keeps its index into m_actions under this role, because sorting moves rows and a row
// number then no longer matches a vector position.
constexpr int kIndexRole = Qt::UserRole;

// Entries sort by the action's name in the user's locale.
class ActionItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Compares the shown names with compareNames, so the list follows the locale rather than
    // code-point order.
    bool operator<(const QTreeWidgetItem& other) const override { return compareNames(text(0), other.text(0)) < 0; }
};

// Sets the busy cursor for its scope and restores it on every exit, the early return in check
// included.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The code as the file keeps it: lines joined by CR LF.
QString joinedWithCrLf(QString text)
{
    // The text is normalised first: CR LF becomes LF, then a lone CR becomes LF, so that each
    // break is one LF before it is widened. For example, "a\rb\r\nc" becomes "a\nb\nc" and then
    // "a\r\nb\r\nc". Without the first step, CR LF would turn into CR CR LF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

// The code's font, 13 pixels high, in a fixed-pitch family ("Courier New" where it is installed, else
// the desktop's fixed font). The lexer hands QScintilla the font's point size, so the size is given in
// points for the resolution of the device it is drawn on: a size in pixels would arrive as -1 points.
QFont codeFont(const QPaintDevice& device)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (QFontDatabase::hasFamily(QStringLiteral("Courier New")))
        font.setFamily(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    constexpr double kCodePixels = 13.0;
    // At 96 logical dpi this gives 13 × 72 / 96 = 9.75 points.
    font.setPointSizeF(kCodePixels * 72.0 / device.logicalDpiY());
    return font;
}

QsciLexerPascal* makeLexer(QObject* parent, const QFont& font)
{
    auto* lexer = new QsciLexerPascal(parent);
    lexer->setDefaultFont(font);
    lexer->setFont(font);
    lexer->setColor(Qt::black, QsciLexerPascal::Default);
    lexer->setColor(Qt::black, QsciLexerPascal::Identifier);
    lexer->setColor(QColor(0, 0, 255), QsciLexerPascal::Keyword);
    for (int comment : {QsciLexerPascal::Comment, QsciLexerPascal::CommentParenthesis, QsciLexerPascal::CommentLine})
        lexer->setColor(QColor(0, 0, 128), comment);
    for (int text : {QsciLexerPascal::SingleQuotedString, QsciLexerPascal::Character, QsciLexerPascal::UnclosedString})
        lexer->setColor(QColor(0, 128, 0), text);
    lexer->setColor(QColor(0, 128, 128), QsciLexerPascal::Asm);
    return lexer;
}

}  // namespace

ActionsEditor::ActionsEditor(const LangText& lang, ScriptCheck check, QWidget* parent)
    : QDialog(parent)
    , m_lang(lang)
    , m_check(std::move(check))
{
    setObjectName(QStringLiteral("ActionsEditor"));
    setWindowTitle(lang(15));
    setFixedSize(820, 560);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("ListViewAktionen"));
    m_list->setHeaderLabels({lang(15)});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Because sorting is on, entries take their place by name as they are added, so a row's
    // position says nothing about its index in m_actions.
    m_list->setSortingEnabled(true);
    m_list->sortByColumn(0, Qt::AscendingOrder);
    m_list->header()->setSectionsClickable(false);
    m_list->setFixedWidth(200);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &ActionsEditor::showSelected);

    auto* descriptionHeading = new QLabel(lang(58), this);
    QFont bold = descriptionHeading->font();
    bold.setBold(true);
    descriptionHeading->setFont(bold);
    m_description = new QLabel(this);
    m_description->setObjectName(QStringLiteral("LabelBeschreibung"));
    m_description->setWordWrap(true);
    m_bound = new QLabel(this);
    m_bound->setObjectName(QStringLiteral("LabelEreignisse"));
    m_bound->setWordWrap(true);
    m_bound->setStyleSheet(QStringLiteral("color: #505050;"));

    m_editor = new QsciScintilla(this);
    m_editor->setObjectName(QStringLiteral("CodeEditor"));
    // UTF-8 mode keeps non-ASCII characters intact through setText and text.
    m_editor->setUtf8(true);
    // Line breaks typed into the editor are CR LF, the same form joinedWithCrLf stores.
    m_editor->setEolMode(QsciScintilla::EolWindows);
    m_editor->setLexer(makeLexer(m_editor, codeFont(*m_editor)));
    m_editor->setMarginType(0, QsciScintilla::NumberMargin);
    m_editor->setMarginLineNumbers(0, true);
    m_editor->setMarginWidth(0, QStringLiteral("0000"));  // three digits and a little room
    m_editor->setAutoIndent(true);
    m_editor->setTabWidth(2);
    connect(m_editor, &QsciScintilla::textChanged, this, &ActionsEditor::codeEdited);

    m_errorPanel = new QGroupBox(lang(59), this);
    m_errorPanel->setObjectName(QStringLiteral("PanelFehler"));
    m_errors = new QListWidget(m_errorPanel);
    m_errors->setObjectName(QStringLiteral("ListBoxFehler"));
    auto* errorLayout = new QVBoxLayout(m_errorPanel);
    errorLayout->addWidget(m_errors);
    connect(m_errors, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { jumpToMessage(item->text()); });

    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->addWidget(m_editor);
    m_splitter->addWidget(m_errorPanel);
    m_splitter->setStretchFactor(0, 3);
    m_splitter->setStretchFactor(1, 1);
    // The panel starts hidden. errorPanelVisible reads the hidden state as the outcome of the last
    // check, and accept depends on it.
    m_errorPanel->hide();

    auto* right = new QVBoxLayout;
    right->addWidget(descriptionHeading);
    right->addWidget(m_description);
    right->addWidget(m_bound);
    right->addWidget(m_splitter, 1);

    auto* columns = new QHBoxLayout;
    columns->addWidget(m_list);
    columns->addLayout(right, 1);

    auto* checkButton = new QPushButton(lang(60), this);
    checkButton->setObjectName(QStringLiteral("ButtonCheck"));
    auto* newButton = new QPushButton(lang(87), this);
    newButton->setObjectName(QStringLiteral("ButtonNeu"));
    auto* ok = new QPushButton(lang(61), this);
    ok->setObjectName(QStringLiteral("ButtonOK"));
    auto* cancel = new QPushButton(lang(62), this);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    connect(checkButton, &QPushButton::clicked, this, &ActionsEditor::check);
    connect(newButton, &QPushButton::clicked, this, &ActionsEditor::createAction);
    connect(ok, &QPushButton::clicked, this, &ActionsEditor::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(checkButton);
    buttons->addWidget(newButton);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);
}

ActionsEditor::~ActionsEditor() = default;

// Replaces all earlier state. Returns one line per file that could not be opened or parsed; those
// files are left out of the list.
QStringList ActionsEditor::load(const QString& eventsDir, const TVarContainer& vars)
{
    // The trailing slash lets file names be appended directly, as in SetFileName and addNewAction.
    m_eventsDir = eventsDir.endsWith(u'/') ? eventsDir : eventsDir + u'/';
    // A copy of the bindings, so later changes to the caller's variables do not appear here.
    m_bindings = vars;
    m_list->clear();
    m_actions.clear();

    QStringList unreadable;
    const QFileInfoList files
        = QDir(m_eventsDir).entryInfoList({QStringLiteral("*.evn")}, QDir::Files, QDir::Name);  // any letter case
    for (const QFileInfo& file : files) {
        QFile input(file.absoluteFilePath());
        if (!input.open(QIODevice::ReadOnly)) {
            unreadable.append(file.fileName() + QStringLiteral(": ") + input.errorString());
            continue;
        }
        TPhotoEvent action;
        const TPhotoEvent::ReadResult read = action.LoadFromBytes(input.readAll());
        if (!read.ok()) {
            unreadable.append(file.fileName() + QStringLiteral(": ") + read.error);
            continue;
        }
        action.SetFileName(m_eventsDir + file.fileName());
        m_actions.push_back(action);
        // The index is taken after push_back, so it is the new element's position.
        addListEntry(static_cast<int>(m_actions.size()) - 1);
    }
    // Selects the first row in sorted order, which need not be the first file read.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    // Called even when the list is empty, so the description, bindings and editor are cleared.
    showSelected();
    return unreadable;
}

void ActionsEditor::addListEntry(int index)
{
    auto* item = new ActionItem(QStringList{m_actions.at(static_cast<size_t>(index)).Name});
    item->setData(0, kIndexRole, index);
    m_list->addTopLevelItem(item);
}

int ActionsEditor::selectedIndex() const
{
    const QTreeWidgetItem* item = m_list->currentItem();
    // Gives -1 when the current item is not selected, so a stale current item shows nothing and
    // takes no edits.
    return item && item->isSelected() ? item->data(0, kIndexRole).toInt() : -1;
}

void ActionsEditor::selectAction(int index)
{
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        // Searches by the stored index, since after sorting row i need not hold action i.
        if (m_list->topLevelItem(i)->data(0, kIndexRole).toInt() == index)
            m_list->setCurrentItem(m_list->topLevelItem(i));
    }
}

void ActionsEditor::showSelected()
{
    const int index = selectedIndex();
    // While setText or clear fire textChanged, codeEdited returns early. Otherwise merely showing
    // an action would write its code back through joinedWithCrLf.
    m_showing = true;
    if (index < 0) {
        m_description->clear();
        m_bound->clear();
        m_editor->clear();
    } else {
        const TPhotoEvent& action = m_actions.at(static_cast<size_t>(index));
        m_description->setText(action.Description);
        m_bound->setText(boundEventsText(action));
        m_editor->setText(action.Code);
    }
    m_showing = false;
}

QString ActionsEditor::boundEventsText(const TPhotoEvent& action) const
{
    const QString fileName = QFileInfo(action.FileName).fileName();
    QStringList bound;
    for (const QString& event : events::all()) {
        QString binding = m_bindings.GetValueByName(event);
        // replace changes binding in place. Backslashes become slashes, and the value must then
        // equal the bare file name with the same letter case, so a binding that keeps a folder
        // part never matches.
        if (binding.replace(u'\\', u'/') == fileName)
            bound.append(event);
    }
    return bound.isEmpty() ? QStringLiteral("An kein Ereignis gebunden.")
                           : QStringLiteral("Gebunden an: ") + bound.join(QStringLiteral(", "));
}

void ActionsEditor::codeEdited()
{
    if (m_showing)
        return;
    const int index = selectedIndex();
    // Stored with CR LF line ends, whatever line ends the editor text has.
    if (index >= 0)
        m_actions.at(static_cast<size_t>(index)).Code = joinedWithCrLf(m_editor->text());
}

bool ActionsEditor::errorPanelVisible() const { return !m_errorPanel->isHidden(); }

void ActionsEditor::check()
{
    WaitCursor wait;
    // The checker judges the code as a firing would compile it; $DeviceName and $Filename get their
    // values only when an event fires.
    QStringList messages;
    // The checker gets the raw editor text, not the stored CR LF form.
    if (m_check(m_editor->text(), messages)) {
        m_errorPanel->hide();
        return;
    }
    // Old messages are replaced only when the check fails; a passing check just hides the panel.
    m_errors->clear();
    m_errors->addItems(messages);
    m_errorPanel->show();
}

void ActionsEditor::accept()
{
    // Only the code in the editor, that of the selected action, is checked before the dialog
    // closes.
    check();
    if (!errorPanelVisible())
        QDialog::accept();
}

void ActionsEditor::jumpToMessage(const QString& line)
{
    // "[Error] (3:7): ..." points at row 3, column 7. A line without such a position is not a jump target.
    static const QRegularExpression position(QStringLiteral(R"(\(\s*(\d+)\s*:\s*(\d+)\s*\))"));
    const QRegularExpressionMatch match = position.match(line.trimmed());
    if (!match.hasMatch())
        return;
    // Positions in messages count from 1 and the editor counts from 0, so "(3:7)" gives row 2,
    // column 6.
    const int row = match.captured(1).toInt() - 1;
    const int column = match.captured(2).toInt() - 1;
    // Rows past the end and values of 0 are ignored; the column is not compared with the line's
    // length.
    if (row < 0 || column < 0 || row >= m_editor->lines())
        return;
    m_editor->setCursorPosition(row, column);
    // The selection spans the word at that position; where there is no word, its length is 0 and
    // only the cursor moves.
    const int length = m_editor->wordAtLineIndex(row, column).size();
    m_editor->setSelection(row, column, row, column + length);
    m_editor->setFocus();
}

QStringList ActionsEditor::SaveAll() const
{
    WaitCursor wait;
    QStringList failures;
    // Every action is written, unchanged ones included, and one failure does not stop the rest.
    for (const TPhotoEvent& action : m_actions) {
        const FileResult written = action.WriteToFile();
        if (!written.ok())
            failures.append(written.error);
    }
    return failures;
}

QString ActionsEditor::fileNameFor(const QString& eventsDir, const QString& name, const QStringList& taken)
{
    QString base;
    // Umlauts and ß are spelled out; ASCII letters, digits, '-' and '_' are kept; every other
    // character becomes '_'. For example, "Bild löschen!" gives "Bild_loeschen_".
    for (const QChar c : name.trimmed()) {
        if (c == u'ä')
            base += QStringLiteral("ae");
        else if (c == u'ö')
            base += QStringLiteral("oe");
        else if (c == u'ü')
            base += QStringLiteral("ue");
        else if (c == u'Ä')
            base += QStringLiteral("Ae");
        else if (c == u'Ö')
            base += QStringLiteral("Oe");
        else if (c == u'Ü')
            base += QStringLiteral("Ue");
        else if (c == u'ß')
            base += QStringLiteral("ss");
        else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-'
                 || c == u'_')
            base += c;
        else
            base += u'_';
    }
    // A name of nothing but spaces leaves base empty.
    if (base.isEmpty())
        base = QStringLiteral("Aktion");
    // A name is free when no file has it and no new action that is still unsaved claims it; letter case
    // does not make names different, since the folder's actions are found in any case.
    const auto used = [&](const QString& candidate) {
        return taken.contains(candidate, Qt::CaseInsensitive)
            || !QDir(eventsDir).entryList({candidate}, QDir::Files | QDir::Hidden | QDir::System).isEmpty();
    };
    QString candidate = base + QStringLiteral(".evn");
    // Numbering starts at 2: "Foto.evn", then "Foto_2.evn", "Foto_3.evn".
    for (int n = 2; used(candidate); ++n)
        candidate = base + u'_' + QString::number(n) + QStringLiteral(".evn");
    return candidate;
}

void ActionsEditor::addNewAction(const QString& name, const QString& description)
{
    // taken includes new actions not yet written, so two new actions with the same name still get
    // different files.
    QStringList taken;
    for (const TPhotoEvent& action : m_actions)
        taken.append(QFileInfo(action.FileName).fileName());
    TPhotoEvent action;
    action.Name = name;
    action.Description = description;
    // A new action starts as an empty program whose lines are already joined with CR LF.
    action.Code = QStringLiteral("begin\r\n\r\nend.");
    action.SetFileName(m_eventsDir + fileNameFor(m_eventsDir, name, taken));
    m_actions.push_back(action);
    const int index = static_cast<int>(m_actions.size()) - 1;
    addListEntry(index);
    // Making the entry current fires itemSelectionChanged, which shows the new action through
    // showSelected.
    selectAction(index);
}

void ActionsEditor::createAction()
{
    NewActionDialog dialog(m_lang, this);
    // A cancelled dialog adds nothing.
    if (dialog.exec() == QDialog::Accepted)
        addNewAction(dialog.name(), dialog.description());
}

}  // namespace shutterhand

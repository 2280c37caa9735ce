/*
 * Shows the system variables in a sorted, read-only three-column list that changes only through
 * the value editor. load turns every variable into a row except those of type Hidden, which wait
 * unchanged in m_hidden; Boolean values are shown as True or False. Store rebuilds the container
 * from the rows in their current order, turning True and False back into 1 and 0, and then appends
 * the hidden variables. The Edit and Delete entries are enabled only while a row is selected.
 */
#include "config/widgets/system_vars_dialog.h"

#include "common/legacy_text.h"
#include "common/name_order.h"
#include "config/widgets/value_editor_dialog.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace shutterhand {

namespace {

// Rows sort by name in the order of the user's locale.
class VarItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Compares only the name column, whatever column is sorted. Qt uses this operator when it
    // sorts, so rows follow the locale's name order and not plain code-point order.
    bool operator<(const QTreeWidgetItem& other) const override { return compareNames(text(0), other.text(0)) < 0; }
};

// The wait cursor for the lifetime of the object.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

// Example: a Boolean with Value "1" shows "True"; any value that isTrueValue rejects shows
// "False", which Store later writes back as "0".
QString SystemVarsDialog::shownValue(const TVar& var)
{
    if (hasVarType(var, vartype::Boolean))
        return isTrueValue(var.Value) ? QStringLiteral("True") : QStringLiteral("False");
    return var.Value;
}

SystemVarsDialog::SystemVarsDialog(const LangText& lang, Prompter& prompter, QWidget* parent)
    : QDialog(parent)
    , m_lang(lang)
    , m_prompter(prompter)
{
    setObjectName(QStringLiteral("SystemVarsDialog"));
    setWindowTitle(lang(78));
    // The starting size; names and values can be longer than its columns, so the dialog and the columns
    // can be made wider, and every row tells its whole name and value as a tool tip.
    resize(420, 400);
    setSizeGripEnabled(true);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("ListViewVars"));
    m_list->setHeaderLabels({lang(41), lang(80), lang(42)});
    m_list->setColumnWidth(0, 100);
    m_list->setColumnWidth(1, 60);
    m_list->setColumnWidth(2, 195);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The header cannot be clicked, so the order stays ascending by name.
    m_list->setSortingEnabled(true);
    m_list->sortByColumn(0, Qt::AscendingOrder);
    m_list->header()->setSortIndicatorShown(false);
    m_list->header()->setSectionsClickable(false);
    m_list->header()->setSectionResizeMode(QHeaderView::Interactive);
    m_list->header()->setStretchLastSection(true);

    m_edit = new QAction(lang(81), this);
    m_edit->setObjectName(QStringLiteral("ActionEdit"));
    m_new = new QAction(lang(82), this);
    m_new->setObjectName(QStringLiteral("ActionNew"));
    m_delete = new QAction(lang(83), this);
    m_delete->setObjectName(QStringLiteral("ActionDelete"));
    QFont bold = m_edit->font();
    bold.setBold(true);
    m_edit->setFont(bold);  // the default entry
    // ActionsContextMenu turns the three actions added below into the list's right-click menu.
    m_list->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_list->addActions({m_edit, m_new, m_delete});
    connect(m_edit, &QAction::triggered, this, &SystemVarsDialog::editSelected);
    connect(m_new, &QAction::triggered, this, &SystemVarsDialog::addValue);
    connect(m_delete, &QAction::triggered, this, &SystemVarsDialog::deleteSelected);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &SystemVarsDialog::editSelected);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &SystemVarsDialog::updateActions);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(lang(61), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ButtonOK"));
    ok->setDefault(true);
    buttons->addButton(lang(62), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("ButtonCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(lang(79), this));
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    // Nothing is selected yet, so Edit and Delete start disabled.
    updateActions();
}

QTreeWidgetItem* SystemVarsDialog::addRow(const QString& name, const QString& type, const QString& value)
{
    auto* item = new VarItem;
    setRow(item, name, type, value);
    m_list->addTopLevelItem(item);
    return item;
}

void SystemVarsDialog::setRow(QTreeWidgetItem* row, const QString& name, const QString& type, const QString& value)
{
    row->setText(0, name);
    row->setText(1, type);
    row->setText(2, value);
    // Example: name "Foo" with value "x" gives the tip "Foo", a line break, then "x"; an empty
    // value gives just "Foo".
    const QString tip = value.isEmpty() ? name : name + u'\n' + value;
    for (int column = 0; column < 3; ++column)
        row->setToolTip(column, tip);
}

void SystemVarsDialog::fitNameColumn()
{
    // The name and type columns as wide as their longest entry, never narrower than in the starting
    // layout; the value column takes the rest.
    constexpr int kStartingWidths[] = {100, 60};
    for (int column = 0; column < 2; ++column) {
        m_list->resizeColumnToContents(column);
        m_list->setColumnWidth(column, std::max(kStartingWidths[column], m_list->columnWidth(column)));
    }
}

void SystemVarsDialog::load(const TVarContainer& vars)
{
    WaitCursor wait;
    m_list->clear();
    // Both lists are emptied first, so a second load replaces the contents instead of adding to
    // them.
    m_hidden.clear();
    for (const TVar& var : vars.entries()) {
        if (hasVarType(var, vartype::Hidden))
            m_hidden.append(var);
        else
            addRow(var.Name, var.VarType, shownValue(var));
    }
    fitNameColumn();
    updateActions();
}

bool SystemVarsDialog::Fill(const TVarContainer& vars)
{
    load(vars);
    return exec() == QDialog::Accepted;
}

void SystemVarsDialog::Store(TVarContainer& vars) const
{
    // Clearing first means the container's order becomes the rows' order followed by the hidden
    // variables. Rows sharing a name, ignoring ASCII case, collapse into one entry at the first
    // row's place, holding the later row's type and value.
    vars.Clear();
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = m_list->topLevelItem(i);
        const QString name = row->text(0);
        const QString type = row->text(1);
        const QString value = row->text(2);
        // Example: a Boolean row showing "true" in any case stores "1"; any other text stores "0".
        if (equalsIgnoringAsciiCase(type, vartype::Boolean))
            vars.InitValueByName(name, type,
                                 value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ? QStringLiteral("1")
                                                                                                : QStringLiteral("0"));
        else
            vars.InitValueByName(name, type, value);
    }
    // Hidden variables are written back with the type spelled exactly as vartype::Hidden, whatever
    // case they were read with.
    for (const TVar& hidden : m_hidden)
        vars.InitValueByName(hidden.Name, vartype::Hidden, hidden.Value);
}

void SystemVarsDialog::editSelected()
{
    QTreeWidgetItem* row = m_list->currentItem();
    // A row can be current without being selected, so both are required before editing.
    if (!row || !row->isSelected())
        return;
    ValueEditorDialog editor(m_lang, m_prompter, this);
    if (!editor.Edit(row->text(0), row->text(1), row->text(2)))
        return;
    setRow(row, editor.editedName(), editor.editedType(), editor.editedValue());
    // The edit may have renamed the row; sorting again moves it to its place by name.
    m_list->sortItems(0, Qt::AscendingOrder);
    fitNameColumn();
}

void SystemVarsDialog::addValue()
{
    ValueEditorDialog editor(m_lang, m_prompter, this);
    if (!editor.Edit(QString(), QString(), QString()))
        return;
    WaitCursor wait;
    QTreeWidgetItem* row = addRow(editor.editedName(), editor.editedType(), editor.editedValue());
    fitNameColumn();
    // Selecting and scrolling to the new row shows the user where sorting placed it.
    m_list->setCurrentItem(row);
    m_list->scrollToItem(row);
}

void SystemVarsDialog::deleteSelected()
{
    QTreeWidgetItem* row = m_list->currentItem();
    if (!row || !row->isSelected())
        return;
    if (!m_prompter.askYesNo(Prompter::Icon::Question,
                             QStringLiteral("Sind Sie sicher das Sie den ausgewählten Wert löschen möchten?")))
        return;
    delete row;
    // The deleted row took the selection with it, so the actions must be disabled again.
    updateActions();
}

void SystemVarsDialog::updateActions()
{
    const bool selected = !m_list->selectedItems().isEmpty();
    m_edit->setEnabled(selected);
    m_delete->setEnabled(selected);
}

}  // namespace shutterhand

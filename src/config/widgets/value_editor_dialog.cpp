/*
 * A modal editor for one variable's name, type and value, whose value input follows the chosen
 * type. A Boolean gets a False/True list; every other type gets a text field, with a folder button
 * added for Directory and typing limited to digits for Integer. preset fills the inputs while
 * m_presetting stops onTypeChanged from clearing the value. Afterwards each change of type by the
 * user clears the text and switches the visible input. The edited getters read the inputs back and
 * return empty strings where nothing is selected.
 */
#include "config/widgets/value_editor_dialog.h"

#include "common/legacy_text.h"
#include "config/system_config.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

namespace shutterhand {

namespace {

bool isType(const QString& type, const QString& label) { return equalsIgnoringAsciiCase(type, label); }

}  // namespace

const QStringList& ValueEditorDialog::typeNames()
{
    static const QStringList names{vartype::Boolean, vartype::Directory, vartype::Event, vartype::String,
                                   vartype::Integer};
    return names;
}

ValueEditorDialog::ValueEditorDialog(const LangText& lang, Prompter& prompter, QWidget* parent)
    : QDialog(parent)
    , m_prompter(prompter)
{
    setObjectName(QStringLiteral("ValueEditorDialog"));
    setWindowTitle(lang(84));

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("EditName"));
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("ComboBoxType"));
    m_type->addItems(typeNames());
    // Index -1 leaves no type selected, so editedType stays empty until the user picks one.
    m_type->setCurrentIndex(-1);

    // The two value inputs share one place; exactly one of them is visible.
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("EditValue"));
    // The filter lets eventFilter see key presses before the text field handles them.
    m_text->installEventFilter(this);
    m_chooseFolder = new QPushButton(QStringLiteral("..."), this);
    m_chooseFolder->setObjectName(QStringLiteral("ButtonChooseFolder"));
    m_chooseFolder->setFixedWidth(30);
    m_boolean = new QComboBox(this);
    m_boolean->setObjectName(QStringLiteral("ComboBoxBoolean"));
    m_boolean->addItems({QStringLiteral("False"), QStringLiteral("True")});
    m_boolean->setCurrentIndex(-1);

    auto* textRow = new QWidget(this);
    auto* textLayout = new QHBoxLayout(textRow);
    textLayout->setContentsMargins(0, 0, 0, 0);
    textLayout->addWidget(m_text);
    textLayout->addWidget(m_chooseFolder);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(lang(41) + u':', this), 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(new QLabel(lang(80) + u':', this), 1, 0);
    grid->addWidget(m_type, 1, 1);
    grid->addWidget(new QLabel(lang(42) + u':', this), 2, 0);
    grid->addWidget(textRow, 2, 1);
    // Both inputs share one grid cell; showInputFor keeps exactly one of them visible.
    grid->addWidget(m_boolean, 2, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(lang(61), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ButtonOK"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(lang(62), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    setMinimumWidth(380);

    connect(m_type, &QComboBox::currentIndexChanged, this, &ValueEditorDialog::onTypeChanged);
    connect(m_chooseFolder, &QPushButton::clicked, this, &ValueEditorDialog::chooseFolder);
    showInputFor(QString());
}

void ValueEditorDialog::preset(const QString& name, const QString& type, const QString& value)
{
    m_presetting = true;
    m_name->setText(name);
    int index = -1;
    // Matching ignores ASCII case, so "boolean" selects "Boolean"; a type that is not in the list
    // leaves index -1, and the text field is shown.
    for (int i = 0; i < typeNames().size(); ++i) {
        if (isType(type, typeNames().at(i)))
            index = i;
    }
    m_type->setCurrentIndex(index);
    // The index change above is ignored by onTypeChanged while presetting, so the input is
    // switched here instead.
    showInputFor(type);
    // The value must equal "False" or "True" ignoring case. Any other value, such as "1", leaves
    // no selection, and editedValue then returns an empty string.
    if (isType(editedType(), vartype::Boolean)) {
        m_boolean->setCurrentIndex(-1);
        for (int i = 0; i < m_boolean->count(); ++i) {
            if (equalsIgnoringAsciiCase(m_boolean->itemText(i), value))
                m_boolean->setCurrentIndex(i);
        }
    } else {
        m_text->setText(value);
    }
    m_presetting = false;
}

bool ValueEditorDialog::Edit(const QString& name, const QString& type, const QString& value)
{
    preset(name, type, value);
    return exec() == QDialog::Accepted;
}

QString ValueEditorDialog::editedName() const { return m_name->text(); }

QString ValueEditorDialog::editedType() const { return m_type->currentIndex() < 0 ? QString() : m_type->currentText(); }

QString ValueEditorDialog::editedValue() const
{
    if (isType(editedType(), vartype::Boolean))
        return m_boolean->currentIndex() < 0 ? QString() : m_boolean->currentText();
    return m_text->text();
}

void ValueEditorDialog::showInputFor(const QString& type)
{
    const bool boolean = isType(type, vartype::Boolean);
    m_boolean->setVisible(boolean);
    m_text->parentWidget()->setVisible(!boolean);
    m_chooseFolder->setVisible(isType(type, vartype::Directory));
}

void ValueEditorDialog::onTypeChanged()
{
    if (m_presetting)
        return;
    // Only the text field is cleared, so typed text does not carry over to the new type; the
    // True/False list keeps its selection.
    m_text->clear();
    showInputFor(editedType());
}

void ValueEditorDialog::chooseFolder()
{
    // The current text is the starting folder; an empty answer means the user cancelled.
    QString folder = m_prompter.askDirectory(windowTitle(), m_text->text());
    if (folder.isEmpty())
        return;
    // Named directories end with "/": file names are appended to them directly.
    if (!folder.endsWith(u'/'))
        folder += u'/';
    m_text->setText(folder);
}

bool ValueEditorDialog::eventFilter(QObject* watched, QEvent* event)
{
    // An "Integer" value takes only the digits 0 to 9 as typed characters. Editing keys (Backspace,
    // Delete, the arrows) stay usable so that a typo can be corrected.
    if (watched == m_text && event->type() == QEvent::KeyPress && isType(editedType(), vartype::Integer)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        const bool printable = !text.isEmpty() && text.at(0).isPrint();
        // Example: "7" passes; "a" or "-" is consumed here. Backspace and the arrows carry no
        // printable text, so they pass.
        if (printable && !(text.size() == 1 && text.at(0) >= u'0' && text.at(0) <= u'9'))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace shutterhand

/*
 * Builds the small form that asks for a new action's name and description, which the caller reads
 * through name() and description() once the dialog is accepted. The OK button starts disabled and
 * is enabled only while the name field holds a character other than blanks.
 */
#include "actions/widgets/new_action_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace shutterhand {

NewActionDialog::NewActionDialog(const LangText& lang, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("NewActionDialog"));
    setWindowTitle(lang(88));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("EditName"));
    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(QStringLiteral("EditBeschreibung"));
    m_description->setFixedHeight(70);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(lang(61), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    // The name field starts empty, so OK starts disabled; the textChanged handler below is the
    // only thing that enables it.
    ok->setEnabled(false);
    buttons->addButton(lang(62), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // An action needs a name: the list shows it.
    connect(m_name, &QLineEdit::textChanged, ok,
            [ok](const QString& text) { ok->setEnabled(!text.trimmed().isEmpty()); });

    auto* form = new QFormLayout(this);
    form->addRow(lang(41) + u':', m_name);
    form->addRow(lang(58), m_description);
    form->addRow(buttons);
    setMinimumWidth(380);
}

// Trimmed, matching the test that enables OK: a name of only spaces never enables it, and blanks
// around a name are not kept.
QString NewActionDialog::name() const { return m_name->text().trimmed(); }

// Returned as typed, line breaks included; unlike the name it may be empty.
QString NewActionDialog::description() const { return m_description->toPlainText(); }

}  // namespace shutterhand

/*
 * Builds the fixed-size proxy dialog of host, port, user name and password; Fill loads the fields
 * from UpdateSettings and Store writes them back unchanged. The port is a spin box, but the text
 * as stored is kept unless the user changes the number after Fill, so a port text the spin box
 * cannot show survives a round trip.
 */
#include "update/widgets/network_settings_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace shutterhand {

NetworkSettingsDialog::NetworkSettingsDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("NetworkSettingsDialog"));
    setWindowTitle(QStringLiteral("Einstellungen"));

    m_proxy = new QLineEdit(this);
    m_proxy->setObjectName(QStringLiteral("EditProxy"));
    m_port = new QSpinBox(this);
    m_port->setObjectName(QStringLiteral("SpinEditPort"));
    // The port field has no limits of its own; a port the proxy cannot have shows when it is used.
    m_port->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    m_port->setMinimumWidth(80);
    m_username = new QLineEdit(this);
    m_username->setObjectName(QStringLiteral("EditUsername"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("EditPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 63;"));  // every character as "?"

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Proxyserver:"), this), 0, 0);
    grid->addWidget(m_proxy, 0, 1);
    grid->addWidget(m_port, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Username:"), this), 1, 0);
    grid->addWidget(m_username, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Passwort:"), this), 2, 0);
    grid->addWidget(m_password, 2, 1, 1, 2);
    grid->setColumnMinimumWidth(1, 200);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ButtonOk"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Fill's setValue can emit this signal too, which is why Fill clears the flag after setting
    // the value.
    connect(m_port, &QSpinBox::valueChanged, this, [this] { m_portEdited = true; });
}

void NetworkSettingsDialog::Fill(const UpdateSettings& settings)
{
    m_proxy->setText(settings.ProxyServer);
    // Text that is not a number shows as 0: "abc" gives 0 here while m_portText still holds "abc";
    // " 8080 " shows as 8080.
    m_port->setValue(settings.ProxyPort.trimmed().toInt());
    m_portText = settings.ProxyPort;
    // Must follow setValue, whose valueChanged would otherwise mark the port as edited before the
    // user touched it.
    m_portEdited = false;
    m_username->setText(settings.ProxyUsername);
    m_password->setText(settings.ProxyPassword);
}

void NetworkSettingsDialog::Store(UpdateSettings& settings) const
{
    settings.ProxyServer = m_proxy->text();
    // Any change counts, even one undone: a stored " 8080" changed to 8081 and back to 8080 is
    // written as "8080".
    settings.ProxyPort = m_portEdited ? m_port->text() : m_portText;
    settings.ProxyUsername = m_username->text();
    settings.ProxyPassword = m_password->text();
}

}  // namespace shutterhand

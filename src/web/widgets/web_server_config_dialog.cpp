/*
 * Builds a modal two-page dialog. The first page makes server bindings from an IP combo and a port
 * combo, lists the guest addresses of every binding, and shows a QR code of the address currently
 * chosen there. The second page edits the FTP account. load() fills every widget from a
 * WebServerSettings, and settings() reads them back unchanged. Each change to the bindings calls
 * updateGuestAddresses, which rebuilds the guest list. Choosing a guest address feeds the QR view
 * through a signal. The "<--" and "-->" buttons are enabled only while their input is complete.
 */
#include "web/widgets/web_server_config_dialog.h"

#include "web/gallery_addresses.h"
#include "web/web_files.h"
#include "web/widgets/qr_code_view.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace shutterhand {

namespace {

// The caption numbers of the language table.
enum Caption {
    // Each value is passed to m_lang to get the caption shown in the dialog, so it must match an
    // entry of the language table.
    kTitle = 86,
    kPageServer = 63,
    kPageFtp = 69,
    kBindings = 64,
    kAddresses = 65,
    kPorts = 66,
    kRefresh = 67,
    kSeconds = 68,
    kOk = 61,
    kCancel = 62,
    kFtpAccount = 70,
    kFtpHost = 71,
    kFtpPort = 72,
    kFtpUsername = 73,
    kFtpPassword = 74,
    kFtpDir = 75,
    kGuestAddresses = 100,
};

// Creates a label with an object name set, so findChild can find it by that name.
QLabel* label(const QString& objectName, const QString& text, QWidget* parent)
{
    auto* result = new QLabel(text, parent);
    result->setObjectName(objectName);
    return result;
}

QLineEdit* lineEdit(const QString& objectName, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    return edit;
}

}  // namespace

// m_lang is kept by value and m_prompter by reference, so the prompter must outlive the dialog.
WebServerConfigDialog::WebServerConfigDialog(const LangText& lang, Prompter& prompter, QWidget* parent)
    : QDialog(parent)
    , m_lang(lang)
    , m_prompter(prompter)
{
    setObjectName(QStringLiteral("WebServerConfigDialog"));
    setWindowTitle(m_lang(kTitle));
    setModal(true);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl"));

    // First page: bindings, the lists they are made of, the refresh time and the guests' addresses.
    auto* serverPage = new QWidget(m_tabs);
    serverPage->setObjectName(QStringLiteral("TabSheetWebserver"));
    m_bindings = new QListWidget(serverPage);
    m_bindings->setObjectName(QStringLiteral("ListBoxBindings"));
    m_bindings->setSelectionMode(QAbstractItemView::SingleSelection);
    m_ips = new QComboBox(serverPage);
    m_ips->setObjectName(QStringLiteral("ComboBoxIP"));
    m_ports = new QComboBox(serverPage);
    m_ports->setObjectName(QStringLiteral("ComboBoxPorts"));
    m_in = new QToolButton(serverPage);
    m_in->setObjectName(QStringLiteral("SpeedButtonIn"));
    m_in->setText(QStringLiteral("<--"));
    m_out = new QToolButton(serverPage);
    m_out->setObjectName(QStringLiteral("SpeedButtonOut"));
    m_out->setText(QStringLiteral("-->"));
    // Both buttons start disabled. updateInButton and updateOutButton enable them once a complete
    // choice or a selected binding exists.
    m_in->setEnabled(false);
    m_out->setEnabled(false);
    m_refresh = lineEdit(QStringLiteral("SpinEditRefresh"), serverPage);
    m_guestAddresses = new QListWidget(serverPage);
    m_guestAddresses->setObjectName(QStringLiteral("ListGuestAddresses"));
    m_qrCode = new QrCodeView(serverPage);
    m_qrCode->setObjectName(QStringLiteral("GuestQrCode"));

    // Stretches above and below keep the two arrow buttons centred between the bindings list and
    // the choice column.
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_in);
    buttons->addWidget(m_out);
    buttons->addStretch();
    auto* choices = new QVBoxLayout;
    choices->addWidget(label(QStringLiteral("LabelAddresses"), m_lang(kAddresses), serverPage));
    choices->addWidget(m_ips);
    choices->addWidget(label(QStringLiteral("LabelPorts"), m_lang(kPorts), serverPage));
    choices->addWidget(m_ports);
    choices->addStretch();
    auto* bindingColumn = new QVBoxLayout;
    bindingColumn->addWidget(label(QStringLiteral("LabelBindings"), m_lang(kBindings), serverPage));
    bindingColumn->addWidget(m_bindings);
    auto* bindingRow = new QHBoxLayout;
    // Stretch factor 1 on both sides splits the extra width between the bindings and the choices,
    // while the button column keeps its natural width.
    bindingRow->addLayout(bindingColumn, 1);
    bindingRow->addLayout(buttons);
    bindingRow->addLayout(choices, 1);
    auto* refreshRow = new QHBoxLayout;
    refreshRow->addWidget(label(QStringLiteral("LabelRefresh"), m_lang(kRefresh), serverPage));
    refreshRow->addWidget(m_refresh);
    refreshRow->addWidget(label(QStringLiteral("LabelSeconds"), m_lang(kSeconds), serverPage));
    refreshRow->addStretch();
    auto* guestColumn = new QVBoxLayout;
    guestColumn->addWidget(label(QStringLiteral("LabelGuestAddresses"), m_lang(kGuestAddresses), serverPage));
    guestColumn->addWidget(m_guestAddresses);
    auto* guestRow = new QHBoxLayout;
    guestRow->addLayout(guestColumn, 1);
    guestRow->addWidget(m_qrCode);
    auto* serverLayout = new QVBoxLayout(serverPage);
    serverLayout->addLayout(bindingRow);
    serverLayout->addLayout(refreshRow);
    serverLayout->addLayout(guestRow);
    m_tabs->addTab(serverPage, m_lang(kPageServer));

    // Second page: the FTP account that the FTP push uses.
    auto* ftpPage = new QWidget(m_tabs);
    ftpPage->setObjectName(QStringLiteral("TabSheetFtp"));
    auto* account = new QGroupBox(m_lang(kFtpAccount), ftpPage);
    account->setObjectName(QStringLiteral("GroupBoxFtpAccount"));
    m_ftpHost = lineEdit(QStringLiteral("EditHost"), account);
    m_ftpPort = lineEdit(QStringLiteral("SpinEditPort"), account);
    m_ftpUsername = lineEdit(QStringLiteral("EditUsername"), account);
    m_ftpPassword = lineEdit(QStringLiteral("EditPasswort"), account);
    m_ftpPassword->setEchoMode(QLineEdit::Password);
    m_ftpDir = lineEdit(QStringLiteral("EditDir"), account);
    auto* form = new QFormLayout(account);
    form->addRow(label(QStringLiteral("LabelHost"), m_lang(kFtpHost), account), m_ftpHost);
    form->addRow(label(QStringLiteral("LabelPort"), m_lang(kFtpPort), account), m_ftpPort);
    form->addRow(label(QStringLiteral("LabelUsername"), m_lang(kFtpUsername), account), m_ftpUsername);
    form->addRow(label(QStringLiteral("LabelPassword"), m_lang(kFtpPassword), account), m_ftpPassword);
    form->addRow(label(QStringLiteral("LabelDir"), m_lang(kFtpDir), account), m_ftpDir);
    auto* ftpLayout = new QVBoxLayout(ftpPage);
    ftpLayout->addWidget(account);
    ftpLayout->addStretch();
    m_tabs->addTab(ftpPage, m_lang(kPageFtp));

    auto* box = new QDialogButtonBox(this);
    QPushButton* ok = box->addButton(m_lang(kOk), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ButtonOk"));
    ok->setDefault(true);
    QPushButton* cancel = box->addButton(m_lang(kCancel), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    // OK and Cancel only close the dialog with Accepted or Rejected. Nothing is stored here.
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(box);

    // Either combo changing its index re-checks whether "<--" may be enabled.
    connect(m_ips, &QComboBox::currentIndexChanged, this, &WebServerConfigDialog::updateInButton);
    connect(m_ports, &QComboBox::currentIndexChanged, this, &WebServerConfigDialog::updateInButton);
    connect(m_in, &QToolButton::clicked, this, &WebServerConfigDialog::SpeedButtonInClick);
    connect(m_out, &QToolButton::clicked, this, &WebServerConfigDialog::SpeedButtonOutClick);
    connect(m_bindings, &QListWidget::itemSelectionChanged, this, &WebServerConfigDialog::updateOutButton);
    // The QR view always follows the current guest address. updateGuestAddresses relies on this,
    // because setting the current row is how it changes the code shown.
    connect(m_guestAddresses, &QListWidget::currentTextChanged, m_qrCode, &QrCodeView::setText);
}

void WebServerConfigDialog::load(const WebServerSettings& settings, const QString& dataDir,
                                 const QStringList& localAddresses)
{
    // Must be stored before updateGuestAddresses runs below, because GalleryAddresses receives
    // this list.
    m_localAddresses = localAddresses;
    m_ftpHost->setText(settings.ftpHost);
    m_ftpPort->setText(settings.ftpPort);
    m_ftpUsername->setText(settings.ftpUsername);
    m_ftpPassword->setText(settings.ftpPassword);
    m_ftpDir->setText(settings.ftpHostDir);
    m_refresh->setText(settings.refreshTime);
    // Clearing first means a second load replaces the bindings instead of appending to them.
    m_bindings->clear();
    m_bindings->addItems(settings.bindings);

    // Like the lists of the first release, both start with nothing chosen, so "<--" waits for a choice.
    const QSignalBlocker blockIps(m_ips);
    // The blockers last until the function returns. While the combos are cleared and refilled, no
    // intermediate index change reaches updateInButton. It is called directly once they are
    // filled.
    const QSignalBlocker blockPorts(m_ports);
    m_ips->clear();
    // The loopback address is always the first choice, ahead of the local addresses.
    m_ips->addItem(QStringLiteral("127.0.0.1"));
    m_ips->addItems(localAddresses);
    m_ips->setCurrentIndex(-1);
    m_ports->clear();
    // dataDir is joined without a separator, so it must already end in one: "C:/prog/" gives
    // "C:/prog/portlist.dat".
    const QString portList = dataDir + QStringLiteral("portlist.dat");
    // Without portlist.dat the port combo stays empty, so "<--" can never be enabled.
    if (QFileInfo::exists(portList))
        m_ports->addItems(ReadWebFileLines(portList));
    m_ports->setCurrentIndex(-1);
    // All three updates run explicitly, because the blocked signals did not trigger them.
    updateInButton();
    updateOutButton();
    updateGuestAddresses();
    m_tabs->setCurrentIndex(0);
}

// Reads the widgets as they are now, with the bindings in list order. Nothing is checked or
// converted; the refresh time and port stay text.
WebServerSettings WebServerConfigDialog::settings() const
{
    WebServerSettings settings;
    for (int row = 0; row < m_bindings->count(); ++row)
        settings.bindings.append(m_bindings->item(row)->text());
    settings.refreshTime = m_refresh->text();
    settings.ftpHost = m_ftpHost->text();
    settings.ftpPort = m_ftpPort->text();
    settings.ftpUsername = m_ftpUsername->text();
    settings.ftpPassword = m_ftpPassword->text();
    settings.ftpHostDir = m_ftpDir->text();
    return settings;
}

bool WebServerConfigDialog::AddBinding(const QString& binding)
{
    const QString wanted = binding.trimmed();
    for (int row = 0; row < m_bindings->count(); ++row) {
        if (m_bindings->item(row)->text().trimmed() == wanted)
            return false;
    }
    m_bindings->addItem(binding);
    // The guest addresses depend on the bindings, so each successful addition rebuilds them.
    updateGuestAddresses();
    return true;
}

void WebServerConfigDialog::SpeedButtonInClick()
{
    // The port is the text before the first ":"; an entry without one gives an empty port, which the
    // server then cannot open, as in the first release.
    const QString portText = m_ports->currentText();
    const qsizetype colon = portText.indexOf(u':');
    const QString port = colon < 0 ? QString() : portText.left(colon);
    if (!AddBinding(m_ips->currentText() + u':' + port)) {
        // A duplicate only produces this error message. The list and the combos stay as they were.
        m_prompter.showMessage(Prompter::Icon::Error,
                               QStringLiteral("Für die ausgewählte Konfiguration existiert schon eine Bindung "
                                              "in der Liste."));
    }
}

void WebServerConfigDialog::SpeedButtonOutClick()
{
    // Selection mode is single, so at most one item is selected. Without one, the click does
    // nothing.
    const QList<QListWidgetItem*> selected = m_bindings->selectedItems();
    if (selected.isEmpty())
        return;
    // takeItem gives the item back to the caller, who must delete it; otherwise it would leak.
    delete m_bindings->takeItem(m_bindings->row(selected.first()));
    // Nothing is selected after a removal, so a further press removes nothing.
    m_bindings->clearSelection();
    // Clears the current row as well, so the focus rectangle cannot linger and imply a selection.
    m_bindings->setCurrentRow(-1, QItemSelectionModel::Clear);
    updateOutButton();
    updateGuestAddresses();
}

QStringList WebServerConfigDialog::guestAddresses() const
{
    QStringList addresses;
    for (int row = 0; row < m_guestAddresses->count(); ++row)
        addresses.append(m_guestAddresses->item(row)->text());
    return addresses;
}

// An index of -1 leaves currentText empty. After load both combos are at -1, so "<--" stays off
// until an IP and a port are both chosen.
void WebServerConfigDialog::updateInButton()
{
    m_in->setEnabled(!m_ips->currentText().isEmpty() && !m_ports->currentText().isEmpty());
}

void WebServerConfigDialog::updateOutButton() { m_out->setEnabled(!m_bindings->selectedItems().isEmpty()); }

// Rebuilds the guest list from every binding. Addresses that repeat across bindings are added
// once. It then chooses which one to show: the one shown before if it still exists, otherwise the
// first that is not a loopback address, otherwise the first of all. With an empty list the QR code
// is cleared.
void WebServerConfigDialog::updateGuestAddresses()
{
    // The text must be saved before clear() deletes the items it would be read from.
    const QString shown = m_guestAddresses->currentItem() ? m_guestAddresses->currentItem()->text() : QString();
    m_guestAddresses->clear();
    for (int row = 0; row < m_bindings->count(); ++row) {
        for (const QString& address : GalleryAddresses(m_bindings->item(row)->text(), m_localAddresses)) {
            // An exact text match skips an address already produced by an earlier binding.
            if (m_guestAddresses->findItems(address, Qt::MatchExactly).isEmpty())
                m_guestAddresses->addItem(address);
        }
    }
    const QList<QListWidgetItem*> same = m_guestAddresses->findItems(shown, Qt::MatchExactly);
    if (!same.isEmpty()) {
        m_guestAddresses->setCurrentItem(same.first());
        return;
    }
    // Guests cannot reach this computer's loopback address: the first address they can reach is shown.
    const QList<QListWidgetItem*> loopback
        = m_guestAddresses->findItems(QStringLiteral("http://127."), Qt::MatchStartsWith);
    for (int row = 0; row < m_guestAddresses->count(); ++row) {
        if (!loopback.contains(m_guestAddresses->item(row))) {
            m_guestAddresses->setCurrentRow(row);
            return;
        }
    }
    // If every address is a loopback one, the first is shown. With no bindings the QR view is
    // emptied directly.
    if (m_guestAddresses->count() > 0)
        m_guestAddresses->setCurrentRow(0);
    else
        m_qrCode->setText(QString());
}

}  // namespace shutterhand

#pragma once

#include "common/lang_text.h"
#include "common/prompter.h"
#include "web/web_settings.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace shutterhand {

class QrCodeView;

// The web server configuration dialog: the server's bindings put together from this computer's IPv4
// addresses and the ports of portlist.dat, the refresh time, and the FTP account on a second page. Under
// the bindings it shows the address guests open for each binding and a QR code of the chosen one. It
// edits a copy: the caller stores the settings after an OK.
class WebServerConfigDialog : public QDialog {
    Q_OBJECT

public:
    WebServerConfigDialog(const LangText& lang, Prompter& prompter, QWidget* parent = nullptr);

    // Fills the dialog: the settings, the IP list ("127.0.0.1" and `localAddresses`), the ports of
    // `dataDir` + "portlist.dat"; the first page is shown. `localAddresses` also gives the guests'
    // addresses of a binding to all addresses.
    void load(const WebServerSettings& settings, const QString& dataDir, const QStringList& localAddresses);
    // What the dialog holds now.
    WebServerSettings settings() const;

    // Appends the binding unless the list holds it already (blanks around either ignored); false then.
    bool AddBinding(const QString& binding);
    // The buttons "<--" and "-->".
    void SpeedButtonInClick();
    void SpeedButtonOutClick();

    QStringList guestAddresses() const;

private:
    void updateInButton();
    void updateOutButton();
    void updateGuestAddresses();

    const LangText m_lang;
    Prompter& m_prompter;
    QStringList m_localAddresses;
    QTabWidget* m_tabs = nullptr;
    QListWidget* m_bindings = nullptr;
    QComboBox* m_ips = nullptr;
    QComboBox* m_ports = nullptr;
    QToolButton* m_in = nullptr;
    QToolButton* m_out = nullptr;
    QLineEdit* m_refresh = nullptr;
    QListWidget* m_guestAddresses = nullptr;
    QrCodeView* m_qrCode = nullptr;
    QLineEdit* m_ftpHost = nullptr;
    QLineEdit* m_ftpPort = nullptr;
    QLineEdit* m_ftpUsername = nullptr;
    QLineEdit* m_ftpPassword = nullptr;
    QLineEdit* m_ftpDir = nullptr;
};

}  // namespace shutterhand

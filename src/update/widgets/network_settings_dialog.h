#pragma once

#include "update/update_settings.h"

#include <QDialog>

class QLineEdit;
class QSpinBox;

namespace shutterhand {

// "Einstellungen": the proxy server, its port and the credentials that both programs use for updates.
class NetworkSettingsDialog : public QDialog {
    Q_OBJECT

public:
    explicit NetworkSettingsDialog(QWidget* parent = nullptr);

    // Fills the four fields from the settings.
    void Fill(const UpdateSettings& settings);
    // Takes the four texts back as they are. A port the user has not touched keeps its text, even one the
    // number field could not show.
    void Store(UpdateSettings& settings) const;

private:
    QLineEdit* m_proxy = nullptr;
    QSpinBox* m_port = nullptr;
    QLineEdit* m_username = nullptr;
    QLineEdit* m_password = nullptr;
    QString m_portText;
    bool m_portEdited = false;
};

}  // namespace shutterhand

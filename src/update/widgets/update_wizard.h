#pragma once

#include "common/prompter.h"
#include "update/updater.h"

#include <QDialog>
#include <QLabel>

class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace shutterhand {

// A label that acts like a link: navy, underlined, with the hand pointer, clicked with the mouse or, when
// it has the focus, with Enter or Space.
class LinkLabel : public QLabel {
    Q_OBJECT

public:
    explicit LinkLabel(const QString& text, QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The updater's window "Online Update": a wizard of five pages that ends the main program, shows what the
// server offers, installs it and records the update. OK goes on, "Abbrechen" (later "Schließen") ends the
// updater; "Netzwerkeinstellungen" edits the proxy on every page.
class UpdateWizard : public QDialog, private InstallObserver {
    Q_OBJECT

public:
    enum Page { Welcome = 0, Searching = 1, List = 2, Installing = 3, Finish = 4 };

    // Reads the settings (the start of the wizard) and shows the welcome page.
    UpdateWizard(Updater& updater, Prompter& prompter, QWidget* parent = nullptr);
    ~UpdateWizard() override;

    // 0 Welcome, 1 Searching or List shown, 2 Installing, 4 Finished.
    int WizardState() const { return m_wizardState; }
    int currentPage() const;

    // The commands of the window, as its buttons and its link carry them out.
    void okClicked();
    void openNetworkSettings();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void SearchUpdates();
    void InstallUpdates();
    void ShowError(const QString& message);
    void ShowNoUpdates();
    void showFinished(const QString& text);
    void showPage(Page page);
    void setButtons(bool ok, bool cancel);
    bool busy() const;

    // InstallObserver
    void fileStarted(const UpdateEntry& entry, qint64 size) override;
    void fileProgress(qint64 received) override;

    Updater& m_updater;
    Prompter& m_prompter;
    int m_wizardState = 0;
    qint64 m_progressScale = 1;
    bool m_busyCursor = false;

    QStackedWidget* m_pages = nullptr;
    QLabel* m_welcome = nullptr;
    QLabel* m_updateInfo = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_finish = nullptr;
    LinkLabel* m_networkSettings = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

// The text of the last page after an error.
QString updateErrorText(const QString& message);

}  // namespace shutterhand

// The main window's menus: building them, their captions from the language table, and their commands.

#include "actions/widgets/actions_editor.h"
#include "app/core/program_info.h"
#include "app/widgets/about_dialog.h"
#include "app/widgets/main_window.h"
#include "config/widgets/system_vars_dialog.h"
#include "web/gallery_addresses.h"
#include "web/widgets/web_server_config_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace shutterhand {

namespace {

// Each language entry carries its code and file path as Qt properties, so onLanguageChosen can
// rebuild the full LanguageChoice from the clicked action alone.
const char* const kLanguageCodeProperty = "languageCode";
const char* const kLanguagePathProperty = "languagePath";

// The bar and every menu get black backgrounds with white text, grey disabled entries and thin
// grey separators, matching the skinned frameless window.
const QString kMenuBarStyle = QStringLiteral("QMenuBar { background: black; color: white; font-family: Verdana, "
                                             "\"DejaVu Sans\"; font-size: 8pt; spacing: 0px; padding: 0px; }"
                                             "QMenuBar::item { background: black; color: white; padding: 4px 3px; }"
                                             "QMenuBar::item:selected { background: #303030; }"
                                             "QMenu { background: black; color: white; font-family: Verdana, \"DejaVu "
                                             "Sans\"; font-size: 8pt; border: 1px solid #404040; }"
                                             "QMenu::item:selected { background: #303030; }"
                                             "QMenu::item:disabled { color: #707070; }"
                                             "QMenu::separator { height: 1px; background: #404040; margin: 3px 6px; }");

}  // namespace

// Every named entry goes through here, so each one gets an object name and, if asked, a check box
// before it is stored in its member pointer.
QAction* MainWindow::addAction(QMenu* menu, const QString& objectName, const QString& text, bool checkable)
{
    QAction* action = menu->addAction(text);
    action->setObjectName(objectName);
    action->setCheckable(checkable);
    return action;
}

// This must run before connectCameraControls, which dereferences m_actClearStore, m_actBright,
// m_actDark and m_overlayMenu. All captions set here are German defaults until applyLanguage
// replaces them from the language table.
void MainWindow::buildMenus()
{
    // A menu bar sizes itself to its parent's width; a frame of the bar's own size keeps it in its place.
    auto* menuFrame = new QWidget(this);
    menuFrame->setGeometry(17, 16, 192, 29);
    // With a zero-margin layout the bar fills exactly the frame's fixed rectangle and cannot grow
    // across the window.
    m_menuBar = new QMenuBar(menuFrame);
    m_menuBar->setObjectName(QStringLiteral("MainMenuBar"));
    // Without this, platforms with a global menu bar would move the menus out of the skinned
    // window.
    m_menuBar->setNativeMenuBar(false);
    m_menuBar->setStyleSheet(kMenuBarStyle);
    auto* menuLayout = new QVBoxLayout(menuFrame);
    menuLayout->setContentsMargins(0, 0, 0, 0);
    menuLayout->addWidget(m_menuBar);

    m_menuFile = m_menuBar->addMenu(QStringLiteral("&Datei"));
    m_menuFile->setObjectName(QStringLiteral("MenuDatei"));
    m_actQuit = addAction(m_menuFile, QStringLiteral("ActionBeenden"), QStringLiteral("B&eenden"));

    m_menuFunctions = m_menuBar->addMenu(QStringLiteral("&Funktionen"));
    m_menuFunctions->setObjectName(QStringLiteral("MenuFunktionen"));
    m_actSeries
        = addAction(m_menuFunctions, QStringLiteral("ActionSerienaufnahme"), QStringLiteral("Serienaufnahme..."));
    m_actActions = addAction(m_menuFunctions, QStringLiteral("ActionAktionen"), QStringLiteral("Aktionen..."));
    m_menuFunctions->addSeparator();
    // The four checkable entries (Webserver, FTP- Push, Bild löschen, Logfenster) get their marks
    // from the core in syncCheckMarks, not from Qt's own toggling.
    m_actWebserver = addAction(m_menuFunctions, QStringLiteral("ActionWebserver"), QStringLiteral("Webserver"), true);
    m_menuFunctions->addSeparator();
    m_actFtpPush = addAction(m_menuFunctions, QStringLiteral("ActionFtpPush"), QStringLiteral("FTP- Push"), true);
    m_menuFunctions->addSeparator();
    m_actDeleteImages
        = addAction(m_menuFunctions, QStringLiteral("ActionBildLoeschen"), QStringLiteral("Bild löschen"), true);
    m_actClearStore = addAction(m_menuFunctions, QStringLiteral("ActionBildspeicherLoeschen"),
                                QStringLiteral("Bildspeicher löschen..."));

    m_menuView = m_menuBar->addMenu(QStringLiteral("&Ansicht"));
    m_menuView->setObjectName(QStringLiteral("MenuAnsicht"));
    m_actSettings = addAction(m_menuView, QStringLiteral("ActionEinstellungen"), QStringLiteral("Einstellungen..."));
    m_actSysVars = addAction(m_menuView, QStringLiteral("ActionSystemvariablen"), QStringLiteral("Systemvariablen..."));
    m_menuLanguages = m_menuView->addMenu(QStringLiteral("Sprachen"));
    m_menuLanguages->setObjectName(QStringLiteral("MenuSprachen"));
    // Keeping the submenu's own action lets applyLanguage rename the "Sprachen" entry, which a
    // QMenu title alone would not cover.
    m_actLanguages = m_menuLanguages->menuAction();
    m_menuView->addSeparator();
    m_actLogWindow = addAction(m_menuView, QStringLiteral("ActionLogfenster"), QStringLiteral("Logfenster"), true);

    m_menuHelp = m_menuBar->addMenu(QStringLiteral("?"));
    m_menuHelp->setObjectName(QStringLiteral("MenuHilfe"));
    m_actWebsite = addAction(m_menuHelp, QStringLiteral("ActionWebseite"), QStringLiteral("Shutterhand im Internet"));
    m_actUpdate = addAction(m_menuHelp, QStringLiteral("ActionOnlineUpdate"), QStringLiteral("Online Update..."));
    m_actHelp = addAction(m_menuHelp, QStringLiteral("ActionHilfe"), QStringLiteral("Hilfe öffnen"));
    m_menuHelp->addSeparator();
    m_actInfo = addAction(m_menuHelp, QStringLiteral("ActionInfo"), QStringLiteral("Info über..."));

    // The colour of the EXIF overlay; the picture intake offers this menu on the overlay.
    m_overlayMenu = new QMenu(this);
    m_overlayMenu->setObjectName(QStringLiteral("PopupMenuExif"));
    m_actBright = addAction(m_overlayMenu, QStringLiteral("ActionHellesBild"), QStringLiteral("Helles Bild"));
    m_actDark = addAction(m_overlayMenu, QStringLiteral("ActionDunklesBild"), QStringLiteral("Dunkles Bild"));

    // "Serienaufnahme..." waits for a chosen camera (the camera session enables it) and for the series
    // window, "Aktionen..." for the script runner's check, "FTP- Push" for the push, the web server's
    // entries for the web server.
    for (QAction* later : {m_actSeries, m_actActions, m_actWebserver, m_actSettings, m_actFtpPush})
        later->setEnabled(false);

    connect(m_actQuit, &QAction::triggered, this, &QWidget::close);
    connect(m_actInfo, &QAction::triggered, this, &MainWindow::openAboutDialog);
    // After the core toggles, syncCheckMarks rereads its state, so the mark shows what the core
    // holds even if it refused the change.
    connect(m_actDeleteImages, &QAction::triggered, this, [this] {
        m_core.ToggleDeleteImages();
        syncCheckMarks();
    });
    connect(m_actFtpPush, &QAction::triggered, this, [this] { m_core.ToggleFtpPush(); });
    connect(m_actSeries, &QAction::triggered, this, [this] {
        if (m_openSeries)
            m_openSeries();
    });
    connect(m_actWebserver, &QAction::triggered, this, [this] {
        m_core.ToggleWebserver();
        syncCheckMarks();
    });
    connect(m_actLogWindow, &QAction::triggered, this, [this] {
        m_core.ToggleLogWindow();
        syncCheckMarks();
    });
    connect(m_actSysVars, &QAction::triggered, this, &MainWindow::openSystemVarsDialog);
    connect(m_actSettings, &QAction::triggered, this, &MainWindow::openWebServerConfig);
    connect(m_actActions, &QAction::triggered, this, &MainWindow::openActionsEditor);
    connect(m_actWebsite, &QAction::triggered, this, [this] { m_core.OpenWebsite(); });
    connect(m_actHelp, &QAction::triggered, this, [this] { m_core.OpenHelp(); });
    connect(m_actUpdate, &QAction::triggered, this, [this] { m_core.StartUpdater(); });
    connect(m_menuLanguages, &QMenu::triggered, this, &MainWindow::onLanguageChosen);
}

// Called after each toggle and at the end of applyLanguage; the core is the only source for these
// four marks.
void MainWindow::syncCheckMarks()
{
    m_actDeleteImages->setChecked(m_core.deleteImagesChecked());
    m_actFtpPush->setChecked(m_core.ftpPushChecked());
    m_actWebserver->setChecked(m_core.webserverChecked());
    m_actLogWindow->setChecked(m_core.logBook().isOpen());
}

// Clearing removes the old entries, but the triggered connection made in buildMenus is on the menu
// itself, so rebuilt entries still reach onLanguageChosen.
void MainWindow::buildLanguageMenu()
{
    m_menuLanguages->clear();
    for (const LanguageChoice& choice : m_core.languageChoices()) {
        QAction* action = m_menuLanguages->addAction(choice.caption);
        action->setCheckable(true);
        action->setChecked(m_core.isCurrentLanguage(choice));
        action->setProperty(kLanguageCodeProperty, choice.code);
        action->setProperty(kLanguagePathProperty, choice.path);
    }
}

// Example with entries A (checked) and B: clicking B leaves B checked, and a successful
// SelectLanguage unchecks A. Clicking A unchecks it, so it is rechecked and nothing else happens.
// A failed switch to B unchecks B and A stays checked.
void MainWindow::onLanguageChosen(QAction* action)
{
    // The click has already toggled the check mark: an entry that is unchecked now was the checked one,
    // the language shown, and choosing it again does nothing.
    if (!action->isChecked()) {
        action->setChecked(true);
        return;
    }
    // The caption is the entry's text, which buildLanguageMenu set from choice.caption and
    // applyLanguage never renames.
    const LanguageChoice choice{action->property(kLanguageCodeProperty).toString(), action->text(),
                                action->property(kLanguagePathProperty).toString()};
    if (!m_core.SelectLanguage(choice)) {
        action->setChecked(false);  // the language stays as it was, and so does its check mark
        return;
    }
    for (QAction* entry : m_menuLanguages->actions())
        entry->setChecked(entry == action);
}

// Each number is an id into the core's language table, read through GetLangText; the live-view
// menu entry and the button's tooltip share one id.
void MainWindow::applyLanguage()
{
    const auto text = [this](int id) { return m_core.GetLangText(id); };
    m_actQuit->setText(text(12));
    m_actInfo->setText(text(27));
    m_actSeries->setText(text(14));
    m_actDeleteImages->setText(text(20));
    m_actActions->setText(text(15));
    m_actWebserver->setText(text(16));
    m_actSettings->setText(text(85));
    m_actClearStore->setText(text(21));
    m_actFtpPush->setText(text(18));
    m_actLogWindow->setText(text(24));
    m_actSysVars->setText(text(23));
    m_actWebsite->setText(text(26));
    m_actLanguages->setText(text(35));
    m_menuFile->setTitle(text(10));
    m_menuFunctions->setTitle(text(13));
    m_menuView->setTitle(text(22));
    m_menuHelp->setTitle(text(25));
    m_release->setText(text(29));
    m_cameraInfo->setText(text(30));
    m_actLiveView->setText(text(170));
    m_liveViewButton->setText(text(171));
    m_liveViewButton->setToolTip(text(170));
    m_cameraLabel->setText(text(28));
    // The label keeps its fixed position, so it must be resized to fit a caption that is longer or
    // shorter in the new language.
    m_cameraLabel->adjustSize();
    m_actBright->setText(text(32));
    m_actDark->setText(text(33));
    // A disabled list holds only the single placeholder entry, which is translated here; an
    // enabled list's entries come from showCameraList and are left untouched.
    if (!m_cameraList->isEnabled()) {
        m_cameraList->clear();
        m_cameraList->addItem(text(34));
        m_cameraList->setCurrentIndex(0);
    }
    syncCheckMarks();
}

void MainWindow::openAboutDialog()
{
    AboutDialog about(m_core.GetLangText(27), m_core.GetLangText(46), this);
    about.setVersion(m_core.config().Version());
    // The last update shown is the system variable "UpdateVer" as stored in the configuration.
    about.setLastUpdate(m_core.config().Vars().GetValueByName(QStringLiteral("UpdateVer")));
    about.exec();
}

void MainWindow::openSystemVarsDialog()
{
    SystemVarsDialog dialog([this](int id) { return m_core.GetLangText(id); }, m_prompter, this);
    // When Fill fails, nothing is stored or saved; otherwise the dialog's values are written into
    // the configuration's variables and then saved to file, with an error message if saving fails.
    if (!dialog.Fill(m_core.config().Vars()))
        return;
    dialog.Store(m_core.config().Vars());
    const FileResult saved = m_core.SaveSystemVars();
    if (!saved.ok())
        m_prompter.showMessage(Prompter::Icon::Error, saved.error);
}

void MainWindow::setWebServerAvailable(bool available)
{
    // Both conditions are needed: passing true before the core has its web server still leaves the
    // two entries disabled.
    m_actWebserver->setEnabled(available && m_core.hasWebServer());
    m_actSettings->setEnabled(available && m_core.hasWebServer());
}

void MainWindow::openWebServerConfig()
{
    if (!m_core.hasWebServer())
        return;
    const QString dataDir = m_core.directory(QStringLiteral("Data"));
    WebServerConfigDialog dialog([this](int id) { return m_core.GetLangText(id); }, m_prompter, this);
    // The dialog starts from the settings stored in the system variables, with the data directory
    // and the machine's local IPv4 addresses to choose from.
    dialog.load(LoadWebServerSettings(m_core.config().Vars(), dataDir), dataDir, LocalIpv4Addresses());
    if (dialog.exec() != QDialog::Accepted)
        return;
    setWaitCursor(true);
    // Storing gets a callback that saves the system variables, so the wait cursor covers both the
    // settings write and the file save.
    const FileResult stored = StoreWebServerSettings(dialog.settings(), m_core.config().Vars(), dataDir,
                                                     [this] { return m_core.SaveSystemVars(); });
    setWaitCursor(false);
    if (!stored.ok()) {
        // Nothing of the confirmation was kept, so the running server goes on with its old bindings.
        m_prompter.showMessage(Prompter::Icon::Error, stored.error);
        return;
    }
    // Reached only after a confirmed dialog whose settings were stored and saved.
    m_core.RestartWebserver();
}

void MainWindow::setSeriesWindow(std::function<void()> open)
{
    m_openSeries = std::move(open);
    // Enabling needs both the session's permission and an opener, so setCameraControls and this
    // setter may run in either order: series allowed first leaves the entry disabled until the
    // opener arrives here.
    m_actSeries->setEnabled(m_seriesAllowed && m_openSeries);
}

void MainWindow::setScriptCheck(ScriptCheck check)
{
    m_scriptCheck = std::move(check);
    // An empty check disables "Aktionen..." again, and openActionsEditor then returns without
    // opening.
    m_actActions->setEnabled(static_cast<bool>(m_scriptCheck));
}

void MainWindow::openActionsEditor()
{
    if (!m_scriptCheck)
        return;
    ActionsEditor dialog([this](int id) { return m_core.GetLangText(id); }, m_scriptCheck, this);
    // The returned list names action files that could not be read; the warning lists them one per
    // line, and the editor still opens with the rest.
    const QStringList unreadable = dialog.load(m_core.directory(QStringLiteral("Events")), m_core.config().Vars());
    if (!unreadable.isEmpty()) {
        const QString heading
            = QStringLiteral("Diese Aktionsdateien können nicht gelesen werden und fehlen in der Liste:");
        m_prompter.showMessage(Prompter::Icon::Warning, heading + u'\n' + unreadable.join(u'\n'));
    }
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Saving happens only on OK; each action that could not be written gets its own line under the
    // error heading.
    const QStringList failures = dialog.SaveAll();
    if (!failures.isEmpty()) {
        const QString heading = QStringLiteral("Diese Aktionen konnten nicht gespeichert werden:");
        m_prompter.showMessage(Prompter::Icon::Error, heading + u'\n' + failures.join(u'\n'));
    }
}

}  // namespace shutterhand

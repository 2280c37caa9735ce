/*
 * Sits between the main view, the configuration, the camera and the prompter. It runs the numbered
 * start-up sequence, owns the poll timer that turns camera properties into status marks, and turns
 * menu commands into setting changes, saved configuration and fired script events. start() stores
 * the view and starts the timer. The view and the camera are checked before each use, and calls
 * made without them do nothing or return a default. Settings are written through SaveSystemVars,
 * and reportSave shows a failed write to the user.
 */
#include "app/core/application_core.h"

#include "actions/event_names.h"
#include "app/core/program_info.h"
#include "common/legacy_text.h"
#include "config/var_file.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

// With QtInfoMsg as the lowest enabled level, the qCDebug lines in this file stay silent unless
// logging rules turn debug output on for this category.
Q_LOGGING_CATEGORY(lcApp, "shutterhand.app", QtInfoMsg)

namespace shutterhand {

namespace {

// Shows the wait cursor for the lifetime of the object.
class WaitCursor {
public:
    // A null view is accepted, so a cursor scope entered before start() has stored the view does
    // nothing.
    explicit WaitCursor(MainView* view)
        : m_view(view)
    {
        if (m_view)
            m_view->setWaitCursor(true);
    }
    ~WaitCursor()
    {
        if (m_view)
            m_view->setWaitCursor(false);
    }
    // Copying is removed so that exactly one destructor resets the cursor; a copy would switch it
    // off early.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    MainView* m_view;
};

// "/opt/app" becomes "/opt/app/", and "/opt/app/" is kept as is. Directory values are joined to
// file names by plain concatenation, as in StartUpdater's WorkDir + "update", so the slash must be
// there.
QString withTrailingSlash(const QString& dir) { return dir.endsWith(u'/') ? dir : dir + u'/'; }

}  // namespace

ApplicationCore::ApplicationCore(const QString& programDir, Prompter& prompter, DesktopServices& desktop,
                                 QObject* parent)
    : QObject(parent)
    , m_prompter(prompter)
    , m_desktop(desktop)
    , m_programDir(withTrailingSlash(QDir(programDir).absolutePath()))
    , m_config(std::make_unique<TSystemConfig>())
    , m_dispatcher(*this)
{
    // The poll timer runs from creation: first tick after half a second, later ticks 5 s after the
    // end of the previous one.
    m_pollTimer.setInterval(500);
    // Each PollTick resets the interval to 5000 ms and stops and restarts the timer itself.
    connect(&m_pollTimer, &QTimer::timeout, this, &ApplicationCore::PollTick);
}

ApplicationCore::~ApplicationCore() = default;

bool ApplicationCore::start(MainView& view)
{
    m_view = &view;

    // Steps 1 to 4 (language table, series list, first tick, configuration) happened on construction.
    m_config->setVersion(GetFileVersionString());                                  // 5
    m_config->Directorys().SetDirectory(QStringLiteral("WorkDir"), m_programDir);  // 6

    // If the settings cannot be read, start stops here, before any event fires and before the
    // timer starts.
    const FileResult loaded = LoadSystemVars(*m_config);  // 8
    if (!loaded.ok()) {
        // Going on with empty settings would let the next save wipe out the user's file.
        m_prompter.showMessage(Prompter::Icon::Error, loaded.error);
        return false;
    }
    setDeleteImagesChecked(isTrueValue(m_config->Vars().GetValueByName(QStringLiteral("system_deleteimages"))));
    ApplyDirectoryVars(*m_config);  // 9
    loadLanguageAtStart();          // 10
    FireEvent(events::ConfigLoad);  // 11
    view.placeWindow();             // 12
    // Step 13: the series is off and no action has asked to close; the camera session starts with no
    // release asked for and the picture counter at 1.
    m_series.SetSeriesMode(false);
    m_closeAfterAction = false;
    if (m_camera) {
        m_camera->RefreshDeviceList();     // 14
        m_camera->RegisterDeviceEvents();  // 15
    }
    FireEvent(events::StartShutterhand);  // 16
    view.buildLanguageMenu();             // 17
    view.applyLanguage();                 // 18
    // shutdown() fires EndShutterhand only when this flag is set, so a failed start fires no end
    // event.
    m_started = true;
    // The poll timer runs from the window's creation, but its first tick can only come once the
    // start-up has returned to the event loop; the camera list of step 14 may run the event loop while
    // it waits for the cameras, and no tick must come in the middle of the start-up.
    m_pollTimer.start();
    qCDebug(lcApp) << "started in" << m_programDir;
    return true;
}

void ApplicationCore::shutdown()
{
    // A second call returns at once, so the end event and the device release happen only once.
    if (m_shutDown)
        return;
    m_shutDown = true;
    // The timer stops before EndShutterhand fires, so no poll tick can run during the closing
    // actions.
    m_pollTimer.stop();
    m_updateCheck.cancel();
    if (m_started)
        FireEvent(events::EndShutterhand);
    if (m_camera)
        m_camera->ReleaseDeviceService();
    qCDebug(lcApp) << "shut down";
}

QString ApplicationCore::directory(const QString& name) const
{
    return m_config->Directorys().GetDirectoryByName(name);
}

FileResult ApplicationCore::SaveSystemVars()
{
    // The destructor resets the cursor on every return, whether the write failed or not.
    WaitCursor wait(m_view);
    const FileResult result = WriteSystemVars(*m_config);
    // ConfigSave fires only after a successful write, so actions bound to it never see a failed
    // save.
    if (result.ok())
        FireEvent(events::ConfigSave);
    return result;
}

// Returns the same success flag so callers can show the error and branch on it in one call.
bool ApplicationCore::reportSave(const FileResult& result)
{
    if (!result.ok())
        m_prompter.showMessage(Prompter::Icon::Error, result.error);
    return result.ok();
}

void ApplicationCore::loadLanguageAtStart()
{
    const QString langDir = directory(QStringLiteral("Lang"));
    const QString code = m_config->Vars().GetValueByName(QStringLiteral("DefaultLang"));
    const QString file = findLanguageFile(langDir, code);
    // The load is tried only when a file was found. On either failure, the message shows the
    // folder, code and ".dat" joined, because a found path may not exist.
    if (!file.isEmpty() && m_lang.LoadFromFile(file))
        return;
    m_prompter.showMessage(
        Prompter::Icon::Error,
        QStringLiteral("Sprachdatei: \n%1\nnicht gefunden.").arg(langDir + code + QStringLiteral(".dat")));
}

QList<LanguageChoice> ApplicationCore::languageChoices() const
{
    return listLanguages(directory(QStringLiteral("Lang")));
}

bool ApplicationCore::isCurrentLanguage(const LanguageChoice& choice) const
{
    // Compared ignoring case, so a saved code "DE" matches a choice "de".
    return choice.code.compare(m_config->Vars().GetValueByName(QStringLiteral("DefaultLang")), Qt::CaseInsensitive)
        == 0;
}

bool ApplicationCore::SelectLanguage(const LanguageChoice& choice)
{
    // Read the file first: a language that cannot be loaded must not become the saved default.
    TLangControl table;
    if (!table.LoadFromFile(choice.path)) {
        m_prompter.showMessage(Prompter::Icon::Error,
                               QStringLiteral("Sprachdatei: \n%1\nkann nicht gelesen werden.").arg(choice.path));
        return false;
    }
    // The old code is kept so the setting in memory can be put back if the save fails.
    const QString previous = m_config->Vars().GetValueByName(QStringLiteral("DefaultLang"));
    m_config->Vars().SetValueByName(QStringLiteral("DefaultLang"), choice.code);
    if (!reportSave(SaveSystemVars())) {
        // The switch stops here; the setting in memory keeps the language the window still shows, so
        // that the next save of another setting does not store a choice that never took effect.
        m_config->Vars().SetValueByName(QStringLiteral("DefaultLang"), previous);
        return false;
    }
    // The shown texts change only after the new default is stored, so the window and the file
    // agree.
    m_lang = table;
    if (m_view)
        m_view->applyLanguage();
    if (m_camera)
        m_camera->applyLanguage();
    return true;
}

void ApplicationCore::WriteLog(LogKind kind, const QString& message)
{
    // An error opens a closed log window first; this also fires OpenLogWindow before the entry is
    // added.
    if (!m_log.isOpen() && kind == LogKind::Error)
        ToggleLogWindow();
    // add may return null, and then no entry is passed on to the view.
    if (const LogEntry* entry = m_log.add(kind, message))
        emit logEntryAdded(*entry);
}

void ApplicationCore::ToggleLogWindow()
{
    if (!m_log.isOpen()) {
        m_log.open();
        emit logWindowOpened();
        FireEvent(events::OpenLogWindow);
    } else {
        m_log.close();
        emit logWindowClosed();
        FireEvent(events::CloseLogWindow);
    }
}

void ApplicationCore::ShowInfoPanel(const QString& text, const QString& action)
{
    // The action outlives a hide: HideInfoPanel clears only the text and visibility, while
    // CloseInfoPanel also drops the action.
    m_infoAction = action;
    m_infoText = text;
    m_infoVisible = true;
    emit infoPanelChanged();
}

void ApplicationCore::HideInfoPanel()
{
    m_infoVisible = false;
    m_infoText.clear();
    emit infoPanelChanged();
}

void ApplicationCore::CloseInfoPanel()
{
    HideInfoPanel();
    m_infoAction.clear();
}

void ApplicationCore::clickInfoText()
{
    // With a blank action a click does nothing and the panel stays visible.
    if (m_infoAction.trimmed().isEmpty())
        return;
    // The action runs before the panel hides, so the action is still stored while it runs.
    RunInfoAction(m_infoAction);
    HideInfoPanel();
}

void ApplicationCore::RunInfoAction(const QString& action)
{
    // The updater keyword is matched ignoring ASCII case; anything else is handed to ShellOpen as
    // a file, program or URL.
    if (equalsIgnoringAsciiCase(action, kStartUpdaterAction))
        StartUpdater();
    else
        ShellOpen(action, {});
}

void ApplicationCore::StartUpdater()
{
    // Like the desktop's "open" of the program: no parameters, no working folder of its own, and a missing
    // updater shows nothing.
    QProcess::startDetached(directory(QStringLiteral("WorkDir")) + QStringLiteral("update"), {});
}

UpdateSettings ApplicationCore::updateSettings() const
{
    const TVarContainer& vars = m_config->Vars();
    UpdateSettings settings;
    settings.AppName = vars.GetValueByName(QStringLiteral("AppName"));
    settings.UpdateURL = vars.GetValueByName(QStringLiteral("UpdateURL"));
    settings.UpdateVer = vars.GetValueByName(QStringLiteral("UpdateVer"));
    settings.ProxyServer = vars.GetValueByName(QStringLiteral("ProxyServer"));
    settings.ProxyPort = vars.GetValueByName(QStringLiteral("ProxyPort"));
    settings.ProxyUsername = vars.GetValueByName(QStringLiteral("ProxyUsername"));
    settings.ProxyPassword = vars.GetValueByName(QStringLiteral("ProxyPassword"));
    return settings;
}

void ApplicationCore::setBusyCursor(bool on)
{
    if (m_view)
        m_view->setBusyCursor(on);
}

void ApplicationCore::setDeleteImagesChecked(bool checked)
{
    m_deleteImages = checked;
    emit deleteImagesCheckedChanged(checked);
}

// Turning the option off needs no confirmation; only turning it on asks first. In both directions
// the flag, the variable and the saved file change together.
void ApplicationCore::ToggleDeleteImages()
{
    if (m_deleteImages) {
        setDeleteImagesChecked(false);
        m_config->Vars().SetValueByName(QStringLiteral("system_deleteimages"), QStringLiteral("0"));
        reportSave(SaveSystemVars());
        return;
    }
    const bool confirmed = m_prompter.askYesNo(
        Prompter::Icon::Warning,
        QStringLiteral("Wenn diese Funktion aktiviert ist, werden nach dem Auslösen alle Bilder auf dem "
                       "Speichermedium gelöscht.\nSind Sie sicher, dass Sie diese Funktion aktivieren möchten?"));
    if (!confirmed)
        return;
    setDeleteImagesChecked(true);
    m_config->Vars().SetValueByName(QStringLiteral("system_deleteimages"), QStringLiteral("1"));
    reportSave(SaveSystemVars());
}

void ApplicationCore::ToggleFtpPush()
{
    m_ftpPush = !m_ftpPush;
    emit ftpPushCheckedChanged(m_ftpPush);
}

void ApplicationCore::ToggleWebserver()
{
    if (!m_webServerControl)
        return;  // the web server is not part of this build
    WaitCursor wait(m_view);
    // When the server is stopped, the flag and signal change before stopServer. When it is
    // started, they change only if startServer succeeds, so a failed start leaves the box
    // unchecked.
    if (m_webserver) {
        m_webserver = false;
        emit webserverCheckedChanged(false);
        m_webServerControl->stopServer();
    } else if (m_webServerControl->startServer()) {
        m_webserver = true;
        emit webserverCheckedChanged(true);
    }
}

void ApplicationCore::RestartWebserver()
{
    if (!m_webServerControl || !m_webserver)
        return;
    WaitCursor wait(m_view);
    // The view briefly sees the server off. Then it gets the real result of the restart, and
    // RestartWebserver fires only when the server came back.
    m_webserver = false;
    emit webserverCheckedChanged(false);
    m_webserver = m_webServerControl->restartServer();
    emit webserverCheckedChanged(m_webserver);
    if (m_webserver)
        FireEvent(events::RestartWebserver);
}

void ApplicationCore::OpenHelp()
{
    ShellOpen(directory(QStringLiteral("HelpDir")) + QStringLiteral("shutterhand.html"), {});
}

void ApplicationCore::OpenWebsite() { m_desktop.openUrl(QUrl(kProductWebsite)); }

// There are three paths. An executable file is started detached, with its parameters split as a
// command line and its own folder as the working folder. A bare name is looked up on the search
// path. Everything else goes to the desktop as a URL.
void ApplicationCore::ShellOpen(const QString& file, const QString& parameters)
{
    const QFileInfo info(file);
    if (info.isFile() && info.isExecutable()) {
        QProcess::startDetached(info.absoluteFilePath(), QProcess::splitCommand(parameters), info.absolutePath());
        return;
    }
    // A bare program name ("gimp") is looked up on the search path, as the shell would.
    if (!info.exists() && !file.isEmpty() && !file.contains(u'/')) {
        const QString program = QStandardPaths::findExecutable(file);
        if (!program.isEmpty()) {
            QProcess::startDetached(program, QProcess::splitCommand(parameters));
            return;
        }
    }
    // A relative name such as "docs/help.html" becomes a file URL under the current folder; text
    // that already forms a URL is kept as one.
    const QUrl url = QUrl::fromUserInput(file, QDir::currentPath(), QUrl::AssumeLocalFile);
    m_desktop.openUrl(url);
}

// The first tick comes after 500 ms; from here on the interval is 5000 ms. Stopping now and
// restarting at the end means the next tick counts from the end of this one, however long polling
// takes.
void ApplicationCore::PollTick()
{
    m_pollTimer.setInterval(5000);
    // The web server is auto-started only on the first tick, after start() has finished.
    if (m_firstTick && isTrueValue(m_config->Vars().GetValueByName(QStringLiteral("StartWebserverOnStartup"))))
        ToggleWebserver();
    m_pollTimer.stop();

    // The marks are rebuilt from scratch on each tick, so a property missing from this poll clears
    // its mark.
    PollMarks marks;
    if (m_camera) {
        // The camera's values were fetched off the UI thread for this tick; reading them does not wait.
        for (const auto& [name, value] : m_camera->PollDeviceProperties())
            applyDeviceProperty(marks, name, value);
    }
    m_pollMarks = marks;
    emit pollMarksChanged(m_pollMarks);

    m_firstTick = false;
    // After shutdown the timer is not restarted, even if shutdown ran during this tick.
    if (!m_shutDown)
        m_pollTimer.start();
}

void ApplicationCore::setWaitCursor(bool on)
{
    if (m_view)
        m_view->setWaitCursor(on);
}

void ApplicationCore::RefreshDeviceList()
{
    if (m_camera)
        m_camera->RefreshDeviceList();
}

void ApplicationCore::SelectDeviceByName(const QString& name)
{
    if (m_camera)
        m_camera->SelectDeviceByName(name);
}

void ApplicationCore::TriggerPicture()
{
    if (m_camera)
        m_camera->TriggerPicture();
}

FileResult ApplicationCore::DeleteCameraItems()
{
    if (!m_camera)
        return FileResult::failure(QStringLiteral("Es ist keine Kamera verbunden."));
    return m_camera->DeleteCameraItems();
}

FileResult ApplicationCore::SaveCurrentImage(const QString& fileName)
{
    if (!m_camera)
        return FileResult::failure(QStringLiteral("Es wird kein Bild angezeigt."));
    return m_camera->SaveCurrentImage(fileName);
}

bool ApplicationCore::CopyImageToClipboard()
{
    // Returns false without a camera, without a view, or when no picture file is shown.
    if (!m_camera || !m_view || m_camera->shownPictureFile().isEmpty())
        return false;
    return m_view->copyPictureToClipboard(m_camera->shownPictureFile());
}

void ApplicationCore::ClearImageStore()
{
    if (m_camera)
        m_camera->ClearImageStore();
}

void ApplicationCore::ClearImage()
{
    if (m_camera)
        m_camera->ClearImage();
}

void ApplicationCore::ShowCameraInfo()
{
    if (!m_view)
        return;
    CameraInfo info;
    {
        WaitCursor wait(m_view);
        if (m_camera)
            info = m_camera->cameraInfo();
    }
    m_view->openCameraInfo(info);
}

void ApplicationCore::ShowInfo()
{
    if (m_openAbout)
        m_openAbout();
}

QSize ApplicationCore::shownImageSize() const { return m_camera ? m_camera->shownPictureSize() : QSize(); }

void ApplicationCore::IncPictureCounter()
{
    if (m_camera)
        m_camera->IncPictureCounter();
}

QString ApplicationCore::CurrentDeviceName() const { return m_camera ? m_camera->CurrentDeviceName() : QString(); }

QString ApplicationCore::LastSavedFileName() const { return m_camera ? m_camera->LastSavedFileName() : QString(); }

// Without a camera the counter reads 1, the value a camera session starts with.
uint16_t ApplicationCore::PictureCounter() const { return m_camera ? m_camera->PictureCounter() : uint16_t(1); }

bool ApplicationCore::PictureRequested() const { return m_camera && m_camera->PictureRequested(); }

bool ApplicationCore::PicturePending() const { return m_camera && m_camera->PicturePending(); }

CameraView* ApplicationCore::cameraView() { return m_view; }

void ApplicationCore::pushNewPicture(const QString& file)
{
    // A picture is pushed only while FTP push is toggled on and a pusher is set.
    if (m_ftpPush && m_picturePush)
        m_picturePush->pushPicture(file);
}

void ApplicationCore::closeMainWindow()
{
    if (m_view)
        m_view->closeMainWindow();
    // Emitted even without a view, so listeners learn of the close request either way.
    emit closeRequested();
}

}  // namespace shutterhand

#pragma once

#include "actions/event_dispatcher.h"
#include "actions/script/script_host.h"
#include "app/core/lang_table.h"
#include "app/core/log_book.h"
#include "app/core/main_view.h"
#include "app/core/poll_marks.h"
#include "camera/camera_service.h"
#include "camera/camera_session_host.h"
#include "common/atomic_file.h"
#include "common/prompter.h"
#include "config/system_config.h"
#include "series/series_host.h"
#include "series/series_state.h"
#include "update/update_check.h"
#include "web/web_server_host.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace shutterhand {

// The application core: owns what the main window owns (configuration, language table, log, the series
// state, the link to the camera session) and offers the operations that every other part calls. The
// subsystems reach it through host interfaces of their own (event dispatch, camera session, scripts, the
// series, the update check, the web server). The main window presents it; tests and the command-line tool
// drive it without widgets.
class ApplicationCore : public QObject,
                        public DispatchHost,
                        public CameraSessionHost,
                        public ScriptHost,
                        public UpdateCheckHost,
                        public SeriesHost,
                        public WebServerHost {
    Q_OBJECT

public:
    // `programDir` is the folder of the running program (it holds data/var.dat, Lang/, Events/ ...).
    ApplicationCore(const QString& programDir, Prompter& prompter, DesktopServices& desktop, QObject* parent = nullptr);
    ~ApplicationCore() override;

    // The start-up sequence, steps 1 to 18. False when the program cannot go on (var.dat unreadable);
    // the user has been told why.
    bool start(MainView& view);
    // The shutdown sequence: EndShutterhand, then the camera service is released. Runs once.
    void shutdown();
    bool isShutDown() const { return m_shutDown; }
    bool isStarted() const { return m_started; }

    // --- configuration
    TSystemConfig& config() { return *m_config; }
    const TSystemConfig& config() const { return *m_config; }
    QString directory(const QString& name) const override;
    // Writes var.dat and raises ConfigSave; on failure nothing is raised and the error is returned.
    FileResult SaveSystemVars() override;

    // --- language
    QString GetLangText(int32_t id) const override { return m_lang.GetText(id); }
    const TLangControl& langControl() const { return m_lang; }
    QList<LanguageChoice> languageChoices() const;
    // Whether the choice is the language of DefaultLang (the check mark of its menu entry at start).
    bool isCurrentLanguage(const LanguageChoice& choice) const;
    // Switches to another language: saves DefaultLang, reloads the table, relabels the main window.
    // False, with the user told why, when the file cannot be read or the setting cannot be saved; the
    // language then stays as it was.
    bool SelectLanguage(const LanguageChoice& choice);

    // --- log window
    void WriteLog(LogKind kind, const QString& message) override;
    // The menu entry "Logfenster" (and the window's own close box).
    void ToggleLogWindow();
    const LogBook& logBook() const { return m_log; }

    // --- events
    void FireEvent(const QString& eventVariable) override { m_dispatcher.FireEvent(eventVariable); }
    EventDispatcher& dispatcher() { return m_dispatcher; }
    void setActionRunner(ActionRunner* runner) { m_runner = runner; }

    // --- camera session, picture intake and image store (the camera subsystem does the work)
    void setCameraService(CameraService* camera) { m_camera = camera; }
    CameraService* cameraService() const { return m_camera; }
    void setPicturePush(PicturePush* push) { m_picturePush = push; }
    PicturePush* picturePush() const { return m_picturePush; }
    MainView* view() const { return m_view; }
    // The hourglass cursor on or off; calls nest.
    void setWaitCursor(bool on) override;
    void RefreshDeviceList();
    void SelectDeviceByName(const QString& name) override;
    // Releases the shutter when a connected camera can take pictures; does nothing otherwise.
    void TriggerPicture() override;
    // Deletes the pictures on the camera; fails without a connected camera.
    FileResult DeleteCameraItems() override;
    // Stores the shown picture; a bare name goes into the image store, an empty one asks the user.
    FileResult SaveCurrentImage(const QString& fileName) override;
    // The number of the next automatically named picture goes up by one (65535 is followed by 0).
    void IncPictureCounter() override;
    // Puts the shown picture on the clipboard; false when there is none or no clipboard.
    bool CopyImageToClipboard() override;
    void ClearImageStore();
    // Shows the placeholder picture in place of the picture.
    void ClearImage() override;
    // The camera properties dialog ("Kamerainfos").
    void ShowCameraInfo() override;
    // The about dialog ("Info über..."), through the callback the main window gives; nothing without one.
    void ShowInfo() override;
    void setAboutDialog(std::function<void()> open) { m_openAbout = std::move(open); }
    // The shown picture's size; empty without a picture.
    QSize shownImageSize() const override;
    // The shown picture's mean luminance, worked out once per picture; 0 without a picture, -1 (with a
    // log line) for a picture that cannot be decoded.
    int shownImageBrightness() override;
    // The connected camera's settings for scripts (Camera.GetProperty, PropertyChoices, SetProperty).
    ScriptText CameraSettingValue(const QString& name) override;
    ScriptText CameraSettingChoices(const QString& name) override;
    ScriptText SetCameraSetting(const QString& name, const QString& value) override;

    // --- the camera session's state, as the session keeps it (neutral values without a camera)
    QString CurrentDeviceName() const;
    QString LastSavedFileName() const;
    uint16_t PictureCounter() const;
    bool PictureRequested() const;
    bool PicturePending() const override;

    // --- the series and its hooks
    SeriesState& series() { return m_series; }
    const SeriesState& series() const { return m_series; }
    void SetSeriesFileName(const QString& fileName) { m_series.SetSeriesFileName(fileName); }
    void AddSeriesPicture(const QString& fileName) override { m_series.AddSeriesPicture(fileName); }
    void ClearSeriesFiles() { m_series.ClearSeriesFiles(); }
    QStringList& GetSeriesFiles() { return m_series.GetSeriesFiles(); }

    bool CloseAfterAction() const { return m_closeAfterAction; }
    void SetCloseAfterAction(bool close) override { m_closeAfterAction = close; }
    // Whether the poll timer's first tick is still to come.
    bool isFirstTick() const { return m_firstTick; }

    // --- info panel
    void ShowInfoPanel(const QString& text, const QString& action) override;
    void HideInfoPanel();
    // The close mark of the info panel.
    void CloseInfoPanel();
    bool infoPanelVisible() const { return m_infoVisible; }
    QString infoText() const { return m_infoText; }
    // What a click on the info panel does; empty for nothing.
    QString infoAction() const { return m_infoAction; }
    // A click on the panel's text: carries out its action and hides the panel; nothing without an action.
    void clickInfoText();
    // "Update:Start" (in any letter case) starts the updater; any other action is opened by the desktop.
    void RunInfoAction(const QString& action);

    // --- online update
    // Asks the update server whether newer updates exist (the main window runs it when it is shown); the
    // answer arrives while the event loop runs and shows the info panel when there are.
    void CheckForUpdates() { m_updateCheck.CheckForUpdates(); }
    UpdateCheck& updateCheck() { return m_updateCheck; }
    // Starts the updater WorkDir + "update" without parameters; the program keeps running.
    void StartUpdater();

    // --- menu entries
    void ToggleDeleteImages();
    void ToggleFtpPush();
    bool ftpPushChecked() const { return m_ftpPush; }
    void ToggleWebserver();
    bool webserverChecked() const { return m_webserver; }
    void setWebServerControl(WebServerControl* control) { m_webServerControl = control; }
    bool hasWebServer() const { return m_webServerControl != nullptr; }
    // After the web server's settings were confirmed: while "Webserver" is checked, the servers stop and
    // start again (StopWebserver, StartWebserver), the check mark follows the result, and a server that
    // runs again raises RestartWebserver. Does nothing while the server is stopped.
    void RestartWebserver();
    void OpenHelp();
    void OpenWebsite();
    // The desktop's "open" of a file with parameters: a program (a path, or a bare name found on the
    // search path) is started with the parameters split as a shell would split them; anything else goes
    // to its default application. Not checked.
    void ShellOpen(const QString& file, const QString& parameters) override;

    // --- poll timer
    QTimer& pollTimer() { return m_pollTimer; }
    const PollMarks& pollMarks() const { return m_pollMarks; }
    void PollTick();

    Prompter& prompter() override { return m_prompter; }

    // DispatchHost
    const TSystemConfig& dispatchConfig() const override { return *m_config; }
    QString currentDeviceName() const override { return CurrentDeviceName(); }
    QString lastSavedFileName() const override { return LastSavedFileName(); }
    ActionRunner* actionRunner() override { return m_runner; }
    bool closeAfterAction() const override { return m_closeAfterAction; }
    void closeMainWindow() override;

    // CameraSessionHost
    const TSystemConfig& sessionConfig() const override { return *m_config; }
    CameraView* cameraView() override;
    bool deleteImagesChecked() const override { return m_deleteImages; }
    void pushNewPicture(const QString& file) override;
    bool seriesMode() const override { return m_series.SeriesMode(); }
    QString seriesFileName() const override { return m_series.SeriesFileName(); }
    void shownPictureChanged() override { m_brightness.reset(); }

    // ScriptHost
    TSystemConfig& scriptConfig() override { return *m_config; }

    // WebServerHost
    const TSystemConfig& webConfig() const override { return *m_config; }
    uint16_t pictureCounter() const override { return PictureCounter(); }

    // UpdateCheckHost
    UpdateSettings updateSettings() const override;
    void setBusyCursor(bool on) override;
    // SeriesHost
    TSystemConfig& seriesConfig() override { return *m_config; }
    SeriesState& seriesState() override { return m_series; }

signals:
    void logWindowOpened();
    void logWindowClosed();
    void logEntryAdded(const shutterhand::LogEntry& entry);
    void deleteImagesCheckedChanged(bool checked);
    void ftpPushCheckedChanged(bool checked);
    void webserverCheckedChanged(bool checked);
    void infoPanelChanged();
    void pollMarksChanged(const shutterhand::PollMarks& marks);
    // An action asked the program to close (its view, if any, has been told too).
    void closeRequested();

private:
    void setDeleteImagesChecked(bool checked);
    void loadLanguageAtStart();
    // Shows a failed save to the user; true when it succeeded.
    bool reportSave(const FileResult& result);

    Prompter& m_prompter;
    DesktopServices& m_desktop;
    MainView* m_view = nullptr;
    QString m_programDir;

    TLangControl m_lang;
    std::unique_ptr<TSystemConfig> m_config;
    LogBook m_log;
    EventDispatcher m_dispatcher;
    ActionRunner* m_runner = nullptr;
    WebServerControl* m_webServerControl = nullptr;
    CameraService* m_camera = nullptr;
    PicturePush* m_picturePush = nullptr;
    SeriesState m_series;
    std::function<void()> m_openAbout;

    QTimer m_pollTimer;
    PollMarks m_pollMarks;
    UpdateCheck m_updateCheck{*this};

    // The shown picture's brightness while that picture is shown, and the file it was worked out for.
    std::optional<int> m_brightness;
    QString m_brightnessFile;

    bool m_closeAfterAction = false;
    bool m_firstTick = true;
    QString m_infoAction;
    bool m_deleteImages = false;
    bool m_ftpPush = false;
    bool m_webserver = false;
    bool m_infoVisible = false;
    QString m_infoText;
    bool m_started = false;
    bool m_shutDown = false;
};

}  // namespace shutterhand

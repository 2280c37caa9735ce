/*
 * Drives one camera session on the UI thread. The device manager's signals (connect, disconnect,
 * new item, tree update) and each device's queued answers feed the handlers here, which update the
 * camera list, the controls and the status through the host's camera view. `ensureService` must
 * run before the manager is used; `chooseCamera` drops the old device before opening the new one.
 * A release runs from `releaseShutter` until `endRelease`, either directly or through
 * `failRelease`. During that time `m_releasing` blocks a second release, `m_releaseDevice` filters
 * answers and two single-shot timers bound the wait. Wait cursors are counted so that each raise
 * is lowered once.
 */
#include "camera/camera_session.h"

#include "actions/event_names.h"
#include "camera/camera_view.h"
#include "camera/device/camera_ports.h"
#include "camera/device/device_ids.h"
#include "camera/device/simulated/scene_light.h"
#include "config/system_config.h"

#include <QLoggingCategory>

// Info is the level enabled by default, so the `qCDebug` traces below stay silent unless the
// category is switched on.
Q_LOGGING_CATEGORY(lcSession, "shutterhand.camera.session", QtInfoMsg)

namespace shutterhand {

namespace {

// `failRelease` logs this fixed text first on every failed release; the specific reason, if any,
// follows as a notice.
const QString kReleaseFailed = QStringLiteral("Beim erstellen eines Bildes ist es zu einem Fehler gekommen.");
// Applies when CaptureTimeout is missing, is not a whole number, or is zero or below.
constexpr int kDefaultCaptureTimeoutSeconds = 30;
// After a release brought a file without JPEG (a RAW-only camera), how long the JPEG of a RAW + JPEG
// pair may still take.
constexpr int kNoJpegGraceMs = 5000;

}  // namespace

// `m_liveView` is declared last, so it is built after every member its callback reads. The
// callback puts `m_shownFile` back into the camera view whenever the live view calls it.
CameraSession::CameraSession(CameraSessionHost& host, DeviceManager& manager, QObject* parent)
    : QObject(parent)
    , m_host(host)
    , m_manager(manager)
    , m_liveView(host, [this] {
        if (CameraView* view = m_host.cameraView())
            view->showPicture(m_shownFile);
    })
{
    connect(&m_manager, &DeviceManager::deviceConnected, this, &CameraSession::onDeviceConnected);
    connect(&m_manager, &DeviceManager::deviceDisconnected, this, &CameraSession::onDeviceDisconnected);
    connect(&m_manager, &DeviceManager::itemCreated, this, &CameraSession::onItemCreated);
    // A tree update only clears the status and the release cursor; it carries nothing else for the
    // session.
    connect(&m_manager, &DeviceManager::treeUpdated, this, [this] { endDeviceEvent(); });
    // Started by `releaseShutter` with the capture timeout. For example, CaptureTimeout "45" gives
    // 45000 ms, and the message then reads 45 seconds.
    m_releaseLimit.setSingleShot(true);
    connect(&m_releaseLimit, &QTimer::timeout, this, [this] {
        failRelease(QStringLiteral("Die Kamera hat innerhalb von %1 Sekunden kein Bild geliefert.")
                        .arg(captureTimeoutMs() / 1000));
    });
    m_noJpegGrace.setSingleShot(true);
    m_noJpegGrace.setInterval(kNoJpegGraceMs);
    // This ends the release as a notice, not as a failure: no fixed failure text is logged.
    connect(&m_noJpegGrace, &QTimer::timeout, this, [this] {
        // A release that already ended ignores a late timeout.
        if (!m_releasing)
            return;
        m_host.WriteLog(LogKind::Notice, QStringLiteral("Die Kamera hat kein Bild im JPEG-Format geliefert."));
        m_picturePending = false;
        showStatus({});
        releaseCursor();
        endRelease();
    });
}

CameraSession::~CameraSession() = default;

// Only the placeholder entry follows the language. A real camera list holds camera names and stays
// as it is.
void CameraSession::applyLanguage()
{
    if (!m_listEnabled) {
        m_entries = {m_host.GetLangText(34)};
        showList();
    }
}

DeviceServiceSettings CameraSession::serviceSettings() const
{
    const TVarContainer& vars = m_host.sessionConfig().Vars();
    DeviceServiceSettings settings;
    // The program's run command switches the simulated camera on for one run without touching var.dat.
    settings.simulated = isTrueValue(vars.GetValueByName(QStringLiteral("SimulatedCamera")))
        || qEnvironmentVariable("SHUTTERHAND_SIMULATED_CAMERA") == QLatin1String("1");
    settings.simulatedSunsetMinutes
        = SunsetMinutesFromSetting(vars.GetValueByName(QStringLiteral("SimulatorSonnenuntergang")));
    // Only the accepted ports reach the service; `ensureService` logs the rejected ones.
    settings.networkPorts = ParseCameraPorts(vars.GetValueByName(QStringLiteral("CameraPorts"))).ports;
    settings.stagingDir = m_host.directory(QStringLiteral("WorkDir")) + QStringLiteral("tmp/");
    return settings;
}

// The service is connected lazily. `chooseCamera` disconnects it first, so each choice reconnects
// it with settings read anew.
void CameraSession::ensureService()
{
    if (m_manager.isConnected())
        return;
    // `m_serviceStarted` makes the rejected ports appear in the log only once per run, however
    // often the service reconnects.
    if (!m_serviceStarted) {
        // The service reads its settings once, at its first use; the entries it cannot use are named
        // then, as errors, so that the log window shows them.
        m_serviceStarted = true;
        const CameraPortList ports
            = ParseCameraPorts(m_host.sessionConfig().Vars().GetValueByName(QStringLiteral("CameraPorts")));
        for (const QString& rejected : ports.rejected)
            m_host.WriteLog(LogKind::Error,
                            QStringLiteral("CameraPorts: \"%1\" ist kein Netzwerkanschluss einer Kamera und "
                                           "wird übergangen.")
                                .arg(rejected));
    }
    m_manager.Connect(serviceSettings());
}

// Example: " 12 " is trimmed to 12 and gives 12000 ms. "abc", "0" or "-5" each fall back to 30000
// ms.
int CameraSession::captureTimeoutMs() const
{
    bool ok = false;
    const int seconds
        = m_host.sessionConfig().Vars().GetValueByName(QStringLiteral("CaptureTimeout")).trimmed().toInt(&ok);
    return (ok && seconds > 0 ? seconds : kDefaultCaptureTimeoutSeconds) * 1000;
}

QString CameraSession::shownCameraText() const
{
    // Empty for index -1 or an index beyond the list, for example after a rebuild that did not
    // find the connected camera.
    return m_index >= 0 && m_index < m_entries.size() ? m_entries[m_index] : QString();
}

void CameraSession::showList()
{
    if (CameraView* view = m_host.cameraView())
        view->showCameraList(m_entries, m_index, m_listEnabled);
}

void CameraSession::showControls()
{
    if (CameraView* view = m_host.cameraView())
        view->setCameraControls(releaseEnabled(), m_infoEnabled, m_seriesEnabled);
}

void CameraSession::showStatus(const QString& text)
{
    // Kept even without a view, because `onItemsRemoved` compares against it.
    m_status = text;
    if (CameraView* view = m_host.cameraView())
        view->showStatus(text);
}

// Builds `m_entries` and `m_entryIds` as parallel lists, with one entry per name property. A
// device without properties adds nothing; a device with two name properties adds two entries with
// the same ID.
void CameraSession::RefreshDeviceList()
{
    ensureService();
    m_entries.clear();
    m_entryIds.clear();
    for (const DeviceInfo& info : m_manager.DeviceInfos()) {
        if (info.Properties.isEmpty())
            continue;
        for (const DeviceProperty& property : info.Properties) {
            if (property.Name == wia::PropertyName) {
                m_entries.append(property.Value);
                m_entryIds.append(info.DeviceID);
            }
        }
    }
    m_index = -1;
    // With no camera, the list holds only the placeholder text, shown at index 0 and disabled, and
    // both camera buttons are turned off.
    if (m_entries.isEmpty()) {
        m_listEnabled = false;
        m_entries = {m_host.GetLangText(34)};
        m_index = 0;
        m_infoEnabled = false;
        m_releaseEnabled = false;
    } else {
        m_listEnabled = true;
        // A new list while a camera is connected shows that camera, so that the window does not claim
        // that none is chosen while it releases and reports the battery.
        if (m_device)
            m_index = static_cast<int>(m_entryIds.lastIndexOf(m_device->DeviceID()));
    }
    // Example: the connected camera is missing from the list, so the index is -1, the shown text
    // is empty and the series stays off.
    m_seriesEnabled = m_listEnabled && !shownCameraText().trimmed().isEmpty();
    showList();
    showControls();
}

void CameraSession::RegisterDeviceEvents()
{
    ensureService();
    for (const DeviceEvent event :
         {DeviceEvent::Connected, DeviceEvent::Disconnected, DeviceEvent::ItemCreated, DeviceEvent::TreeUpdated})
        m_manager.RegisterEvent(event);
}

// A release under way is ended quietly, with no failure logged. The device is dropped before the
// manager shuts down.
void CameraSession::ReleaseDeviceService()
{
    if (m_releasing)
        endRelease();
    m_device.reset();
    m_liveView.setDevice(nullptr);
    m_manager.shutdown();
}

void CameraSession::chooseCamera(int index)
{
    // `m_connecting` stops a nested choice, for example from a device event or the claim prompt's
    // event loop while connecting. `showList` turns the widget back to `m_index`.
    if (m_connecting) {
        // A camera is being connected; the list shows what is being connected until that is done.
        showList();
        return;
    }
    m_index = index;
    m_connecting = true;
    m_host.setWaitCursor(true);
    m_manager.Disconnect();
    ensureService();
    // Connect and disconnect events are registered before the camera is opened; item and tree
    // events only after it, as shown below.
    m_manager.RegisterEvent(DeviceEvent::Connected);
    m_manager.RegisterEvent(DeviceEvent::Disconnected);
    // The camera of the previous choice is let go first: a camera can be open only once, and choosing
    // the same camera again must be able to open it.
    releaseCurrentDevice(QStringLiteral("Eine andere Kamera wurde gewählt."));
    m_device = ConnectDeviceByName(shownCameraText());
    m_liveView.setDevice(m_device.get());
    // A rebuild during the connection reset `m_index` to -1, because `m_device` was still empty
    // then; this looks the new device up again.
    if (m_device && m_index < 0) {
        // The list was rebuilt while the camera was being connected (a camera came or went).
        m_index = static_cast<int>(m_entryIds.lastIndexOf(m_device->DeviceID()));
        showList();
    }
    m_infoEnabled = m_device != nullptr;
    // Info needs only a device, whereas release also needs the camera to offer the take-picture
    // command.
    m_releaseEnabled = SupportsTakePicture();
    m_manager.RegisterEvent(DeviceEvent::ItemCreated);
    m_manager.RegisterEvent(DeviceEvent::TreeUpdated);
    m_seriesEnabled = m_listEnabled && !shownCameraText().trimmed().isEmpty();
    showControls();
    m_host.setWaitCursor(false);
    m_connecting = false;
}

std::shared_ptr<Device> CameraSession::ConnectDeviceByName(const QString& name)
{
    // When several cameras carry the name, the last one decides; only that one is opened.
    QString deviceId;
    for (const DeviceInfo& info : m_manager.DeviceInfos()) {
        // `deviceId` is overwritten on each match, so the last listed device wins. An unmatched
        // name returns null without touching the manager.
        if (!info.Properties.isEmpty() && info.name() == name)
            deviceId = info.DeviceID;
    }
    if (deviceId.isEmpty())
        return nullptr;
    DeviceResult<std::shared_ptr<Device>> connected = m_manager.ConnectDevice(deviceId);
    // Only a claim that names its holder leads to a prompt. On yes, and if the claim is released,
    // the connection is tried exactly once more.
    if (!connected.ok() && connected.error().kind == DeviceErrorKind::Claimed && !connected.error().holder.isEmpty()) {
        const bool release = m_host.prompter().askYesNo(
            Prompter::Icon::Warning,
            QStringLiteral("Die Kamera \"%1\" wird von einem anderen Programm benutzt: %2.\nDie Dateiverwaltung "
                           "des Desktops (gvfs) übernimmt eine Kamera, sobald sie angeschlossen wird, und gibt sie "
                           "nicht frei, solange sie eingebunden ist.\n\nSoll Shutterhand die Kamera freigeben "
                           "(\"gio mount -s gphoto2\")?")
                .arg(name, connected.error().holder));
        if (release && m_manager.ReleaseClaim(deviceId))
            connected = m_manager.ConnectDevice(deviceId);
    }
    // Every remaining failure is logged as the fixed error, followed by the device's message as a
    // notice.
    if (!connected.ok()) {
        m_host.WriteLog(LogKind::Error, QStringLiteral("Fehler beim Verbinden zur Kamera"));
        m_host.WriteLog(LogKind::Notice, connected.error().message);
        return nullptr;
    }
    watchDevice(connected.value().get());
    return connected.value();
}

void CameraSession::watchDevice(Device* device)
{
    // Queued, so that whatever the handlers run (actions among them) may drop the device.
    const QPointer<Device> guarded(device);
    // A `QPointer` turns null if the device object is destroyed before the queued answer runs;
    // both handlers check it.
    connect(
        device, &Device::commandFinished, this,
        [this, guarded](const QString&, const QString& error) { onReleaseAnswered(guarded, error); },
        Qt::QueuedConnection);
    connect(
        device, &Device::itemsRemoved, this, [this, guarded](const QString& error) { onItemsRemoved(guarded, error); },
        Qt::QueuedConnection);
}

void CameraSession::releaseCurrentDevice(const QString& reason)
{
    // A release under way fails with `reason`, so its cursor and timers end with the old device.
    if (m_releasing)
        failRelease(reason);
    // Pending delete answers would come from the dropped device, and `onItemsRemoved` ignores
    // those. Their cursors are therefore lowered here, one per `DeleteCameraItems` call.
    while (m_deleteCursors > 0) {
        --m_deleteCursors;
        m_host.setWaitCursor(false);
    }
    m_device.reset();
    m_liveView.setDevice(nullptr);
}

QString CameraSession::GetDeviceNameByID(const QString& deviceId)
{
    QString name;
    // Last match wins, as in `ConnectDeviceByName`; an unlisted ID gives an empty name.
    for (const DeviceInfo& info : m_manager.DeviceInfos()) {
        if (!info.Properties.isEmpty() && info.DeviceID == deviceId)
            name = info.name();
    }
    return name;
}

bool CameraSession::SupportsTakePicture() const { return m_device && m_device->hasCommand(wia::CommandTakePicture); }

void CameraSession::DisableCameraButtons()
{
    m_releaseEnabled = false;
    m_infoEnabled = false;
    showControls();
}

void CameraSession::SelectDeviceByName(const QString& name)
{
    // Each equal entry runs a full `chooseCamera`. An unlisted name does nothing; a name listed
    // twice is connected twice in turn.
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i] == name) {
            m_index = i;
            showList();
            chooseCamera(i);
        }
    }
}

void CameraSession::TriggerPicture()
{
    // Returns without a mark when the camera cannot take pictures, so `PicturePending` stays
    // false.
    if (!SupportsTakePicture())
        return;
    // Set before the release, so that a failure inside `releaseShutter` clears it again.
    m_picturePending = true;
    releaseShutter();
}

void CameraSession::releaseShutter()
{
    if (m_releasing) {
        // One release at a time: the camera is busy with the last one until its picture is here.
        qCDebug(lcSession) << "release refused: one is under way";
        return;
    }
    // At most one release cursor is raised, even if an earlier one has not been lowered yet.
    if (!m_releaseCursor) {
        m_host.setWaitCursor(true);
        m_releaseCursor = true;
    }
    m_pictureRequested = true;
    // `m_pictureRequested` is set before this event, so the action it runs already sees the
    // request.
    m_host.FireEvent(events::RequestPicture);
    const QString creating = QStringLiteral("Bild wir erstellt...");
    m_host.WriteLog(LogKind::Note, creating);
    showStatus(creating);
    if (!m_device) {
        // The action of RequestPicture may have changed the camera.
        failRelease(QStringLiteral("Es ist keine Kamera verbunden."));
        return;
    }
    // Set before `showControls`, so `releaseEnabled()` turns the button off for the whole release.
    m_releasing = true;
    // Remembered so that answers from any other device are ignored by `onReleaseAnswered`.
    m_releaseDevice = m_device.get();
    showControls();
    m_releaseLimit.start(captureTimeoutMs());
    m_liveView.pauseForRelease();
    m_device->ExecuteCommand(wia::CommandTakePicture);
}

void CameraSession::onReleaseAnswered(Device* device, const QString& error)
{
    // Ignores answers that come after the release ended, from a destroyed device, or from another
    // device.
    if (!m_releasing || !device || device != m_releaseDevice)
        return;
    if (!error.isEmpty()) {
        failRelease(error);
        return;
    }
    // A successful answer only means the command was accepted. The release stays under way until
    // its picture arrives or a timer ends it.
    const QString waiting = QStringLiteral("Warte auf Kamera...");
    m_host.WriteLog(LogKind::Note, waiting);
    showStatus(waiting);
}

void CameraSession::failRelease(const QString& reason)
{
    m_host.WriteLog(LogKind::Error, kReleaseFailed);
    // An empty reason logs only the fixed text.
    if (!reason.isEmpty())
        m_host.WriteLog(LogKind::Notice, reason);
    showStatus({});
    m_picturePending = false;
    releaseCursor();
    endRelease();
}

void CameraSession::endRelease()
{
    // Both timers stop here. `showControls` re-enables release if `m_releaseEnabled` still holds,
    // and the live view resumes.
    m_releasing = false;
    m_releaseDevice = nullptr;
    m_releaseLimit.stop();
    m_noJpegGrace.stop();
    showControls();
    m_liveView.releaseEnded();
}

void CameraSession::releaseCursor()
{
    // Lowers the cursor only if `releaseShutter` raised it, so a single raise is never lowered
    // twice.
    if (m_releaseCursor) {
        m_releaseCursor = false;
        m_host.setWaitCursor(false);
    }
}

void CameraSession::onDeviceConnected(const QString& deviceId)
{
    qCDebug(lcSession) << "device connected" << deviceId;
    // The name is kept for any camera that connects, chosen or not. The list is rebuilt before the
    // event's action runs.
    m_currentDeviceName = GetDeviceNameByID(deviceId);
    RefreshDeviceList();
    m_host.FireEvent(events::DeviceConnect);
    endDeviceEvent();
}

void CameraSession::onDeviceDisconnected(const QString& deviceId)
{
    qCDebug(lcSession) << "device disconnected" << deviceId;
    // Any camera that goes away ends the session with the chosen one.
    releaseCurrentDevice(QStringLiteral("Die Verbindung zur Kamera ist abgebrochen."));
    DisableCameraButtons();
    RefreshDeviceList();
    m_host.FireEvent(events::DeviceDisconnect);
    endDeviceEvent();
}

void CameraSession::onItemCreated(const QString& deviceId, const DeviceItemPtr& item)
{
    qCDebug(lcSession) << "item created" << deviceId << item->ItemID();
    // Pictures from other devices are ignored, yet they still clear the status and the release
    // cursor.
    if (m_device && m_device->DeviceID() == deviceId)
        takeInPicture(item);
    endDeviceEvent();
}

// Clears only the status and the release cursor. `m_releasing` and its timers stay as they are, so
// the release itself continues.
void CameraSession::endDeviceEvent()
{
    showStatus({});
    releaseCursor();
}

QList<std::pair<QString, QString>> CameraSession::PollDeviceProperties()
{
    QList<std::pair<QString, QString>> values;
    // Returns nothing when no entry is shown or no camera is connected.
    if (shownCameraText().isEmpty() || !m_device)
        return values;
    for (const DeviceProperty& property : m_device->Properties())
        values.append({property.Name, property.Value});
    // The values returned are those held before this refresh, so each tick reports what the
    // previous tick asked for.
    m_device->RefreshProperties();
    return values;
}

FileResult CameraSession::DeleteCameraItems()
{
    if (!m_device)
        return FileResult::failure(QStringLiteral("Es ist keine Kamera verbunden."));
    m_host.setWaitCursor(true);
    ++m_deleteCursors;
    const QString deleting = QStringLiteral("Bilder werden gelöscht");
    m_host.WriteLog(LogKind::Note, deleting);
    showStatus(deleting);
    m_device->RemoveAllItems();
    // Success only means the request went out; the outcome arrives later through `itemsRemoved`.
    // Each call raises one counted cursor.
    return FileResult::success();
}

void CameraSession::onItemsRemoved(Device* device, const QString& error)
{
    // Answers from a device other than the current one are dropped; `releaseCurrentDevice` already
    // lowered their cursors.
    if (device != m_device.get())
        return;
    if (!error.isEmpty())
        m_host.WriteLog(LogKind::Error,
                        QStringLiteral("Die Bilder auf der Kamera konnten nicht gelöscht werden: ") + error);
    // Clears the status only while it still shows the deleting text, so a newer status stays.
    if (m_status == QLatin1String("Bilder werden gelöscht"))
        showStatus({});
    // The guard keeps the count from going below zero.
    if (m_deleteCursors > 0) {
        --m_deleteCursors;
        m_host.setWaitCursor(false);
    }
}

CameraInfo CameraSession::cameraInfo() const
{
    CameraInfo info;
    if (!m_device)
        return info;
    for (const DeviceProperty& property : m_device->Properties())
        info.properties.append({property.Name, property.Value, property.IsReadOnly});
    for (const DeviceEventInfo& event : m_device->Events())
        info.events.append({event.Name, event.EventID, false});
    for (const DeviceCommandInfo& command : m_device->Commands())
        info.commands.append({command.Name, command.CommandID, false});
    return info;
}

}  // namespace shutterhand

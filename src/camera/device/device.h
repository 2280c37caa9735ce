#pragma once

#include "camera/device/camera_worker.h"
#include "camera/device/device_item.h"
#include "camera/device/device_timings.h"

#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

class QThread;

namespace shutterhand {

class WorkerPark;

// A connected camera, as the UI thread sees it. Every call returns at once: the camera's worker thread
// does the work, and this object keeps what the camera last told (properties, commands, events, items)
// so that reading it never waits for the camera. Destroying it closes the camera in the background.
class Device : public QObject {
    Q_OBJECT

public:
    // Starts the worker thread for `driver`; the camera is opened there. Use waitUntilOpen() before
    // anything else.
    Device(QString deviceId, std::unique_ptr<CameraDriver> driver, QString stagingDir, DeviceTimings timings,
           std::shared_ptr<WorkerPark> park);
    ~Device() override;

    // Runs the event loop until the camera is open or has failed to open (or the open time limit has
    // passed). Other events are handled meanwhile.
    DeviceStatus waitUntilOpen();

    QString DeviceID() const { return m_deviceId; }
    const QList<DeviceProperty>& Properties() const { return m_description.properties; }
    const QList<DeviceCommandInfo>& Commands() const { return m_description.commands; }
    const QList<DeviceEventInfo>& Events() const { return m_description.events; }
    bool hasCommand(const QString& commandId) const;

    int ItemCount() const { return static_cast<int>(m_items.size()); }
    // The item at `index`, counted from 1 as the device collections are.
    std::shared_ptr<DeviceItem> Item(int index) const;
    // The item of an event's item ID; null when the camera has no such item.
    std::shared_ptr<DeviceItem> GetItem(const QString& itemId) const;

    // Starts a command; commandFinished() tells how it went.
    void ExecuteCommand(const QString& commandId);
    // Deletes every item on the camera, the last first; itemsRemoved() tells how it went.
    void RemoveAllItems();
    // Asks the camera for fresh property values; propertiesChanged() follows when they have come.
    void RefreshProperties();

    // The property of that name (its Name or its configuration name); null when there is none.
    const DeviceProperty* property(const QString& name) const { return FindProperty(m_description.properties, name); }
    // Asks the camera to set a setting to `value` (text, as the setting shows it); propertySet() tells
    // how it went, and by then Properties() holds the value the camera reports.
    void SetProperty(const QString& name, const QString& value);

    bool isLost() const { return m_lost; }

    // Whether the camera offers live view; false once it has refused it as something it cannot do.
    bool canLiveView() const { return m_description.liveView && !m_lost; }
    bool liveViewRunning() const { return m_liveView; }
    // Switches live view on or off. While it runs, liveFrameReady() says that takeLiveFrame() has a
    // frame; it is not said again until that frame has been taken.
    void StartLiveView();
    void StopLiveView();
    std::optional<LiveFrame> takeLiveFrame() { return m_liveSlot->take(); }
    // Frames the camera gave that were replaced by newer ones before they were taken.
    quint64 skippedLiveFrames() const { return m_liveSlot->skipped(); }

signals:
    void commandFinished(const QString& commandId, const QString& error);
    void itemsRemoved(const QString& error);
    // A new picture on the camera, already copied off it for the transfer.
    void itemCreated(const std::shared_ptr<shutterhand::DeviceItem>& item);
    void treeUpdated();
    void propertiesChanged();
    // The answer to SetProperty(name, value): `error` is empty when the camera took the value.
    void propertySet(const QString& name, const QString& value, const QString& error);
    // The connection is gone: unplugged, switched off, or the camera stopped answering.
    void lost(const QString& reason);
    void liveFrameReady();
    // Live view ended without being switched off: the camera refused it or is gone.
    void liveViewEnded(const QString& reason);

private:
    enum class OpenState { Opening, Open, Failed };
    enum class PendingKind { Command, Deletion, Properties, Setting };
    struct Pending {
        PendingKind kind = PendingKind::Command;
        QString commandId;  // for a command; the setting's name for a setting
        QElapsedTimer started;
        int limitMs = 0;
        QString value;  // for a setting: the value asked for
    };

    void post(WorkerCommand command);
    void onOpened(const DeviceDescription& description);
    void onFilesListed(const QList<CameraFile>& files);
    quint64 track(PendingKind kind, const QString& commandId, int limitMs, const QString& value = {});
    void onOpenFailed(const DeviceError& error);
    void onCommandFinished(const CommandOutcome& outcome);
    void onPropertySet(const SettingOutcome& outcome);
    void answerSetting(const QString& name, const QString& value, const QString& error);
    void onItemCreated(const CreatedItem& item);
    void onLost(const DeviceError& error);
    void checkWatchdog();
    void onLiveViewEnded(const DeviceError& error, quint64 run);

    QString m_deviceId;
    DeviceTimings m_timings;
    std::shared_ptr<WorkerPark> m_park;
    QThread* m_thread = nullptr;
    CameraWorker* m_worker = nullptr;

    OpenState m_openState = OpenState::Opening;
    DeviceError m_openError;
    DeviceDescription m_description;
    QList<std::shared_ptr<DeviceItem>> m_items;
    QMap<quint64, Pending> m_pending;
    quint64 m_nextTicket = 1;
    QTimer m_watchdog;
    bool m_lost = false;
    std::shared_ptr<LiveFrameSlot> m_liveSlot = std::make_shared<LiveFrameSlot>();
    bool m_liveView = false;
    quint64 m_liveRun = 0;  // counts the switchings-on, so that the end of an earlier one is not taken for this one's
};

}  // namespace shutterhand

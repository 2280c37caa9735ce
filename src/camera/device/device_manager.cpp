/*
 * Keeps the device list the backends report and opens Device objects for it. Connect creates and
 * starts the backends once; each backend's devicesChanged replaces that backend's list, and once
 * the list has been read, the differences are announced as connected and disconnected events, if
 * those events are registered. ConnectDevice waits for an earlier worker of the same camera to end
 * in the park, creates a driver and blocks until the device is open. A device's loss takes it off
 * its backend's list and is announced as a disconnection. Shutdown joins the parked worker
 * threads.
 */
#include "camera/device/device_manager.h"

#include "camera/device/worker_park.h"

#include <QEventLoop>
#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcDeviceManager, "shutterhand.camera.manager", QtInfoMsg)

namespace shutterhand {

namespace {

// How long the first look at the device list may wait for the backends: network cameras that have not
// answered by then are listed later, with a device-connected event.
constexpr int kFirstScanWaitMs = 8000;

}  // namespace

DeviceManager::DeviceManager(BackendFactory factory, DeviceTimings timings, QObject* parent)
    : QObject(parent)
    , m_factory(std::move(factory))
    , m_timings(timings)
    , m_park(std::make_shared<WorkerPark>())
{ }

DeviceManager::~DeviceManager() { shutdown(); }

void DeviceManager::Connect(const DeviceServiceSettings& settings)
{
    // Every call turns events back on, but only the first creates the backends; settings passed
    // later are ignored.
    m_connected = true;
    if (m_started)
        return;
    m_started = true;
    m_settings = settings;
    m_backends = m_factory(settings);
    for (const auto& backend : m_backends) {
        DeviceBackend* raw = backend.get();
        connect(raw, &DeviceBackend::devicesChanged, this,
                [this, raw](const QList<DeviceInfo>& devices) { onDevicesChanged(raw, devices); });
        raw->start();
    }
}

void DeviceManager::Disconnect()
{
    m_connected = false;
    // The backends keep running; only the events and their registrations stop.
    m_registered = 0;
}

void DeviceManager::RegisterEvent(DeviceEvent event)
{
    // A registration made while disconnected is dropped.
    if (m_connected)
        m_registered |= bitOf(event);
}

QList<DeviceInfo> DeviceManager::DeviceInfos()
{
    // Only the first call after Connect waits: it checks every 10 ms until each backend has
    // reported once, or until 8000 ms have passed.
    if (!m_waitedForScan && m_started) {
        m_waitedForScan = true;
        if (m_scanned.size() < static_cast<qsizetype>(m_backends.size())) {
            QEventLoop loop;
            QTimer tick;
            connect(&tick, &QTimer::timeout, &loop, [&] {
                if (m_scanned.size() >= static_cast<qsizetype>(m_backends.size()))
                    loop.quit();
            });
            tick.start(10);
            QTimer::singleShot(kFirstScanWaitMs, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }
    // From here on, onDevicesChanged announces changes, including a slow backend's first list.
    m_listShown = true;
    QList<DeviceInfo> all;
    // The backends' order sets the order of the combined list.
    for (const auto& backend : m_backends)
        all += m_lists.value(backend.get());
    return all;
}

DeviceBackend* DeviceManager::backendOf(const QString& deviceId) const
{
    for (const auto& backend : m_backends) {
        for (const DeviceInfo& info : m_lists.value(backend.get())) {
            if (info.DeviceID == deviceId)
                return backend.get();
        }
    }
    return nullptr;
}

DeviceResult<std::shared_ptr<Device>> DeviceManager::ConnectDevice(const QString& deviceId)
{
    DeviceBackend* backend = backendOf(deviceId);
    if (!backend)
        return deviceError(DeviceErrorKind::Lost, QStringLiteral("Die Kamera ist nicht mehr angeschlossen."));
    // A destroyed device reads as null here, so it does not block a new connection.
    if (m_devices.value(deviceId))
        return deviceError(DeviceErrorKind::Failed, QStringLiteral("Die Kamera ist schon verbunden."));
    // A camera that was just closed may still be letting go of its connection.
    if (!m_park->waitForDevice(deviceId, m_timings.openMs))
        return deviceError(DeviceErrorKind::TimedOut, QStringLiteral("Die vorige Verbindung zur Kamera endet nicht."));
    // Looked up again, since the nested wait ran the event loop and the lists may have changed.
    backend = backendOf(deviceId);  // the list may have changed meanwhile
    std::unique_ptr<CameraDriver> driver = backend ? backend->createDriver(deviceId) : nullptr;
    if (!driver)
        return deviceError(DeviceErrorKind::Lost, QStringLiteral("Die Kamera ist nicht mehr angeschlossen."));

    auto device = std::make_shared<Device>(deviceId, std::move(driver), m_settings.stagingDir, m_timings, m_park);
    // Watched before the open wait, so the device's signals are already connected while the open
    // runs the event loop.
    watch(device, backend);
    const DeviceStatus opened = device->waitUntilOpen();
    // On failure the only shared pointer goes away here, destroying the device, whose destroyed
    // handler clears the entry and the backend's connected mark.
    if (!opened.ok())
        return opened.error();
    return device;
}

void DeviceManager::watch(const std::shared_ptr<Device>& device, DeviceBackend* backend)
{
    const QString id = device->DeviceID();
    Device* raw = device.get();
    m_devices.insert(id, raw);
    backend->setConnected(id, true);
    // Device signals are taken up through the event loop, so that whoever handles the event may drop
    // the device without pulling it from under its own signal.
    connect(
        raw, &Device::itemCreated, this,
        [this, id](const DeviceItemPtr& item) {
            if (delivers(DeviceEvent::ItemCreated)) {
                qCDebug(lcDeviceManager) << "item created" << id << item->ItemID();
                emit itemCreated(id, item);
            }
            // The copy made for the transfer is not needed once the event has been handled.
            item->discardStaging();
        },
        Qt::QueuedConnection);
    connect(
        raw, &Device::treeUpdated, this,
        [this, id] {
            if (delivers(DeviceEvent::TreeUpdated))
                emit treeUpdated(id);
        },
        Qt::QueuedConnection);
    connect(
        raw, &Device::lost, this, [this, id] { deviceGone(id); }, Qt::QueuedConnection);
    // Guards against a backend destroyed before the device.
    const QPointer<DeviceBackend> owner(backend);
    connect(raw, &QObject::destroyed, this, [this, id, raw, owner] {
        // The entry is removed only when it reads as this device or as null, so a newer Device
        // under the same ID is kept.
        if (m_devices.value(id) == raw || m_devices.value(id).isNull())
            m_devices.remove(id);
        if (owner)
            owner->setConnected(id, false);
    });
}

bool DeviceManager::ReleaseClaim(const QString& deviceId)
{
    DeviceBackend* backend = backendOf(deviceId);
    return backend && backend->releaseClaim(deviceId);
}

void DeviceManager::onDevicesChanged(DeviceBackend* backend, const QList<DeviceInfo>& devices)
{
    const QList<DeviceInfo> before = m_lists.value(backend);
    m_lists.insert(backend, devices);
    const bool firstList = !m_scanned.contains(backend);
    m_scanned.insert(backend);
    // The devices found before anyone looked at the list are part of it, not arrivals.
    if (firstList && !m_listShown)
        return;
    const auto ids = [](const QList<DeviceInfo>& list) {
        QStringList out;
        for (const DeviceInfo& info : list)
            out.append(info.DeviceID);
        return out;
    };
    const QStringList oldIds = ids(before);
    const QStringList newIds = ids(devices);
    for (const QString& id : oldIds) {
        if (!newIds.contains(id))
            announceDisconnected(id);
    }
    for (const QString& id : newIds) {
        if (!oldIds.contains(id) && delivers(DeviceEvent::Connected)) {
            qCDebug(lcDeviceManager) << "device connected" << id;
            emit deviceConnected(id);
        }
    }
}

void DeviceManager::deviceGone(const QString& deviceId)
{
    DeviceBackend* backend = backendOf(deviceId);
    // The camera was already taken off the list and announced when its backend dropped it.
    if (!backend)
        return;  // already gone from the list, and announced then
    // Taking it off the list makes backendOf fail for this ID, so a second loss report is not
    // announced again.
    QList<DeviceInfo>& list = m_lists[backend];
    list.removeIf([&](const DeviceInfo& info) { return info.DeviceID == deviceId; });
    backend->deviceLost(deviceId);
    announceDisconnected(deviceId);
}

void DeviceManager::announceDisconnected(const QString& deviceId)
{
    // Unregistered or disconnected, the event is dropped.
    if (!delivers(DeviceEvent::Disconnected))
        return;
    qCDebug(lcDeviceManager) << "device disconnected" << deviceId;
    emit deviceDisconnected(deviceId);
}

int DeviceManager::runningWorkers() const { return m_park->running(); }

void DeviceManager::shutdown(int timeoutMs)
{
    Disconnect();
    // Events stop first, then the park is given up to timeoutMs to join its threads.
    m_park->joinAll(timeoutMs);
}

}  // namespace shutterhand

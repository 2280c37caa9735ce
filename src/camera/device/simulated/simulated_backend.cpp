/*
 * Keeps the list of simulated cameras and hands out drivers for them by id. After start, it
 * announces the list as a queued devicesChanged signal, and again on each attach and detach.
 */
#include "camera/device/simulated/simulated_backend.h"

#include "camera/device/device_ids.h"

namespace shutterhand {

SimulatedBackend::SimulatedBackend(bool withDefaultCamera, const SimulatedCameraOptions& defaultOptions)
{
    if (withDefaultCamera)
        attach(defaultOptions);
}

std::shared_ptr<SimulatedCamera> SimulatedBackend::attach(const SimulatedCameraOptions& options)
{
    // Ids count up from simulated:0001 and are never reused, even after a detach.
    const QString id = QStringLiteral("simulated:%1").arg(m_nextNumber++, 4, 10, QLatin1Char('0'));
    auto camera = std::make_shared<SimulatedCamera>(id, options);
    m_cameras.append(camera);
    if (m_started)
        announce();
    return camera;
}

void SimulatedBackend::detach(const QString& deviceId)
{
    for (qsizetype i = 0; i < m_cameras.size(); ++i) {
        if (m_cameras[i]->deviceId() == deviceId) {
            // Unplugging first makes calls through drivers already handed out fail as lost; those
            // drivers keep the camera object alive.
            m_cameras[i]->unplug();
            m_cameras.removeAt(i);
            break;
        }
    }
    // An unknown id changes nothing but is still announced.
    if (m_started)
        announce();
}

std::shared_ptr<SimulatedCamera> SimulatedBackend::camera(const QString& deviceId) const
{
    for (const auto& camera : m_cameras) {
        if (camera->deviceId() == deviceId)
            return camera;
    }
    return nullptr;
}

void SimulatedBackend::start()
{
    m_started = true;
    announce();
}

void SimulatedBackend::announce()
{
    QList<DeviceInfo> devices;
    for (const auto& camera : m_cameras) {
        devices.append({camera->deviceId(),
                        {{wia::PropertyName, camera->name(), true},
                         {QStringLiteral("Port"), QStringLiteral("simulated"), true},
                         {QStringLiteral("Serial Number"), camera->deviceId(), true}}});
    }
    // The list is copied into the lambda, and the queued call delivers it only after the current
    // call has returned to the event loop.
    QMetaObject::invokeMethod(
        this, [this, devices] { emit devicesChanged(devices); }, Qt::QueuedConnection);
}

std::unique_ptr<CameraDriver> SimulatedBackend::createDriver(const QString& deviceId)
{
    const auto found = camera(deviceId);
    return found ? found->createDriver(found) : nullptr;
}

bool SimulatedBackend::releaseClaim(const QString& deviceId)
{
    const auto found = camera(deviceId);
    return found && found->releaseClaim();
}

}  // namespace shutterhand

/*
 * Starts the PTP/IP emulator, then a device manager whose backend factory returns one camera
 * library backend limited to the emulator's port, and connects it with a tmp path inside the
 * temporary folder. connect() opens the single listed camera and returns null with a warning when
 * the manager lists any other number of cameras or the connection fails.
 */
#include "emulated_camera.h"

#include "camera/device/gphoto2/gphoto_backend.h"

namespace shutterhand::test {

bool EmulatedCamera::start(const QStringList& options, const DeviceTimings& timings)
{
    if (!emulator.start(options))
        return false;
    manager = std::make_unique<DeviceManager>(
        [this](const DeviceServiceSettings&) {
            std::vector<std::unique_ptr<DeviceBackend>> backends;
            backends.push_back(std::make_unique<GphotoBackend>(false, QStringList{emulator.portPath()}));
            return backends;
        },
        timings);
    manager->Connect({false, {}, dir.path() + "/tmp/", false});
    return true;
}

std::shared_ptr<Device> EmulatedCamera::connect()
{
    const QList<DeviceInfo> infos = manager->DeviceInfos();
    if (infos.size() != 1) {
        qWarning("the manager lists %d cameras, not the emulator alone", int(infos.size()));
        return nullptr;
    }
    auto device = manager->ConnectDevice(infos.first().DeviceID);
    if (!device.ok()) {
        qWarning("connect failed: %s", qPrintable(device.error().message));
        return nullptr;
    }
    return device.value();
}

}  // namespace shutterhand::test

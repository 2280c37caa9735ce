#pragma once

#include "camera/device/device_manager.h"
#include "ptpip_emulator.h"

#include <QTemporaryDir>

#include <memory>

namespace shutterhand::test {

// The PTP/IP emulator behind a device manager that knows only its port: a camera on the network as the
// program's device layer sees it, through the real camera library.
struct EmulatedCamera {
    PtpipEmulator emulator;
    QTemporaryDir dir;
    std::unique_ptr<DeviceManager> manager;

    // Starts the emulator with the given options and a manager with these timings; false when the
    // emulator did not come up.
    bool start(const QStringList& options, const DeviceTimings& timings);
    // Connects the one camera the manager lists; null, with a warning, when that fails.
    std::shared_ptr<Device> connect();
};

}  // namespace shutterhand::test

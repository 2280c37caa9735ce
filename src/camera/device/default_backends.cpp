/*
 * Builds the backends the device manager scans: a simulated camera backend when the settings ask
 * for one, then the gphoto2 backend for USB and network cameras.
 */
#include "camera/device/device_manager.h"
#include "camera/device/gphoto2/gphoto_backend.h"
#include "camera/device/simulated/simulated_backend.h"

namespace shutterhand {

std::vector<std::unique_ptr<DeviceBackend>> defaultBackends(const DeviceServiceSettings& settings)
{
    std::vector<std::unique_ptr<DeviceBackend>> backends;
    // The simulated backend comes first, so its cameras lead the combined device list.
    if (settings.simulated) {
        SimulatedCameraOptions simulator;
        simulator.sunsetMinutes = settings.simulatedSunsetMinutes;
        backends.push_back(std::make_unique<SimulatedBackend>(true, simulator));
    }
    backends.push_back(std::make_unique<GphotoBackend>(settings.usbCameras, settings.networkPorts));
    return backends;
}

}  // namespace shutterhand

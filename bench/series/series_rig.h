#pragma once

#include "app/core/application_core.h"
#include "camera/camera_session.h"
#include "camera/device/device_manager.h"
#include "camera/device/simulated/simulated_camera.h"
#include "series/series_capture.h"

#include <QTemporaryDir>

#include <memory>

namespace bench {

// A headless program around a series, as shutterhand-tool series builds it: an application core in a
// temporary program folder, the camera session on one simulated camera, the real series clock.
class SeriesRig {
public:
    explicit SeriesRig(const shutterhand::SimulatedCameraOptions& camera);
    ~SeriesRig();

    shutterhand::ApplicationCore& core() { return *m_core; }
    shutterhand::SeriesCapture& series() { return *m_series; }
    QString folder() const { return m_folder.path(); }
    // Runs a series into the folder "series" until it ends; false when it did not complete.
    bool run(std::int64_t intervalNs, int count);

private:
    class Quiet;
    QTemporaryDir m_folder;
    std::unique_ptr<Quiet> m_quiet;
    std::unique_ptr<shutterhand::ApplicationCore> m_core;
    std::unique_ptr<shutterhand::DeviceManager> m_devices;
    std::unique_ptr<shutterhand::CameraSession> m_session;
    shutterhand::SteadySeriesClock m_clock;
    std::unique_ptr<shutterhand::SeriesCapture> m_series;
};

// Resident memory of this process in kilobytes, and its open file descriptors.
long residentKb();
int openDescriptors();

}  // namespace bench

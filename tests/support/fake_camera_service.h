/*
 * Implements CameraService with no device behind it. Every action is an empty body, and the
 * queries return empty, zero or false values. The two file operations always fail with a fixed
 * German message. The device name, the last saved file and the picture counter are public fields:
 * a test sets them and the matching getters return them unchanged.
 */
#pragma once

#include "camera/camera_service.h"

namespace shutterhand::test {

// A camera service without a camera: its state is set by the test, its operations do nothing, so that
// scripts and events see the values a test needs.
class FakeCameraService : public CameraService {
public:
    void RefreshDeviceList() override { }
    void RegisterDeviceEvents() override { }
    void ReleaseDeviceService() override { }
    QList<std::pair<QString, QString>> PollDeviceProperties() override { return {}; }
    void applyLanguage() override { }
    void chooseCamera(int) override { }
    void releaseShutter() override { }
    void SaveShownPictureAs() override { }
    void AskClearImageStore() override { }
    void ToggleExifOverlay() override { }
    bool exifOverlayChecked() const override { return false; }
    void toggleLiveView() override { }
    bool liveViewChecked() const override { return false; }
    CameraInfo cameraInfo() const override { return {}; }
    void SelectDeviceByName(const QString&) override { }
    void TriggerPicture() override { }
    // Always a failure, so callers that delete from the camera or save the shown picture take
    // their error path with this message.
    FileResult DeleteCameraItems() override
    {
        return FileResult::failure(QStringLiteral("Es ist keine Kamera verbunden."));
    }
    FileResult SaveCurrentImage(const QString&) override
    {
        return FileResult::failure(QStringLiteral("Es wird kein Bild angezeigt."));
    }
    void ClearImageStore() override { }
    void ClearImage() override { }
    // The only action that changes state. The counter starts at 1 and is a uint16_t, so it wraps
    // from 65535 to 0.
    void IncPictureCounter() override { ++pictureCounter; }
    QString shownPictureFile() const override { return {}; }
    QSize shownPictureSize() const override { return {}; }
    QString CurrentDeviceName() const override { return currentDeviceName; }
    QString LastSavedFileName() const override { return lastSavedFileName; }
    uint16_t PictureCounter() const override { return pictureCounter; }
    bool PictureRequested() const override { return false; }
    bool PicturePending() const override { return false; }

    // Written directly by tests; CurrentDeviceName, LastSavedFileName and PictureCounter hand them
    // back as they are.
    QString currentDeviceName;
    QString lastSavedFileName;
    uint16_t pictureCounter = 1;
};

}  // namespace shutterhand::test

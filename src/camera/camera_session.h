#pragma once

#include "camera/camera_service.h"
#include "camera/camera_session_host.h"
#include "camera/device/device_manager.h"
#include "camera/live_view.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace shutterhand {

// The camera session, the picture intake and the image store: the camera list, choosing and connecting
// a camera, cameras that come and go, the release of the shutter and its time limit, the arrival of new
// pictures, deleting on the camera, and storing pictures. It reaches the rest of the program only
// through its host.
class CameraSession : public QObject, public CameraService {
    Q_OBJECT

public:
    CameraSession(CameraSessionHost& host, DeviceManager& manager, QObject* parent = nullptr);
    ~CameraSession() override;

    // CameraService
    void RefreshDeviceList() override;
    void RegisterDeviceEvents() override;
    void ReleaseDeviceService() override;
    QList<std::pair<QString, QString>> PollDeviceProperties() override;
    void applyLanguage() override;
    void chooseCamera(int index) override;
    void releaseShutter() override;
    void SaveShownPictureAs() override;
    void AskClearImageStore() override;
    void ToggleExifOverlay() override;
    bool exifOverlayChecked() const override { return m_exifChecked; }
    void toggleLiveView() override { m_liveView.toggle(); }
    bool liveViewChecked() const override { return m_liveView.checked(); }
    CameraInfo cameraInfo() const override;
    Device* connectedCamera() const override { return m_device && !m_device->isLost() ? m_device.get() : nullptr; }
    void SelectDeviceByName(const QString& name) override;
    void TriggerPicture() override;
    FileResult DeleteCameraItems() override;
    FileResult SaveCurrentImage(const QString& fileName) override;
    void ClearImageStore() override;
    void ClearImage() override;
    void IncPictureCounter() override { ++m_pictureCounter; }
    QString shownPictureFile() const override { return m_shownFile; }
    QSize shownPictureSize() const override;
    QString CurrentDeviceName() const override { return m_currentDeviceName; }
    QString LastSavedFileName() const override { return m_lastSavedFileName; }
    uint16_t PictureCounter() const override { return m_pictureCounter; }
    bool PictureRequested() const override { return m_pictureRequested; }
    bool PicturePending() const override { return m_picturePending; }

    // The operations of the session that the ones above are made of.
    // Connects the last listed camera of that name; none when there is none or it fails.
    std::shared_ptr<Device> ConnectDeviceByName(const QString& name);
    QString GetDeviceNameByID(const QString& deviceId);
    bool SupportsTakePicture() const;
    void DisableCameraButtons();

    // --- what the main window shows, for tests and the window
    const QStringList& cameraEntries() const { return m_entries; }
    int cameraIndex() const { return m_index; }
    bool cameraListEnabled() const { return m_listEnabled; }
    QString shownCameraText() const;
    bool releaseEnabled() const { return m_releaseEnabled && !m_releasing; }
    bool cameraInfoEnabled() const { return m_infoEnabled; }
    bool seriesEnabled() const { return m_seriesEnabled; }
    const QString& statusText() const { return m_status; }
    bool saveAsEnabled() const { return m_saveAsEnabled; }
    const QString& exifText() const { return m_exifText; }
    bool releaseUnderWay() const { return m_releasing; }
    Device* currentDevice() const { return m_device.get(); }
    LiveView& liveView() { return m_liveView; }

private:
    DeviceServiceSettings serviceSettings() const;
    void ensureService();
    void showList();
    void showControls();
    void showStatus(const QString& text);
    void releaseCurrentDevice(const QString& reason);
    void watchDevice(Device* device);
    int captureTimeoutMs() const;

    // The device events.
    void onDeviceConnected(const QString& deviceId);
    void onDeviceDisconnected(const QString& deviceId);
    void onItemCreated(const QString& deviceId, const DeviceItemPtr& item);
    // Every device event ends the wait that a release began.
    void endDeviceEvent();

    // The end of a release: its picture is here, or it failed (`reason` is logged after the fixed
    // failure text), or the camera delivered no JPEG.
    void endRelease();
    void failRelease(const QString& reason);
    void onReleaseAnswered(Device* device, const QString& error);
    void onItemsRemoved(Device* device, const QString& error);
    void releaseCursor();

    // The picture intake (camera_session_intake.cpp).
    void takeInPicture(const DeviceItemPtr& item);
    bool takeInJpeg(const DeviceItemPtr& item);
    void intakeFailed(const QString& message);
    void UpdateExifLabel();

    CameraSessionHost& m_host;
    DeviceManager& m_manager;
    std::shared_ptr<Device> m_device;  // CurrentDevice
    QString m_currentDeviceName;
    bool m_pictureRequested = false;
    bool m_picturePending = false;

    QStringList m_entries;
    QStringList m_entryIds;  // the device ID behind each entry
    int m_index = -1;
    bool m_listEnabled = false;
    bool m_releaseEnabled = false;
    bool m_infoEnabled = false;
    bool m_seriesEnabled = false;
    QString m_status;
    bool m_connecting = false;
    bool m_serviceStarted = false;

    bool m_releasing = false;
    QPointer<Device> m_releaseDevice;
    bool m_releaseCursor = false;
    int m_deleteCursors = 0;
    QTimer m_releaseLimit;  // CaptureTimeout
    QTimer m_noJpegGrace;   // a release that brought only a RAW file

    QString m_shownFile;
    QString m_lastSavedFileName;
    uint16_t m_pictureCounter = 1;
    bool m_saveAsEnabled = false;
    QString m_exifText;
    bool m_exifChecked = false;
    LiveView m_liveView;  // after everything it shows
};

}  // namespace shutterhand

#pragma once

#include "camera/device/camera_driver.h"
#include "camera/device/simulated/simulated_picture.h"
#include "camera/device/simulated/simulated_settings.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace shutterhand {

// What a release of the simulated camera puts on its card.
enum class SimulatedShots { Jpeg, Raw, RawAndJpeg };

struct SimulatedCameraOptions {
    QString name = QStringLiteral("Shutterhand Simulator");
    int pictureWidth = 2400;
    int pictureHeight = 1600;
    int captureDelayMs = 700;  // from the release to the picture on the card
    SimulatedShots shots = SimulatedShots::Jpeg;
    bool canCapture = true;
    bool liveView = true;
    int liveViewWidth = 640;
    int liveViewHeight = 424;
    int liveViewIntervalMs = 40;  // 25 frames a second
    // The length of the scene's sunset in minutes, counted from the camera's making; 0: steady daylight.
    double sunsetMinutes = 0;
};

// The simulated camera itself: its card, its settings and the events it has to report. The UI thread
// (tests, the simulated backend) steers it while its worker thread drives it through a driver, so every
// member is guarded by one mutex.
//
// The card keeps what each picture was taken with (its number, time, size and camera name), not its
// bytes: those are made again, byte for byte the same, whenever the picture is read. Only the newest
// picture keeps its bytes, since it is read right after the release. So a simulator left taking pictures
// for a day stays small, however many pictures its card lists. What the card keeps includes the
// exposure of the release (the settings and the scene's light at that moment), so that a picture made
// again is as bright as it was, however the light has changed since.
class SimulatedCamera {
public:
    SimulatedCamera(QString deviceId, SimulatedCameraOptions options);

    QString deviceId() const { return m_deviceId; }
    QString name() const;
    SimulatedCameraOptions options() const;
    void setOptions(const SimulatedCameraOptions& options);

    // --- steering, for tests and demonstrations
    // The camera's own shutter button: a picture is taken now, without a command.
    void pressShutter();
    // The next `count` releases are refused with an error.
    void failNextReleases(int count);
    // The next `count` releases are answered "busy" before one is accepted.
    void answerBusy(int count);
    // Opening fails as if another program held the camera, until release() is called.
    void setClaimedBy(const QString& holder);
    bool releaseClaim();
    // While set, a release never returns: the driver hangs as a camera's driver can.
    void setHangOnRelease(bool hang);
    // While set, live view is refused: every frame is answered with an error.
    void refuseLiveView(bool refuse);
    // The next `count` changes of a setting are refused, whatever the value (a camera whose mode dial
    // locks its settings).
    void refuseSettings(int count);
    // A setting's current value, by its name or configuration name.
    QString settingValue(const QString& name) const;
    // The scene's light now, as an exposure value at ISO 100 (see scene_light.h).
    double sceneEv() const;
    // Live frames the camera has given since it was made.
    int liveFramesGiven() const;
    // Unplugged: every later call of a connected driver fails as a lost connection does.
    void unplug();
    int pictureCount() const;
    QStringList fileNames() const;
    // The file's bytes, as a download gives them; empty when the card has no such file.
    QByteArray fileBytes(const QString& name) const;
    // The bytes of pictures held in memory: at most the newest picture, however full the card is.
    qsizetype heldPictureBytes() const;

    // --- the driver's side
    std::unique_ptr<CameraDriver> createDriver(const std::shared_ptr<SimulatedCamera>& self) const;

private:
    friend class SimulatedDriver;

    // A file on the card: what it is and what it was taken with, from which its bytes are made.
    struct StoredFile {
        CameraFile file;
        SimulatedShot shot;
        bool raw = false;
        QByteArray bytes;  // kept for the newest JPEG picture only
    };

    DeviceResult<DeviceDescription> open();
    DeviceResult<QList<CameraFile>> files() const;
    DeviceStatus trigger();
    QList<DeviceProperty> properties() const;
    DeviceResult<DeviceProperty> setSetting(const QString& name, const QString& value);
    DeviceResult<DriverEvent> waitForEvent(int timeoutMs);
    DeviceStatus download(const CameraFile& file, const QString& targetPath) const;
    DeviceStatus remove(const CameraFile& file);
    DeviceResult<QByteArray> preview();
    void close();

    // A release whose picture reaches the card at `at` (on m_clock), with the exposure of its release.
    struct DueShot {
        qint64 at = 0;
        SimulatedShot exposure;
    };

    // A shot of this size and number as the settings and the light expose it now; the caller holds the
    // mutex.
    SimulatedShot shotNow(int width, int height, int number) const;
    // Takes the picture of one release; the caller holds the mutex.
    void shoot(std::unique_lock<std::mutex>& lock, const SimulatedShot& exposure);
    // The bytes of a file copied off the card: kept ones as they are, any other made anew. Called without
    // the mutex, since making a picture takes a while.
    static QByteArray bytesOf(const StoredFile& stored);
    int batteryPercent() const;
    DeviceError lostError() const;

    const QString m_deviceId;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    SimulatedCameraOptions m_options;
    QList<StoredFile> m_card;
    std::deque<CameraFile> m_events;  // new files not reported yet
    QList<DueShot> m_dueShots;        // released pictures not on the card yet
    QElapsedTimer m_clock;
    int m_shotCounter = 0;
    int m_failReleases = 0;
    int m_busyAnswers = 0;
    QString m_claimedBy;
    bool m_hang = false;
    bool m_unplugged = false;
    bool m_open = false;
    bool m_refuseLiveView = false;
    int m_liveFrames = 0;
    SimulatedSettings m_settings;
    int m_refuseSettings = 0;
    qint64 m_nextFrameAt = 0;  // on m_clock
};

}  // namespace shutterhand

/*
 * Simulates one camera that test code steers directly while SimulatedDriver forwards the worker's
 * calls to it. All state sits behind m_mutex, and m_changed wakes waiting calls when a shot is
 * released, the hang ends or the camera is unplugged. A release only queues a due shot;
 * waitForEvent turns due shots into files on the card, and into FileAdded events while a
 * connection is open. Pictures are rendered with the lock released. Only the newest JPEG keeps its
 * bytes, and older files are produced again from their stored shot when read.
 */
#include "camera/device/simulated/simulated_camera.h"

#include "camera/device/device_ids.h"
#include "camera/device/simulated/scene_light.h"
#include "camera/device/simulated/simulated_picture.h"

#include <QFile>

#include <algorithm>
#include <chrono>
#include <optional>

namespace shutterhand {

namespace {

const QString kFolder = QStringLiteral("/DCIM/100SHUTR");

// Stands for the RAW file of a release: the simulated camera has no sensor data to put into it.
QByteArray rawFileBytes(int number)
{
    // The header names the picture number; the 64 KiB that follow repeat its low byte, so number
    // 300 fills them with 44.
    QByteArray bytes = QByteArrayLiteral("SHUTTERHAND-SIMULATED-RAW ") + QByteArray::number(number) + '\n';
    bytes.append(QByteArray(64 * 1024, static_cast<char>(number & 0xFF)));
    return bytes;
}

}  // namespace

// Hands the worker's calls to the camera it belongs to.
class SimulatedDriver : public CameraDriver {
public:
    // Holds a shared reference, so the camera stays alive for this driver after the backend has
    // dropped it.
    explicit SimulatedDriver(std::shared_ptr<SimulatedCamera> camera)
        : m_camera(std::move(camera))
    { }

    DeviceResult<DeviceDescription> open() override { return m_camera->open(); }
    DeviceResult<QList<CameraFile>> listFiles() override { return m_camera->files(); }
    DeviceStatus triggerCapture() override { return m_camera->trigger(); }
    DeviceResult<QList<DeviceProperty>> readProperties() override
    {
        // properties() takes no lock itself, so the mutex is held here; the other calls lock
        // inside the camera.
        std::lock_guard lock(m_camera->m_mutex);
        if (m_camera->m_unplugged)
            return m_camera->lostError();
        return m_camera->properties();
    }
    DeviceResult<DeviceProperty> setProperty(const QString& name, const QString& value) override
    {
        return m_camera->setSetting(name, value);
    }
    DeviceStatus deleteFile(const CameraFile& file) override { return m_camera->remove(file); }
    DeviceResult<DriverEvent> waitForEvent(int timeoutMs) override { return m_camera->waitForEvent(timeoutMs); }
    DeviceStatus download(const CameraFile& file, const QString& targetPath) override
    {
        return m_camera->download(file, targetPath);
    }
    DeviceResult<QByteArray> capturePreview() override { return m_camera->preview(); }
    // Ending the live view needs no teardown in the simulation.
    void endPreview() override { }
    void close() override { m_camera->close(); }

private:
    std::shared_ptr<SimulatedCamera> m_camera;
};

SimulatedCamera::SimulatedCamera(QString deviceId, SimulatedCameraOptions options)
    : m_deviceId(std::move(deviceId))
    , m_options(std::move(options))
{
    // Scene light, battery, due shots and the live view pace all count from this start.
    m_clock.start();
}

QString SimulatedCamera::name() const
{
    std::lock_guard lock(m_mutex);
    return m_options.name;
}

SimulatedCameraOptions SimulatedCamera::options() const
{
    std::lock_guard lock(m_mutex);
    return m_options;
}

void SimulatedCamera::setOptions(const SimulatedCameraOptions& options)
{
    std::lock_guard lock(m_mutex);
    m_options = options;
}

void SimulatedCamera::pressShutter()
{
    std::lock_guard lock(m_mutex);
    // A shot due at once, with the light and settings of this moment; size, number and time are
    // filled in when waitForEvent takes it.
    m_dueShots.append({m_clock.elapsed(), shotNow(0, 0, 0)});
    // Wakes a waitForEvent that is sleeping towards its deadline.
    m_changed.notify_all();
}

void SimulatedCamera::failNextReleases(int count)
{
    std::lock_guard lock(m_mutex);
    // Replaces any count left over; trigger uses up one per refused release.
    m_failReleases = count;
}

void SimulatedCamera::answerBusy(int count)
{
    std::lock_guard lock(m_mutex);
    m_busyAnswers = count;
}

void SimulatedCamera::setClaimedBy(const QString& holder)
{
    std::lock_guard lock(m_mutex);
    m_claimedBy = holder;
}

bool SimulatedCamera::releaseClaim()
{
    std::lock_guard lock(m_mutex);
    // True only when somebody held the camera; the claim is gone either way.
    const bool wasClaimed = !m_claimedBy.isEmpty();
    m_claimedBy.clear();
    return wasClaimed;
}

void SimulatedCamera::setHangOnRelease(bool hang)
{
    std::lock_guard lock(m_mutex);
    m_hang = hang;
    // Wakes a trigger that is blocked on the hang.
    m_changed.notify_all();
}

void SimulatedCamera::refuseLiveView(bool refuse)
{
    std::lock_guard lock(m_mutex);
    m_refuseLiveView = refuse;
}

double SimulatedCamera::sceneEv() const
{
    std::lock_guard lock(m_mutex);
    // The clock counts milliseconds; the sunset length is in minutes.
    return SceneEv(m_options.sunsetMinutes, m_clock.elapsed() / 60000.0);
}

SimulatedShot SimulatedCamera::shotNow(int width, int height, int number) const
{
    // The caller must hold m_mutex, since the settings and options are read here without locking.
    SimulatedShot shot;
    shot.width = width;
    shot.height = height;
    shot.number = number;
    shot.time = QDateTime::currentDateTime();
    shot.model = m_options.name;
    shot.iso = m_settings.value(QStringLiteral("iso"));
    shot.shutterSpeed = m_settings.value(QStringLiteral("shutterspeed"));
    shot.aperture = m_settings.value(QStringLiteral("f-number"));
    // The camera works as in manual mode: its exposure compensation changes nothing.
    const double scene = SceneEv(m_options.sunsetMinutes, m_clock.elapsed() / 60000.0);
    // Positive when the scene is brighter than the settings expose for, and 0 when the settings do
    // not parse; with the defaults in daylight it is 10 − 9.94 = +0.06.
    shot.exposureStops = scene - SettingsEv(shot.iso, shot.shutterSpeed, shot.aperture).value_or(scene);
    return shot;
}

int SimulatedCamera::liveFramesGiven() const
{
    std::lock_guard lock(m_mutex);
    return m_liveFrames;
}

void SimulatedCamera::unplug()
{
    std::lock_guard lock(m_mutex);
    // The driver's calls, except endPreview and close, then answer Lost, and any of them that are
    // waiting are woken to return it.
    m_unplugged = true;
    m_changed.notify_all();
}

int SimulatedCamera::pictureCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_card.size());
}

QStringList SimulatedCamera::fileNames() const
{
    std::lock_guard lock(m_mutex);
    QStringList names;
    for (const StoredFile& stored : m_card)
        names.append(stored.file.name);
    return names;
}

QByteArray SimulatedCamera::fileBytes(const QString& name) const
{
    // The entry is copied out under the lock and rendered after it is released.
    std::optional<StoredFile> found;
    {
        std::lock_guard lock(m_mutex);
        for (const StoredFile& stored : m_card) {
            if (stored.file.name == name) {
                found = stored;
                break;
            }
        }
    }
    return found ? bytesOf(*found) : QByteArray();
}

qsizetype SimulatedCamera::heldPictureBytes() const
{
    std::lock_guard lock(m_mutex);
    qsizetype held = 0;
    // Counts only kept bytes; RAW files and older JPEGs are produced on demand and hold none.
    for (const StoredFile& stored : m_card)
        held += stored.bytes.size();
    return held;
}

QByteArray SimulatedCamera::bytesOf(const StoredFile& stored)
{
    // Only the newest JPEG still has its bytes; any other file is produced again from its stored
    // shot.
    if (!stored.bytes.isEmpty())
        return stored.bytes;
    return stored.raw ? rawFileBytes(stored.shot.number) : RenderSimulatedPicture(stored.shot);
}

std::unique_ptr<CameraDriver> SimulatedCamera::createDriver(const std::shared_ptr<SimulatedCamera>& self) const
{
    return std::make_unique<SimulatedDriver>(self);
}

DeviceError SimulatedCamera::lostError() const
{
    return deviceError(DeviceErrorKind::Lost, QStringLiteral("Die Kamera wurde getrennt."));
}

DeviceResult<DeviceDescription> SimulatedCamera::open()
{
    std::lock_guard lock(m_mutex);
    if (m_unplugged)
        return lostError();
    // A claim set by setClaimedBy blocks connecting until releaseClaim; the error names the
    // holder.
    if (!m_claimedBy.isEmpty()) {
        DeviceError error = deviceError(DeviceErrorKind::Claimed, QStringLiteral("Die Kamera ist belegt."));
        error.holder = m_claimedBy;
        return error;
    }
    m_open = true;
    // Only what happens from now on is reported; pictures taken while nobody listened are on the card.
    m_events.clear();
    DeviceDescription description;
    description.properties = properties();
    if (m_options.canCapture)
        description.commands.append(takePictureCommand());
    description.events = standardDeviceEvents();
    description.liveView = m_options.liveView;
    return description;
}

DeviceResult<QByteArray> SimulatedCamera::preview()
{
    std::unique_lock lock(m_mutex);
    if (m_unplugged)
        return lostError();
    if (!m_options.liveView)
        return deviceError(DeviceErrorKind::NotSupported, QStringLiteral("Die Kamera bietet keine Live-Ansicht."));
    if (m_refuseLiveView)
        return deviceError(DeviceErrorKind::Failed, QStringLiteral("Die Kamera verweigert die Live-Ansicht."));
    // The camera's pace: a frame is ready every interval, however quickly it is asked for the next.
    const qint64 now = m_clock.elapsed();
    if (m_nextFrameAt > now) {
        // Sleeps until the frame is due; only an unplug ends the wait early.
        m_changed.wait_for(lock, std::chrono::milliseconds(m_nextFrameAt - now), [this] { return m_unplugged; });
        if (m_unplugged)
            return lostError();
    }
    // Frames follow a fixed grid: with a 100 ms interval and the next frame due at 1000, a request
    // at 950 waits 50 ms, and the one after that is due at 1100.
    m_nextFrameAt += m_options.liveViewIntervalMs;
    // After a pause, such as a frame due at 1000 but asked for at 1500, the grid restarts from now
    // with the next frame due at 1600, instead of handing out frames back to back.
    if (m_nextFrameAt < m_clock.elapsed())
        m_nextFrameAt = m_clock.elapsed() + m_options.liveViewIntervalMs;  // nobody asked for a while
    const int frame = ++m_liveFrames;
    const SimulatedShot shot = shotNow(m_options.liveViewWidth, m_options.liveViewHeight, frame);
    // The shot counter is read while the lock is still held and passed to the renderer along with
    // the shot.
    const int colours = m_shotCounter;
    // Rendering runs with the lock released, so test calls and waitForEvent are not held up by it.
    lock.unlock();
    QByteArray bytes = RenderSimulatedLiveFrame(shot, colours);
    if (bytes.isEmpty())
        return deviceError(DeviceErrorKind::Failed, QStringLiteral("Das Live-Bild konnte nicht erzeugt werden."));
    return bytes;
}

DeviceResult<QList<CameraFile>> SimulatedCamera::files() const
{
    std::lock_guard lock(m_mutex);
    if (m_unplugged)
        return lostError();
    QList<CameraFile> files;
    for (const StoredFile& stored : m_card)
        files.append(stored.file);
    return files;
}

DeviceStatus SimulatedCamera::trigger()
{
    std::unique_lock lock(m_mutex);
    if (m_unplugged)
        return lostError();
    if (!m_options.canCapture)
        return deviceError(DeviceErrorKind::NotSupported, QStringLiteral("Die Kamera kann nicht auslösen."));
    // Busy answers come before refusals and use up only their own count; neither one queues a
    // shot.
    if (m_busyAnswers > 0) {
        --m_busyAnswers;
        return deviceError(DeviceErrorKind::Busy, QStringLiteral("Die Kamera ist beschäftigt."));
    }
    if (m_failReleases > 0) {
        --m_failReleases;
        return deviceError(DeviceErrorKind::Failed, QStringLiteral("Die Kamera hat die Aufnahme abgelehnt."));
    }
    // While the hang is set, the release blocks here until setHangOnRelease(false) or an unplug
    // wakes it.
    m_changed.wait(lock, [this] { return !m_hang || m_unplugged; });
    if (m_unplugged)
        return lostError();
    // The picture appears only after captureDelayMs, and only through waitForEvent; it carries the
    // settings in force at release.
    m_dueShots.append({m_clock.elapsed() + m_options.captureDelayMs, shotNow(0, 0, 0)});
    m_changed.notify_all();
    return deviceOk();
}

QList<DeviceProperty> SimulatedCamera::properties() const
{
    // Indexed by the integer value of m_options.shots, so the order of this table has to follow
    // that enum's order.
    static const char* const kFormats[] = {"JPEG", "RAW", "RAW + JPEG"};
    // Picture size and format are the camera's options as well, which tests may set directly.
    SimulatedSettings settings = m_settings;
    settings.force(QStringLiteral("imagesize"),
                   QStringLiteral("%1x%2").arg(m_options.pictureWidth).arg(m_options.pictureHeight));
    settings.force(QStringLiteral("imageformat"), QString::fromLatin1(kFormats[static_cast<int>(m_options.shots)]));
    DeviceProperty battery(wia::PropertyBatteryStatus, QString::number(batteryPercent()), true);
    battery.key = QStringLiteral("batterylevel");
    battery.label = QStringLiteral("Battery Level");
    // The fixed identity entries and the battery come first, followed by the settings.
    return QList<DeviceProperty>{
               {wia::PropertyName, m_options.name, true},
               {QStringLiteral("Manufacturer"), QStringLiteral("Shutterhand"), true},
               {QStringLiteral("Serial Number"), m_deviceId, true},
               battery,
           }
    + settings.all();
}

DeviceResult<DeviceProperty> SimulatedCamera::setSetting(const QString& name, const QString& value)
{
    std::lock_guard lock(m_mutex);
    if (m_unplugged)
        return lostError();
    // Built under the lock just taken, since properties() does not lock.
    const QList<DeviceProperty> now = properties();
    const DeviceProperty* property = FindProperty(now, name);
    if (!property)
        return deviceError(DeviceErrorKind::NotSupported,
                           QStringLiteral("Die Kamera hat keine Einstellung „%1“.").arg(name));
    if (property->IsReadOnly)
        return deviceError(DeviceErrorKind::Failed,
                           QStringLiteral("Die Einstellung „%1“ kann nicht geändert werden.").arg(property->Name));
    // Only a name that exists and can be written uses up a refusal; unknown and read-only names
    // fail before this check.
    if (m_refuseSettings > 0) {
        --m_refuseSettings;
        return deviceError(DeviceErrorKind::Failed, QStringLiteral("Die Kamera hat den Wert abgelehnt."));
    }
    DeviceResult<DeviceProperty> result = m_settings.set(name, value);
    // A value the settings reject is returned as their error, and the options stay as they were.
    if (!result.ok())
        return result;
    const DeviceProperty& taken = result.value();
    if (taken.key == QLatin1String("imagesize")) {
        // "1920x1080" gives 1920 and 1080; a part that is no number becomes 0.
        const QStringList size = taken.Value.split(u'x');
        m_options.pictureWidth = size.value(0).toInt();
        m_options.pictureHeight = size.value(1).toInt();
    } else if (taken.key == QLatin1String("imageformat")) {
        // Any value other than "RAW" or "JPEG" means both files per release.
        m_options.shots = taken.Value == QLatin1String("RAW") ? SimulatedShots::Raw
            : taken.Value == QLatin1String("JPEG")            ? SimulatedShots::Jpeg
                                                              : SimulatedShots::RawAndJpeg;
    }
    return result;
}

void SimulatedCamera::refuseSettings(int count)
{
    std::lock_guard lock(m_mutex);
    m_refuseSettings = count;
}

QString SimulatedCamera::settingValue(const QString& name) const
{
    std::lock_guard lock(m_mutex);
    const QList<DeviceProperty> now = properties();
    const DeviceProperty* property = FindProperty(now, name);
    return property ? property->Value : QString();
}

int SimulatedCamera::batteryPercent() const
{
    // A slowly emptying battery: a point every two minutes and every ten pictures.
    const qint64 minutes = m_clock.elapsed() / 60000;
    // After 30 minutes and 40 pictures the level is 100 − 15 − 4 = 81; it never drops below 5.
    return static_cast<int>(std::max<qint64>(5, 100 - minutes / 2 - m_shotCounter / 10));
}

DeviceResult<DriverEvent> SimulatedCamera::waitForEvent(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    // A zero timeout still gives one pass, because queued events and due shots are handled before
    // the deadline check.
    const qint64 deadline = m_clock.elapsed() + timeoutMs;
    for (;;) {
        if (m_unplugged)
            return lostError();
        // Queued events are handed out one per call, oldest first.
        if (!m_events.empty()) {
            DriverEvent event{DriverEvent::Kind::FileAdded, m_events.front()};
            m_events.pop_front();
            return event;
        }
        const qint64 now = m_clock.elapsed();
        // The earliest due shot is taken, since a delayed trigger and a later pressShutter can
        // queue shots out of due order.
        const auto due = std::min_element(m_dueShots.begin(), m_dueShots.end(),
                                          [](const DueShot& a, const DueShot& b) { return a.at < b.at; });
        if (due != m_dueShots.end() && due->at <= now) {
            const SimulatedShot exposure = due->exposure;
            m_dueShots.erase(due);
            // shoot drops the lock while it renders; the loop then starts over, so it sees the new
            // file's event or an unplug that came meanwhile.
            shoot(lock, exposure);
            continue;
        }
        // On timeout a default-constructed event is returned, not an error.
        if (now >= deadline)
            return DriverEvent{};
        // Sleeps until the deadline or the next due shot, whichever comes first; a new release or
        // an unplug cuts the wait short.
        const qint64 until = due != m_dueShots.end() ? std::min(deadline, due->at) : deadline;
        m_changed.wait_for(lock, std::chrono::milliseconds(until - now));
    }
}

void SimulatedCamera::shoot(std::unique_lock<std::mutex>& lock, const SimulatedShot& exposure)
{
    // The number is taken under the lock, so each release gets its own number even while the
    // rendering below runs unlocked.
    const int number = ++m_shotCounter;
    // A copy of the options, so that setOptions during the render does not change this release's
    // files.
    const SimulatedCameraOptions options = m_options;
    lock.unlock();
    QList<StoredFile> files;
    const QString base = QStringLiteral("SHS_%1").arg(number, 4, 10, QLatin1Char('0'));
    // Size, time and number are the card's; the light and the settings are those of the release.
    SimulatedShot shot = exposure;
    shot.width = options.pictureWidth;
    shot.height = options.pictureHeight;
    shot.number = number;
    shot.time = QDateTime::currentDateTime();
    shot.model = options.name;
    // RAW entries keep no bytes; bytesOf produces them when the file is read.
    if (options.shots != SimulatedShots::Jpeg)
        files.append(
            {{kFolder, base + QStringLiteral(".RAW"), QStringLiteral("image/x-shutterhand-raw")}, shot, true, {}});
    if (options.shots != SimulatedShots::Raw) {
        // Made now, so that the picture is ready when its event goes out, and kept until the next one.
        files.append({{kFolder, base + QStringLiteral(".JPG"), QStringLiteral("image/jpeg")},
                      shot,
                      false,
                      RenderSimulatedPicture(shot)});
    }
    lock.lock();
    if (options.shots != SimulatedShots::Raw) {
        // The picture that kept its bytes so far is the last JPEG on the card, if it is still there.
        const auto previous = std::find_if(m_card.rbegin(), m_card.rend(), [](const StoredFile& s) { return !s.raw; });
        if (previous != m_card.rend())
            previous->bytes.clear();
    }
    for (const StoredFile& stored : files) {
        m_card.append(stored);
        // Without an open connection the files go to the card unreported, and open later reports
        // none of them.
        if (m_open)
            m_events.push_back(stored.file);
    }
}

DeviceStatus SimulatedCamera::download(const CameraFile& file, const QString& targetPath) const
{
    std::optional<StoredFile> onCard;
    {
        std::lock_guard lock(m_mutex);
        if (m_unplugged)
            return lostError();
        // Files are matched by id(), the same way remove matches them.
        const auto found = std::find_if(m_card.begin(), m_card.end(),
                                        [&](const StoredFile& stored) { return stored.file.id() == file.id(); });
        if (found == m_card.end())
            return deviceError(DeviceErrorKind::Failed, QStringLiteral("%1 ist nicht auf der Karte.").arg(file.name));
        onCard = *found;
    }
    // The bytes are rendered and written after the lock is released.
    const QByteArray bytes = bytesOf(*onCard);
    QFile target(targetPath);
    // A short write also counts as a failure; the message joins the target path with Qt's error
    // text.
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate) || target.write(bytes) != bytes.size())
        return deviceError(DeviceErrorKind::Failed, QStringLiteral("%1: %2").arg(targetPath, target.errorString()));
    return deviceOk();
}

DeviceStatus SimulatedCamera::remove(const CameraFile& file)
{
    std::lock_guard lock(m_mutex);
    if (m_unplugged)
        return lostError();
    const auto found = std::find_if(m_card.begin(), m_card.end(),
                                    [&](const StoredFile& stored) { return stored.file.id() == file.id(); });
    if (found == m_card.end())
        return deviceError(DeviceErrorKind::Failed, QStringLiteral("%1 ist nicht auf der Karte.").arg(file.name));
    // Erasing the newest JPEG drops its kept bytes; the next shot's search then finds an older
    // JPEG whose bytes are already empty.
    m_card.erase(found);
    return deviceOk();
}

void SimulatedCamera::close()
{
    std::lock_guard lock(m_mutex);
    m_open = false;
    // Undelivered events are dropped; the due shots stay queued and go to the card during a later
    // wait.
    m_events.clear();
}

}  // namespace shutterhand

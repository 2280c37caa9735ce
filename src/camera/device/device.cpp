/*
 * Gives the UI thread one camera: the worker runs on its own QThread, commands reach it as queued
 * calls, and its queued signals update a cached description, item list and live-view state before
 * they become this object's signals. Each command that expects an answer gets a ticket from
 * track(), kept in m_pending until the answer with that ticket arrives. A watchdog timer gives the
 * camera up as lost once any ticket outlives its limit, and a loss answers every waiting request
 * with the reason. Live-view switchings-on are numbered so that a stale end from the worker is
 * ignored.
 */
#include "camera/device/device.h"

#include "camera/device/device_ids.h"
#include "camera/device/worker_park.h"

#include <QEventLoop>
#include <QLoggingCategory>
#include <QThread>

Q_LOGGING_CATEGORY(lcDevice, "shutterhand.camera.device", QtInfoMsg)

namespace shutterhand {

namespace {

// The watchdog looks this often at the commands the camera has not answered yet.
constexpr int kWatchdogIntervalMs = 250;
// Each file of a deletion adds this much to the time the camera may take.
constexpr int kDeleteMsPerFile = 2000;

}  // namespace

Device::Device(QString deviceId, std::unique_ptr<CameraDriver> driver, QString stagingDir, DeviceTimings timings,
               std::shared_ptr<WorkerPark> park)
    : m_deviceId(std::move(deviceId))
    , m_timings(timings)
    , m_park(std::move(park))
{
    // Created without a parent; the destructor hands it to the worker park instead of deleting it.
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("camera ") + m_deviceId);
    m_worker = new CameraWorker(std::move(driver), std::move(stagingDir), timings);
    // The slot is shared by both sides and must be set before the move to the thread.
    m_worker->setLiveFrameSlot(m_liveSlot);
    m_worker->moveToThread(m_thread);
    // The worker is deleted on its own thread once that thread's event loop has finished.
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &CameraWorker::opened, this, &Device::onOpened);
    connect(m_worker, &CameraWorker::openFailed, this, &Device::onOpenFailed);
    connect(m_worker, &CameraWorker::commandFinished, this, &Device::onCommandFinished);
    connect(m_worker, &CameraWorker::propertySet, this, &Device::onPropertySet);
    connect(m_worker, &CameraWorker::propertiesRead, this, [this](const QList<DeviceProperty>& properties) {
        m_description.properties = properties;
        emit propertiesChanged();
    });
    connect(m_worker, &CameraWorker::filesListed, this, &Device::onFilesListed);
    connect(m_worker, &CameraWorker::itemCreated, this, &Device::onItemCreated);
    connect(m_worker, &CameraWorker::treeUpdated, this, &Device::treeUpdated);
    connect(m_worker, &CameraWorker::lost, this, &Device::onLost);
    // Frames queued before StopLiveView are dropped here, because m_liveView is already false.
    connect(m_worker, &CameraWorker::liveFrameReady, this, [this] {
        if (m_liveView)
            emit liveFrameReady();
    });
    connect(m_worker, &CameraWorker::liveViewEnded, this, &Device::onLiveViewEnded);
    m_thread->start();

    // Only the interval is set here; track() starts the watchdog and the answer handlers stop it
    // when nothing is pending.
    m_watchdog.setInterval(kWatchdogIntervalMs);
    connect(&m_watchdog, &QTimer::timeout, this, &Device::checkWatchdog);
    // Opening is the first command in the worker's queue, so every later command runs after it.
    post(OpenCommand{});
}

Device::~Device()
{
    // Detached first, so that the worker's signals no longer reach this object while it is
    // destroyed.
    m_worker->disconnect(this);
    // The close is queued behind any command still waiting; the park takes the thread under the
    // device ID, where ConnectDevice can wait for it before opening the same camera again.
    post(CloseCommand{});
    m_park->adopt(m_thread, m_deviceId);
}

void Device::post(WorkerCommand command)
{
    // Giving the worker as the call's context makes Qt run the lambda in the worker's thread.
    CameraWorker* worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker, command = std::move(command)] { worker->execute(command); }, Qt::QueuedConnection);
}

DeviceStatus Device::waitUntilOpen()
{
    // Only an open still in progress is waited for; a later call returns the stored result at
    // once.
    if (m_openState == OpenState::Opening) {
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        // A quit only wakes the loop; onOpened or onOpenFailed sets the state, and the while loop
        // re-enters exec() if the state is still Opening and time remains.
        connect(m_worker, &CameraWorker::opened, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        connect(m_worker, &CameraWorker::openFailed, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        limit.start(m_timings.openMs);
        while (m_openState == OpenState::Opening && limit.isActive())
            loop.exec();
        // After a timeout the state becomes Failed, so a late opened signal is ignored by
        // onOpened's check.
        if (m_openState == OpenState::Opening) {
            m_openState = OpenState::Failed;
            m_openError = deviceError(DeviceErrorKind::TimedOut, QStringLiteral("Die Kamera antwortet nicht."));
        }
    }
    if (m_openState == OpenState::Failed)
        return m_openError;
    return deviceOk();
}

void Device::onOpened(const DeviceDescription& description)
{
    if (m_openState != OpenState::Opening)
        return;
    m_openState = OpenState::Open;
    m_description = description;
}

// Example: an event already added C, and the listing is A, B, C; C is skipped, giving [A, B] + [C]
// = [A, B, C].
void Device::onFilesListed(const QList<CameraFile>& files)
{
    // Pictures reported before the listing arrived stay behind the ones that were there before them.
    QList<std::shared_ptr<DeviceItem>> items;
    for (const CameraFile& file : files) {
        if (!GetItem(file.id()))
            items.append(std::make_shared<DeviceItem>(file, nullptr));
    }
    m_items = items + m_items;
}

quint64 Device::track(PendingKind kind, const QString& commandId, int limitMs, const QString& value)
{
    // Tickets start at 1, so none is 0, the value the worker's commands use for an answer nobody
    // waits for.
    const quint64 ticket = m_nextTicket++;
    Pending pending{kind, commandId, {}, limitMs, value};
    // The limit is measured from here, when the command is posted, not from when the worker starts
    // it.
    pending.started.start();
    m_pending.insert(ticket, pending);
    m_watchdog.start();
    return ticket;
}

void Device::onOpenFailed(const DeviceError& error)
{
    if (m_openState != OpenState::Opening)
        return;
    m_openState = OpenState::Failed;
    m_openError = error;
}

bool Device::hasCommand(const QString& commandId) const
{
    for (const DeviceCommandInfo& command : m_description.commands) {
        if (command.CommandID == commandId)
            return true;
    }
    return false;
}

// Counted from 1: Item(1) is m_items[0], and 0 or any index past the count gives null.
std::shared_ptr<DeviceItem> Device::Item(int index) const
{
    if (index < 1 || index > m_items.size())
        return nullptr;
    return m_items[index - 1];
}

std::shared_ptr<DeviceItem> Device::GetItem(const QString& itemId) const
{
    for (const auto& item : m_items) {
        if (item->ItemID() == itemId)
            return item;
    }
    return nullptr;
}

void Device::ExecuteCommand(const QString& commandId)
{
    QString refusal;
    // Only the take-picture command is accepted, and only when the camera lists it among its
    // commands.
    if (m_lost || m_openState != OpenState::Open)
        refusal = QStringLiteral("Die Kamera ist nicht verbunden.");
    else if (commandId != wia::CommandTakePicture || !hasCommand(commandId))
        refusal = QStringLiteral("Die Kamera kennt das Kommando %1 nicht.").arg(commandId);
    if (!refusal.isEmpty()) {
        // The answer always comes later, as it does from a camera.
        QMetaObject::invokeMethod(
            this, [this, commandId, refusal] { emit commandFinished(commandId, refusal); }, Qt::QueuedConnection);
        return;
    }
    // The limit adds the busy-retry time to the command time: with 5000 and 3000 ms the camera has
    // 8000 ms.
    post(CaptureCommand{track(PendingKind::Command, commandId, m_timings.commandMs + m_timings.busyRetryMs)});
}

void Device::RemoveAllItems()
{
    if (m_lost || m_openState != OpenState::Open) {
        QMetaObject::invokeMethod(
            this, [this] { emit itemsRemoved(QStringLiteral("Die Kamera ist nicht verbunden.")); },
            Qt::QueuedConnection);
        return;
    }
    // The limit grows with the items: 5000 ms command time and 10 items give 5000 + 10 × 2000 =
    // 25000 ms.
    const int limit = m_timings.commandMs + kDeleteMsPerFile * static_cast<int>(m_items.size());
    post(DeleteAllCommand{track(PendingKind::Deletion, {}, limit)});
}

void Device::RefreshProperties()
{
    // A refresh while not open or lost, or while one is pending, is dropped without any answer.
    if (m_lost || m_openState != OpenState::Open)
        return;
    for (const Pending& pending : std::as_const(m_pending)) {
        if (pending.kind == PendingKind::Properties)
            return;  // the previous refresh has not been answered yet
    }
    post(RefreshPropertiesCommand{track(PendingKind::Properties, {}, m_timings.commandMs)});
}

void Device::SetProperty(const QString& name, const QString& value)
{
    QString refusal;
    if (m_lost || m_openState != OpenState::Open)
        refusal = QStringLiteral("Die Kamera ist nicht verbunden.");
    if (!refusal.isEmpty()) {
        QMetaObject::invokeMethod(
            this, [this, name, value, refusal] { emit propertySet(name, value, refusal); }, Qt::QueuedConnection);
        return;
    }
    // The name and asked value stay in the pending entry, so a loss or timeout can still answer
    // propertySet with them.
    post(SetPropertyCommand{track(PendingKind::Setting, name, m_timings.commandMs, value), name, value});
}

void Device::onPropertySet(const SettingOutcome& outcome)
{
    const auto found = m_pending.find(outcome.ticket);
    if (found == m_pending.end())
        return;  // answered already: the watchdog or the loss of the camera came first
    // Copied before the erase, which would leave the reference dangling.
    const Pending pending = *found;
    m_pending.erase(found);
    if (m_pending.isEmpty())
        m_watchdog.stop();
    if (outcome.property) {
        // The setting as the camera reports it replaces the one known so far, under the same name: the
        // driver may name it by its configuration name when it was asked that way.
        for (DeviceProperty& known : m_description.properties) {
            // The first known setting matching by Name or by configuration key is replaced; a
            // reported setting matching none is not added.
            if (known.isNamed(outcome.property->Name)
                || (!outcome.property->key.isEmpty() && known.isNamed(outcome.property->key))) {
                known = *outcome.property;
                break;
            }
        }
    }
    // The answer carries the name and value that were asked for, not those the camera reports.
    answerSetting(pending.commandId, pending.value, outcome.error ? outcome.error->message : QString());
}

void Device::answerSetting(const QString& name, const QString& value, const QString& error)
{
    emit propertySet(name, value, error);
    emit propertiesChanged();
}

void Device::StartLiveView()
{
    if (m_liveView)
        return;
    if (m_lost || m_openState != OpenState::Open || !m_description.liveView) {
        const QString reason = m_lost || m_openState != OpenState::Open
            ? QStringLiteral("Die Kamera ist nicht verbunden.")
            : QStringLiteral("Die Kamera bietet keine Live-Ansicht.");
        QMetaObject::invokeMethod(
            this, [this, reason] { emit liveViewEnded(reason); }, Qt::QueuedConnection);
        return;
    }
    m_liveView = true;
    // Emptied before the run starts, so that no frame left over from an earlier run is taken for
    // this one.
    m_liveSlot->take();
    post(StartLiveViewCommand{++m_liveRun});
}

void Device::StopLiveView()
{
    if (!m_liveView)
        return;
    // Cleared before the stop is posted, so frames still on their way are dropped by the
    // liveFrameReady filter.
    m_liveView = false;
    post(StopLiveViewCommand{});
    m_liveSlot->take();
}

void Device::onLiveViewEnded(const DeviceError& error, quint64 run)
{
    // A refusal as unsupported switches live view off for the device even when it belongs to an
    // older run.
    if (error.kind == DeviceErrorKind::NotSupported)
        m_description.liveView = false;
    // Example: run 1 is started, stopped, then run 2 started; the worker's end of run 1 arrives
    // with 1 ≠ 2 and is ignored.
    if (!m_liveView || run != m_liveRun)
        return;  // switched off (and maybe on again) meanwhile; the worker's end is old news
    m_liveView = false;
    m_liveSlot->take();
    emit liveViewEnded(error.message);
}

void Device::onCommandFinished(const CommandOutcome& outcome)
{
    const auto found = m_pending.find(outcome.ticket);
    // An unknown ticket was already answered by the watchdog or by the loss of the camera.
    if (found == m_pending.end())
        return;
    const Pending pending = *found;
    m_pending.erase(found);
    if (m_pending.isEmpty())
        m_watchdog.stop();
    const QString error = outcome.error ? outcome.error->message : QString();
    // A properties ticket is only removed here; its values arrive through propertiesRead.
    if (pending.kind == PendingKind::Command) {
        emit commandFinished(pending.commandId, error);
    } else if (pending.kind == PendingKind::Deletion) {
        // Only items whose file the worker reports as deleted are removed, so after a partial
        // deletion the rest stay and the error is reported.
        m_items.removeIf(
            [&](const std::shared_ptr<DeviceItem>& item) { return outcome.deleted.contains(item->file()); });
        emit itemsRemoved(error);
    }
}

void Device::onItemCreated(const CreatedItem& created)
{
    // Without a staged path the item has no copy; its staging error travels with it.
    auto staged = created.stagedPath.isEmpty() ? nullptr : std::make_shared<StagedFile>(created.stagedPath);
    auto item = std::make_shared<DeviceItem>(created.file, std::move(staged), created.stagingError);
    bool replaced = false;
    // Every item with the same ID is replaced in place; an ID not yet known is appended.
    for (auto& existing : m_items) {
        if (existing->ItemID() == item->ItemID()) {
            existing = item;
            replaced = true;
        }
    }
    if (!replaced)
        m_items.append(item);
    emit itemCreated(item);
}

void Device::onLost(const DeviceError& error)
{
    // m_lost is never reset, so a later loss, from the worker or the watchdog, is ignored.
    if (m_lost)
        return;
    m_lost = true;
    m_watchdog.stop();
    const QString reason
        = error.message.isEmpty() ? QStringLiteral("Die Verbindung zur Kamera ist abgebrochen.") : error.message;
    qCInfo(lcDevice) << m_deviceId << "lost:" << reason;
    if (m_liveView) {
        m_liveView = false;
        emit liveViewEnded(reason);
    }
    // Whoever waits for an answer gets one: the camera will not give it any more.
    const QMap<quint64, Pending> pending = std::exchange(m_pending, {});
    for (const Pending& command : pending) {
        if (command.kind == PendingKind::Command)
            emit commandFinished(command.commandId, reason);
        else if (command.kind == PendingKind::Deletion)
            emit itemsRemoved(reason);
        else if (command.kind == PendingKind::Setting)
            emit propertySet(command.commandId, command.value, reason);
    }
    // Emitted last, after every waiting request has had its answer.
    emit lost(reason);
}

void Device::checkWatchdog()
{
    for (const Pending& pending : std::as_const(m_pending)) {
        // One overdue entry is enough to give up the whole camera.
        if (pending.started.elapsed() > pending.limitMs) {
            // The worker is stuck inside the camera's driver. It cannot be interrupted; the camera is
            // given up, and the thread ends whenever the driver returns.
            onLost(deviceError(DeviceErrorKind::TimedOut, QStringLiteral("Die Kamera antwortet nicht.")));
            return;
        }
    }
}

}  // namespace shutterhand

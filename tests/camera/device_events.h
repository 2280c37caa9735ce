#pragma once

// Records the device manager's typed events for tests of the device layer.

#include "camera/device/device_manager.h"

#include <QList>
#include <QObject>

#include <functional>

namespace shutterhand::test {

struct RecordedDeviceEvent {
    DeviceEvent kind;
    QString device;
    DeviceItemPtr item;  // for an item-created event
};

// Registers `kinds` with the (connected) manager and appends every event it delivers to `events`.
inline void recordDeviceEvents(DeviceManager& manager, QList<RecordedDeviceEvent>& events,
                               std::initializer_list<DeviceEvent> kinds)
{
    QObject::connect(&manager, &DeviceManager::deviceConnected, &manager, [&events](const QString& device) {
        events.append({DeviceEvent::Connected, device, {}});
    });
    QObject::connect(&manager, &DeviceManager::deviceDisconnected, &manager, [&events](const QString& device) {
        events.append({DeviceEvent::Disconnected, device, {}});
    });
    QObject::connect(&manager, &DeviceManager::itemCreated, &manager,
                     [&events](const QString& device, const DeviceItemPtr& item) {
                         events.append({DeviceEvent::ItemCreated, device, item});
                     });
    QObject::connect(&manager, &DeviceManager::treeUpdated, &manager, [&events](const QString& device) {
        events.append({DeviceEvent::TreeUpdated, device, {}});
    });
    for (const DeviceEvent kind : kinds)
        manager.RegisterEvent(kind);
}

inline QList<DeviceEvent> kindsOf(const QList<RecordedDeviceEvent>& events)
{
    QList<DeviceEvent> kinds;
    for (const RecordedDeviceEvent& event : events)
        kinds.append(event.kind);
    return kinds;
}

}  // namespace shutterhand::test

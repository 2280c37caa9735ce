/*
 * Implements the small helpers of the device value types: whether a camera file is a JPEG,
 * matching and finding properties by name, reading a device's name from its description, and
 * building the standard event list and the take-picture command.
 */
#include "camera/device/device_types.h"

#include "camera/device/device_ids.h"

namespace shutterhand {

bool CameraFile::isJpeg() const
{
    if (mimeType.compare(QLatin1String("image/jpeg"), Qt::CaseInsensitive) == 0)
        return true;
    // Some drivers leave the type empty or generic; the name then decides.
    if (!mimeType.isEmpty() && !mimeType.startsWith(QLatin1String("application/octet-stream")))
        return false;
    // Reached only with an empty type or one starting with application/octet-stream, so
    // "IMG_1.JPG" counts here while "IMG_1.CR2" does not.
    return name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive)
        || name.endsWith(QLatin1String(".jpeg"), Qt::CaseInsensitive);
}

bool DeviceProperty::isNamed(const QString& name) const
{
    // The configuration name is tried only when set, so a property answers to "iso" by either Name
    // or key.
    return Name.compare(name, Qt::CaseInsensitive) == 0
        || (!key.isEmpty() && key.compare(name, Qt::CaseInsensitive) == 0);
}

const DeviceProperty* FindProperty(const QList<DeviceProperty>& properties, const QString& name)
{
    // An exact name wins over the same name in other letter case and over a configuration name.
    for (const DeviceProperty& property : properties) {
        if (property.Name == name)
            return &property;
    }
    // Second pass, only when no exact Name matched: the first property in list order that matches
    // ignoring case or by its key.
    for (const DeviceProperty& property : properties) {
        if (property.isNamed(name))
            return &property;
    }
    return nullptr;
}

QString DeviceInfo::name() const
{
    for (const DeviceProperty& property : Properties) {
        // Exact comparison with the first such property, unlike FindProperty, which also ignores
        // letter case.
        if (property.Name == wia::PropertyName)
            return property.Value;
    }
    return {};
}

QList<DeviceEventInfo> standardDeviceEvents()
{
    return {
        {wia::EventDeviceConnected, QStringLiteral("Device Connected")},
        {wia::EventDeviceDisconnected, QStringLiteral("Device Disconnected")},
        {wia::EventItemCreated, QStringLiteral("Item Created")},
        {wia::EventTreeUpdated, QStringLiteral("Item Tree Updated")},
    };
}

DeviceCommandInfo takePictureCommand() { return {wia::CommandTakePicture, QStringLiteral("Take Picture")}; }

}  // namespace shutterhand

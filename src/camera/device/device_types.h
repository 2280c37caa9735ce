#pragma once

#include "common/result.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <variant>

namespace shutterhand {

// What kind of value a camera setting holds, and so which editor fits it.
enum class SettingKind {
    Text,    // free text
    Choice,  // one of `choices`
    Range,   // a number from `minimum` to `maximum` in steps of `step`
    Toggle,  // "1" (on) or "0" (off)
    Date,    // a time, shown and set as "yyyy-MM-dd HH:mm:ss"
};

// One property of a device or of a device's description: its name, its value as text, and whether the
// camera lets it be changed. A camera's setting also says how it may be changed: its kind, its choices
// or its range, and the camera's own name and label for it.
struct DeviceProperty {
    DeviceProperty() = default;
    DeviceProperty(QString name, QString value, bool readOnly)
        : Name(std::move(name))
        , Value(std::move(value))
        , IsReadOnly(readOnly)
    { }

    QString Name;
    QString Value;
    bool IsReadOnly = true;

    QString key;    // the camera's configuration name ("iso"); empty when it is the same as Name
    QString label;  // the camera's label ("ISO Speed"); empty when it has none
    SettingKind kind = SettingKind::Text;
    QStringList choices;
    double minimum = 0;
    double maximum = 0;
    double step = 0;

    // Whether `name` names this property: its Name or its configuration name, letter case ignored.
    bool isNamed(const QString& name) const;

    bool operator==(const DeviceProperty&) const = default;
};

// The property of that name (see DeviceProperty::isNamed); null when there is none.
const DeviceProperty* FindProperty(const QList<DeviceProperty>& properties, const QString& name);

struct DeviceCommandInfo {
    QString CommandID;
    QString Name;

    bool operator==(const DeviceCommandInfo&) const = default;
};

struct DeviceEventInfo {
    QString EventID;
    QString Name;

    bool operator==(const DeviceEventInfo&) const = default;
};

// A file on the camera, as its driver names it.
struct CameraFile {
    QString folder;
    QString name;
    QString mimeType;

    // The item ID: the file's full path on the camera, unique per camera.
    QString id() const { return folder.endsWith(u'/') ? folder + name : folder + u'/' + name; }
    bool isJpeg() const;
    bool operator==(const CameraFile&) const = default;
};

// What an attached device tells before it is connected: its ID and its description properties
// ("Name" among them).
struct DeviceInfo {
    QString DeviceID;
    QList<DeviceProperty> Properties;

    // The value of the property "Name"; empty when there is none.
    QString name() const;
};

// What a connected device tells about itself once it is open.
struct DeviceDescription {
    QList<DeviceProperty> properties;
    QList<DeviceCommandInfo> commands;
    QList<DeviceEventInfo> events;
    // The camera can show its live picture (capturePreview).
    bool liveView = false;
};

enum class DeviceErrorKind {
    Failed,        // the camera or its driver refused; the message says why
    Busy,          // the camera answered "busy" for longer than the retries wait
    Lost,          // the connection is gone (unplugged, switched off, network dropped)
    Claimed,       // another program holds the camera; `holder` names it
    TimedOut,      // the camera did not answer within the watchdog's limit
    NotSupported,  // the camera cannot do this
};

struct DeviceError {
    DeviceErrorKind kind = DeviceErrorKind::Failed;
    QString message;
    QString holder;  // for Claimed: what holds the camera, as the user knows it
};

// A device operation's value or the error that prevented it.
template <typename T> using DeviceResult = Result<T, DeviceError>;

using DeviceStatus = DeviceResult<std::monostate>;
inline DeviceStatus deviceOk() { return std::monostate{}; }
inline DeviceError deviceError(DeviceErrorKind kind, QString message)
{
    return DeviceError{kind, std::move(message), {}};
}

// The events a device of this program reports, with their names as the properties dialog shows them.
QList<DeviceEventInfo> standardDeviceEvents();
// The take-picture command, for devices that can capture.
DeviceCommandInfo takePictureCommand();

}  // namespace shutterhand

Q_DECLARE_METATYPE(shutterhand::DeviceProperty)
Q_DECLARE_METATYPE(shutterhand::CameraFile)
Q_DECLARE_METATYPE(shutterhand::DeviceDescription)
Q_DECLARE_METATYPE(shutterhand::DeviceError)

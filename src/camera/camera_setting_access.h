#pragma once

#include "camera/device/device_types.h"

#include <QString>

namespace shutterhand {

class Device;

// The connected camera's settings as actions read and change them: named as the camera properties
// dialog names them (or by the camera's configuration name, letter case ignored), with a German message
// for every way it can fail. `device` is null without a connected camera.

// The setting's value as the camera reported it last.
DeviceResult<QString> ReadCameraSetting(const Device* device, const QString& name);

// The values the setting takes, one per line (separated by LF, as the script engine's TStringList.Text
// separates them): a list of choices as the camera offers it; a range from its minimum to its maximum
// in its steps (only the two ends when it has no step or more than kMaxRangeLines values); "0" and "1"
// for a toggle; the empty text for a free text or a time, which take any value.
DeviceResult<QString> CameraSettingChoices(const Device* device, const QString& name);
inline constexpr int kMaxRangeLines = 1000;

// Asks the camera to take `value` and waits for its answer in a local event loop, so that the program
// keeps running meanwhile (everything the loop delivers, other actions included, can run inside the
// wait). Gives the value as the camera reports it afterwards. The wait ends with an error after
// `limitMs` at the latest, and at once when the camera is disconnected meanwhile.
DeviceResult<QString> WriteCameraSetting(Device* device, const QString& name, const QString& value,
                                         int limitMs = 35000);

// The message for a value the camera did not take, as the properties dialog shows it as well.
QString SettingRefusedMessage(const QString& name, const QString& value, const QString& reason);

}  // namespace shutterhand

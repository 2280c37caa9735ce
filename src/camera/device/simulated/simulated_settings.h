#pragma once

#include "camera/device/device_types.h"

#include <QList>

namespace shutterhand {

// The settings of the simulated camera, as a real camera's configuration offers them: ISO, shutter
// speed, aperture and white balance with their choices, picture size and format, an exposure
// compensation range, a toggle and a text. Like a real camera it refuses values it does not offer and
// settings it does not let be changed. Not thread-safe: the simulated camera guards it.
class SimulatedSettings {
public:
    SimulatedSettings();

    const QList<DeviceProperty>& all() const { return m_settings; }
    // The current value of the setting of that name (Name or configuration name); empty when unknown.
    QString value(const QString& name) const;
    // Sets the setting, after checking the value the way the camera would; returns it as it is now.
    DeviceResult<DeviceProperty> set(const QString& name, const QString& value);
    // Sets a value without checking it (for the camera itself, such as the picture size of its options).
    void force(const QString& name, const QString& value);

private:
    DeviceProperty* find(const QString& name);

    QList<DeviceProperty> m_settings;
};

}  // namespace shutterhand

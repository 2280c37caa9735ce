/*
 * Keeps the simulated camera's settings as a list of device properties and checks each change the
 * way a camera would. Choices match regardless of letter case and keep the menu's spelling, ranges
 * snap to their step, toggles become "1" or "0", and texts are capped at 64 characters. set()
 * refuses an unknown name as not supported and a refused value as failed, leaving the value
 * unchanged. force() writes any value unchecked and ignores unknown names.
 */
#include "camera/device/simulated/simulated_settings.h"

#include "camera/device/device_ids.h"

#include <cmath>
#include <optional>

namespace shutterhand {

namespace {

DeviceProperty setting(const QString& name, const QString& key, const QString& label, SettingKind kind,
                       const QString& value, const QStringList& choices = {})
{
    // Only the name, value, key, label, kind and choices are set here, so a Range setting still
    // needs its minimum, maximum and step set afterwards, as the constructor does for exposure
    // compensation.
    DeviceProperty property(name, value, false);
    property.key = key;
    property.label = label;
    property.kind = kind;
    property.choices = choices;
    return property;
}

// A number as the camera shows it: without trailing zeros, at most three decimals.
QString rangeText(double value)
{
    // Rounding to thousandths hides floating-point noise from the step arithmetic: -3 + 8 × (1/3)
    // is about -0.3333333 and shows as "-0.333". The zero test turns a -0.0 into 0, so the text is
    // never "-0".
    const double rounded = std::round(value * 1000) / 1000;
    return QString::number(rounded == 0 ? 0.0 : rounded, 'g', 6);
}

// The value a setting of this kind takes for `text`; none when the camera would refuse it.
std::optional<QString> checked(const DeviceProperty& property, const QString& text)
{
    const QString value = text.trimmed();
    switch (property.kind) {
    case SettingKind::Choice:
        // A camera's menu is matched exactly, apart from letter case ("automatic" is "Automatic").
        for (const QString& choice : property.choices) {
            if (choice.compare(value, Qt::CaseInsensitive) == 0)
                return choice;
        }
        return std::nullopt;
    case SettingKind::Range: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        // The 1e-9 margin lets a bound reached through floating-point arithmetic still pass.
        if (!ok || !std::isfinite(number) || number < property.minimum - 1e-9 || number > property.maximum + 1e-9)
            return std::nullopt;
        // The value snaps to the nearest step and is refused if it lies more than 0.01 away. For
        // example, "0.33" gives round(3.33 / 0.3333) = 10 steps, which is 0.3333 and shows as
        // "0.333". "0.5" gives 11 steps, which is 0.6667, too far away, so it is refused.
        const double steps = std::round((number - property.minimum) / property.step);
        if (std::abs(property.minimum + steps * property.step - number) > 0.01)
            return std::nullopt;  // between two steps
        return rangeText(property.minimum + steps * property.step);
    }
    case SettingKind::Toggle:
        if (value == QLatin1String("1") || value.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0
            || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("1");
        if (value == QLatin1String("0") || value.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0
            || value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("0");
        return std::nullopt;
    case SettingKind::Text:
    // Unlike the other kinds, text and date values are measured and stored untrimmed.
    case SettingKind::Date:
        // A camera keeps short texts only (the artist's name goes into every picture's EXIF block).
        if (text.size() > 64)
            return std::nullopt;
        return text;
    }
    // Reached only by a kind not listed above, which is refused.
    return std::nullopt;
}

}  // namespace

SimulatedSettings::SimulatedSettings()
{
    const QStringList isos{"100", "200", "400", "800", "1600", "3200", "6400"};
    const QStringList shutterSpeeds{"30",   "15",   "8",    "4",     "2",     "1",     "1/2",    "1/4",    "1/8",
                                    "1/15", "1/30", "1/60", "1/125", "1/250", "1/500", "1/1000", "1/2000", "1/4000"};
    const QStringList apertures{"f/1.8", "f/2.8", "f/4", "f/5.6", "f/8", "f/11", "f/16", "f/22"};
    const QStringList whiteBalances{"Automatic", "Daylight", "Shade", "Cloudy", "Tungsten", "Fluorescent", "Flash"};
    m_settings = {
        setting(wia::PropertyExposureIndex, "iso", "ISO Speed", SettingKind::Choice, "400", isos),
        setting("Shutter Speed", "shutterspeed", "Shutter Speed", SettingKind::Choice, "1/125", shutterSpeeds),
        setting("F-Number", "f-number", "F-Number", SettingKind::Choice, "f/5.6", apertures),
        setting("White Balance", "whitebalance", "White Balance", SettingKind::Choice, "Automatic", whiteBalances),
        setting("Image Size", "imagesize", "Image Size", SettingKind::Choice, "2400x1600",
                {"2400x1600", "1200x800", "640x424"}),
        setting("Image Format", "imageformat", "Image Format", SettingKind::Choice, "JPEG",
                {"JPEG", "RAW", "RAW + JPEG"}),
        setting("Exposure Compensation", "exposurecompensation", "Exposure Compensation", SettingKind::Range, "0"),
        setting("Auto Focus", "autofocus", "Auto Focus", SettingKind::Toggle, "1"),
        setting("Artist", "artist", "Artist", SettingKind::Text, ""),
    };
    // Index 6 is Exposure Compensation in the list above, so reordering that list means changing
    // this index. With these bounds and step, the setting offers 19 values from -3 to 3.
    DeviceProperty& compensation = m_settings[6];
    compensation.minimum = -3;
    compensation.maximum = 3;
    compensation.step = 1.0 / 3;
}

QString SimulatedSettings::value(const QString& name) const
{
    const DeviceProperty* property = FindProperty(m_settings, name);
    return property ? property->Value : QString();
}

DeviceResult<DeviceProperty> SimulatedSettings::set(const QString& name, const QString& value)
{
    DeviceProperty* property = find(name);
    if (!property)
        return deviceError(DeviceErrorKind::NotSupported,
                           QStringLiteral("Die Kamera hat keine Einstellung „%1“.").arg(name));
    const std::optional<QString> taken = checked(*property, value);
    if (!taken) {
        return deviceError(
            DeviceErrorKind::Failed,
            QStringLiteral("Die Kamera bietet für „%1“ den Wert „%2“ nicht an.").arg(property->Name, value));
    }
    // The value changes only after the check has passed, so a refused value leaves the earlier one
    // in place.
    property->Value = *taken;
    return *property;
}

void SimulatedSettings::force(const QString& name, const QString& value)
{
    if (DeviceProperty* property = find(name))
        property->Value = value;
}

DeviceProperty* SimulatedSettings::find(const QString& name)
{
    const DeviceProperty* found = FindProperty(m_settings, name);
    // Turns FindProperty's const pointer into a mutable one through its offset in m_settings. This
    // depends on FindProperty pointing into m_settings' own storage.
    return found ? &m_settings[found - m_settings.constData()] : nullptr;
}

}  // namespace shutterhand

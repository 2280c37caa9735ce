/*
 * Reads, lists and writes the settings of the connected camera for actions, turning every failure
 * into a DeviceError with a German message. Each entry point first checks for a present, not-lost
 * device and a known setting. WriteCameraSetting sends the value with Device::SetProperty, then
 * waits in a local event loop until a matching propertySet answer, loss or destruction of the
 * device, or a timer ends it. On success it rereads the value through ReadCameraSetting.
 * CameraSettingChoices formats ranges through rangeLines and rangeValue.
 */
#include "camera/camera_setting_access.h"

#include "camera/device/device.h"

#include <QEventLoop>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <cmath>

namespace shutterhand {

namespace {

DeviceError noCamera() { return deviceError(DeviceErrorKind::Lost, QStringLiteral("Es ist keine Kamera verbunden.")); }

DeviceError unknownSetting(const QString& name)
{
    return deviceError(DeviceErrorKind::NotSupported,
                       QStringLiteral("Die Kamera hat keine Einstellung „%1“.").arg(name));
}

// A number of a range as the camera shows it: without trailing zeros, at most three decimals.
QString rangeValue(double value)
{
    // Rounding to three decimals absorbs floating error (0.1 + 0.2 gives 0.3), and 'g' with ten
    // digits drops trailing zeros (2.500 gives "2.5"). The zero test turns a rounded -0 into 0, so
    // no "-0" is printed.
    const double rounded = std::round(value * 1000) / 1000;
    return QString::number(rounded == 0 ? 0.0 : rounded, 'g', 10);
}

QString rangeLines(const DeviceProperty& setting)
{
    QStringList lines;
    const double span = setting.maximum - setting.minimum;
    // steps counts intervals, not values; the 1e-6 keeps span 1.0 with step 0.1 at 10 rather than
    // 9, so the output is 11 lines from 0 to 1. A missing step gives -1.
    const double steps = setting.step > 0 ? std::floor(span / setting.step + 1e-6) : -1;
    // Only the ends are listed without a step, for a non-finite count, or above kMaxRangeLines
    // values: min 0, max 10, step 0.01 is 1001 values, so the output is "0\n10".
    if (steps < 0 || steps + 1 > kMaxRangeLines || !std::isfinite(steps)) {
        lines << rangeValue(setting.minimum);
        // Equal ends give a single line.
        if (setting.maximum != setting.minimum)
            lines << rangeValue(setting.maximum);
        return lines.join(u'\n');
    }
    for (int i = 0; i <= static_cast<int>(steps); ++i)
        lines << rangeValue(setting.minimum + i * setting.step);
    return lines.join(u'\n');
}

}  // namespace

DeviceResult<QString> ReadCameraSetting(const Device* device, const QString& name)
{
    if (!device || device->isLost())
        return noCamera();
    const DeviceProperty* setting = device->property(name);
    if (!setting)
        return unknownSetting(name);
    return setting->Value;
}

DeviceResult<QString> CameraSettingChoices(const Device* device, const QString& name)
{
    if (!device || device->isLost())
        return noCamera();
    const DeviceProperty* setting = device->property(name);
    if (!setting)
        return unknownSetting(name);
    // Text and Date leave the switch and get the empty text, meaning any value is accepted.
    switch (setting->kind) {
    case SettingKind::Choice:
        return setting->choices.join(u'\n');
    case SettingKind::Range:
        return rangeLines(*setting);
    case SettingKind::Toggle:
        return QStringLiteral("0\n1");
    case SettingKind::Text:
    case SettingKind::Date:
        break;
    }
    return QString();
}

DeviceResult<QString> WriteCameraSetting(Device* device, const QString& name, const QString& value, int limitMs)
{
    if (!device || device->isLost())
        return noCamera();
    const DeviceProperty* setting = device->property(name);
    if (!setting)
        return unknownSetting(name);
    if (setting->IsReadOnly)
        return deviceError(DeviceErrorKind::NotSupported,
                           QStringLiteral("Die Einstellung „%1“ kann nicht geändert werden.").arg(setting->Name));
    // The name is copied before the wait because the device, and with it `setting`, may be gone
    // afterwards.
    const QString shownName = setting->Name;

    // The device may be gone when the loop returns: an action run inside the wait can choose another
    // camera, and an unplugged camera is let go of at once.
    QPointer<Device> camera(device);
    QEventLoop loop;
    bool answered = false;
    QString refusal;
    // With the loop as context, the connection ends when the loop is destroyed on return. Answers
    // for another setting or value, such as an earlier write, are ignored, and only the first
    // matching answer counts.
    QObject::connect(device, &Device::propertySet, &loop,
                     [&](const QString& askedName, const QString& askedValue, const QString& error) {
                         if (answered || askedName != name || askedValue != value)
                             return;
                         answered = true;
                         refusal = error;
                         loop.quit();
                     });
    QObject::connect(device, &Device::lost, &loop, &QEventLoop::quit);
    QObject::connect(device, &QObject::destroyed, &loop, &QEventLoop::quit);
    // The device's own watchdog answers after its command limit; this is only the last guard.
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    device->SetProperty(name, value);
    loop.exec();

    // Loss is checked before anything else, so a camera gone during the wait reports Lost even if
    // it had answered.
    if (!camera || camera->isLost())
        return deviceError(
            DeviceErrorKind::Lost,
            QStringLiteral("Die Kamera wurde getrennt, bevor sie die Einstellung „%1“ übernommen hat.").arg(shownName));
    // The seconds in the message are truncated: 35000 ms shows 35, and 500 ms shows 0.
    if (!answered)
        return deviceError(DeviceErrorKind::TimedOut,
                           QStringLiteral("Die Kamera hat nicht innerhalb von %1 Sekunden auf die Einstellung „%2“ "
                                          "geantwortet.")
                               .arg(limitMs / 1000)
                               .arg(shownName));
    if (!refusal.isEmpty())
        return deviceError(DeviceErrorKind::Failed, SettingRefusedMessage(shownName, value, refusal));
    // The result is the camera's value after the write, which can differ from `value`.
    return ReadCameraSetting(camera, name);
}

QString SettingRefusedMessage(const QString& name, const QString& value, const QString& reason)
{
    return QStringLiteral("Die Kamera hat den Wert „%1“ für die Einstellung „%2“ nicht übernommen.\n\n%3")
        .arg(value, name, reason);
}

}  // namespace shutterhand

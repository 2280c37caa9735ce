/*
 * Turns the simulated scene's elapsed time into light, and the camera's setting texts into numbers
 * and an exposure value on the ISO 100 scale. Every parser goes through positiveNumber, so
 * unreadable, non-finite or non-positive text gives no value.
 */
#include "camera/device/simulated/scene_light.h"

#include <QLocale>

#include <cmath>
#include <numbers>

namespace shutterhand {

namespace {

std::optional<double> positiveNumber(const QString& text)
{
    bool ok = false;
    // The C locale reads only a decimal point, whatever the system language, so "5,6" fails here.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value) || value <= 0)
        return std::nullopt;
    return value;
}

}  // namespace

double SceneEv(double sunsetMinutes, double elapsedMinutes)
{
    // The negated test also sends a NaN sunset to steady daylight.
    if (!(sunsetMinutes > 0) || elapsedMinutes <= 0)
        return kDaylightEv;
    if (elapsedMinutes >= sunsetMinutes)
        return kNightEv;
    // Halfway through, fallen is (1 − cos(π/2))/2 = 0.5, so the 14-EV fall from 10 ends at EV 3.
    const double fallen = (1 - std::cos(std::numbers::pi * elapsedMinutes / sunsetMinutes)) / 2;
    return kDaylightEv - (kDaylightEv - kNightEv) * fallen;
}

std::optional<double> ShutterSeconds(const QString& text)
{
    const QString trimmed = text.trimmed();
    const qsizetype slash = trimmed.indexOf(u'/');
    if (slash < 0)
        return positiveNumber(trimmed);
    const std::optional<double> numerator = positiveNumber(trimmed.left(slash));
    const std::optional<double> denominator = positiveNumber(trimmed.mid(slash + 1));
    // A zero or unreadable part on either side, as in "1/0", gives no value.
    if (!numerator || !denominator)
        return std::nullopt;
    return *numerator / *denominator;
}

std::optional<double> FNumber(const QString& text)
{
    QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1String("f/"), Qt::CaseInsensitive))
        trimmed = trimmed.mid(2);
    return positiveNumber(trimmed);
}

std::optional<double> SettingsEv(const QString& iso, const QString& shutterSpeed, const QString& aperture)
{
    const std::optional<double> speed = positiveNumber(iso);
    const std::optional<double> seconds = ShutterSeconds(shutterSpeed);
    const std::optional<double> fNumber = FNumber(aperture);
    if (!speed || !seconds || !fNumber)
        return std::nullopt;
    // For f/5.6, 1/125 and ISO 400: log2(31.36 × 125) ≈ 11.94, less log2(4) = 2, gives 9.94.
    return std::log2(*fNumber * *fNumber / *seconds) - std::log2(*speed / 100);
}

double SunsetMinutesFromSetting(const QString& text)
{
    // The setting is edited by hand in the system variables dialog, where a German decimal comma is as
    // likely as a point.
    QString number = text.trimmed();
    number.replace(u',', u'.');
    return positiveNumber(number).value_or(0.0);
}

}  // namespace shutterhand

#pragma once

#include <QString>

#include <optional>

namespace shutterhand {

// The light in front of the simulated camera and what its settings make of it. Exposure values are
// based on ISO 100: a scene of EV 10 is exposed correctly by any setting of EV 10 at ISO 100, such as
// 1/125 s at f/5.6 and ISO 400 (the camera's defaults, EV 9.94).
inline constexpr double kDaylightEv = 10.0;
inline constexpr double kNightEv = -4.0;

// The scene's light `elapsedMinutes` after the camera was made. Without a sunset (0 minutes or less)
// it is steady daylight; with one, the light falls from day to night over that many minutes along a
// cosine-shaped curve (gentle at its start and end, steepest halfway) and stays at night afterwards.
double SceneEv(double sunsetMinutes, double elapsedMinutes);

// The exposure value a camera's settings give, as its texts read ("400", "1/125" or "2", "f/5.6");
// none when a text is no such value.
std::optional<double> SettingsEv(const QString& iso, const QString& shutterSpeed, const QString& aperture);

// Shutter times and apertures as numbers ("1/125" is 0.008 s, "f/5.6" is 5.6); none for other texts.
std::optional<double> ShutterSeconds(const QString& text);
std::optional<double> FNumber(const QString& text);

// The sunset length of the program's setting: minutes as a decimal number; a text that is no number
// or a negative number counts as 0, steady daylight.
double SunsetMinutesFromSetting(const QString& text);

}  // namespace shutterhand

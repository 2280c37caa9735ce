/*
 * Turns the arguments after "series" into SeriesOptions or an error message, in one pass. Each
 * argument is first offered to TakeSimulatorOption, then checked as a flag, then as an option that
 * takes the next argument as its value. Film settings collect in a local FilmRequest that is
 * attached only when --film was given. After the pass, cross-checks reject missing required
 * options and film details without a film.
 */
#include "tool/series_options.h"

#include "camera/device/camera_ports.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace shutterhand {

namespace {

constexpr double kShortestIntervalSeconds = 0.1;
// A series of more than a year between two pictures is no time-lapse; the bound keeps the
// nanoseconds far from overflowing.
constexpr double kLongestIntervalSeconds = 366.0 * 24 * 3600;
// Upper bound for --count, so a mistyped huge number is refused rather than accepted.
constexpr int kLargestCount = 10'000'000;

SeriesOptionsResult failure(const QString& message) { return {std::nullopt, message}; }

// Base 10 only; empty text, fractions such as "1.5" and numbers outside int all give no value.
std::optional<int> wholeNumber(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

SeriesOptionsResult ParseSeriesOptions(const QStringList& arguments)
{
    SeriesOptions options;
    bool intervalGiven = false;
    bool countGiven = false;
    FilmRequest film;
    bool filmGiven = false;
    bool filmDetailGiven = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& option = arguments[i];
        // Reading a value moves i past it, so the loop's ++i resumes after the value; at the last
        // argument it returns nothing and leaves i alone.
        const auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= arguments.size())
                return std::nullopt;
            return arguments[++i];
        };
        QString error;
        // Simulator options get the first look at each argument: Taken moves on to the next
        // argument, Wrong ends the parse with the message written into error.
        if (const SimulatorOptionTaken taken = TakeSimulatorOption(arguments, i, options.simulator, error);
            taken == SimulatorOptionTaken::Wrong) {
            return failure(error);
        } else if (taken == SimulatorOptionTaken::Taken) {
            continue;
        } else if (option == QLatin1String("--overwrite")) {
            options.overwrite = true;
        } else if (option == QLatin1String("--delete-pictures")) {
            film.deletePictures = true;
            filmDetailGiven = true;
        } else if (const bool known = QStringList{"--interval", "--count", "--target", "--camera", "--port", "--film",
                                                  "--width", "--height", "--codec"}
                                          .contains(option);
                   !known) {
            return failure(QStringLiteral("unknown option '%1'").arg(option));
        } else if (const std::optional<QString> text = value(); !text) {
            return failure(QStringLiteral("%1 needs a value").arg(option));
        } else if (option == QLatin1String("--interval")) {
            // A decimal point, never a comma, whatever the locale.
            bool ok = false;
            const double seconds = QLocale::c().toDouble(*text, &ok);
            // The slack of a nanosecond below 0.1 accepts texts that round to 0.1 s, e.g.
            // 0.0999999999995 gives 100000000 ns.
            if (!ok || !std::isfinite(seconds) || seconds < kShortestIntervalSeconds - 1e-9
                || seconds > kLongestIntervalSeconds)
                return failure(QStringLiteral("--interval needs a number of seconds of at least 0.1"));
            // E.g. 2.5 s becomes 2500000000 ns; even the longest interval, 31622400 s, is about
            // 3.2e16 ns, well inside int64.
            options.intervalNs = std::llround(seconds * 1e9);
            intervalGiven = true;
        } else if (option == QLatin1String("--count")) {
            const std::optional<int> count = wholeNumber(*text);
            if (!count || *count < 1 || *count > kLargestCount)
                return failure(QStringLiteral("--count needs a whole number of at least 1"));
            options.count = *count;
            countGiven = true;
        } else if (option == QLatin1String("--target")) {
            if (text->trimmed().isEmpty())
                return failure(QStringLiteral("--target needs a folder"));
            // A relative folder is resolved against the current directory and cleaned, so
            // "pics/../out" becomes <cwd>/out.
            options.target = QDir::cleanPath(QFileInfo(*text).absoluteFilePath());
        } else if (option == QLatin1String("--camera")) {
            options.camera = *text;
            options.cameraGiven = true;
        } else if (option == QLatin1String("--port")) {
            const CameraPortList parsed = ParseCameraPorts(*text);
            // One rejected entry refuses the whole value; ports from repeated --port options add
            // up.
            if (!parsed.rejected.isEmpty() || parsed.ports.isEmpty())
                return failure(
                    QStringLiteral("not a network camera port: %1 (for example ptpip:192.168.1.20)").arg(*text));
            options.ports += parsed.ports;
        } else if (option == QLatin1String("--film")) {
            if (text->trimmed().isEmpty())
                return failure(QStringLiteral("--film needs a file name"));
            film.fileName = QFileInfo(*text).absoluteFilePath();
            filmGiven = true;
        } else if (option == QLatin1String("--codec")) {
            film.codec = AviCodecFromName(*text);
            if (!film.codec)
                return failure(QStringLiteral("unknown codec '%1' (DIB8 or MJPG)").arg(*text));
            filmDetailGiven = true;
        } else {
            // Only --width and --height remain at this point, since every other known option has a
            // branch above.
            const std::optional<int> size = wholeNumber(*text);
            if (!size || *size < 16)
                return failure(QStringLiteral("%1 needs a whole number of at least 16").arg(option));
            (option == QLatin1String("--width") ? film.width : film.height) = *size;
            filmDetailGiven = true;
        }
    }
    if (!intervalGiven || !countGiven || options.target.isEmpty())
        return failure(QStringLiteral("--interval, --count and --target are needed"));
    if (const QString error = CheckSimulatorOptions(options.simulator); !error.isEmpty())
        return failure(error);
    if (filmDetailGiven && !filmGiven)
        return failure(QStringLiteral("--width, --height, --codec and --delete-pictures belong to --film"));
    // A film size needs both sides; one alone is refused.
    if (film.width.has_value() != film.height.has_value())
        return failure(QStringLiteral("--width and --height go together"));
    // Without --film, options.film stays empty and no film is made.
    if (filmGiven)
        options.film = film;
    return {options, {}};
}

}  // namespace shutterhand

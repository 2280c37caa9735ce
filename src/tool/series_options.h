#pragma once

#include "series/series_film.h"
#include "tool/simulator_options.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace shutterhand {

// The options of `shutterhand-tool series`.
struct SeriesOptions {
    std::int64_t intervalNs = 0;
    int count = 0;
    QString target;
    QString camera;
    bool cameraGiven = false;
    SimulatorOptions simulator;
    QStringList ports;
    bool overwrite = false;
    std::optional<FilmRequest> film;
};

inline constexpr const char* kSeriesUsage
    = "usage: shutterhand-tool series --interval S --count N --target DIR [--camera NAME]\n"
      "           [--simulated [--sunset MINUTES]] [--port PORT]... [--overwrite]\n"
      "           [--film FILE.avi [--width W --height H] [--codec DIB8|MJPG] [--delete-pictures]]\n";

// Parses the arguments after "series"; on a mistake the message says what is wrong (without the usage).
// The interval is a decimal number of seconds, at least 0.1; the count a whole number, at least 1.
struct SeriesOptionsResult {
    std::optional<SeriesOptions> options;
    QString error;
};
SeriesOptionsResult ParseSeriesOptions(const QStringList& arguments);

}  // namespace shutterhand

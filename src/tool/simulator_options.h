#pragma once

#include <QString>
#include <QStringList>

namespace shutterhand {

// The options of the simulated camera that every camera command of shutterhand-tool takes:
// --simulated, and --sunset MINUTES for a scene light that falls from day to night over that time.
struct SimulatorOptions {
    bool simulated = false;
    double sunsetMinutes = 0;  // 0: steady daylight
    bool sunsetGiven = false;
};

enum class SimulatorOptionTaken { NotOurs, Taken, Wrong };

// Looks at arguments[i]: takes --simulated, or --sunset with its value (moving i on to it). On Wrong,
// `error` says what is wrong.
SimulatorOptionTaken TakeSimulatorOption(const QStringList& arguments, qsizetype& i, SimulatorOptions& options,
                                         QString& error);

// What is wrong with the options once all are read (a sunset without the simulated camera); empty when
// nothing is.
QString CheckSimulatorOptions(const SimulatorOptions& options);

inline constexpr const char* kSimulatorUsage = "[--simulated [--sunset MINUTES]]";

}  // namespace shutterhand

/*
 * Reads the simulated-camera options out of a command's argument list one argument at a time, then
 * checks them once the whole list is read. The caller passes the index of the current argument to
 * TakeSimulatorOption, which leaves it to the caller (NotOurs), consumes it (moving the index onto
 * a --sunset value), or fills `error`. CheckSimulatorOptions must run after the loop, because
 * --sunset can only be judged once it is known whether --simulated appeared anywhere in the list.
 */
#include "tool/simulator_options.h"

#include <QLocale>

#include <cmath>

namespace shutterhand {

namespace {

// A sunset longer than a year is steady light for any series.
constexpr double kLongestSunsetMinutes = 366.0 * 24 * 60;

}  // namespace

SimulatorOptionTaken TakeSimulatorOption(const QStringList& arguments, qsizetype& i, SimulatorOptions& options,
                                         QString& error)
{
    const QString& option = arguments[i];
    if (option == QLatin1String("--simulated")) {
        options.simulated = true;
        return SimulatorOptionTaken::Taken;
    }
    if (option != QLatin1String("--sunset"))
        return SimulatorOptionTaken::NotOurs;
    // Checked before ++i, so a trailing --sunset gives Wrong instead of reading past the end of
    // the list.
    if (i + 1 >= arguments.size()) {
        error = QStringLiteral("--sunset needs a number of minutes");
        return SimulatorOptionTaken::Wrong;
    }
    // A decimal point, never a comma, whatever the locale.
    bool ok = false;
    const QString text = arguments[++i];
    const double minutes = QLocale::c().toDouble(text, &ok);
    // "0" and "-5" fail on the positive test, "inf" and "nan" on isfinite, and "1e9" parses but
    // exceeds 366*24*60 = 527040 minutes.
    if (!ok || !std::isfinite(minutes) || minutes <= 0 || minutes > kLongestSunsetMinutes) {
        error = QStringLiteral("--sunset needs a positive number of minutes such as 30 or 0.5, not '%1'").arg(text);
        return SimulatorOptionTaken::Wrong;
    }
    options.sunsetMinutes = minutes;
    options.sunsetGiven = true;
    return SimulatorOptionTaken::Taken;
}

QString CheckSimulatorOptions(const SimulatorOptions& options)
{
    if (options.sunsetGiven && !options.simulated)
        return QStringLiteral("--sunset belongs to --simulated");
    return {};
}

}  // namespace shutterhand

// Calendar arithmetic after the civil-date algorithms of proleptic Gregorian days.

#include "pascal/calendar.h"

#include <cmath>

namespace shutterhand::pascal {

// Counts days from 1970-01-01 in a year that starts in March, so that the leap day falls last.
// January and February belong to the previous year. For example, 1970-03-01 gives era 4, yoe 370,
// doy 0 and 59 days.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d)
{
    y -= m <= 2;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Inverts daysFromCivil, so that day 59 returns 1970-03-01.
void civilFromDays(int64_t z, int& y, int& m, int& d)
{
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be in 1..12, since it indexes the table directly.
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

Parts decode(double dt)
{
    Parts p;
    // Non-finite values and values outside ±3e6 days decode as day 0.
    if (!std::isfinite(dt) || std::fabs(dt) > 3e6)
        dt = 0;
    double dayPart = std::trunc(dt);
    // The time of day is taken from the absolute fraction, so -1.25 is day -1 at 06:00.
    double frac = std::fabs(dt - dayPart);
    auto msOfDay = static_cast<int64_t>(std::llround(frac * kMsPerDay));
    auto days = static_cast<int64_t>(dayPart);
    // Rounding to milliseconds can reach a full day, as 0.9999999999 does. In that case the day
    // carries over and the time becomes 00:00.
    if (msOfDay >= static_cast<int64_t>(kMsPerDay)) {
        msOfDay -= static_cast<int64_t>(kMsPerDay);
        days += dt >= 0 ? 1 : -1;
    }
    civilFromDays(days - kDaysFrom1899To1970, p.year, p.month, p.day);
    p.hour = static_cast<int>(msOfDay / 3600000);
    p.minute = static_cast<int>(msOfDay / 60000 % 60);
    p.second = static_cast<int>(msOfDay / 1000 % 60);
    p.ms = static_cast<int>(msOfDay % 1000);
    int64_t dow = (days - kDaysFrom1899To1970 + 4) % 7;  // 1970-01-01 was a Thursday
    // A result of 0 means Sunday, because 1970-01-01 maps to 4.
    p.dayOfWeek = static_cast<int>(dow < 0 ? dow + 7 : dow);
    return p;
}

double encodeDateTime(int64_t y, int64_t m, int64_t d, int64_t h, int64_t n, int64_t s, int64_t ms)
{
    // For example, noon on 1970-01-01 gives kDaysFrom1899To1970 + 0.5.
    double date = static_cast<double>(daysFromCivil(y, m, d) + kDaysFrom1899To1970);
    double time = (static_cast<double>(h) * 3600000.0 + static_cast<double>(n) * 60000.0
                   + static_cast<double>(s) * 1000.0 + static_cast<double>(ms))
        / kMsPerDay;
    // Before 1899-12-30 the fraction counts away from zero, as the day part does.
    return date < 0 ? date - time : date + time;
}

}  // namespace shutterhand::pascal

#pragma once

// The calendar arithmetic of TDateTime (days since 1899-12-30, the time of day as the fraction),
// shared by the date routines of SysUtils and DateUtils.

#include <cstdint>

namespace shutterhand::pascal {

constexpr int64_t kDaysFrom1899To1970 = 25569;
constexpr double kMsPerDay = 86400000.0;

// Days since 1970-01-01 of a civil date (proleptic Gregorian calendar), and back.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d);
void civilFromDays(int64_t z, int& y, int& m, int& d);

bool isLeap(int y);
int daysInMonth(int y, int m);

// A TDateTime's parts; dayOfWeek counts from 0 for Sunday.
struct Parts {
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0, ms = 0, dayOfWeek = 6;
};

// The parts of a TDateTime, rounded to the millisecond; a value beyond the calendar counts as 0.
Parts decode(double dt);

// The TDateTime of a valid date and time (not checked).
double encodeDateTime(int64_t y, int64_t m, int64_t d, int64_t h, int64_t n, int64_t s, int64_t ms);

}  // namespace shutterhand::pascal

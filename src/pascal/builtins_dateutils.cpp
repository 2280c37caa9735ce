// The routines of DateUtils (and the calendar questions of SysUtils) that actions reach for: parts of a
// date, spans between two dates, adding months, years, hours and smaller units, and Unix time. Spans
// count whole units, as Free Pascal's do, with half a millisecond of slack for rounding.

#include "pascal/builtins.h"
#include "pascal/calendar.h"

#include <cmath>

namespace shutterhand::pascal {

namespace {

// Half a millisecond expressed in days. Spans add it before truncating, so a difference meant to
// be exactly N units but computed a hair below still counts as N.
constexpr double kHalfMs = 0.5 / kMsPerDay;

// function IsLeapYear(Year: Word): Boolean: [result][Year]
void isLeapYear(Vm&, Slot* a, const void*) { a[0].i = isLeap(static_cast<int>(a[1].i)); }

// Slots are result, year and month. A month outside 1..12 raises an error naming it, while the
// year is passed on unchecked.
void daysInAMonth(Vm& vm, Slot* a, const void*)
{
    if (a[2].i < 1 || a[2].i > 12)
        vm.failConvert("Invalid month " + std::to_string(a[2].i));
    a[0].i = daysInMonth(static_cast<int>(a[1].i), static_cast<int>(a[2].i));
}

void daysInMonthOf(Vm&, Slot* a, const void*)
{
    Parts p = decode(a[1].f);
    a[0].i = daysInMonth(p.year, p.month);
}

void yearOf(Vm&, Slot* a, const void*) { a[0].i = decode(a[1].f).year; }
void monthOf(Vm&, Slot* a, const void*) { a[0].i = decode(a[1].f).month; }
void dayOf(Vm&, Slot* a, const void*) { a[0].i = decode(a[1].f).day; }
void hourOf(Vm&, Slot* a, const void*) { a[0].i = decode(a[1].f).hour; }
void minuteOf(Vm&, Slot* a, const void*) { a[0].i = decode(a[1].f).minute; }
void secondOf(Vm&, Slot* a, const void*) { a[0].i = decode(a[1].f).second; }
void milliSecondOf(Vm&, Slot* a, const void*) { a[0].i = decode(a[1].f).ms; }

// ISO numbering: Monday is 1, Sunday 7.
void dayOfTheWeek(Vm&, Slot* a, const void*)
{
    // Parts::dayOfWeek counts Sunday as 0, so only Sunday needs remapping.
    int d = decode(a[1].f).dayOfWeek;
    a[0].i = d == 0 ? 7 : d;
}

void dayOfTheYear(Vm&, Slot* a, const void*)
{
    Parts p = decode(a[1].f);
    // Counts days from the first of January, so the first of January is 1 and the first of March
    // is 61 in a leap year.
    a[0].i = daysFromCivil(p.year, p.month, p.day) - daysFromCivil(p.year, 1, 1) + 1;
}

// Truncation toward zero keeps the day number for dates before the epoch as well.
void dateOf(Vm&, Slot* a, const void*) { a[0].f = std::trunc(a[1].f); }

// The fraction is taken as positive even for negative TDateTime values, where it is stored with
// the sign of the day.
void timeOf(Vm&, Slot* a, const void*) { a[0].f = std::fabs(a[1].f - std::trunc(a[1].f)); }

// The span between two dates in days, as a positive number.
double span(const Slot* a) { return std::fabs(a[1].f - a[2].f) + kHalfMs; }

// Each span truncates to whole units after the slack is added. A difference of 0.75 days gives 0
// days, 18 hours and 1080 minutes, whichever value is the earlier one.
void daysBetween(Vm&, Slot* a, const void*) { a[0].i = static_cast<int64_t>(span(a)); }
void hoursBetween(Vm&, Slot* a, const void*) { a[0].i = static_cast<int64_t>(span(a) * 24); }
void minutesBetween(Vm&, Slot* a, const void*) { a[0].i = static_cast<int64_t>(span(a) * 1440); }
void secondsBetween(Vm&, Slot* a, const void*) { a[0].i = static_cast<int64_t>(span(a) * 86400); }

// function IncMonth(const DateTime: TDateTime; NumberOfMonths: Integer = 1): TDateTime. The day is
// kept, or becomes the last of a shorter month; the time of day is kept.
double addMonths(Vm& vm, double dt, int64_t months)
{
    // Works in a running count of months, so crossing years needs no special case: month 12 plus 1
    // becomes month 1 of the next year.
    Parts p = decode(dt);
    int64_t total = static_cast<int64_t>(p.year) * 12 + (p.month - 1) + months;
    int64_t year = total / 12, month = total % 12 + 1;
    // Any result before year 1 fails here, including the cases where the month total goes
    // negative.
    if (year < 1 || year > 9999)
        vm.failConvert("Invalid argument to date encode");
    // A day the new month lacks is clamped, so the 31st plus one month into a 30-day month becomes
    // the 30th.
    int day = std::min(p.day, daysInMonth(static_cast<int>(year), static_cast<int>(month)));
    double date = static_cast<double>(daysFromCivil(year, month, day) + kDaysFrom1899To1970);
    double time = std::fabs(dt - std::trunc(dt));
    // For negative values the time of day is stored with the day's sign, so it is subtracted to
    // keep the same wall-clock time.
    return date < 0 ? date - time : date + time;
}

void incMonth(Vm& vm, Slot* a, const void*) { a[0].f = addMonths(vm, a[1].f, a[2].i); }
// A year is twelve months, so the 29th of February plus one year becomes the 28th.
void incYear(Vm& vm, Slot* a, const void*) { a[0].f = addMonths(vm, a[1].f, a[2].i * 12); }
// These units are fixed fractions of a day, so they are simple additions that carry across
// midnight and month ends.
void incWeek(Vm&, Slot* a, const void*) { a[0].f = a[1].f + static_cast<double>(a[2].i) * 7; }
void incHour(Vm&, Slot* a, const void*) { a[0].f = a[1].f + static_cast<double>(a[2].i) / 24; }
void incMinute(Vm&, Slot* a, const void*) { a[0].f = a[1].f + static_cast<double>(a[2].i) / 1440; }
void incSecond(Vm&, Slot* a, const void*) { a[0].f = a[1].f + static_cast<double>(a[2].i) / 86400; }
void incMilliSecond(Vm&, Slot* a, const void*) { a[0].f = a[1].f + static_cast<double>(a[2].i) / kMsPerDay; }

// Reads seven consecutive slots, in order year, month, day, hour, minute, second and millisecond,
// and checks each against its calendar range.
bool validDateTime(const Slot* a)
{
    int64_t y = a[0].i, m = a[1].i, d = a[2].i, h = a[3].i, n = a[4].i, s = a[5].i, ms = a[6].i;
    return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1
        && d <= daysInMonth(static_cast<int>(y), static_cast<int>(m)) && h >= 0 && h <= 23 && n >= 0 && n <= 59
        && s >= 0 && s <= 59 && ms >= 0 && ms <= 999;
}

// function EncodeDateTime(Year, Month, Day, Hour, Minute, Second, MilliSecond: Word): TDateTime
void encodeDateTimeFn(Vm& vm, Slot* a, const void*)
{
    if (!validDateTime(a + 1))
        vm.failConvert("Invalid argument to date encode");
    // Invalid parts raise the same error as EncodeDate before any encoding is tried.
    a[0].f = encodeDateTime(a[1].i, a[2].i, a[3].i, a[4].i, a[5].i, a[6].i, a[7].i);
}

// procedure DecodeDateTime(const DateTime: TDateTime; out Year, Month, Day, Hour, Minute, Second,
// MilliSecond: Word): [dt][@Year]...[@MilliSecond]
void decodeDateTime(Vm&, Slot* a, const void*)
{
    Parts p = decode(a[0].f);
    // The seven parts are written through the out references in the same order as the heading.
    const int values[] = {p.year, p.month, p.day, p.hour, p.minute, p.second, p.ms};
    for (int i = 0; i < 7; ++i)
        a[1 + i].ref->i = values[i];
}

// function TryEncodeDate(Year, Month, Day: Word; out Date: TDateTime): Boolean: [result][y][m][d][@Date]
void tryEncodeDate(Vm&, Slot* a, const void*)
{
    // Builds a seven-slot block with a zero time so that validDateTime can check the date alone.
    Slot parts[7];
    for (int i = 0; i < 7; ++i)
        parts[i].i = i < 3 ? a[1 + i].i : 0;
    a[0].i = validDateTime(parts);
    // On failure the out Date keeps its old value, and the result slot reports false.
    if (a[0].i != 0)
        a[4].ref->f = encodeDateTime(a[1].i, a[2].i, a[3].i, 0, 0, 0, 0);
}

// Seconds since 1970-01-01 00:00, the milliseconds dropped.
void dateTimeToUnix(Vm&, Slot* a, const void*)
{
    // The days since the Unix epoch are converted to seconds. The 0.0005-second slack keeps a
    // whole second computed slightly low from dropping by one.
    double seconds = (a[1].f - static_cast<double>(kDaysFrom1899To1970)) * 86400;
    // floor rounds toward minus infinity, so half a second before 1970 gives -1 rather than 0.
    a[0].i = static_cast<int64_t>(std::floor(seconds + 0.0005));
}

void unixToDateTime(Vm&, Slot* a, const void*)
{
    // Whole seconds become a fraction of a day added to the day number of the Unix epoch.
    a[0].f = static_cast<double>(kDaysFrom1899To1970) + static_cast<double>(a[1].i) / 86400;
}

constexpr NativeEntry kRoutines[] = {
    {"function IsLeapYear(Year: Word): Boolean", isLeapYear},
    {"function DaysInAMonth(const AYear, AMonth: Word): Word", daysInAMonth},
    {"function DaysInMonth(const AValue: TDateTime): Word", daysInMonthOf},
    {"function YearOf(const AValue: TDateTime): Word", yearOf},
    {"function MonthOf(const AValue: TDateTime): Word", monthOf},
    {"function DayOf(const AValue: TDateTime): Word", dayOf},
    {"function HourOf(const AValue: TDateTime): Word", hourOf},
    {"function MinuteOf(const AValue: TDateTime): Word", minuteOf},
    {"function SecondOf(const AValue: TDateTime): Word", secondOf},
    {"function MilliSecondOf(const AValue: TDateTime): Word", milliSecondOf},
    {"function DayOfTheWeek(const AValue: TDateTime): Word", dayOfTheWeek},
    {"function DayOfTheYear(const AValue: TDateTime): Word", dayOfTheYear},
    {"function DateOf(const AValue: TDateTime): TDateTime", dateOf},
    {"function TimeOf(const AValue: TDateTime): TDateTime", timeOf},
    {"function DaysBetween(const ANow, AThen: TDateTime): Integer", daysBetween},
    {"function HoursBetween(const ANow, AThen: TDateTime): Int64", hoursBetween},
    {"function MinutesBetween(const ANow, AThen: TDateTime): Int64", minutesBetween},
    {"function SecondsBetween(const ANow, AThen: TDateTime): Int64", secondsBetween},
    {"function IncMonth(const DateTime: TDateTime; NumberOfMonths: Integer = 1): TDateTime", incMonth},
    {"function IncYear(const AValue: TDateTime; const ANumberOfYears: Integer = 1): TDateTime", incYear},
    {"function IncWeek(const AValue: TDateTime; const ANumberOfWeeks: Integer = 1): TDateTime", incWeek},
    {"function IncHour(const AValue: TDateTime; const ANumberOfHours: Int64 = 1): TDateTime", incHour},
    {"function IncMinute(const AValue: TDateTime; const ANumberOfMinutes: Int64 = 1): TDateTime", incMinute},
    {"function IncSecond(const AValue: TDateTime; const ANumberOfSeconds: Int64 = 1): TDateTime", incSecond},
    {"function IncMilliSecond(const AValue: TDateTime; const ANumberOfMilliSeconds: Int64 = 1): TDateTime",
     incMilliSecond},
    {"function EncodeDateTime(const AYear, AMonth, ADay, AHour, AMinute, ASecond, AMilliSecond: Word): TDateTime",
     encodeDateTimeFn},
    {"procedure DecodeDateTime(const AValue: TDateTime; out AYear, AMonth, ADay, AHour, AMinute, ASecond, "
     "AMilliSecond: Word)",
     decodeDateTime},
    {"function TryEncodeDate(Year, Month, Day: Word; out Date: TDateTime): Boolean", tryEncodeDate},
    {"function DateTimeToUnix(const AValue: TDateTime): Int64", dateTimeToUnix},
    {"function UnixToDateTime(const AValue: Int64): TDateTime", unixToDateTime},
};

}  // namespace

std::span<const NativeEntry> dateUtilsRoutines() { return kRoutines; }

}  // namespace shutterhand::pascal

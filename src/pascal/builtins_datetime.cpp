// Date and time routines on TDateTime: days since 1899-12-30, the time of day as the fraction.
// Dates print as ISO 8601 (yyyy-mm-dd) and times as hh:nn:ss, whatever the locale.

#include "pascal/builtins.h"
#include "pascal/calendar.h"
#include "pascal/stdlib.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace shutterhand::pascal {

namespace {

// Day names are indexed by Parts::dayOfWeek, which counts Sunday as 0.
const char* const kShortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kLongDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
// Month names are indexed by month minus 1.
const char* const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kLongMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

// Builds the current local wall-clock time as a TDateTime. The whole part is the civil day number
// shifted by kDaysFrom1899To1970, and the fraction is the milliseconds since midnight divided by
// kMsPerDay.
double nowValue()
{
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // The tm struct holds only whole seconds, so the milliseconds come from the system clock
    // modulo 1000.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    double date = static_cast<double>(daysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday)
                                      + kDaysFrom1899To1970);
    double time = (local.tm_hour * 3600000.0 + local.tm_min * 60000.0 + local.tm_sec * 1000.0 + static_cast<double>(ms))
        / kMsPerDay;
    return date + time;
}

// Pads to at least two digits: 7 gives "07", while 123 stays "123".
std::string two(int v)
{
    std::string s = std::to_string(v);
    return s.size() < 2 ? "0" + s : s;
}

// Left-pads with zeros to width characters: padded(5, 3) gives "005" and padded(12345, 4) gives
// "12345".
std::string padded(int v, std::size_t width)
{
    std::string s = std::to_string(v);
    while (s.size() < width)
        s.insert(s.begin(), '0');
    return s;
}

std::string formatDateTime(std::string_view fmt, double dt);

// These are the fixed patterns behind DateToStr, TimeToStr and the c, t, tt and ddddd tokens.
constexpr std::string_view kShortDate = "yyyy-mm-dd";
constexpr std::string_view kLongTime = "hh:nn:ss";
constexpr std::string_view kShortTime = "hh:nn";

std::string formatDateTime(std::string_view fmt, double dt)
{
    // An empty pattern means the date and the time, as "c" does.
    if (fmt.empty())
        fmt = "c";
    // Walks the pattern left to right. Letters match case-insensitively, and a run of the same
    // letter is taken as one token whose length picks the form.
    Parts p = decode(dt);
    std::string out;
    std::string lowerFormat;
    for (char ch : fmt)
        lowerFormat += static_cast<char>(ch | 0x20);
    // Any AM/PM marker anywhere in the pattern switches every h token to the 12-hour clock,
    // including an h that comes before the marker.
    bool twelveHour = lowerFormat.find("am/pm") != std::string::npos || lowerFormat.find("a/p") != std::string::npos
        || lowerFormat.find("ampm") != std::string::npos;
    // Set after an h token, so that a following m or mm means minutes. Only y, m and d tokens
    // clear it, so in "hh:mm" the colon leaves it set.
    bool afterHour = false;
    std::size_t i = 0;
    // Counts how many characters from position i equal ch once folded to lower case.
    auto run = [&](char ch) {
        std::size_t n = 0;
        while (i + n < fmt.size() && (fmt[i + n] | 0x20) == ch)
            ++n;
        return n;
    };
    while (i < fmt.size()) {
        char raw = fmt[i];
        char c = static_cast<char>(raw | 0x20);
        // A quoted section is copied verbatim. An unterminated quote runs to the end of the
        // pattern, and i then passes the end, which ends the loop.
        if (raw == '"' || raw == '\'') {
            std::size_t end = fmt.find(raw, i + 1);
            if (end == std::string_view::npos)
                end = fmt.size();
            out += fmt.substr(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (c == 'a') {
            std::string lower;
            for (char ch : fmt.substr(i, 5))
                lower += static_cast<char>(ch | 0x20);
            // The case of the first letter alone decides the output: "am/pm" prints am or pm, and
            // "AM/pm" prints AM or PM.
            if (lower.rfind("am/pm", 0) == 0) {
                out += p.hour < 12 ? "am" : "pm";
                if (fmt[i] == 'A')
                    out = out.substr(0, out.size() - 2) + (p.hour < 12 ? "AM" : "PM");
                i += 5;
                continue;
            }
            // "a/p" prints one letter, upper case when the pattern's a is upper case.
            if (lower.rfind("a/p", 0) == 0) {
                char ap = p.hour < 12 ? 'a' : 'p';
                out += fmt[i] == 'A' ? static_cast<char>(ap - 32) : ap;
                i += 3;
                continue;
            }
            // "ampm" always prints upper case. An a that starts none of the three markers falls
            // through and is copied as a literal.
            if (lower.rfind("ampm", 0) == 0) {
                out += p.hour < 12 ? "AM" : "PM";
                i += 4;
                continue;
            }
        }
        switch (c) {
        case 'y': {
            std::size_t n = run('y');
            // One or two y's give a two-digit year, so 2024 prints as "24" and year 5 as "05".
            // Three or more y's give at least four digits.
            out += n <= 2 ? two(p.year % 100) : padded(p.year, 4);
            i += n;
            afterHour = false;
            continue;
        }
        case 'm': {
            std::size_t n = run('m');
            // After an hour, m and mm mean minutes, but mmm and longer are always month names.
            // Five or more m's also give the full month name.
            if (afterHour && n <= 2) {
                out += n == 1 ? std::to_string(p.minute) : two(p.minute);
            } else if (n == 1) {
                out += std::to_string(p.month);
            } else if (n == 2) {
                out += two(p.month);
            } else if (n == 3) {
                out += kShortMonths[p.month - 1];
            } else {
                out += kLongMonths[p.month - 1];
            }
            i += n;
            afterHour = false;
            continue;
        }
        case 'd': {
            std::size_t n = run('d');
            // ddddd prints the short date. Six or more d's print the long form "dddd, mmmm d,
            // yyyy" through a recursive call.
            switch (n) {
            case 1:
                out += std::to_string(p.day);
                break;
            case 2:
                out += two(p.day);
                break;
            case 3:
                out += kShortDays[p.dayOfWeek];
                break;
            case 4:
                out += kLongDays[p.dayOfWeek];
                break;
            case 5:
                out += formatDateTime(kShortDate, dt);
                break;
            default:
                out += formatDateTime("dddd, mmmm d, yyyy", dt);
                break;
            }
            i += n;
            afterHour = false;
            continue;
        }
        case 'h': {
            std::size_t n = run('h');
            int h = p.hour;
            // In 12-hour mode hour 0 shows as 12 and hour 13 as 1.
            if (twelveHour) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += n == 1 ? std::to_string(h) : two(h);
            i += n;
            afterHour = true;
            continue;
        }
        case 'n': {
            std::size_t n = run('n');
            out += n == 1 ? std::to_string(p.minute) : two(p.minute);
            i += n;
            continue;
        }
        case 's': {
            std::size_t n = run('s');
            out += n == 1 ? std::to_string(p.second) : two(p.second);
            i += n;
            continue;
        }
        case 'z': {
            std::size_t n = run('z');
            // One or two z's give the milliseconds unpadded; three or more pad them to three
            // digits, so 5 gives "005".
            out += n < 3 ? std::to_string(p.ms) : padded(p.ms, 3);
            i += n;
            continue;
        }
        case 't': {
            std::size_t n = run('t');
            // A single t gives hours and minutes; tt or longer adds seconds.
            out += formatDateTime(n == 1 ? kShortTime : kLongTime, dt);
            i += n;
            continue;
        }
        case 'c': {
            out += formatDateTime(kShortDate, dt);
            // The time part is left out when the value falls exactly on midnight, so a bare date
            // prints as the date alone.
            if (p.hour != 0 || p.minute != 0 || p.second != 0 || p.ms != 0) {
                out += ' ';
                out += formatDateTime(kLongTime, dt);
            }
            ++i;
            continue;
        }
        // The date separator always prints as '-', keeping dates in ISO form whatever the pattern
        // uses.
        case '/':
            out += '-';
            ++i;
            continue;
        case ':':
            out += ':';
            ++i;
            continue;
        default:
            out += raw;
            ++i;
            continue;
        }
    }
    return out;
}

void now(Vm&, Slot* a, const void*) { a[0].f = nowValue(); }

// Truncation drops the fraction and keeps today's day number.
void date(Vm&, Slot* a, const void*) { a[0].f = std::trunc(nowValue()); }

void time(Vm&, Slot* a, const void*)
{
    double n = nowValue();
    // Only the fraction is kept, the time of day as part of a day.
    a[0].f = n - std::trunc(n);
}

void formatDateTimeFn(Vm& vm, Slot* a, const void*) { returnString(vm, a[0], formatDateTime(arg(a, 1), a[2].f)); }

void dateToStr(Vm& vm, Slot* a, const void*) { returnString(vm, a[0], formatDateTime(kShortDate, a[1].f)); }

void timeToStr(Vm& vm, Slot* a, const void*) { returnString(vm, a[0], formatDateTime(kLongTime, a[1].f)); }

void dateTimeToStr(Vm& vm, Slot* a, const void*) { returnString(vm, a[0], formatDateTime("c", a[1].f)); }

// function EncodeDate(Year, Month, Day: Word): TDateTime
void encodeDate(Vm& vm, Slot* a, const void*)
{
    // Year must be 1..9999, month 1..12, and the day must exist in that month. So day 29 of
    // February fails outside leap years, and the result has no time part.
    int64_t y = a[1].i, m = a[2].i, d = a[3].i;
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > daysInMonth(static_cast<int>(y), static_cast<int>(m)))
        vm.failConvert("Invalid argument to date encode");
    a[0].f = static_cast<double>(daysFromCivil(y, m, d) + kDaysFrom1899To1970);
}

// procedure DecodeDate(const DateTime: TDateTime; var Year, Month, Day: Word): [dt][@y][@m][@d]
void decodeDate(Vm&, Slot* a, const void*)
{
    // A procedure has no result slot, so the value sits in slot 0 and the var parameters follow as
    // references.
    Parts p = decode(a[0].f);
    a[1].ref->i = p.year;
    a[2].ref->i = p.month;
    a[3].ref->i = p.day;
}

void encodeTime(Vm& vm, Slot* a, const void*)
{
    // Each part is range-checked and the result is only a day fraction, with no date part.
    int64_t h = a[1].i, n = a[2].i, s = a[3].i, ms = a[4].i;
    if (h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59 || ms < 0 || ms > 999)
        vm.failConvert("Invalid argument to time encode");
    a[0].f = (static_cast<double>(h) * 3600000.0 + static_cast<double>(n) * 60000.0 + static_cast<double>(s) * 1000.0
              + static_cast<double>(ms))
        / kMsPerDay;
}

void decodeTime(Vm&, Slot* a, const void*)
{
    Parts p = decode(a[0].f);
    a[1].ref->i = p.hour;
    a[2].ref->i = p.minute;
    a[3].ref->i = p.second;
    a[4].ref->i = p.ms;
}

// Pascal's DayOfWeek counts Sunday as 1 through Saturday as 7.
void dayOfWeek(Vm&, Slot* a, const void*) { a[0].i = decode(a[1].f).dayOfWeek + 1; }

// Adding whole days keeps the time-of-day fraction; a negative count moves back.
void incDay(Vm&, Slot* a, const void*) { a[0].f = a[1].f + static_cast<double>(a[2].i); }

constexpr NativeEntry kRoutines[] = {
    {"function Now: TDateTime", now},
    {"function Date: TDateTime", date},
    {"function Time: TDateTime", time},
    {"function FormatDateTime(const Format: string; DateTime: TDateTime): string", formatDateTimeFn},
    {"function DateToStr(DateTime: TDateTime): string", dateToStr},
    {"function TimeToStr(DateTime: TDateTime): string", timeToStr},
    {"function DateTimeToStr(DateTime: TDateTime): string", dateTimeToStr},
    {"function EncodeDate(Year, Month, Day: Word): TDateTime", encodeDate},
    {"procedure DecodeDate(const DateTime: TDateTime; var Year, Month, Day: Word)", decodeDate},
    {"function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime", encodeTime},
    {"procedure DecodeTime(const DateTime: TDateTime; var Hour, Min, Sec, MSec: Word)", decodeTime},
    {"function DayOfWeek(DateTime: TDateTime): Integer", dayOfWeek},
    {"function IncDay(DateTime: TDateTime; NumberOfDays: Integer = 1): TDateTime", incDay},
};

}  // namespace

std::span<const NativeEntry> dateTimeRoutines() { return kRoutines; }

}  // namespace shutterhand::pascal

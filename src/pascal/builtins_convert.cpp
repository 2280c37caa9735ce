// Conversions between numbers and text: IntToStr, StrToInt, FloatToStr, Format, FormatFloat and kin.

#include "pascal/builtins.h"
#include "pascal/compiler_impl.h"
#include "pascal/stdlib.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <limits>

namespace shutterhand::pascal {

namespace {

// Bounds of the Pascal Integer type. StrToInt, StrToIntDef and TryStrToInt reject text outside
// them, and IntToHex uses them to decide whether a value is shown in 32 bits.
constexpr int64_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int64_t kIntMax = std::numeric_limits<int32_t>::max();

// Gives the value in upper-case hexadecimal, left-padded with zeros to at least digits characters.
// Counts above 32 are treated as 32, and a zero or negative count adds no padding, so hex(255, 4)
// gives "00FF" and hex(255, 1) gives "FF".
std::string hex(uint64_t value, int digits)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%" PRIX64, value);
    std::string s = buf;
    if (digits > 32)
        digits = 32;
    if (static_cast<int>(s.size()) < digits)
        s.insert(0, static_cast<std::size_t>(digits) - s.size(), '0');
    return s;
}

// function IntToStr(Value: Int64): string: [result][Value]
void intToStr(Vm& vm, Slot* a, const void*) { returnString(vm, a[0], std::to_string(a[1].i)); }

// function IntToHex(Value: Int64; Digits: Integer): string
void intToHex(Vm& vm, Slot* a, const void*)
{
    // Slots are result, Value and Digits. So -1 gives FFFFFFFF rather than sixteen Fs, while a
    // value such as -5000000000 keeps its full 64-bit pattern.
    int64_t v = a[1].i;
    // An Integer-sized value is shown with 32 bits, as the Integer overload does.
    uint64_t bits = (v >= kIntMin && v <= kIntMax) ? static_cast<uint32_t>(v) : static_cast<uint64_t>(v);
    returnString(vm, a[0], hex(bits, static_cast<int>(a[2].i)));
}

// Raises the conversion error through the Vm and does not return, so callers need not write a
// result slot on this path.
[[noreturn]] void notInteger(Vm& vm, std::string_view s)
{
    vm.failConvert("'" + std::string(s) + "' is not a valid integer value");
}

// Slots are result and S. Text that is a number but outside Integer range fails with the same
// message as text that is no number at all.
void strToInt(Vm& vm, Slot* a, const void*)
{
    int64_t v;
    if (!parseInteger(arg(a, 1), kIntMin, kIntMax, v))
        notInteger(vm, arg(a, 1));
    a[0].i = v;
}

// Slots are result, S and Default. Any text that fails to parse, including an out-of-range number,
// yields Default instead of an error.
void strToIntDef(Vm&, Slot* a, const void*)
{
    int64_t v;
    a[0].i = parseInteger(arg(a, 1), kIntMin, kIntMax, v) ? v : a[2].i;
}

// Same as StrToInt but over the whole Int64 range.
void strToInt64(Vm& vm, Slot* a, const void*)
{
    int64_t v;
    if (!parseInteger(arg(a, 1), std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), v))
        notInteger(vm, arg(a, 1));
    a[0].i = v;
}

// Same as StrToIntDef but over the whole Int64 range.
void strToInt64Def(Vm&, Slot* a, const void*)
{
    int64_t v;
    a[0].i = parseInteger(arg(a, 1), std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), v)
        ? v
        : a[2].i;
}

// FloatToStr is the general form with 15 significant digits.
void floatToStr(Vm& vm, Slot* a, const void*) { returnString(vm, a[0], formatGeneral(a[1].f, 15)); }

// On failure the Vm raises a conversion error naming the text, and the result slot is not written.
void strToFloat(Vm& vm, Slot* a, const void*)
{
    double v;
    if (!parseReal(arg(a, 1), v))
        vm.failConvert("'" + std::string(arg(a, 1)) + "' is not a valid floating point value");
    a[0].f = v;
}

void strToFloatDef(Vm&, Slot* a, const void*)
{
    double v;
    a[0].f = parseReal(arg(a, 1), v) ? v : a[2].f;
}

// The pattern sits in slot 1 and the value in slot 2, matching the order of the Pascal heading.
void formatFloat(Vm& vm, Slot* a, const void*) { returnString(vm, a[0], formatFloatPattern(arg(a, 1), a[2].f)); }

// UseBoolStrs selects the words True and False. Otherwise true shows as -1 and false as 0.
void boolToStr(Vm& vm, Slot* a, const void*)
{
    bool v = a[1].i != 0;
    if (a[2].i != 0)
        returnString(vm, a[0], v ? "True" : "False");
    else
        returnString(vm, a[0], v ? "-1" : "0");
}

// True, False (in any case) or a number, which is true unless it is zero.
bool parseBool(std::string_view s, bool& value)
{
    // Compares case-insensitively by setting bit 0x20 on both sides. This folds ASCII letters, and
    // both words compared against are all letters, so "TRUE" and "tRuE" match.
    auto equals = [&](std::string_view word) {
        if (s.size() != word.size())
            return false;
        for (std::size_t i = 0; i < s.size(); ++i) {
            if ((s[i] | 0x20) != (word[i] | 0x20))
                return false;
        }
        return true;
    };
    int64_t n;
    double r;
    // The words are tried first, then integers, then reals. So "0" and "0.0" are false, while
    // "2.5" and "-1" are true.
    if (equals("true"))
        value = true;
    else if (equals("false"))
        value = false;
    else if (parseInteger(s, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), n))
        value = n != 0;
    else if (parseReal(s, r))
        value = r != 0;
    else
        return false;
    return true;
}

// Slots are result and S. Text that parseBool rejects raises a conversion error naming it.
void strToBool(Vm& vm, Slot* a, const void*)
{
    bool v;
    if (!parseBool(arg(a, 1), v))
        vm.failConvert("'" + std::string(arg(a, 1)) + "' is not a valid boolean value");
    a[0].i = v;
}

// function TryStrToXxx(const S: string; out Value: T): Boolean: [result][S][@Value]. A number's
// variable becomes 0 when the text is not one, as in Free Pascal; a Boolean's is left alone.
void tryStrToInt(Vm&, Slot* a, const void*)
{
    // The value from parseInteger is used only when the success flag, stored in the result slot,
    // is set; otherwise the out variable gets 0.
    int64_t v = 0;
    a[0].i = parseInteger(arg(a, 1), kIntMin, kIntMax, v);
    a[2].ref->i = a[0].i != 0 ? v : 0;
}

void tryStrToInt64(Vm&, Slot* a, const void*)
{
    int64_t v = 0;
    a[0].i = parseInteger(arg(a, 1), std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), v);
    a[2].ref->i = a[0].i != 0 ? v : 0;
}

void tryStrToFloat(Vm&, Slot* a, const void*)
{
    double v = 0;
    a[0].i = parseReal(arg(a, 1), v);
    a[2].ref->f = a[0].i != 0 ? v : 0;
}

void tryStrToBool(Vm&, Slot* a, const void*)
{
    // On failure the Boolean out variable keeps whatever it held before the call.
    bool v;
    a[0].i = parseBool(arg(a, 1), v);
    if (a[0].i != 0)
        a[2].ref->i = v;
}

// function FloatToStrF(Value: Extended; Format: TFloatFormat; Precision, Digits: Integer): string, with
// Free Pascal's results: ffFixed and ffNumber round to Digits decimals whatever the precision, ffExponent
// shows Precision digits and at least Digits exponent digits, ffGeneral is FloatToStr's form with
// Precision digits, and ffCurrency puts the currency sign ($) behind the number.
void floatToStrF(Vm& vm, Slot* a, const void*)
{
    double v = a[1].f;
    // Precision is held to 1..18 and Digits to 0..18 before use. So FloatToStrF(x, ffFixed, 0, 50)
    // rounds to 18 decimals rather than failing.
    int precision = static_cast<int>(std::clamp<int64_t>(a[3].i, 1, 18));
    int digits = static_cast<int>(std::clamp<int64_t>(a[4].i, 0, 18));
    std::string out;
    // The case values follow the order of the formats named above: 0 general, 1 exponent, 2 fixed,
    // 3 number. Every other value takes the currency branch.
    switch (a[2].i) {
    case 0:
        out = formatGeneral(v, precision);
        break;
    case 1:
        // The exponent always carries a sign, and at most four exponent digits are asked for,
        // whatever Digits says.
        out = formatScientific(v, precision, std::min(digits, 4), true);
        break;
    case 2:
        out = formatFixed(v, digits, false);
        break;
    case 3:
        out = formatFixed(v, digits, true);
        break;
    default:
        out = formatFixed(v, digits, true) + "$";
        break;
    }
    returnString(vm, a[0], out);
}

// function Format(const Fmt: string; const Args: array of const): string: [result][Fmt][ptr][count]
void format(Vm& vm, Slot* a, const void*) { returnString(vm, a[0], formatWithArgsImpl(vm, arg(a, 1), a + 2)); }

// Each heading's parameter list fixes the slot layout its function reads. Slot 0 holds the result,
// then one slot per parameter follows. Var and out parameters arrive as references, and an open
// array as a pointer-and-count pair.
constexpr NativeEntry kRoutines[] = {
    {"function IntToStr(Value: Int64): string", intToStr},
    {"function IntToHex(Value: Int64; Digits: Integer): string", intToHex},
    {"function StrToInt(const S: string): Integer", strToInt},
    {"function StrToIntDef(const S: string; Default: Integer): Integer", strToIntDef},
    {"function StrToInt64(const S: string): Int64", strToInt64},
    {"function StrToInt64Def(const S: string; Default: Int64): Int64", strToInt64Def},
    {"function FloatToStr(Value: Extended): string", floatToStr},
    {"function StrToFloat(const S: string): Extended", strToFloat},
    {"function StrToFloatDef(const S: string; Default: Extended): Extended", strToFloatDef},
    {"function FormatFloat(const Format: string; Value: Extended): string", formatFloat},
    {"function Format(const Format: string; const Args: array of const): string", format},
    {"function BoolToStr(B: Boolean; UseBoolStrs: Boolean = False): string", boolToStr},
    {"function StrToBool(const S: string): Boolean", strToBool},
    {"function TryStrToInt(const S: string; out Value: Integer): Boolean", tryStrToInt},
    {"function TryStrToInt64(const S: string; out Value: Int64): Boolean", tryStrToInt64},
    {"function TryStrToFloat(const S: string; out Value: Double): Boolean", tryStrToFloat},
    {"function TryStrToBool(const S: string; out Value: Boolean): Boolean", tryStrToBool},
    {"function FloatToStrF(Value: Extended; Format: TFloatFormat; Precision, Digits: Integer): string", floatToStrF},
};

}  // namespace

std::span<const NativeEntry> conversionRoutines() { return kRoutines; }

std::string formatWithArgsImpl(Vm& vm, std::string_view fmt, const Slot* openArray)
{
    // Each argument takes three consecutive slots: a type tag, the numeric value, and for strings
    // the string in the third.
    const Slot* items = openArray[0].ref;
    int64_t count = openArray[1].i;
    // Every malformed specifier or mismatched argument ends here, with one message that quotes the
    // whole format string.
    auto bad = [&]() -> std::string {
        vm.failConvert("Format '" + std::string(fmt) + "' invalid or incompatible with argument");
    };
    std::string out;
    // next is the index of the argument the next specifier consumes. An explicit index resets it,
    // so "%1:s %s" prints the second argument and then the third.
    int64_t next = 0;
    std::size_t i = 0;
    while (i < fmt.size()) {
        char c = fmt[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        ++i;
        // A doubled percent sign emits one percent and consumes no argument.
        if (i < fmt.size() && fmt[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // %[index:][-][width][.precision]type, with * taking width or precision from the arguments.
        auto number = [&](int64_t& value) -> bool {
            // A star takes its value from the next argument, which must carry the Integer tag; an
            // Int64 argument fails here.
            if (i < fmt.size() && fmt[i] == '*') {
                ++i;
                if (next >= count || items[next * 3].i != kArgInteger)
                    bad();
                value = items[next * 3 + 1].i;
                ++next;
                return true;
            }
            bool any = false;
            value = 0;
            while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
                value = value * 10 + (fmt[i] - '0');
                // A digit run above 100000 fails, which bounds how much padding a width can
                // request.
                if (value > 100000)
                    bad();
                any = true;
                ++i;
            }
            return any;
        };
        int64_t first = 0;
        bool hasFirst = number(first);
        // A number followed by a colon is a zero-based argument index rather than a width, and the
        // width, if any, is read after it.
        if (i < fmt.size() && fmt[i] == ':') {
            ++i;
            next = first;
            hasFirst = false;
            first = 0;
        }
        bool left = false;
        if (i < fmt.size() && fmt[i] == '-') {
            left = true;
            ++i;
        }
        int64_t width = 0;
        // A leading number that was not an index is the width, so "%5d" has width 5 and "%2:5d"
        // has index 2 and width 5.
        bool hasWidth = hasFirst;
        if (hasFirst) {
            width = first;
        } else {
            hasWidth = number(width);
        }
        // -1 marks that no precision was given. A dot with no digits means precision 0, so "%.s"
        // prints an empty string.
        int64_t precision = -1;
        if (i < fmt.size() && fmt[i] == '.') {
            ++i;
            if (!number(precision))
                precision = 0;
        }
        if (i >= fmt.size())
            bad();
        // Setting bit 0x20 folds the type letter to lower case, so %D and %d behave alike.
        char type = static_cast<char>(fmt[i] | 0x20);
        ++i;
        // An index or a specifier count that runs past the last argument fails.
        if (next < 0 || next >= count)
            bad();
        const Slot* item = items + next * 3;
        ++next;
        int64_t tag = item[0].i;
        std::string text;
        switch (type) {
        case 'd':
        case 'u': {
            if (tag != kArgInteger && tag != kArgInt64)
                bad();
            int64_t v = item[1].i;
            // %u shows a negative Integer argument as its 32-bit unsigned value, so -1 becomes
            // 4294967295.
            if (type == 'u' && v < 0)
                v = static_cast<int64_t>(tag == kArgInteger ? static_cast<uint32_t>(v) : static_cast<uint64_t>(v));
            bool negative = v < 0;
            // Precision is the minimum count of digits, applied after the sign: %.5d of -42 gives
            // "-00042".
            std::string digits = negative ? std::to_string(v).substr(1) : std::to_string(v);
            if (precision > static_cast<int64_t>(digits.size()))
                digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
            text = (negative ? "-" : "") + digits;
            break;
        }
        case 'x': {
            if (tag != kArgInteger && tag != kArgInt64)
                bad();
            int64_t v = item[1].i;
            // Integer arguments are shown in 32 bits and Int64 arguments in 64, so %x of an
            // Integer -1 gives FFFFFFFF. Precision here is the minimum digit count.
            uint64_t bits = tag == kArgInteger ? static_cast<uint32_t>(v) : static_cast<uint64_t>(v);
            text = hex(bits, precision > 0 ? static_cast<int>(precision) : 0);
            break;
        }
        case 'f':
        case 'e':
        case 'g':
        case 'n': {
            double v;
            // Only real arguments are accepted; an integer passed to %f fails rather than being
            // converted.
            if (tag == kArgReal)
                v = item[1].f;
            else
                bad();
            // f and n default to 2 decimals, and n adds thousands separators. e defaults to 15
            // digits and shows a signed exponent of at least three digits. g uses 15 significant
            // digits unless a positive precision is given.
            if (type == 'f')
                text = formatFixed(v, precision >= 0 ? static_cast<int>(precision) : 2, false);
            else if (type == 'n')
                text = formatFixed(v, precision >= 0 ? static_cast<int>(precision) : 2, true);
            else if (type == 'e')  // at least two digits, as Free Pascal shows them
                text = formatScientific(v, precision >= 0 ? std::max(static_cast<int>(precision), 2) : 15, 3, true);
            else
                text = formatGeneral(v, precision > 0 ? static_cast<int>(precision) : 15);
            break;
        }
        case 's': {
            // A Char argument prints as one character. Precision then cuts the text to that many
            // bytes, so "%.2s" of "abc" gives "ab".
            if (tag == kArgString)
                text = std::string(strView(item[2].s));
            else if (tag == kArgChar)
                text = std::string(1, static_cast<char>(item[1].i));
            else
                bad();
            if (precision >= 0 && static_cast<std::size_t>(precision) < text.size())
                text.resize(static_cast<std::size_t>(precision));
            break;
        }
        default:
            bad();
        }
        // Width pads with spaces on the left, or on the right after '-', and never truncates. For
        // example, "%-5s|" of "ab" gives "ab   |".
        if (hasWidth && width > static_cast<int64_t>(text.size())) {
            std::string pad(static_cast<std::size_t>(width) - text.size(), ' ');
            text = left ? text + pad : pad + text;
        }
        out += text;
    }
    return out;
}

}  // namespace shutterhand::pascal

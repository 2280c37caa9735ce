// The routines of StrUtils that actions reach for: parts of strings, repetition, tests for a start,
// an end or a part, replacing, and IfThen. Texts are compared byte by byte; the "Text" and "Ansi...Text"
// forms ignore the case of ASCII letters, as Free Pascal's do.

#include "pascal/builtins.h"

#include <algorithm>

namespace shutterhand::pascal {

namespace {

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool sameBytes(std::string_view x, std::string_view y, bool ignoreCase)
{
    if (x.size() != y.size())
        return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (ignoreCase ? asciiLower(x[i]) != asciiLower(y[i]) : x[i] != y[i])
            return false;
    }
    return true;
}

bool startsWith(std::string_view text, std::string_view sub, bool ignoreCase)
{
    return sub.size() <= text.size() && sameBytes(text.substr(0, sub.size()), sub, ignoreCase);
}

bool endsWith(std::string_view text, std::string_view sub, bool ignoreCase)
{
    return sub.size() <= text.size() && sameBytes(text.substr(text.size() - sub.size()), sub, ignoreCase);
}

// An empty part is found in no text, since Pos finds it nowhere.
bool contains(std::string_view text, std::string_view sub, bool ignoreCase)
{
    if (sub.empty() || sub.size() > text.size())
        return false;
    for (std::size_t i = 0; i + sub.size() <= text.size(); ++i) {
        if (sameBytes(text.substr(i, sub.size()), sub, ignoreCase))
            return true;
    }
    return false;
}

// function XxxStr(const ASubText, AText: string): Boolean: [result][ASubText][AText]
void startsStr(Vm&, Slot* a, const void*) { a[0].i = startsWith(arg(a, 2), arg(a, 1), false); }
void startsText(Vm&, Slot* a, const void*) { a[0].i = startsWith(arg(a, 2), arg(a, 1), true); }
void endsStr(Vm&, Slot* a, const void*) { a[0].i = endsWith(arg(a, 2), arg(a, 1), false); }
void endsText(Vm&, Slot* a, const void*) { a[0].i = endsWith(arg(a, 2), arg(a, 1), true); }
// function ContainsStr(const AText, ASubText: string): Boolean: the text comes first here.
void containsStr(Vm&, Slot* a, const void*) { a[0].i = contains(arg(a, 1), arg(a, 2), false); }
void containsText(Vm&, Slot* a, const void*) { a[0].i = contains(arg(a, 1), arg(a, 2), true); }

// function MidStr(const AText: string; AStart, ACount: Integer): string, which is Copy.
void midStr(Vm& vm, Slot* a, const void*)
{
    std::string_view s = arg(a, 1);
    int64_t start = std::max<int64_t>(a[2].i, 1), count = a[3].i;
    auto len = static_cast<int64_t>(s.size());
    if (start > len || count <= 0) {
        a[0].s = nullptr;
        return;
    }
    count = std::min(count, len - start + 1);
    returnString(vm, a[0], s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count)));
}

// function DupeString(const AText: string; ACount: Integer): string
void dupeString(Vm& vm, Slot* a, const void*)
{
    std::string_view s = arg(a, 1);
    int64_t count = a[2].i;
    if (count <= 0 || s.empty()) {
        a[0].s = nullptr;
        return;
    }
    if (static_cast<uint64_t>(count) * s.size() >= (uint64_t(1) << 31))
        throw OutOfMemory();
    StrRep* out = vm.heap().newStr(static_cast<std::size_t>(count) * s.size());
    for (int64_t i = 0; i < count; ++i)
        std::copy(s.begin(), s.end(), out->chars() + static_cast<std::size_t>(i) * s.size());
    a[0].s = out;
}

void reverseString(Vm& vm, Slot* a, const void*)
{
    std::string s(arg(a, 1));
    std::reverse(s.begin(), s.end());
    returnString(vm, a[0], s);
}

// function ReplaceStr(const AText, AFromText, AToText: string): string, every occurrence.
void replaceStr(Vm& vm, Slot* a, const void*)
{
    returnString(vm, a[0], replaceText(arg(a, 1), arg(a, 2), arg(a, 3), true, false));
}

void replaceTextFn(Vm& vm, Slot* a, const void*)
{
    returnString(vm, a[0], replaceText(arg(a, 1), arg(a, 2), arg(a, 3), true, true));
}

// function IfThen(AValue: Boolean; const ATrue: string; const AFalse: string = ''): string
void ifThen(Vm&, Slot* a, const void*)
{
    StrRep* s = a[1].i != 0 ? a[2].s : a[3].s;
    strAddRef(s);
    a[0].s = s;
}

constexpr NativeEntry kRoutines[] = {
    {"function MidStr(const AText: string; AStart, ACount: Integer): string", midStr},
    {"function DupeString(const AText: string; ACount: Integer): string", dupeString},
    {"function ReverseString(const AText: string): string", reverseString},
    {"function StartsStr(const ASubText, AText: string): Boolean", startsStr},
    {"function EndsStr(const ASubText, AText: string): Boolean", endsStr},
    {"function StartsText(const ASubText, AText: string): Boolean", startsText},
    {"function EndsText(const ASubText, AText: string): Boolean", endsText},
    {"function ContainsStr(const AText, ASubText: string): Boolean", containsStr},
    {"function ContainsText(const AText, ASubText: string): Boolean", containsText},
    {"function AnsiStartsStr(const ASubText, AText: string): Boolean", startsStr},
    {"function AnsiEndsStr(const ASubText, AText: string): Boolean", endsStr},
    {"function AnsiStartsText(const ASubText, AText: string): Boolean", startsText},
    {"function AnsiEndsText(const ASubText, AText: string): Boolean", endsText},
    {"function AnsiContainsStr(const AText, ASubText: string): Boolean", containsStr},
    {"function AnsiContainsText(const AText, ASubText: string): Boolean", containsText},
    {"function ReplaceStr(const AText, AFromText, AToText: string): string", replaceStr},
    {"function ReplaceText(const AText, AFromText, AToText: string): string", replaceTextFn},
    {"function AnsiReplaceStr(const AText, AFromText, AToText: string): string", replaceStr},
    {"function AnsiReplaceText(const AText, AFromText, AToText: string): string", replaceTextFn},
    {"function IfThen(AValue: Boolean; const ATrue: string; const AFalse: string = ''): string", ifThen},
};

}  // namespace

std::span<const NativeEntry> strUtilsRoutines() { return kRoutines; }

}  // namespace shutterhand::pascal

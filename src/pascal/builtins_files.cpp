// File and path routines on Linux paths ("/" separates folders), plus Sleep and the environment.

#include "pascal/builtins.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

namespace shutterhand::pascal {

namespace {

namespace fs = std::filesystem;

// procedure Sleep(Milliseconds: Cardinal): the wait counts towards the time limit and ends with it.
void sleepFn(Vm& vm, Slot* a, const void*)
{
    // Sleep takes its argument at a[0], because a procedure has no result slot; the functions
    // below keep a[0] for the result and read their arguments from a[1] on.
    auto wanted = std::chrono::milliseconds(a[0].i);
    auto left = vm.timeLeft();
    // When the wait would outlast the remaining time, the routine sleeps out what is left plus one
    // extra millisecond, so that the remaining time has elapsed when checkTime runs.
    if (left < wanted) {
        if (left > std::chrono::steady_clock::duration::zero())
            std::this_thread::sleep_for(left);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        vm.checkTime();
    }
    std::this_thread::sleep_for(wanted);
}

// Copies the view into a std::string so that stat gets a terminated C string. An empty path gives
// false without calling stat. stat follows symbolic links, so a link counts as whatever it points
// to, and a dangling link counts as missing.
bool statPath(std::string_view path, struct stat& st)
{
    std::string p(path);
    return !p.empty() && ::stat(p.c_str(), &st) == 0;
}

void fileExists(Vm&, Slot* a, const void*)
{
    struct stat st;
    a[0].i = statPath(arg(a, 1), st) && !S_ISDIR(st.st_mode);
}

void directoryExists(Vm&, Slot* a, const void*)
{
    struct stat st;
    a[0].i = statPath(arg(a, 1), st) && S_ISDIR(st.st_mode);
}

// Any error from create_directories is ignored. The result comes from checking the path
// afterwards, so a folder that already existed gives true, and a path that names an existing file
// gives false.
void forceDirectories(Vm&, Slot* a, const void*)
{
    std::string_view p = arg(a, 1);
    if (p.empty()) {
        a[0].i = 0;
        return;
    }
    std::error_code ec;
    fs::create_directories(fs::path(std::string(p)), ec);
    struct stat st;
    a[0].i = statPath(p, st) && S_ISDIR(st.st_mode);
}

void deleteFile(Vm&, Slot* a, const void*)
{
    std::string p(arg(a, 1));
    struct stat st;
    // lstat does not follow links, so a link to a folder counts as a non-folder here and unlink
    // removes the link itself, not its target.
    a[0].i = !p.empty() && ::lstat(p.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && ::unlink(p.c_str()) == 0;
}

// function RenameFile(const OldName, NewName: string): Boolean. As on Windows, an existing target is
// not replaced.
void renameFile(Vm&, Slot* a, const void*)
{
    std::string from(arg(a, 1)), to(arg(a, 2));
    struct stat st;
    // lstat on the target means that even a dangling link at NewName counts as existing and blocks
    // the rename.
    if (from.empty() || to.empty() || ::lstat(to.c_str(), &st) == 0) {
        a[0].i = 0;
        return;
    }
    a[0].i = ::rename(from.c_str(), to.c_str()) == 0;
}

// function CopyFile(const ExistingFileName, NewFileName: string; FailIfExists: Boolean): Boolean
void copyFile(Vm&, Slot* a, const void*)
{
    std::error_code ec;
    // When FailIfExists is nonzero, copy_options::none makes copy_file fail and set ec if the
    // target exists. When it is zero, the target is overwritten.
    auto options = a[3].i != 0 ? fs::copy_options::none : fs::copy_options::overwrite_existing;
    std::string from(arg(a, 1)), to(arg(a, 2));
    a[0].i = !from.empty() && !to.empty() && fs::copy_file(from, to, options, ec) && !ec;
}

// Returns npos when the path has no "/", and each caller below handles that case.
std::size_t lastSlash(std::string_view p) { return p.rfind('/'); }

void extractFileName(Vm& vm, Slot* a, const void*)
{
    std::string_view p = arg(a, 1);
    std::size_t s = lastSlash(p);
    // For example, "/a/b.txt" gives "b.txt", "a" gives "a", and "/a/" gives "".
    returnString(vm, a[0], s == std::string_view::npos ? p : p.substr(s + 1));
}

void extractFilePath(Vm& vm, Slot* a, const void*)
{
    std::string_view p = arg(a, 1);
    std::size_t s = lastSlash(p);
    // Keeps the trailing delimiter: "/a/b.txt" gives "/a/". A name with no "/" gives "".
    returnString(vm, a[0], s == std::string_view::npos ? std::string_view() : p.substr(0, s + 1));
}

void extractFileDir(Vm& vm, Slot* a, const void*)
{
    std::string_view p = arg(a, 1);
    std::size_t s = lastSlash(p);
    if (s == std::string_view::npos)
        returnString(vm, a[0], {});
    else
        returnString(vm, a[0], p.substr(0, s == 0 ? 1 : s));
}

std::size_t extensionStart(std::string_view p)
{
    std::size_t dot = p.rfind('.');
    std::size_t s = lastSlash(p);
    // A dot counts only if it comes after the last "/". "/a.d/b" has no extension, "x." has the
    // extension ".", and ".bashrc" has the extension ".bashrc".
    if (dot == std::string_view::npos || (s != std::string_view::npos && dot < s))
        return std::string_view::npos;
    return dot;
}

void extractFileExt(Vm& vm, Slot* a, const void*)
{
    std::string_view p = arg(a, 1);
    std::size_t dot = extensionStart(p);
    returnString(vm, a[0], dot == std::string_view::npos ? std::string_view() : p.substr(dot));
}

void changeFileExt(Vm& vm, Slot* a, const void*)
{
    std::string_view p = arg(a, 1);
    std::size_t dot = extensionStart(p);
    // "a.txt" with ".bak" gives "a.bak". A name without an extension simply has the new text
    // appended.
    std::string out(dot == std::string_view::npos ? p : p.substr(0, dot));
    out += arg(a, 2);
    returnString(vm, a[0], out);
}

void includeTrailingDelimiter(Vm& vm, Slot* a, const void*)
{
    std::string out(arg(a, 1));
    // An empty string becomes "/".
    if (out.empty() || out.back() != '/')
        out += '/';
    returnString(vm, a[0], out);
}

void excludeTrailingDelimiter(Vm& vm, Slot* a, const void*)
{
    std::string_view p = arg(a, 1);
    // Removes at most one delimiter: "a//" gives "a/", and "/" gives "".
    if (!p.empty() && p.back() == '/')
        p.remove_suffix(1);
    returnString(vm, a[0], p);
}

// function CreateDir(const Dir: string): Boolean: one folder, whose parent must exist.
void createDir(Vm&, Slot* a, const void*)
{
    std::string p(arg(a, 1));
    // mkdir applies the process umask to the 0777 mode.
    a[0].i = !p.empty() && ::mkdir(p.c_str(), 0777) == 0;
}

// function RemoveDir(const Dir: string): Boolean: an empty folder.
void removeDir(Vm&, Slot* a, const void*)
{
    std::string p(arg(a, 1));
    // rmdir fails on a folder that still has entries, and the result is then false.
    a[0].i = !p.empty() && ::rmdir(p.c_str()) == 0;
}

std::string currentDir()
{
    std::error_code ec;
    std::string dir = fs::current_path(ec).string();
    // Returns an empty string when the current folder cannot be read.
    return ec ? std::string() : dir;
}

void getCurrentDir(Vm& vm, Slot* a, const void*) { returnString(vm, a[0], currentDir()); }

// function ExpandFileName(const FileName: string): string: the absolute path, with "." and ".." and
// doubled delimiters resolved by the text alone (links are not followed). A trailing delimiter stays.
void expandFileName(Vm& vm, Slot* a, const void*)
{
    std::string_view name = arg(a, 1);
    // A relative name is joined to the current folder. If currentDir returns "", the joined text
    // still starts with "/", so the name is resolved from the root.
    std::string full
        = !name.empty() && name.front() == '/' ? std::string(name) : currentDir() + "/" + std::string(name);
    std::vector<std::string_view> parts;
    // The views in parts point into full, which stays alive until out has been built.
    std::string_view rest = full;
    while (!rest.empty()) {
        std::size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            // A ".." at the root is dropped, so "/../x" gives "/x".
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string out;
    for (std::string_view part : parts) {
        out += '/';
        out += part;
    }
    // For example, with current folder "/home/u" and the name "../x/./y/", the parts are home, x,
    // y, giving "/home/x/y/". An empty name gives "/home/u/", and a path that reduces to nothing
    // gives "/".
    if (out.empty() || full.back() == '/')
        out += '/';
    returnString(vm, a[0], out);
}

void getEnvironmentVariable(Vm& vm, Slot* a, const void*)
{
    std::string name(arg(a, 1));
    // An empty name skips getenv. Both an empty name and an unset variable give an empty string.
    const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
    returnString(vm, a[0], value != nullptr ? std::string_view(value) : std::string_view());
}

// Each entry pairs a Pascal declaration with its native function. The Backslash variants share the
// "/" delimiter functions.
constexpr NativeEntry kRoutines[] = {
    {"procedure Sleep(Milliseconds: Cardinal)", sleepFn},
    {"function FileExists(const FileName: string): Boolean", fileExists},
    {"function DirectoryExists(const Directory: string): Boolean", directoryExists},
    {"function ForceDirectories(const Dir: string): Boolean", forceDirectories},
    {"function DeleteFile(const FileName: string): Boolean", deleteFile},
    {"function RenameFile(const OldName, NewName: string): Boolean", renameFile},
    {"function CopyFile(const ExistingFileName, NewFileName: string; FailIfExists: Boolean): Boolean", copyFile},
    {"function ExtractFileName(const FileName: string): string", extractFileName},
    {"function ExtractFilePath(const FileName: string): string", extractFilePath},
    {"function ExtractFileDir(const FileName: string): string", extractFileDir},
    {"function ExtractFileExt(const FileName: string): string", extractFileExt},
    {"function ChangeFileExt(const FileName, Extension: string): string", changeFileExt},
    {"function IncludeTrailingPathDelimiter(const S: string): string", includeTrailingDelimiter},
    {"function ExcludeTrailingPathDelimiter(const S: string): string", excludeTrailingDelimiter},
    {"function IncludeTrailingBackslash(const S: string): string", includeTrailingDelimiter},
    {"function ExcludeTrailingBackslash(const S: string): string", excludeTrailingDelimiter},
    {"function CreateDir(const Dir: string): Boolean", createDir},
    {"function RemoveDir(const Dir: string): Boolean", removeDir},
    {"function GetCurrentDir: string", getCurrentDir},
    {"function ExpandFileName(const FileName: string): string", expandFileName},
    {"function GetEnvironmentVariable(const Name: string): string", getEnvironmentVariable},
};

}  // namespace

// The span refers to a static array, so it stays valid for the whole run.
std::span<const NativeEntry> fileRoutines() { return kRoutines; }

}  // namespace shutterhand::pascal

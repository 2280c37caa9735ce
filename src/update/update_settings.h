#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace shutterhand {

// The settings of the online update, as both programs take them from var.dat. All are text, as stored.
struct UpdateSettings {
    QString AppName;        // the program name the updater's welcome text shows
    QString UpdateURL;      // the address of the update script on the update server
    QString UpdateVer;      // the date stamp of the installed updates
    QString ProxyServer;    // empty for a direct connection
    QString ProxyPort;      // decimal text
    QString ProxyUsername;  // proxy credentials; empty for none
    QString ProxyPassword;
};

// The updater reads var.dat as lines and rewrites only the lines of five settings, keeping every other line
// as it was read: it must not depend on the main program's configuration store, which it never loads.

// The update settings found in the lines: each line's name (the text before the first "/:/") is compared
// with the setting names with ASCII letter case ignored, and its value is the text after the second "/:/".
// A name that occurs twice takes the later line's value; other lines are ignored.
UpdateSettings settingsFromVarLines(const QStringList& lines);

// The file's bytes as the updater writes them: every line in the order read, each followed by CR LF, UTF-8.
// A line that begins with "UpdateVer/:/", "ProxyServer/:/", "ProxyPort/:/", "ProxyUsername/:/" or
// "ProxyPassword/:/" (exactly so, letter case included) is replaced with that setting's line; a setting
// without a line of its own is not added. A line break in a value is written as a blank.
QByteArray formatVarLines(const QStringList& lines, const UpdateSettings& settings);

// The lines of var.dat's bytes (old Windows-1252 files are read too; CR LF, LF or CR end a line).
QStringList varLinesFromBytes(const QByteArray& bytes);

}  // namespace shutterhand

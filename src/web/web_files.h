#pragma once

#include "common/atomic_file.h"

#include <QString>
#include <QStringList>

namespace shutterhand {

// One line of httpbindings.dat: the listening address before the first ":", the port after it.
struct WebBinding {
    QString address;
    QString port;
};
WebBinding ParseBinding(const QString& line);

// The lines of one of the web server's text files (httpbindings.dat, http.dat, portlist.dat): UTF-8 or,
// for old files, Windows-1252; CR LF or LF. Nothing when the file is missing or cannot be read.
QStringList ReadWebFileLines(const QString& path);

// Replaces httpbindings.dat atomically: one binding per line, each ending in CR LF.
FileResult SaveBindings(const QString& path, const QStringList& bindings);

}  // namespace shutterhand

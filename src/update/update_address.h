#pragma once

#include <QString>
#include <QUrl>

namespace shutterhand {

// The addresses the two programs ask the update server for, all derived from UpdateURL (the address of the
// update script) and UpdateVer.

// UpdateVer as the query's `ldate`: every blank becomes "_", other characters are sent as they are.
QString ldateParameter(const QString& UpdateVer);

// The main program's short query: UpdateURL + "?ldate=" + ldate + "&short=1".
QUrl shortQueryUrl(const QString& UpdateURL, const QString& UpdateVer);

// The updater's query for the list of newer files: UpdateURL + "?ldate=" + ldate.
QUrl listQueryUrl(const QString& UpdateURL, const QString& UpdateVer);

// Where the listed files lie: on the script's host, in the folder "stuff/" beside the script.
struct UpdateFileLocation {
    QString scheme;    // "http", or "https" when UpdateURL is an https address
    QString host;      // the text between the scheme and the first "/" (with a port, when one is given)
    QString basePath;  // "/" + the script's folder + "stuff/", for example "/app/stuff/" for app/check.php
};

// The scheme is stripped and the host is the text before the first "/"; the script is the last segment
// of the path after it, and the base path is "/" + the path without that last segment + "stuff/".
UpdateFileLocation fileLocationFromUpdateUrl(const QString& UpdateURL);

// The address of a listed file: base path + `ofile` on the update host.
QUrl fileDownloadUrl(const UpdateFileLocation& location, const QString& ofile);

}  // namespace shutterhand

#pragma once

#include "common/atomic_file.h"
#include "config/system_config.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace shutterhand {

// What the web server configuration dialog edits: the bindings, the refresh time and the FTP account.
struct WebServerSettings {
    QStringList bindings;  // "address:port", in list order
    QString refreshTime;   // as typed
    QString ftpHost;
    QString ftpPort;
    QString ftpUsername;
    QString ftpPassword;
    QString ftpHostDir;
};

// The settings as the variables and httpbindings.dat in `dataDir` hold them now.
WebServerSettings LoadWebServerSettings(const TVarContainer& vars, const QString& dataDir);

// Stores confirmed settings: httpbindings.dat (replaced atomically), then WebRefresh and the five FTP
// variables, then var.dat through `saveVars`. Either all of it is stored or none of it: when the
// bindings cannot be written nothing else is touched, and when var.dat cannot be saved the variables
// and httpbindings.dat get back what they held. The error, for a message box, on failure.
FileResult StoreWebServerSettings(const WebServerSettings& settings, TVarContainer& vars, const QString& dataDir,
                                  const std::function<FileResult()>& saveVars);

}  // namespace shutterhand

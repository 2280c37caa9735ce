/*
 * Loads the web server settings from the system variables and httpbindings.dat, and stores them
 * back. Storing writes the bindings file first, then sets the variables and saves them through the
 * caller's saveVars. If that save fails, both the variables and the bindings file are put back as
 * they were.
 */
#include "web/web_settings.h"

#include "web/web_files.h"

#include <QFile>
#include <QFileInfo>

namespace shutterhand {

namespace {

QString bindingsPath(const QString& dataDir) { return dataDir + QStringLiteral("httpbindings.dat"); }

}  // namespace

WebServerSettings LoadWebServerSettings(const TVarContainer& vars, const QString& dataDir)
{
    WebServerSettings settings;
    settings.ftpHost = vars.GetValueByName(QStringLiteral("ftphost"));
    settings.ftpPort = vars.GetValueByName(QStringLiteral("ftpport"));
    settings.ftpUsername = vars.GetValueByName(QStringLiteral("ftpusername"));
    settings.ftpPassword = vars.GetValueByName(QStringLiteral("ftppassword"));
    settings.ftpHostDir = vars.GetValueByName(QStringLiteral("ftphostdir"));
    settings.refreshTime = vars.GetValueByName(QStringLiteral("WebRefresh"));
    if (QFileInfo::exists(bindingsPath(dataDir)))
        settings.bindings = ReadWebFileLines(bindingsPath(dataDir));
    return settings;
}

FileResult StoreWebServerSettings(const WebServerSettings& settings, TVarContainer& vars, const QString& dataDir,
                                  const std::function<FileResult()>& saveVars)
{
    const QString path = bindingsPath(dataDir);
    QFile old(path);
    // The old bytes are kept so that a failed variable save can restore them. A missing or
    // unreadable file counts as having none.
    const bool hadBindings = old.open(QIODevice::ReadOnly);
    const QByteArray oldBindings = hadBindings ? old.readAll() : QByteArray();
    old.close();

    // A failed bindings write returns before any variable is touched.
    if (FileResult written = SaveBindings(path, settings.bindings); !written.ok())
        return written;

    const TVarContainer before = vars;
    vars.SetValueByName(QStringLiteral("WebRefresh"), settings.refreshTime);
    vars.InitValueByName(QStringLiteral("ftphost"), QStringLiteral("String"), settings.ftpHost);
    vars.InitValueByName(QStringLiteral("ftpport"), QStringLiteral("Integer"), settings.ftpPort);
    vars.InitValueByName(QStringLiteral("ftpusername"), QStringLiteral("String"), settings.ftpUsername);
    vars.InitValueByName(QStringLiteral("ftppassword"), QStringLiteral("String"), settings.ftpPassword);
    vars.InitValueByName(QStringLiteral("ftphostdir"), QStringLiteral("String"), settings.ftpHostDir);

    // Without a saveVars callback, the change counts as saved and lives in memory only.
    FileResult saved = saveVars ? saveVars() : FileResult::success();
    if (!saved.ok()) {
        vars = before;
        // Restores the old bytes, or removes the new file when no readable one was there before.
        if (hadBindings)
            writeFileAtomically(path, oldBindings);
        else
            QFile::remove(path);
    }
    return saved;
}

}  // namespace shutterhand

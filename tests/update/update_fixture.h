#pragma once

// Shared by the update tests: program folders with their var.dat, published updates served by our update
// server on loopback, and harmless programs named "shutterhand" for the updater to end.

#include "support/program_folder.h"
#include "update/main_program_ender.h"
#include "update/server/update_catalog.h"
#include "update/server/update_server.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace shutterhand::test {

// var.dat of a program folder with the update settings and a few other lines (which the updater must keep).
inline QByteArray updaterVarDat(const QString& updateUrl, const QByteArray& updateVer = {},
                                const QByteArray& extraLines = {})
{
    return "DefaultLang/:/String/:/de\r\n"
           "AppName/:/String/:/Shutterhand\r\n"
           "UpdateURL/:/String/:/"
        + updateUrl.toUtf8()
        + "\r\n"
          "UpdateVer/:/Hidden/:/"
        + updateVer
        + "\r\n"
          "ProxyServer/:/String/:/\r\n"
          "ProxyPort/:/Integer/:/8080\r\n"
          "ProxyUsername/:/String/:/\r\n"
          "ProxyPassword/:/String/:/\r\n"
          "Images/:/Directory/:/%WORKDIR%www/\r\n"
        + extraLines;
}

// A folder of published updates (ROOT/stuff/ and ROOT/updates.xml), served by our update server on loopback.
class PublishedUpdates {
public:
    PublishedUpdates()
        : server(dir.path())
    {
        QDir(dir.path()).mkpath(QStringLiteral("stuff"));
        port = server.listen(QHostAddress::LocalHost, 0);
        if (port == 0)
            qFatal("the update server cannot listen");
    }

    // Puts a file below stuff/ with the given publication time (UTC) and writes the catalog anew.
    void publish(const QString& ofile, const QByteArray& bytes, const QString& date)
    {
        const QString path = dir.filePath(QStringLiteral("stuff/") + ofile);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
            qFatal("cannot publish %s", qPrintable(ofile));
        file.setFileTime(parseUpdateDate(date), QFileDevice::FileModificationTime);
        file.close();
        if (!MakeUpdate(dir.path()).ok())
            qFatal("make-update failed");
    }
    // Replaces the catalog by hand (to name files with other destinations or names).
    void writeCatalog(const QList<CatalogEntry>& entries) const
    {
        QFile file(dir.filePath(QStringLiteral("updates.xml")));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write updates.xml");
        file.write(formatCatalog(entries));
    }
    QString updateUrl() const { return QStringLiteral("http://127.0.0.1:%1/update").arg(port); }

    QTemporaryDir dir;
    UpdateServer server;
    quint16 port = 0;
};

// Ends nothing; says what the test wants.
class FakeEnder : public MainProgramEnder {
public:
    bool EndMainProgram() override
    {
        ++calls;
        if (whileEnding)
            whileEnding();
        return succeeds;
    }
    bool succeeds = true;
    int calls = 0;
    std::function<void()> whileEnding;
};

// A harmless program (a copy of sleep) started from the given folder under the given name: the only kind
// of process the tests let the updater end.
class HarmlessProgram {
public:
    HarmlessProgram(const QString& folder, const QString& fileName, int seconds, bool ignoreTerm = false)
    {
        const QString path = QDir(folder).filePath(fileName);
        QFile::remove(path);
        if (!QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")), path))
            qFatal("cannot copy sleep");
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (ignoreTerm) {
            // An ignored signal stays ignored across exec: this copy outlives SIGTERM.
            process.setChildProcessModifier([] { ::signal(SIGTERM, SIG_IGN); });
        }
        process.start(path, {QString::number(seconds)});
        if (!process.waitForStarted())
            qFatal("cannot start %s", qPrintable(path));
        m_mayBeEnded = fileName == kMainProgramFileName;
    }
    ~HarmlessProgram()
    {
        // Only a "shutterhand" may be signalled (QProcess kills what still runs); any other copy ends by itself.
        if (!m_mayBeEnded)
            process.waitForFinished(-1);
    }
    bool running() const { return process.state() == QProcess::Running; }

    QProcess process;

private:
    bool m_mayBeEnded = false;
};

}  // namespace shutterhand::test

// The program folder's desktop integration: the staged folder holds the updater, the desktop entry, its
// icon and install-desktop-entry; the script registers the folder's program for the user only, in a form
// the desktop's own launcher starts, also from a folder whose name needs quoting, and removes it again.

#include "support/program_folder.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace shutterhand;

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run run(const QString& program, const QStringList& arguments, const QString& home)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home);
    environment.remove("XDG_DATA_HOME");
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        qFatal("%s did not finish", qPrintable(program));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

class DesktopEntryTest : public QObject {
    Q_OBJECT

private slots:
    void theStagedFolderHoldsUpdaterAndDesktopFiles()
    {
        const QDir dist(test::distDir());
        for (const char* program : {"shutterhand", "update", "shutterhand-tool", "install-desktop-entry"})
            QVERIFY2(QFileInfo(dist.filePath(program)).isExecutable(), program);
        QVERIFY(QFileInfo(dist.filePath("shutterhand.svg")).isFile());
        const Run valid = run("desktop-file-validate", {dist.filePath("shutterhand.desktop")}, QDir::tempPath());
        QVERIFY2(valid.exitCode == 0, qPrintable(valid.out + valid.err));
    }

    void registersTheFoldersProgramForTheUser()
    {
        QTemporaryDir temporary;
        const QString home = temporary.filePath("home");
        // A name with every character the entry's Exec key has to quote.
        const QString folder = temporary.filePath(QStringLiteral("Programme/Shutter \"hand\" $HOME `x` \\1"));
        QVERIFY(QDir().mkpath(folder));
        const QDir dist(test::distDir());
        for (const char* file : {"shutterhand.desktop", "shutterhand.svg", "install-desktop-entry"}) {
            QVERIFY(QFile::copy(dist.filePath(file), folder + u'/' + file));
            QFile::setPermissions(folder + u'/' + file, QFile(dist.filePath(file)).permissions());
        }
        // A program that only notes how it was started, in place of the real one.
        QFile program(folder + "/shutterhand");
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\nprintf '%s %s' \"$0\" \"$#\" > \"$HOME/started\"\n");
        program.close();
        program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        const Run installed = run(folder + "/install-desktop-entry", {}, home);
        QVERIFY2(installed.exitCode == 0, qPrintable(installed.err));
        const QString entry = home + "/.local/share/applications/shutterhand.desktop";
        QVERIFY(QFileInfo(home + "/.local/share/icons/hicolor/scalable/apps/shutterhand.svg").isFile());
        const Run valid = run("desktop-file-validate", {entry}, home);
        QVERIFY2(valid.exitCode == 0, qPrintable(valid.out + valid.err));

        // The desktop's launcher (GLib's, as GNOME uses it) starts exactly the folder's program.
        const Run launched = run("gio", {"launch", entry}, home);
        QVERIFY2(launched.exitCode == 0, qPrintable(launched.err));
        QTRY_COMPARE(readText(home + "/started"), folder + QStringLiteral("/shutterhand 0"));

        const Run removed = run(folder + "/install-desktop-entry", {"--remove"}, home);
        QCOMPARE(removed.exitCode, 0);
        QVERIFY(!QFile::exists(entry));
        QCOMPARE(run(folder + "/install-desktop-entry", {"--bogus"}, home).exitCode, 2);
    }
};

QTEST_GUILESS_MAIN(DesktopEntryTest)
#include "test_desktop_entry.moc"

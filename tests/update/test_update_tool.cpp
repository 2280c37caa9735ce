// shutterhand-tool update [--check], make-update and update-server, run as a user runs them: the tool lies
// in a program folder of its own and talks to our update server on loopback. The tool may end only the
// harmless programs named "shutterhand" in that folder (SHUTTERHAND_UPDATE_END_ONLY_BELOW).

#include "update_fixture.h"

#include <QSignalSpy>
#include <QtTest>

using namespace shutterhand;
using namespace shutterhand::test;

namespace {

// Holds one tool run's exit code and its standard output and error, decoded as UTF-8. run fills
// all three from the finished process, so the -1 default never comes back from it.
struct ToolResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// Owns a program folder that holds a private copy of the built tool, so the tool runs from a
// folder of its own. The copy is made in the constructor body, after the folder member exists.
struct ToolFolder {
    ToolFolder()
    {
        // If the copy fails, the whole test binary stops, because no later step could run the
        // tool.
        const QString tool = folder.filePath("shutterhand-tool");
        if (!QFile::copy(QStringLiteral(SHUTTERHAND_TOOL), tool))
            qFatal("cannot copy the tool");
        // Makes the copy readable, writable and executable for the owner, so that QProcess can
        // start it.
        QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // Runs the tool while the event loop (and so the update server of the test) runs.
    ToolResult run(const QStringList& arguments) const
    {
        // The child gets the test's own environment plus the variable that names this folder, so
        // the tool may end programs only below this folder's path.
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("SHUTTERHAND_UPDATE_END_ONLY_BELOW", folder.path());
        tool.setProcessEnvironment(environment);
        // Waits through QSignalSpy::wait rather than blocking in waitForFinished, because the spy
        // processes events while it waits. A run may take at most 60000 ms.
        QSignalSpy finished(&tool, &QProcess::finished);
        tool.start(folder.filePath("shutterhand-tool"), arguments);
        // A tool that does not start or does not finish in time stops the whole binary rather than
        // failing one check.
        if (!tool.waitForStarted() || !finished.wait(60000))
            qFatal("the tool did not finish");
        // Output is read only after the process has finished, so both streams are complete. The
        // UTF-8 decoding keeps German letters, as in the "nothing newer" message, intact.
        return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput()),
                QString::fromUtf8(tool.readAllStandardError())};
    }

    ProgramFolder folder;
};

}  // namespace

// Each slot builds its own published updates and program folder, so no state carries over from one
// test to the next.
class UpdateToolTest : public QObject {
    Q_OBJECT

private slots:
    void checksAndInstallsWithoutWindows()
    {
        // Publishes two files with different dates. Because var.dat records an older version than
        // both, both files count as newer.
        PublishedUpdates published;
        published.publish("shutterhand", "new program", "2024-03-01 10:00:00");
        published.publish("Lang/de.dat", "LANGUAGE=Deutsch\r\n", "2024-03-02 10:00:00");
        ToolFolder f;
        f.folder.writeFile("data/var.dat", updaterVarDat(published.updateUrl(), "2024-01-01 00:00:00"));
        // Puts a running program named shutterhand in the folder, which the update has to end
        // before it replaces that file.
        HarmlessProgram mainProgram(f.folder.path(), "shutterhand", 300);

        // --check prints only the number of newer files (here 2, one per published file) and ends
        // nothing.
        const ToolResult check = f.run({"update", "--check"});
        QCOMPARE(check.exitCode, 0);
        QCOMPARE(check.out, QStringLiteral("2\n"));
        QVERIFY(mainProgram.running());  // checking ends nothing

        const ToolResult update = f.run({"update"});
        // On failure the message shows both output streams, so the tool's own error text reaches
        // the test log.
        QVERIFY2(update.exitCode == 0, qPrintable(update.out + update.err));
        // The tool prints one line per installed file with its full destination, then the version
        // it recorded, which is the later of the two publish dates. %1 is the folder path; since
        // "Lang/de.dat" is appended with no slash, that path ends in a separator.
        QCOMPARE(update.out,
                 QStringLiteral("installed de.dat -> %1Lang/de.dat\n"
                                "installed shutterhand -> %1shutterhand\n"
                                "UpdateVer 2024-03-02 10:00:00\n")
                     .arg(f.folder.path()));
        // QTRY_VERIFY retries until the program is seen as ended.
        QTRY_VERIFY(!mainProgram.running());
        QCOMPARE(f.folder.readFile("shutterhand"), QByteArray("new program"));
        // var.dat keeps lines of the form name/:/type/:/value ending in CRLF. Only the UpdateVer
        // line is checked here.
        QVERIFY(f.folder.readFile("data/var.dat").contains("\r\nUpdateVer/:/Hidden/:/2024-03-02 10:00:00\r\n"));

        // Up to date now: nothing to count, nothing to install, and a new main program keeps running.
        HarmlessProgram restarted(f.folder.path(), "shutterhand", 300);
        // A main program started after the update sees nothing newer. The check prints 0, and the
        // update neither installs nothing nor ends the new program.
        QCOMPARE(f.run({"update", "--check"}).out, QStringLiteral("0\n"));
        const ToolResult again = f.run({"update"});
        QCOMPARE(again.exitCode, 0);
        QCOMPARE(again.out, QStringLiteral("Es sind keine neueren Updates verfügbar.\n"));
        QVERIFY(restarted.running());
    }

    // The catalog lists b.txt under the name gone.txt, which was never published. The server
    // answers 404 for it, while a.txt still installs.
    void aFailedFileFailsTheRun()
    {
        PublishedUpdates published;
        published.publish("a.txt", "a", "2024-03-01 10:00:00");
        published.writeCatalog({{"a.txt", "%WORKDIR%", "a.txt", "2024-03-01 10:00:00"},
                                {"b.txt", "%WORKDIR%", "gone.txt", "2024-03-01 10:00:00"}});
        ToolFolder f;
        f.folder.writeFile("data/var.dat", updaterVarDat(published.updateUrl()));
        const ToolResult update = f.run({"update"});
        QCOMPARE(update.exitCode, 1);
        // SkipEmptyParts drops the empty piece after the final newline, so exactly three lines are
        // counted: a.txt installed, b.txt failed, and the version recorded.
        const QStringList lines = update.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("installed a.txt -> %1a.txt").arg(f.folder.path()));
        QVERIFY2(lines[1].startsWith("failed b.txt: ") && lines[1].contains("404"), qPrintable(lines[1]));
        // The version is recorded even though one file failed. The exit code of 1 is what reports
        // the failure.
        QCOMPARE(lines[2], QStringLiteral("UpdateVer 2024-03-01 10:00:00"));
    }

    // The exit codes follow the checks below. Wrong or missing arguments (an unknown option, no
    // root or port, a port that is no number, make-update without a folder) give 2. A run that
    // starts but cannot work (no UpdateURL, no catalog, a folder that does not exist) gives 1.
    void errorsAndUsage()
    {
        ToolFolder f;
        // The empty argument writes var.dat with no update address, which fails both --check and a
        // plain update with 1.
        f.folder.writeFile("data/var.dat", updaterVarDat({}));
        const ToolResult noAddress = f.run({"update", "--check"});
        QCOMPARE(noAddress.exitCode, 1);
        QVERIFY2(noAddress.err.contains("UpdateURL"), qPrintable(noAddress.err));
        QCOMPARE(f.run({"update"}).exitCode, 1);
        QCOMPARE(f.run({"update", "--force"}).exitCode, 2);
        QCOMPARE(f.run({"update-server"}).exitCode, 2);
        QCOMPARE(f.run({"update-server", "--root", f.folder.path(), "--port", "x"}).exitCode, 2);
        // Port 0 passes the argument checks. The run then fails because the root holds no catalog,
        // and the error names make-update.
        const ToolResult noCatalog = f.run({"update-server", "--root", f.folder.path(), "--port", "0"});
        QCOMPARE(noCatalog.exitCode, 1);
        QVERIFY2(noCatalog.err.contains("make-update"), qPrintable(noCatalog.err));
        QCOMPARE(f.run({"make-update"}).exitCode, 2);
        QCOMPARE(f.run({"make-update", f.folder.filePath("nothing")}).exitCode, 1);
    }

    // make-update walks the root's stuff folder. A single empty file in stuff/Lang still yields
    // one catalog entry, whose dest is %WORKDIR% followed by the subfolder and a trailing slash.
    void makeUpdateListsTheStuffFolder()
    {
        ToolFolder f;
        QTemporaryDir root;
        QDir(root.path()).mkpath("stuff/Lang");
        QFile file(root.filePath("stuff/Lang/en.dat"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const ToolResult made = f.run({"make-update", root.path()});
        QCOMPARE(made.exitCode, 0);
        QCOMPARE(made.out, QStringLiteral("%1/updates.xml lists 1 file(s)\n").arg(root.path()));
        QFile catalog(root.filePath("updates.xml"));
        QVERIFY(catalog.open(QIODevice::ReadOnly));
        // The written updates.xml is parsed back with readCatalog, so the check covers the entry
        // as it will be read, not only the text printed.
        const Result<QList<CatalogEntry>, QString> entries = readCatalog(catalog.readAll());
        QVERIFY(entries.ok());
        QCOMPARE(entries.value().size(), 1);
        QCOMPARE(entries.value()[0].dest, QStringLiteral("%WORKDIR%Lang/"));
    }
};

// A core application is enough here: the tool runs as its own process, and the test only needs an
// event loop for the server.
QTEST_GUILESS_MAIN(UpdateToolTest)
#include "test_update_tool.moc"

// `shutterhand-tool ftp-push`, run as a user runs it from a program folder with an FTP account.

#include "ftp/ftp_test_server.h"
#include "support/program_folder.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

using namespace shutterhand;
using namespace shutterhand::test;

namespace {

struct Run {
    // Stays -1 when the tool did not end within 60 s or crashed.
    int exitCode = -1;
    QStringList out, err;
};

// Runs the tool's ftp-push command with the files as arguments and splits both outputs into
// non-empty lines.
Run ftpPush(const QString& tool, const QStringList& files)
{
    QProcess process;
    process.start(tool, QStringList{"ftp-push"} + files);
    Run run;
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit) {
        run.exitCode = process.exitCode();
        // Output is read after the process ended, from what QProcess buffered meanwhile.
        run.out = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        run.err = QString::fromUtf8(process.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    }
    return run;
}

}  // namespace

class FtpToolTest : public QObject {
    Q_OBJECT

private slots:
    void uploadsEachFileAndReportsFailures()
    {
        FtpTestServer server;
        QVERIFY(server.started());
        ProgramFolder folder;
        // The tool reads data/var.dat beside itself.
        const QString tool = folder.filePath("shutterhand-tool");
        // The copy sits in the program folder so that it reads data/var.dat there rather than
        // beside the built tool named by the macro.
        QVERIFY(QFile::copy(SHUTTERHAND_TOOL, tool));
        // Rewrites the account with the given remote folder; host, port, user and password stay
        // the same.
        const auto writeAccount = [&](const QByteArray& dir) {
            folder.writeFile("data/var.dat",
                             "ftphost/:/String/:/127.0.0.1\r\nftpport/:/Integer/:/" + QByteArray::number(server.port())
                                 + "\r\nftpusername/:/String/:/cam\r\n"
                                   "ftppassword/:/String/:/secret\r\nftphostdir/:/String/:/"
                                 + dir + "\r\n");
        };
        writeAccount("pics");
        folder.writeFile("a.jpg", QByteArray(1234, 'a'));
        folder.writeFile("b b.jpg", QByteArray(99, 'b'));

        // A missing file gets its entry; the others go on, each under its own name.
        Run run = ftpPush(tool, {folder.filePath("a.jpg"), folder.filePath("missing.jpg"), folder.filePath("b b.jpg")});
        // Exit code 1 because one of the three files failed, yet the other two still print a line
        // each.
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out.size(), 2);
        // A success line is name, size and seconds with three decimals, separated by tabs.
        QVERIFY2(QRegularExpression("^a\\.jpg\\t1234 bytes\\t\\d+\\.\\d{3} s$").match(run.out[0]).hasMatch(),
                 qPrintable(run.out[0]));
        QVERIFY(run.out[1].startsWith("b b.jpg\t99 bytes\t"));
        QCOMPARE(run.err.filter("Fehler"), QStringList{"Fehler beim Hochladen der Datei \"missing.jpg\""});
        QCOMPARE(server.fileBytes("pics/a.jpg"), QByteArray(1234, 'a'));
        QCOMPARE(server.fileBytes("pics/b b.jpg"), QByteArray(99, 'b'));
        // The space in "b b.jpg" survives on the server, and no .part files remain.
        QCOMPARE(server.files("pics"), (QStringList{"a.jpg", "b b.jpg"}));

        run = ftpPush(tool, {folder.filePath("a.jpg")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QStringList());

        // An empty folder fails the directory change, so nothing is uploaded or printed.
        writeAccount("");
        run = ftpPush(tool, {folder.filePath("a.jpg")});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QStringList());
        QCOMPARE(run.err.filter("Fehler"), QStringList{"Fehler beim Wechsel in das Verzeichnis"});
        // No error line may reveal the password.
        for (const QString& line : run.err)
            QVERIFY(!line.contains("secret"));
    }
};

QTEST_GUILESS_MAIN(FtpToolTest)
#include "test_ftp_tool.moc"

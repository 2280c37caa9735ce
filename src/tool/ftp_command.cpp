// `shutterhand-tool ftp-push FILE...`: the FTP push of the program folder's account, from the command line.

#include "config/var_file.h"
#include "ftp/ftp_upload.h"
#include "tool/tool_command.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace shutterhand {

namespace {

// The program folder's settings; a folder without var.dat gives an empty account.
TSystemConfig loadProgramConfig()
{
    TSystemConfig config;
    QString folder = QCoreApplication::applicationDirPath();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    config.Directorys().SetDirectory(QStringLiteral("WorkDir"), folder);
    if (const FileResult loaded = LoadSystemVars(config); !loaded.ok())
        std::fprintf(stderr, "shutterhand-tool: %s\n", qPrintable(loaded.error));
    return config;
}

}  // namespace

int runFtpPushCommand(int argc, char** argv)
{
    if (argc < 1) {
        std::fprintf(stderr, "usage: shutterhand-tool ftp-push FILE...\n");
        return 2;
    }
    QStringList paths;
    for (int i = 0; i < argc; ++i)
        paths.append(QString::fromLocal8Bit(argv[i]));
    const TSystemConfig config = loadProgramConfig();
    // The whole list goes in one session, each file under its own name, as the program pushes a picture.
    const FtpUploadReport report = FtpUpload(FtpUploadFiles(paths), LoadFtpAccount(config.Vars()));
    for (const FtpFileResult& file : report.files)
        std::printf("%s\t%lld bytes\t%.3f s\n", qPrintable(file.remoteName), static_cast<long long>(file.bytes),
                    file.seconds);
    for (const FtpLogLine& line : report.log)
        std::fprintf(stderr, "%s\n", qPrintable(line.text));
    return report.failed() ? 1 : 0;
}

}  // namespace shutterhand

// shutterhand-tool: the program's parts from the command line, without windows.
//
//   shutterhand-tool <command> [arguments]
//
// Each command lives in a file of its own and is listed in the table below.

#include "tool/tool_command.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

namespace {

const shutterhand::ToolCommand kCommands[] = {
    {"version", "print the program version", shutterhand::runVersionCommand},
    {"script", "check or run an action script", shutterhand::runScriptCommand},
    {"exif", "print the EXIF fields of pictures", shutterhand::runExifCommand},
    {"thumbnail", "make the thumbnails of pictures", shutterhand::runThumbnailCommand},
    {"film", "make an AVI film of pictures", shutterhand::runFilmCommand},
    {"cameras", "list the cameras: name and ID", shutterhand::runCamerasCommand},
    {"capture", "take a picture with a camera and store it", shutterhand::runCaptureCommand},
    {"properties", "list a camera's properties", shutterhand::runPropertiesCommand},
    {"set", "change a camera's settings and print them as the camera reports them", shutterhand::runSetCommand},
    {"preview", "write a camera's live view frames and print the frames per second", shutterhand::runPreviewCommand},
    {"ftp-push", "upload files with the program's FTP account", shutterhand::runFtpPushCommand},
    {"update", "install the online updates (--check: count them)", shutterhand::runUpdateCommand},
    {"update-server", "serve a folder of updates over HTTP", shutterhand::runUpdateServerCommand},
    {"make-update", "write the list of an update folder", shutterhand::runMakeUpdateCommand},
    {"series", "shoot a time-lapse series and make its film", shutterhand::runSeriesCommand},
    {"serve", "serve the web gallery until stopped", shutterhand::runServeCommand},
};

void printUsage(FILE* out)
{
    std::fprintf(out, "usage: shutterhand-tool <command> [arguments]\n\ncommands:\n");
    for (const auto& command : kCommands)
        std::fprintf(out, "  %-12s %s\n", command.name, command.summary);
}

}  // namespace

int main(int argc, char** argv)
{
    // No window ever opens here, so the plain event loop of the system serves instead of GLib's, which
    // wakes itself each time a socket starts or stops waiting to write (twice per answer of the gallery).
    // Programs started from here get the environment as it was.
    const bool glibChosen = qEnvironmentVariableIsSet("QT_NO_GLIB");
    if (!glibChosen)
        qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    if (!glibChosen)
        qunsetenv("QT_NO_GLIB");
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "help") == 0) {
        printUsage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    for (const auto& command : kCommands) {
        if (std::strcmp(argv[1], command.name) == 0)
            return command.run(argc - 2, argv + 2);
    }
    std::fprintf(stderr, "shutterhand-tool: unknown command '%s'\n\n", argv[1]);
    printUsage(stderr);
    return 2;
}

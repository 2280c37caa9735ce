// shutterhand-tool serve: the web gallery of a program folder without windows. The application core
// starts as the program's would (settings, language table, program events with their actions), the
// web server opens the bindings of httpbindings.dat, and the gallery is served until SIGTERM or SIGINT
// (or an action that closes the program); then the servers stop, raising StopWebserver, the core shuts
// down, raising EndShutterhand, and the command exits with 0. Log lines go to standard error.

#include "actions/script/script_action_runner.h"
#include "app/core/application_core.h"
#include "app/core/unix_signals.h"
#include "app/core/web_server_plug.h"
#include "tool/console_services.h"
#include "tool/tool_command.h"
#include "web/gallery_addresses.h"
#include "web/qr_code.h"
#include "web/web_server_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <cstring>
#include <functional>
#include <unistd.h>

namespace shutterhand {

namespace {

void printServeUsage(FILE* out)
{
    std::fprintf(out,
                 "usage: shutterhand-tool serve [--folder DIR]\n"
                 "Serves the web gallery of the program folder (the tool's own folder, or DIR) on the\n"
                 "bindings of its data/httpbindings.dat until SIGTERM or SIGINT. Prints the addresses\n"
                 "it serves (and, on a terminal, a QR code of the first); log lines go to stderr.\n");
}

// The window's share of the start-up has nothing to show; closing ends the serving.
class HeadlessView : public MainView {
public:
    void placeWindow() override { }
    void buildLanguageMenu() override { }
    void applyLanguage() override { }
    // An action asked to close the program: the serving ends once the running request has returned.
    void closeMainWindow() override
    {
        if (onClose)
            QTimer::singleShot(0, qApp, onClose);
    }
    void setWaitCursor(bool) override { }

    std::function<void()> onClose;
};

}  // namespace

int runServeCommand(int argc, char** argv)
{
    QString folder = QCoreApplication::applicationDirPath();
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "help") == 0) {
            printServeUsage(stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--folder") == 0 && i + 1 < argc) {
            folder = QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        printServeUsage(stderr);
        return 2;
    }
    if (!QFileInfo(folder).isDir()) {
        printLine(stderr, QStringLiteral("shutterhand-tool: %1 is no folder").arg(folder));
        return 2;
    }

    ConsolePrompter prompter;
    ConsoleDesktop desktop;
    ApplicationCore core(QDir(folder).absolutePath(), prompter, desktop);
    ScriptActionRunner runner(core);
    core.setActionRunner(&runner);
    QObject::connect(&core, &ApplicationCore::logEntryAdded,
                     [](const LogEntry& entry) { printLine(stderr, entry.text()); });
    // Without a window the log is always "open": every line, notes included, goes to standard error.
    core.ToggleLogWindow();

    HeadlessView view;
    if (!core.start(view))
        return 2;
    // The poll timer only reads camera values and starts the server at its first tick; here the server
    // is started at once and there is no camera.
    core.pollTimer().stop();

    WebServerModule webServer(core);
    WebServerPlug plug(webServer);
    core.setWebServerControl(&plug);
    core.ToggleWebserver();
    if (!core.webserverChecked()) {
        printLine(stderr,
                  QStringLiteral("shutterhand-tool: no binding of %1 could be opened")
                      .arg(core.directory(QStringLiteral("Data")) + QStringLiteral("httpbindings.dat")));
        core.shutdown();
        core.setWebServerControl(nullptr);
        return 1;
    }

    QStringList addresses;
    const QStringList interfaces = LocalIpv4Addresses();
    for (const WebServerModule::Listening& listening : webServer.listening()) {
        const QString binding = listening.address + u':' + QString::number(listening.port);
        const QStringList guests = GalleryAddresses(binding, interfaces);
        // A binding to all addresses on a computer without network is still reachable on itself.
        addresses
            += guests.isEmpty() ? QStringList{QStringLiteral("http://127.0.0.1:%1/").arg(listening.port)} : guests;
    }
    for (const QString& address : addresses)
        printLine(stdout, QStringLiteral("Serving the gallery at %1").arg(address));
    if (!addresses.isEmpty() && ::isatty(STDOUT_FILENO))
        std::fputs(QrCode::encode(addresses.first()).terminalText().toUtf8().constData(), stdout);
    std::fflush(stdout);

    bool stopped = false;
    const auto stop = [&] {
        if (stopped)
            return;
        stopped = true;
        if (core.webserverChecked())
            core.ToggleWebserver();  // stops the servers and raises StopWebserver
        core.shutdown();
        QCoreApplication::quit();
    };
    UnixSignalWatcher signalWatcher;
    QObject::connect(&signalWatcher, &UnixSignalWatcher::terminationRequested, &core, stop);
    view.onClose = stop;
    const int status = QCoreApplication::exec();
    core.setWebServerControl(nullptr);
    return status;
}

}  // namespace shutterhand

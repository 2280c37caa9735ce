// The update commands of shutterhand-tool:
//   update [--check]      the updater's work without windows, for the program folder the tool lies in
//   update-server         serves a folder of updates
//   make-update DIR       writes DIR/updates.xml from the files below DIR/stuff/

#include "tool/tool_command.h"
#include "update/main_program_ender.h"
#include "update/server/update_catalog.h"
#include "update/server/update_server.h"
#include "update/update_address.h"
#include "update/update_http.h"
#include "update/updater.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>

#include <cstdio>
#include <cstring>

namespace shutterhand {

namespace {

// Errors go to stderr with the tool's name in front, so they stay apart from the results printed
// on stdout.
void printError(const QString& message) { std::fprintf(stderr, "shutterhand-tool: %s\n", qPrintable(message)); }

void printLine(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    // Each line is flushed at once, so a reader on a pipe sees every line as it is printed;
    // update-server prints its request lines while the event loop runs until it quits.
    std::fflush(stdout);
}

// The number of the short answer's <resultcount value="N"/>.
int checkForUpdates(const Updater& updater)
{
    const UpdateSettings& settings = updater.settings();
    // A blank UpdateURL stops here with exit 1, before any proxy or network work is done.
    if (settings.UpdateURL.trimmed().isEmpty()) {
        printError(QStringLiteral("no update address: the system variable UpdateURL is empty"));
        return 1;
    }
    const Result<QNetworkProxy, QString> proxy = proxyFromSettings(settings);
    if (!proxy.ok()) {
        printError(proxy.error());
        return 1;
    }
    UpdateHttpClient client(proxy.value());
    const Result<QByteArray, QString> answer
        = client.fetchText(shortQueryUrl(settings.UpdateURL, settings.UpdateVer), 1 << 20);
    if (!answer.ok()) {
        printError(answer.error());
        return 1;
    }
    // Whitespace is allowed around "=" and before "/>", so `<resultcount value = "3" />` prints 3.
    // Only the first match counts, and an answer without the element exits 1 rather than printing
    // 0. The pattern is static, so it is compiled only once.
    static const QRegularExpression count(QStringLiteral("<resultcount\\s+value\\s*=\\s*\"(\\d+)\"\\s*/>"));
    const QRegularExpressionMatch match = count.match(QString::fromUtf8(answer.value()));
    if (!match.hasMatch()) {
        printError(QStringLiteral("the server's answer holds no <resultcount value=\"N\"/>"));
        return 1;
    }
    printLine(match.captured(1));
    return 0;
}

int installUpdates(Updater& updater)
{
    // The main program is ended only after the search has found updates, so a failed search or a
    // "no updates" answer leaves a running Shutterhand untouched.
    const Updater::Search search = updater.FetchUpdateList();
    if (search.outcome == Updater::SearchOutcome::Failed) {
        printError(search.error);
        return 1;
    }
    if (search.outcome == Updater::SearchOutcome::NoUpdates) {
        printLine(QStringLiteral("Es sind keine neueren Updates verfügbar."));
        return 0;
    }
    // When the main program cannot be ended, nothing is installed and the command exits 1.
    if (!updater.EndMainProgram()) {
        printError(kCannotEndMainProgram);
        return 1;
    }
    const Updater::Installation installation = updater.InstallUpdates();
    // Each file gets one line on stdout, whether it was installed or failed.
    for (const FileReport& file : installation.files) {
        if (file.ok())
            printLine(QStringLiteral("installed %1 -> %2").arg(file.entry.name, file.destination));
        else
            printLine(QStringLiteral("failed %1: %2").arg(file.entry.name, file.error));
    }
    // A failure to write the settings is only printed here; the exit code below is taken from
    // installation.lastError().
    if (!installation.settingsWritten.ok())
        printError(installation.settingsWritten.error);
    else
        printLine(QStringLiteral("UpdateVer %1").arg(updater.settings().UpdateVer));
    return installation.lastError().isEmpty() ? 0 : 1;
}

// The value after an option, or nothing when it is missing.
const char* optionValue(int argc, char** argv, int& i) { return i + 1 < argc ? argv[++i] : nullptr; }

}  // namespace

int runUpdateCommand(int argc, char** argv)
{
    // Only exactly one argument "--check" selects checking, and no arguments selects installing.
    // "update --check extra" has argc 2 and gets the usage text with exit 2.
    const bool check = argc == 1 && std::strcmp(argv[0], "--check") == 0;
    if (argc > 1 || (argc == 1 && !check)) {
        std::fprintf(stderr,
                     "usage: shutterhand-tool update [--check]\n"
                     "--check prints the number of available updates; without it the updates are searched,\n"
                     "the running Shutterhand is ended, the files are installed and UpdateVer is recorded\n"
                     "(one line per file; exit 1 when a file failed).\n");
        return 2;
    }
    // When SHUTTERHAND_UPDATE_END_ONLY_BELOW is set, only programs below that folder are ended.
    ProcessEnder ender = ProcessEnder::fromEnvironment();
    // The program folder is the folder of the running tool itself.
    Updater updater(QCoreApplication::applicationDirPath(), ender);
    // The settings are read before both paths, because checking needs UpdateURL and UpdateVer and
    // installing records UpdateVer.
    const FileResult read = updater.ReadSettings();
    if (!read.ok()) {
        printError(read.error);
        return 1;
    }
    return check ? checkForUpdates(updater) : installUpdates(updater);
}

int runUpdateServerCommand(int argc, char** argv)
{
    QString root;
    QString address = QStringLiteral("127.0.0.1");
    QString certificate;
    QString key;
    int port = 8080;
    bool usage = false;
    // The loop stops at the first usage error. When an option's value is missing, optionValue
    // returns null without moving i, so the && fails and the final else sets usage.
    for (int i = 0; i < argc && !usage; ++i) {
        const char* value = nullptr;
        if (std::strcmp(argv[i], "--root") == 0 && (value = optionValue(argc, argv, i)))
            root = QString::fromLocal8Bit(value);
        else if (std::strcmp(argv[i], "--address") == 0 && (value = optionValue(argc, argv, i)))
            address = QString::fromLocal8Bit(value);
        else if (std::strcmp(argv[i], "--port") == 0 && (value = optionValue(argc, argv, i))) {
            bool ok = false;
            port = QByteArray(value).toInt(&ok);
            // "abc" fails the conversion and "70000" fails the range test; both give the usage
            // text. "0" is allowed and lets the system pick a port.
            usage = !ok || port < 0 || port > 65535;
        } else if (std::strcmp(argv[i], "--certificate") == 0 && (value = optionValue(argc, argv, i)))
            certificate = QString::fromLocal8Bit(value);
        else if (std::strcmp(argv[i], "--key") == 0 && (value = optionValue(argc, argv, i)))
            key = QString::fromLocal8Bit(value);
        else
            usage = true;
    }
    // The != test rejects a certificate given without a key, and a key given without a
    // certificate.
    if (usage || root.isEmpty() || certificate.isEmpty() != key.isEmpty()) {
        std::fprintf(stderr,
                     "usage: shutterhand-tool update-server --root DIR [--port N] [--address A]\n"
                     "                                      [--certificate FILE --key FILE]\n"
                     "Serves DIR/updates.xml (written by make-update) as the update script and the files of\n"
                     "DIR/stuff/ beside it; port 8080 and address 127.0.0.1 unless given (port 0 picks a\n"
                     "free port). With a certificate and its key (PEM) it serves https.\n");
        return 2;
    }
    // updates.xml is checked before binding, so a missing catalog exits 1 with the make-update
    // command to run.
    if (!QFileInfo(QDir(root).filePath(QStringLiteral("updates.xml"))).isFile()) {
        printError(QStringLiteral("%1/updates.xml does not exist; run: shutterhand-tool make-update %1").arg(root));
        return 1;
    }
    // Only literal IP addresses are accepted; a host name such as "localhost" gives a null address
    // and exit 2.
    const QHostAddress host(address);
    if (host.isNull()) {
        printError(QStringLiteral("%1 is not an IP address").arg(address));
        return 2;
    }

    UpdateServer server(root);
    QString scheme = QStringLiteral("http");
    if (!certificate.isEmpty()) {
        QFile certificateFile(certificate);
        QFile keyFile(key);
        if (!certificateFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
            printError(QStringLiteral("cannot read the certificate or its key"));
            return 1;
        }
        const QSslCertificate parsedCertificate(&certificateFile, QSsl::Pem);
        const QSslKey parsedKey(&keyFile, QSsl::Rsa, QSsl::Pem);
        if (parsedCertificate.isNull() || parsedKey.isNull()) {
            printError(QStringLiteral("the certificate or its key is not an RSA PEM file"));
            return 1;
        }
        server.sslSetup(parsedCertificate, parsedKey);
        scheme = QStringLiteral("https");
    }
    // listen returns the port actually bound, or 0 on failure, so with --port 0 the announced port
    // is the one that was picked.
    const quint16 listening = server.listen(host, static_cast<quint16>(port));
    if (listening == 0) {
        printError(QStringLiteral("cannot listen on %1 port %2").arg(address).arg(port));
        return 1;
    }
    QObject::connect(&server, &UpdateServer::requestAnswered, [](const QString& line) { printLine(line); });
    // An IPv6 address is bracketed in the URL, so "::1" is printed as "[::1]".
    const QString hostText = host.protocol() == QAbstractSocket::IPv6Protocol ? u'[' + address + u']' : address;
    printLine(QStringLiteral("update-server: serving %1 at %2://%3:%4/update (set UpdateURL to this address)")
                  .arg(QDir(root).absolutePath(), scheme, hostText)
                  .arg(listening));
    // Serves until the event loop quits, and the loop's exit code becomes the command's.
    return QCoreApplication::exec();
}

int runMakeUpdateCommand(int argc, char** argv)
{
    if (argc != 1) {
        std::fprintf(stderr,
                     "usage: shutterhand-tool make-update DIR\n"
                     "Writes DIR/updates.xml from the files below DIR/stuff/: each file is installed into the\n"
                     "same folder of the program folder, dated by its modification time.\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[0]);
    const Result<qsizetype, QString> made = MakeUpdate(root);
    if (!made.ok()) {
        printError(made.error());
        return 1;
    }
    // Prints the absolute path of the catalog and the number of entries MakeUpdate returned.
    printLine(QStringLiteral("%1/updates.xml lists %2 file(s)").arg(QDir(root).absolutePath()).arg(made.value()));
    return 0;
}

}  // namespace shutterhand

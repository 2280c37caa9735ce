// The FTP push beside curl -T: the same pictures to the same loopback server in one run, in turns, with
// the UI thread's longest pause while our pushes run.
//
//   bench_ftp_push FTP_SERVER_SCRIPT PICTURE_FOLDER

#include "ftp/ftp_push.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace shutterhand;

namespace {

// The three ways of pushing each run this many times, taking turns, and each figure printed is a
// median over these rounds.
constexpr int kRounds = 5;

// Gives FtpPush the account variables and counts the error log entries. That count decides the
// exit status.
class BenchHost : public FtpPushHost {
public:
    const TVarContainer& ftpAccountVars() const override { return vars; }
    void WriteLog(LogKind kind, const QString& message) override
    {
        if (kind == LogKind::Error)
            ++errors;
        std::fprintf(stderr, "log %d: %s\n", int(kind), qPrintable(message));
    }
    TVarContainer vars;
    int errors = 0;
};

// Our push, one picture after the other as the camera delivers them; returns the milliseconds taken and
// the longest gap between two ticks of a 1 ms timer on the UI thread.
std::pair<double, double> runOurs(FtpPush& push, const QStringList& files)
{
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    qint64 longestPause = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    // Ticks fire only when the event loop runs. The longest gap between ticks is therefore the
    // longest stretch the thread did not get back to the loop while pushing.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestPause = std::max(longestPause, now - lastTick);
        lastTick = now;
    });
    ticker.start(1);
    // The clock starts before the first push, so a push that blocks right away still counts as a
    // gap from this point.
    lastTick = clock.nsecsElapsed();
    for (const QString& file : files)
        push.pushPicture(file);
    const double total = double(clock.nsecsElapsed()) / 1e6;
    ticker.stop();
    // The stretch from the last tick to the end is counted too. If no tick ever fires, the pause
    // equals the whole push time.
    longestPause = std::max(longestPause, clock.nsecsElapsed() - lastTick);
    return {total, double(longestPause) / 1e6};
}

// curl -T, one run (one session) per picture, as each push is one session.
double runCurlEach(const QStringList& files, const QString& url)
{
    QElapsedTimer clock;
    clock.start();
    for (const QString& file : files) {
        // QProcess::execute blocks until curl exits. A failed upload is reported, but its time
        // still goes into the total. The credentials match the ftpusername and ftppassword set in
        // main.
        if (QProcess::execute("curl", {"-s", "-S", "-u", "cam:secret", "-T", file, url}) != 0)
            std::fprintf(stderr, "curl failed for %s\n", qPrintable(file));
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

// curl -T with every picture in one run (one session for all).
double runCurlAll(const QStringList& files, const QString& url)
{
    QElapsedTimer clock;
    clock.start();
    // curl expands "{a,b,c}" in the -T argument and uploads every listed file to the same
    // directory URL in one run.
    if (QProcess::execute("curl", {"-s", "-S", "-u", "cam:secret", "-T", "{" + files.join(',') + "}", url}) != 0)
        std::fprintf(stderr, "curl failed\n");
    return double(clock.nsecsElapsed()) / 1e6;
}

// The value at size/2 of the sorted list. With kRounds of 5, that is the third of five.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_ftp_push FTP_SERVER_SCRIPT PICTURE_FOLDER\n");
        return 2;
    }
    QStringList files;
    // Only *.jpg files, sorted by name, so every round sends the same pictures in the same order.
    for (const QFileInfo& info : QDir(argv[2]).entryInfoList({"*.jpg"}, QDir::Files, QDir::Name))
        files.append(info.absoluteFilePath());
    if (files.isEmpty()) {
        std::fprintf(stderr, "no pictures in %s\n", argv[2]);
        return 2;
    }
    // The total size feeds the MB/s figures below.
    qint64 bytes = 0;
    for (const QString& file : files)
        bytes += QFileInfo(file).size();

    QTemporaryDir root;
    // pics is the upload directory used by both the curl URL and ftphostdir.
    QDir(root.path()).mkpath("pics");
    QDir(root.path()).mkpath("ro");
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The server script gets the root folder and must print a first line "PORT n". Otherwise port
    // stays 0 and the run ends with status 1.
    server.start(QFileInfo::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3", {argv[1], root.path()});
    int port = 0;
    // The wait is up to 10 s for the process to start and 15 s for its first output.
    if (server.waitForStarted(10000) && server.waitForReadyRead(15000)) {
        const QByteArray line = server.readLine().trimmed();
        if (line.startsWith("PORT "))
            port = line.mid(5).toInt();
    }
    if (port == 0) {
        std::fprintf(stderr, "the FTP server did not start\n");
        return 1;
    }
    const QString url = QStringLiteral("ftp://127.0.0.1:%1/pics/").arg(port);

    BenchHost host;
    // These values mirror the curl URL and credentials, so both clients upload to the same place.
    host.vars.InitValueByName("ftphost", "String", "127.0.0.1");
    host.vars.InitValueByName("ftpport", "Integer", QString::number(port));
    host.vars.InitValueByName("ftpusername", "String", "cam");
    host.vars.InitValueByName("ftppassword", "String", "secret");
    host.vars.InitValueByName("ftphostdir", "String", "pics");
    FtpPush push(host);

    std::vector<double> ours, each, all, pauses;
    // Running the three methods in turns within each round spreads any change in machine load over
    // all of them.
    for (int round = 0; round < kRounds; ++round) {
        const auto [total, pause] = runOurs(push, files);
        ours.push_back(total);
        pauses.push_back(pause);
        each.push_back(runCurlEach(files, url));
        all.push_back(runCurlAll(files, url));
    }
    // MB is bytes / 1048576, and MB/s is mb / (ms / 1000). For example, 50 MB pushed in 2000 ms
    // gives 25.0 MB/s.
    const double mb = double(bytes) / (1024.0 * 1024.0);
    std::printf("FTP push: %lld pictures, %.1f MB in all, to pyftpdlib on loopback; median of %d rounds in turns\n",
                static_cast<long long>(files.size()), mb, kRounds);
    std::printf("  ours (FtpPush, one session per picture, temporary name + rename)  %8.0f ms  %6.1f MB/s\n",
                median(ours), mb / (median(ours) / 1000.0));
    std::printf("  curl -T, one run per picture                                      %8.0f ms  %6.1f MB/s\n",
                median(each), mb / (median(each) / 1000.0));
    std::printf("  curl -T, all pictures in one run                                  %8.0f ms  %6.1f MB/s\n",
                median(all), mb / (median(all) / 1000.0));
    std::printf("  ratio ours / curl one run per picture: %.2f (target: at most 1.20)\n", median(ours) / median(each));
    std::printf("  ratio ours / curl all in one run:      %.2f\n", median(ours) / median(all));
    // This is the worst round, not the median, so a single long stall is enough to miss the 50 ms
    // target.
    std::printf("  UI thread's longest pause during our pushes: %.1f ms (worst round; target: under 50 ms)\n",
                *std::max_element(pauses.begin(), pauses.end()));
    if (host.errors > 0)
        std::printf("  %d pushes failed (see above)\n", host.errors);
    // Closes the server's input and waits up to 3 s for it to end.
    server.closeWriteChannel();
    server.waitForFinished(3000);
    // Any error entry logged by a push makes the exit status 1, even though all timings were
    // printed.
    return host.errors > 0 ? 1 : 0;
}

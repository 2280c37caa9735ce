// shutterhand-tool series: a time-lapse series without windows, for a small computer on a tripod. It
// runs the program's own series on a headless application core with the program folder's settings
// and actions: the same picture names, skipping rule, wait for the last picture, film steps and events.

#include "actions/script/script_action_runner.h"
#include "app/core/application_core.h"
#include "app/core/program_info.h"
#include "app/core/unix_signals.h"
#include "camera/camera_session.h"
#include "camera/device/device_manager.h"
#include "config/var_file.h"
#include "series/series_capture.h"
#include "series/series_target.h"
#include "tool/console_host.h"
#include "tool/series_options.h"
#include "tool/tool_command.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLocale>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace shutterhand {

namespace {

void printError(const QString& message) { printLine(stderr, QStringLiteral("shutterhand-tool: ") + message); }

QString seconds(std::int64_t ns) { return QString::number(double(ns) / 1e9, 'f', 3); }

// The camera of the series: the last one of the given name (as the program's list connects), or the
// first listed one. None, with the reason printed, when there is none that can take pictures.
bool connectCamera(CameraSession& session, const SeriesOptions& options)
{
    session.RegisterDeviceEvents();
    session.RefreshDeviceList();
    if (!session.cameraListEnabled()) {
        printError(QStringLiteral("no camera found"));
        return false;
    }
    if (options.cameraGiven)
        session.SelectDeviceByName(options.camera);
    else
        session.chooseCamera(0);
    if (!session.currentDevice()) {
        printError(options.cameraGiven && !session.cameraEntries().contains(options.camera)
                       ? QStringLiteral("no camera named \"%1\"").arg(options.camera)
                       : QStringLiteral("cannot connect to the camera"));
        return false;
    }
    if (!session.SupportsTakePicture()) {
        printError(QStringLiteral("the camera cannot take pictures"));
        return false;
    }
    return true;
}

}  // namespace

int runSeriesCommand(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const SeriesOptionsResult parsed = ParseSeriesOptions(arguments);
    if (!parsed.options) {
        printError(parsed.error);
        std::fputs(kSeriesUsage, stderr);
        return 2;
    }
    const SeriesOptions& options = *parsed.options;

    // The target before anything else: an earlier series is kept unless the user said otherwise, and
    // a folder that cannot be written ends the command before the camera is even asked.
    if (!options.overwrite && HoldsEarlierSeries(options.target)) {
        printError(QStringLiteral("%1 holds the pictures of an earlier series (Serie_*.jpg); --overwrite "
                                  "replaces them")
                       .arg(options.target));
        return 1;
    }
    if (const FileResult usable = PrepareSeriesTarget(options.target); !usable.ok()) {
        printError(usable.error);
        return 1;
    }

    ConsolePrompter prompter;
    ConsoleDesktop desktop;
    const QString programDir = QCoreApplication::applicationDirPath();
    ApplicationCore core(programDir, prompter, desktop);
    TSystemConfig& config = core.config();
    config.setVersion(GetFileVersionString());
    config.Directorys().SetDirectory(QStringLiteral("WorkDir"), programDir + QLatin1Char('/'));
    if (const FileResult loaded = LoadSystemVars(config); !loaded.ok()) {
        printError(loaded.error);
        return 1;
    }
    ApplyDirectoryVars(config);
    // The command's cameras count for this run only; nothing here writes var.dat.
    if (options.simulator.simulated)
        qputenv("SHUTTERHAND_SIMULATED_CAMERA", "1");
    if (options.simulator.sunsetGiven)
        config.Vars().SetValueByName(QStringLiteral("SimulatorSonnenuntergang"),
                                     QLocale::c().toString(options.simulator.sunsetMinutes, 'g', 17));
    if (!options.ports.isEmpty()) {
        QStringList ports{config.Vars().GetValueByName(QStringLiteral("CameraPorts"))};
        ports << options.ports;
        ports.removeAll(QString());
        config.Vars().SetValueByName(QStringLiteral("CameraPorts"), ports.join(u';'));
    }
    QObject::connect(&core, &ApplicationCore::logEntryAdded, [](const LogEntry& entry) {
        if (entry.kind != LogKind::Note)
            printError(entry.message);
    });

    ScriptActionRunner actions(core);
    core.setActionRunner(&actions);
    DeviceManager devices;
    CameraSession session(core, devices);
    core.setCameraService(&session);
    if (!connectCamera(session, options)) {
        core.shutdown();
        return 1;
    }
    // A camera that drops off the bus and comes back (a loose cable, a camera that slept) is taken up
    // again, so that a long series goes on with it.
    const QString cameraName = session.shownCameraText();
    QObject::connect(&devices, &DeviceManager::deviceConnected, &session, [&session, cameraName] {
        QTimer::singleShot(0, &session, [&session, cameraName] {
            if (session.currentDevice())
                return;
            session.SelectDeviceByName(cameraName);
            if (session.currentDevice())
                printError(QStringLiteral("the camera \"%1\" is back").arg(cameraName));
        });
    });

    SteadySeriesClock clock;
    SeriesCapture series(core, clock);
    series.setTarget(options.target);
    series.setIntervalNs(options.intervalNs);
    series.setCount(options.count);
    series.setFilm(options.film);

    int stored = 0;
    int skipped = 0;
    QObject::connect(&series, &SeriesCapture::frameTaken, [&](const SeriesFrame& frame) {
        (frame.skipped ? skipped : stored) += 1;
        printLine(stdout,
                  QStringLiteral("%1\t%2\t%3\t%4")
                      .arg(frame.number)
                      .arg(seconds(frame.plannedNs), seconds(frame.actualNs),
                           frame.skipped ? QStringLiteral("skipped") : frame.file));
    });
    // The pictures stored by the end of the wait for the last one (the film may delete them later).
    std::optional<qsizetype> picturesStored;
    bool filmWritten = false;
    QObject::connect(&series, &SeriesCapture::phaseChanged, [&](SeriesCapture::Phase phase) {
        if (phase == SeriesCapture::Phase::Filming)
            picturesStored = core.GetSeriesFiles().size();
    });
    QObject::connect(&series, &SeriesCapture::filmStarted, [&] { filmWritten = true; });
    const bool terminal = ::isatty(STDOUT_FILENO) == 1;
    if (terminal) {
        QObject::connect(&series, &SeriesCapture::filmProgress, [](int written, int total) {
            std::printf("\rfilm: %d / %d frames", written, total);
            std::fflush(stdout);
            if (written == total)
                std::printf("\n");
        });
    }

    QEventLoop loop;
    SeriesEnd end = SeriesEnd::Stopped;
    QString stoppedBy;
    QObject::connect(&series, &SeriesCapture::ended, &loop, [&](SeriesEnd how) {
        end = how;
        loop.quit();
    });
    UnixSignalWatcher signalWatcher;
    QObject::connect(&signalWatcher, &UnixSignalWatcher::terminationRequested, &series, [&] {
        stoppedBy = QStringLiteral("stopped by a signal");
        series.Stop();
    });
    QObject::connect(&core, &ApplicationCore::closeRequested, &series, [&] {
        stoppedBy = QStringLiteral("stopped by an action (Application.close)");
        series.Stop();
    });

    core.seriesState().SetSeriesMode(true);
    if (series.Start(false) != SeriesCapture::StartResult::Started) {
        core.shutdown();
        return 1;
    }
    loop.exec();
    core.seriesState().SetSeriesMode(false);

    if (!picturesStored)
        picturesStored = core.GetSeriesFiles().size();
    core.shutdown();
    switch (end) {
    case SeriesEnd::Completed:
        // Completed after a film was begun means the film is written.
        if (filmWritten)
            printLine(stdout, QStringLiteral("film: %1").arg(options.film->fileName));
        printLine(stdout,
                  QStringLiteral("series complete: %1 frames, %2 released, %3 skipped, %4 pictures stored")
                      .arg(series.counter())
                      .arg(stored)
                      .arg(skipped)
                      .arg(*picturesStored));
        return 0;
    case SeriesEnd::Stopped:
        printError(QStringLiteral("series %1 after %2 of %3 frames; no film")
                       .arg(stoppedBy.isEmpty() ? QStringLiteral("stopped") : stoppedBy)
                       .arg(series.counter())
                       .arg(options.count));
        return 1;
    case SeriesEnd::FilmFailed:
        printError(QStringLiteral("the series is complete, but its film could not be written"));
        return 1;
    case SeriesEnd::FilmCancelled:
        printError(QStringLiteral("the film was cancelled"));
        return 1;
    }
    return 1;
}

}  // namespace shutterhand

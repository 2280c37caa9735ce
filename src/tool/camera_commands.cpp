// The camera commands of shutterhand-tool: cameras, capture, properties, preview and set. They use the
// program's device layer and the program folder's var.dat (SimulatedCamera, CameraPorts, CaptureTimeout).

#include "tool/camera_commands.h"

#include "camera/device/camera_ports.h"
#include "camera/device/device_ids.h"
#include "camera/device/device_manager.h"
#include "camera/device/file_names.h"
#include "camera/device/simulated/scene_light.h"
#include "common/atomic_file.h"
#include "config/system_config.h"
#include "config/var_file.h"
#include "tool/simulator_options.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace shutterhand {

namespace {

// Used when var.dat has no CaptureTimeout, or when its value is not a number or is not above zero.
constexpr int kDefaultCaptureTimeoutSeconds = 30;
// A camera in live view gives a frame well within this; a longer silence ends the preview command.
constexpr int kFrameSilenceLimitMs = 10000;
// More frames than a minute of live view at a high rate are not written by one command.
constexpr int kMaxPreviewFrames = 10000;

// Every error line starts with the tool's name, as the usage lines and the console prompter's
// problems do.
void printError(const QString& message) { std::fprintf(stderr, "shutterhand-tool: %s\n", qPrintable(message)); }

// What parseOptions fills in for one command; a command only ever sees the fields its flags allow.
struct CameraOptions {
    SimulatorOptions simulator;
    bool usb = true;
    QStringList ports;
    QString camera;
    QString output;
    // Tells an explicit --camera apart from none, so that even an empty name is searched for
    // exactly as given.
    bool cameraGiven = false;
};

// Parses the options a command allows; prints what is wrong and returns none on a mistake.
std::optional<CameraOptions> parseOptions(int argc, char** argv, bool takesCamera, bool takesOutput, const char* usage)
{
    CameraOptions options;
    QStringList arguments;
    // The QString copies keep argv's indices, so arguments[i] and argv[i] are the same argument
    // throughout the loop.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const auto wrongUsage = [usage](const QString& error) {
        printError(error);
        std::fprintf(stderr, "usage: shutterhand-tool %s\n", usage);
        return std::nullopt;
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const char* option = argv[i];
        // An option that needs a value but comes last fails this test and ends in the usage branch
        // below.
        const bool hasValue = i + 1 < argc;
        QString error;
        // The simulator options are offered first; only an argument they neither take nor reject
        // reaches the plain options.
        if (const SimulatorOptionTaken taken = TakeSimulatorOption(arguments, i, options.simulator, error);
            taken == SimulatorOptionTaken::Wrong) {
            return wrongUsage(error);
        } else if (taken == SimulatorOptionTaken::Taken) {
            continue;
        } else if (std::strcmp(option, "--no-usb") == 0) {
            options.usb = false;
        } else if (std::strcmp(option, "--port") == 0 && hasValue) {
            const QString value = QString::fromLocal8Bit(argv[++i]);
            const CameraPortList parsed = ParseCameraPorts(value);
            // A value with any rejected port fails as a whole, even if it also held good ones;
            // unlike the other mistakes, no usage line follows.
            if (!parsed.rejected.isEmpty() || parsed.ports.isEmpty()) {
                printError(QStringLiteral("not a network camera port: %1 (for example ptpip:192.168.1.20)").arg(value));
                return std::nullopt;
            }
            // Ports from several --port options add up in order; duplicates are dropped only
            // later, by Service.
            options.ports += parsed.ports;
        } else if (takesCamera && std::strcmp(option, "--camera") == 0 && hasValue) {
            options.camera = QString::fromLocal8Bit(argv[++i]);
            options.cameraGiven = true;
        } else if (takesOutput && std::strcmp(option, "--output") == 0 && hasValue) {
            options.output = QString::fromLocal8Bit(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: shutterhand-tool %s\n", usage);
            return std::nullopt;
        }
    }
    // The simulator options are checked once, on everything collected, after all arguments have
    // been read.
    if (const QString error = CheckSimulatorOptions(options.simulator); !error.isEmpty())
        return wrongUsage(error);
    return options;
}

// The program folder's settings; a folder without var.dat gives the defaults.
TSystemConfig loadConfig()
{
    TSystemConfig config;
    QString folder = QCoreApplication::applicationDirPath();
    // WorkDir carries a trailing slash, as the action script sets it too.
    if (!folder.endsWith(u'/'))
        folder += u'/';
    config.Directorys().SetDirectory(QStringLiteral("WorkDir"), folder);
    const FileResult loaded = LoadSystemVars(config);
    // A failed load is reported, but the defaults are returned and the command goes on with them.
    if (!loaded.ok())
        printError(loaded.error);
    return config;
}

// The device service of one command: the program's backends, pictures staged in a folder of its own.
struct Service {
    // The members are built in the order they are declared and destroyed in reverse, so the
    // manager is gone before the staging folder is removed.
    QTemporaryDir staging;
    DeviceManager manager;
    TSystemConfig config = loadConfig();

    explicit Service(const CameraOptions& options)
    {
        const TVarContainer& vars = config.Vars();
        DeviceServiceSettings settings;
        // Any one of the three turns the simulator on; the environment variable counts only when
        // it is exactly "1".
        settings.simulated = options.simulator.simulated
            || isTrueValue(vars.GetValueByName(QStringLiteral("SimulatedCamera")))
            || qEnvironmentVariable("SHUTTERHAND_SIMULATED_CAMERA") == QLatin1String("1");
        // The ports from var.dat come first, then the command line's new ones; for example, a
        // setting of ptpip:A with --port ptpip:A --port ptpip:B gives A, B.
        settings.networkPorts = ParseCameraPorts(vars.GetValueByName(QStringLiteral("CameraPorts"))).ports;
        for (const QString& port : options.ports) {
            if (!settings.networkPorts.contains(port))
                settings.networkPorts.append(port);
        }
        // --sunset wins over the setting; without it, the setting's text is turned into minutes.
        settings.simulatedSunsetMinutes = options.simulator.sunsetGiven
            ? options.simulator.sunsetMinutes
            : SunsetMinutesFromSetting(vars.GetValueByName(QStringLiteral("SimulatorSonnenuntergang")));
        settings.usbCameras = options.usb;
        settings.stagingDir = staging.path() + QStringLiteral("/");
        // The manager is connected in the constructor, so each command gets its device list just
        // by constructing a Service.
        manager.Connect(settings);
    }

    int captureTimeoutMs() const
    {
        bool ok = false;
        const int seconds = config.Vars().GetValueByName(QStringLiteral("CaptureTimeout")).trimmed().toInt(&ok);
        // Surrounding spaces are ignored: " 45 " gives 45000 ms, while "0", "-5" or "abc" give
        // 30000 ms.
        return (ok && seconds > 0 ? seconds : kDefaultCaptureTimeoutSeconds) * 1000;
    }

    // The camera to use: the last of the given name (as the program's camera list connects), or the
    // first listed one.
    std::shared_ptr<Device> connect(const CameraOptions& options)
    {
        QString deviceId;
        for (const DeviceInfo& info : manager.DeviceInfos()) {
            // Without a name, only the first device's ID is kept; with a name, each match
            // overwrites the last, so of two cameras named "X" the later one is used.
            if (!options.cameraGiven && deviceId.isEmpty())
                deviceId = info.DeviceID;
            else if (options.cameraGiven && info.name() == options.camera)
                deviceId = info.DeviceID;
        }
        if (deviceId.isEmpty()) {
            printError(options.cameraGiven ? QStringLiteral("no camera named \"%1\"").arg(options.camera)
                                           : QStringLiteral("no camera found"));
            return nullptr;
        }
        DeviceResult<std::shared_ptr<Device>> device = manager.ConnectDevice(deviceId);
        if (!device.ok()) {
            QString message = QStringLiteral("cannot connect to the camera: ") + device.error().message;
            // The hint about the holder is added only for a claimed camera whose holder is known.
            if (device.error().kind == DeviceErrorKind::Claimed && !device.error().holder.isEmpty())
                message
                    += QStringLiteral(" (held by %1; \"gio mount -s gphoto2\" releases it)").arg(device.error().holder);
            printError(message);
            return nullptr;
        }
        return device.value();
    }
};

// The file of frame `number` of `count`: the output itself for a single frame, else the output with
// "_" and the number before its extension.
QString frameFileName(const QString& output, int number, int count)
{
    if (count == 1)
        return output;
    const QFileInfo info(output);
    const QString suffix = info.suffix();
    // The stem is the output without its last dot and suffix; "shots/frame.jpg", frame 3 of 5,
    // gives "shots/frame_3.jpg", "frame" gives "frame_3" and "a.tar.gz" gives "a.tar_3.gz".
    const QString stem = suffix.isEmpty() ? output : output.left(output.size() - suffix.size() - 1);
    return suffix.isEmpty() ? QStringLiteral("%1_%2").arg(stem).arg(number)
                            : QStringLiteral("%1_%2.%3").arg(stem).arg(number).arg(suffix);
}

// Where the picture goes: the given file, into the given folder, or the camera's own name here.
QString outputPath(const QString& output, const QString& cameraName)
{
    // The camera's file name is made safe first; it is used only when the output is empty or names
    // an existing folder.
    const QString name = SafeLocalFileName(cameraName);
    if (output.isEmpty())
        return QDir::current().filePath(name);
    if (QFileInfo(output).isDir())
        return QDir(output).filePath(name);
    // Anything else is taken as the file's own path, whether or not its folder exists.
    return output;
}

}  // namespace

// An empty list is not a failure: the note goes to standard error and the exit code stays 0.
int runCamerasCommand(int argc, char** argv)
{
    const auto options = parseOptions(argc, argv, false, false,
                                      "cameras [--simulated [--sunset MINUTES]] [--port PORT]... [--no-usb]");
    if (!options)
        return 2;
    Service service(*options);
    const QList<DeviceInfo> devices = service.manager.DeviceInfos();
    // Each line is the name and the ID, separated by a tab.
    if (devices.isEmpty())
        std::fprintf(stderr, "shutterhand-tool: no camera found\n");
    for (const DeviceInfo& info : devices)
        std::printf("%s\t%s\n", qPrintable(info.name()), qPrintable(info.DeviceID));
    return 0;
}

int runPropertiesCommand(int argc, char** argv)
{
    const auto options
        = parseOptions(argc, argv, true, false,
                       "properties [--camera NAME] [--simulated [--sunset MINUTES]] [--port PORT]... [--no-usb]");
    if (!options)
        return 2;
    Service service(*options);
    const std::shared_ptr<Device> device = service.connect(*options);
    if (!device)
        return 1;
    // Each line is name, value and whether the property can be written, separated by tabs.
    for (const DeviceProperty& property : device->Properties()) {
        std::printf("%s\t%s\t%s\n", qPrintable(property.Name), qPrintable(property.Value),
                    property.IsReadOnly ? "read-only" : "writable");
    }
    return 0;
}

int runCaptureCommand(int argc, char** argv)
{
    const auto options = parseOptions(
        argc, argv, true, true,
        "capture [--camera NAME] [--output FILE] [--simulated [--sunset MINUTES]] [--port PORT]... [--no-usb]");
    if (!options)
        return 2;
    Service service(*options);
    const std::shared_ptr<Device> device = service.connect(*options);
    if (!device)
        return 1;
    // The camera is checked before any waiting starts, so a camera that cannot release fails at
    // once with exit code 1.
    if (!device->hasCommand(wia::CommandTakePicture)) {
        printError(QStringLiteral("the camera cannot take pictures"));
        return 1;
    }

    // Whichever handler fires first ends the local loop: a failed release, a lost camera, the
    // arriving picture or the time limit.
    QEventLoop loop;
    QString failure;
    QString written;
    // A release reported without an error does not end the wait; only the picture's arrival does.
    QObject::connect(device.get(), &Device::commandFinished, &loop, [&](const QString&, const QString& error) {
        if (!error.isEmpty()) {
            failure = QStringLiteral("the release failed: ") + error;
            loop.quit();
        }
    });
    QObject::connect(device.get(), &Device::lost, &loop, [&](const QString& reason) {
        failure = QStringLiteral("the camera is gone: ") + reason;
        loop.quit();
    });
    // The picture is saved while its event is handled; a RAW file of the same release is passed over.
    service.manager.RegisterEvent(DeviceEvent::ItemCreated);
    QObject::connect(&service.manager, &DeviceManager::itemCreated, &loop,
                     [&](const QString& deviceId, const DeviceItemPtr& item) {
                         // Pictures from other devices and items without a JPEG format, such as a
                         // lone RAW file, are skipped and the wait goes on.
                         if (deviceId != device->DeviceID() || !item->Formats().contains(wia::FormatJpeg))
                             return;
                         const QString target = outputPath(options->output, item->file().name);
                         DeviceResult<ImageFile> transfer = item->Transfer(wia::FormatJpeg);
                         // A failed transfer becomes a FileResult too, so both failures share one
                         // message.
                         const FileResult saved = transfer.ok() ? transfer.value().SaveFile(target)
                                                                : FileResult::failure(transfer.error().message);
                         if (saved.ok())
                             written = target;
                         else
                             failure = QStringLiteral("the picture cannot be stored: ") + saved.error;
                         // The loop ends whether or not the picture was stored: one release, one
                         // picture.
                         loop.quit();
                     });
    const int limitMs = service.captureTimeoutMs();
    QTimer::singleShot(limitMs, &loop, [&] {
        failure = QStringLiteral("no picture came from the camera within %1 seconds").arg(limitMs / 1000);
        loop.quit();
    });
    // The release comes only after every handler and the timer are in place.
    device->ExecuteCommand(wia::CommandTakePicture);
    loop.exec();
    // Success is judged by `written` alone; in every other case `failure` holds the message of
    // whatever ended the loop.
    if (written.isEmpty()) {
        printError(failure);
        return 1;
    }
    std::printf("%s\n", qPrintable(QDir::toNativeSeparators(written)));
    return 0;
}

}  // namespace shutterhand

namespace shutterhand {

int runPreviewCommand(int argc, char** argv)
{
    static const char* const usage = "preview [--camera NAME] [--simulated [--sunset MINUTES]] [--port PORT]... "
                                     "[--no-usb] --output FILE [--count N]";
    // --count belongs to this command alone; the rest are the camera options every command shares.
    int count = 1;
    // Every argument except --count and its value is passed on to parseOptions; a --count at the
    // very end has no value and is rejected there.
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--count") == 0 && i + 1 < argc) {
            bool ok = false;
            count = QString::fromLocal8Bit(argv[++i]).toInt(&ok);
            // Only whole numbers from 1 to kMaxPreviewFrames are taken; "0", "abc" and "20000" end
            // the command with exit code 2.
            if (!ok || count < 1 || count > kMaxPreviewFrames) {
                printError(QStringLiteral("--count takes a number from 1 to %1").arg(kMaxPreviewFrames));
                return 2;
            }
        } else {
            rest.push_back(argv[i]);
        }
    }
    const auto options = parseOptions(static_cast<int>(rest.size()), rest.data(), true, true, usage);
    if (!options)
        return 2;
    // --output is optional in parseOptions but required here, since every frame needs a file name.
    if (options->output.isEmpty()) {
        std::fprintf(stderr, "usage: shutterhand-tool %s\n", usage);
        return 2;
    }
    Service service(*options);
    const std::shared_ptr<Device> device = service.connect(*options);
    if (!device)
        return 1;
    if (!device->canLiveView()) {
        printError(QStringLiteral("the camera offers no live view"));
        return 1;
    }

    QEventLoop loop;
    QString failure;
    int written = 0;
    QElapsedTimer clock;
    qint64 firstFrameNs = 0;
    qint64 lastFrameNs = 0;
    // The silence timer is restarted on each stored frame, so it fires only when no frame has come
    // for kFrameSilenceLimitMs.
    QTimer silence;
    silence.setSingleShot(true);
    QObject::connect(&silence, &QTimer::timeout, &loop, [&] {
        failure
            = QStringLiteral("no live frame came from the camera within %1 seconds").arg(kFrameSilenceLimitMs / 1000);
        loop.quit();
    });
    QObject::connect(device.get(), &Device::liveFrameReady, &loop, [&] {
        // Each signal takes the waiting frame; frames that come after the last wanted one, or
        // signals with no frame, are taken and dropped.
        std::optional<LiveFrame> frame = device->takeLiveFrame();
        if (!frame || written >= count)
            return;
        // Frames are numbered from 1; a single frame goes to the output name itself.
        const QString target = frameFileName(options->output, written + 1, count);
        if (const FileResult saved = writeFileAtomically(target, frame->jpeg); !saved.ok()) {
            failure = QStringLiteral("the frame cannot be stored: ") + saved.error;
            loop.quit();
            return;
        }
        std::printf("%s\n", qPrintable(QDir::toNativeSeparators(target)));
        // The first frame's time is kept apart, so the rate can count only the intervals between
        // frames.
        if (++written == 1)
            firstFrameNs = clock.nsecsElapsed();
        lastFrameNs = clock.nsecsElapsed();
        silence.start(kFrameSilenceLimitMs);
        if (written == count)
            loop.quit();
    });
    QObject::connect(device.get(), &Device::liveViewEnded, &loop, [&](const QString& reason) {
        failure = QStringLiteral("live view ended: ") + reason;
        loop.quit();
    });
    // The clock starts before live view is requested, so a single frame's time includes the
    // camera's start-up.
    clock.start();
    silence.start(kFrameSilenceLimitMs);
    device->StartLiveView();
    loop.exec();
    // Live view is stopped after every way out of the loop, failures included.
    device->StopLiveView();
    if (written < count) {
        printError(failure);
        return 1;
    }
    // A single frame has no interval of its own: its rate is counted from the request.
    const double seconds = static_cast<double>(count > 1 ? lastFrameNs - firstFrameNs : lastFrameNs) / 1e9;
    // For five frames, with the first at 1.0 s and the last at 3.0 s, four intervals over 2.0 s
    // give 2.0; a single frame at 0.5 s also gives 2.0; a span of zero gives 0.
    const double rate = seconds > 0 ? (count > 1 ? count - 1 : 1) / seconds : 0;
    std::printf("%d frames, %.1f frames per second\n", count, rate);
    return 0;
}

namespace {

// One NAME=VALUE of the set command.
struct Assignment {
    QString name;
    QString value;
};

// Sets one setting and waits for the camera's answer; the error text, empty when it was taken.
QString setAndWait(Device& device, const Assignment& assignment)
{
    QEventLoop loop;
    // This text stays in place when only the time limit ends the wait.
    QString error = QStringLiteral("the camera did not answer");
    bool answered = false;
    QObject::connect(&device, &Device::propertySet, &loop,
                     [&](const QString& name, const QString& value, const QString& reason) {
                         // Only the answer for this exact name and value counts, and only the
                         // first one; answers for other settings are ignored.
                         if (answered || name != assignment.name || value != assignment.value)
                             return;
                         answered = true;
                         // An empty reason means the camera took the value.
                         error = reason;
                         loop.quit();
                     });
    // The device's own watchdog answers long before this; it is only a last guard.
    QTimer::singleShot(kFrameSilenceLimitMs * 6, &loop, &QEventLoop::quit);
    device.SetProperty(assignment.name, assignment.value);
    // If SetProperty already answered while it ran, the loop is not entered, since nothing would
    // quit it before the time limit.
    if (!answered)
        loop.exec();
    return error;
}

}  // namespace

int runSetCommand(int argc, char** argv)
{
    static const char* const usage
        = "set [--camera NAME] [--simulated [--sunset MINUTES]] [--port PORT]... [--no-usb] NAME=VALUE...";
    // NAME=VALUE arguments are this command's own; the options (and their values) are the shared ones.
    QList<Assignment> assignments;
    std::vector<char*> rest;
    // Values of --camera, --port and --sunset travel with their option, so a value that contains
    // "=" is never mistaken for an assignment.
    for (int i = 0; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if ((argument == QLatin1String("--camera") || argument == QLatin1String("--port")
             || argument == QLatin1String("--sunset"))
            && i + 1 < argc) {
            rest.push_back(argv[i]);
            rest.push_back(argv[++i]);
        } else if (!argument.startsWith(QLatin1String("--")) && argument.indexOf(u'=') > 0) {
            const qsizetype split = argument.indexOf(u'=');
            // The name is trimmed but the value is not, so the single argument "iso = 400" sets
            // "iso" to " 400".
            assignments.append({argument.left(split).trimmed(), argument.mid(split + 1)});
        } else {
            rest.push_back(argv[i]);
        }
    }
    // No --output is allowed, so it is rejected with the usage line.
    const auto options = parseOptions(static_cast<int>(rest.size()), rest.data(), true, false, usage);
    if (!options)
        return 2;
    if (assignments.isEmpty()) {
        std::fprintf(stderr, "usage: shutterhand-tool %s\n", usage);
        return 2;
    }
    Service service(*options);
    const std::shared_ptr<Device> device = service.connect(*options);
    if (!device)
        return 1;
    bool refused = false;
    // A refusal does not stop the loop; the remaining settings are still sent, one at a time and
    // in order.
    for (const Assignment& assignment : assignments) {
        const QString error = setAndWait(*device, assignment);
        if (!error.isEmpty()) {
            refused = true;
            printError(QStringLiteral("%1=%2 was refused: %3").arg(assignment.name, assignment.value, error));
        }
        // Each setting as the camera reports it now, also after a refusal; a setting the camera does not
        // have is left out.
        if (const DeviceProperty* now = device->property(assignment.name))
            std::printf("%s=%s\n", qPrintable(assignment.name), qPrintable(now->Value));
        // Flushed after each setting, so each line appears as soon as its answer has come.
        std::fflush(stdout);
    }
    return refused ? 1 : 0;
}

}  // namespace shutterhand

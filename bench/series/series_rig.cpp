/*
 * Builds a headless program in a temporary folder: a core answered by Quiet, a device manager
 * holding one simulated camera, a camera session on it and a series capture on the steady clock.
 * run drives one series through a local event loop until it ends. Two helpers read memory and
 * descriptors from /proc.
 */
#include "series_rig.h"

#include "camera/device/simulated/simulated_backend.h"

#include <QDir>
#include <QEventLoop>

#include <cstdio>

namespace bench {

using namespace shutterhand;

// Nobody answers and nothing is opened: a benchmark must not stop for a question.
class SeriesRig::Quiet : public Prompter, public DesktopServices {
public:
    // Messages still go to stderr, so a failing run shows why.
    void showMessage(Icon, const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    bool askYesNo(Icon, const QString&) override { return false; }
    QString askSaveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString askDirectory(const QString&, const QString&) override { return {}; }
    void openUrl(const QUrl&) override { }
};

// m_folder is declared before m_quiet, so the temporary folder exists before anything is built in
// it.
SeriesRig::SeriesRig(const SimulatedCameraOptions& camera)
    : m_quiet(std::make_unique<Quiet>())
{
    const QString programDir = m_folder.path() + QStringLiteral("/");
    QDir().mkpath(programDir + QStringLiteral("tmp"));
    m_core = std::make_unique<ApplicationCore>(programDir, *m_quiet, *m_quiet);
    TSystemConfig& config = m_core->config();
    config.Directorys().SetDirectory(QStringLiteral("WorkDir"), programDir);
    config.Vars().SetValueByName(QStringLiteral("CaptureTimeout"), QStringLiteral("10"));
    config.Vars().SetValueByName(QStringLiteral("AVIDefaultWidth"), QStringLiteral("640"));
    config.Vars().SetValueByName(QStringLiteral("AVIDefaultHeight"), QStringLiteral("480"));
    // The factory keeps its own copy of the camera options and returns exactly one backend, the
    // simulated camera.
    m_devices = std::make_unique<DeviceManager>([camera](const DeviceServiceSettings&) {
        auto simulated = std::make_unique<SimulatedBackend>(false);
        simulated->attach(camera);
        std::vector<std::unique_ptr<DeviceBackend>> backends;
        backends.push_back(std::move(simulated));
        return backends;
    });
    m_session = std::make_unique<CameraSession>(*m_core, *m_devices);
    m_core->setCameraService(m_session.get());
    m_session->RegisterDeviceEvents();
    m_session->RefreshDeviceList();
    m_session->chooseCamera(0);
    m_series = std::make_unique<SeriesCapture>(*m_core, m_clock);
    m_series->setTarget(programDir + QStringLiteral("series"));
}

// The series goes before the core shuts down. The remaining members then go in reverse order of
// declaration, the folder last.
SeriesRig::~SeriesRig()
{
    m_series.reset();
    m_core->shutdown();
}

bool SeriesRig::run(std::int64_t intervalNs, int count)
{
    m_series->setIntervalNs(intervalNs);
    m_series->setCount(count);
    QEventLoop loop;
    SeriesEnd end = SeriesEnd::Stopped;
    const auto connection = QObject::connect(m_series.get(), &SeriesCapture::ended, &loop, [&](SeriesEnd how) {
        end = how;
        loop.quit();
    });
    // If the start fails, no loop runs. Only an ended signal carrying Completed makes run return
    // true.
    if (m_series->Start(false) != SeriesCapture::StartResult::Started)
        return false;
    loop.exec();
    QObject::disconnect(connection);
    return end == SeriesEnd::Completed;
}

long residentKb()
{
    long kb = -1;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            // Matches a line such as "VmRSS:   51234 kB", giving 51234. The value stays -1 when
            // the file or the line is missing.
            if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1)
                break;
        }
        std::fclose(status);
    }
    return kb;
}

int openDescriptors()
{
    // System is added so that descriptors whose links lead to no regular file, such as pipes and
    // sockets, are counted too.
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

}  // namespace bench

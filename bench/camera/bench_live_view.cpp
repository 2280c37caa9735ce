// Live view in the main window with the simulated camera (25 frames a second), measured side by side in
// one run:
//   pace     frames shown per second against the frames the camera gave per second;
//   display  the time from a frame's arrival off the camera to the paint of the picture that shows it;
//   pauses   the UI thread's longest pause with live view running, against the same window without it.
//
//   bench_live_view [SECONDS]     (10 seconds of each phase without a choice)

#include "app/core/application_core.h"
#include "app/widgets/main_window.h"
#include "camera/camera_session.h"
#include "camera/device/device_manager.h"
#include "camera/device/simulated/simulated_backend.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace shutterhand;

namespace {

qint64 steadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Nobody answers and nothing is opened: a benchmark must not stop for a question.
class Quiet : public Prompter, public DesktopServices {
public:
    void showMessage(Icon, const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    bool askYesNo(Icon, const QString&) override { return false; }
    QString askSaveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString askDirectory(const QString&, const QString&) override { return {}; }
    void openUrl(const QUrl&) override { }
};

// The longest gap between two turns of the UI thread's event loop, seen by a timer that wants to run
// every millisecond.
class PauseMeter : public QObject {
public:
    PauseMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = steadyNowNs();
            if (m_last != 0)
                m_longestNs = std::max(m_longestNs, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_last = 0;
        m_longestNs = 0;
        m_timer.start();
    }
    double stopMs()
    {
        m_timer.stop();
        return static_cast<double>(m_longestNs) / 1e6;
    }

private:
    QTimer m_timer;
    qint64 m_last = 0;
    qint64 m_longestNs = 0;
};

// Records, at each paint of the picture, how long ago the frame it shows came off the camera.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(const LiveViewStats& stats)
        : m_stats(stats)
    { }
    std::vector<double> latenciesMs;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_stats.lastArrivedNs != 0 && m_stats.lastArrivedNs != m_painted) {
            m_painted = m_stats.lastArrivedNs;
            latenciesMs.push_back(static_cast<double>(steadyNowNs() - m_painted) / 1e6);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const LiveViewStats& m_stats;
    qint64 m_painted = 0;
};

void copyFile(const QString& from, const QString& to)
{
    QDir().mkpath(QFileInfo(to).path());
    QFile::remove(to);
    if (!QFile::copy(from, to))
        qFatal("cannot copy %s", qPrintable(from));
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 10;

    // The delivered program folder's settings and captions, in a folder of the benchmark's own.
    QTemporaryDir folder;
    const QString programDir = folder.path() + QStringLiteral("/");
    const QString delivery = QStringLiteral(SHUTTERHAND_DELIVERY_DIR "/");
    copyFile(delivery + "data/var.dat", programDir + "data/var.dat");
    copyFile(delivery + "Lang/de.dat", programDir + "Lang/de.dat");
    QDir().mkpath(programDir + "tmp");

    Quiet quiet;
    ApplicationCore core(programDir, quiet, quiet);
    SimulatedCamera* camera = nullptr;
    DeviceManager devices([&camera](const DeviceServiceSettings&) {
        auto simulated = std::make_unique<SimulatedBackend>(false);
        SimulatedCameraOptions options;
        options.pictureWidth = 1600;
        options.pictureHeight = 1064;
        camera = simulated->attach(options).get();
        std::vector<std::unique_ptr<DeviceBackend>> backends;
        backends.push_back(std::move(simulated));
        return backends;
    });
    CameraSession session(core, devices);
    core.setCameraService(&session);
    MainWindow window(core, quiet);
    if (!window.startUp())
        qFatal("start-up failed");
    window.show();
    auto* list = window.findChild<QComboBox*>(QStringLiteral("ComboBoxCameras"));
    list->setCurrentIndex(0);
    session.chooseCamera(0);
    if (!session.currentDevice() || !camera)
        qFatal("the simulated camera did not connect");
    auto* picture = window.findChild<QLabel*>(QStringLiteral("ImagePicture"));
    runFor(1000);

    PauseMeter meter;
    meter.start();
    runFor(seconds * 1000);
    const double idlePauseMs = meter.stopMs();

    LiveView& live = session.liveView();
    PaintWatch watch(live.stats());
    picture->installEventFilter(&watch);
    session.toggleLiveView();
    runFor(500);  // the first frames
    const quint64 shownBefore = live.stats().shown;
    const int givenBefore = camera->liveFramesGiven();
    watch.latenciesMs.clear();
    QElapsedTimer clock;
    clock.start();
    meter.start();
    runFor(seconds * 1000);
    const double livePauseMs = meter.stopMs();
    const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    const double shownRate = static_cast<double>(live.stats().shown - shownBefore) / elapsed;
    const double givenRate = static_cast<double>(camera->liveFramesGiven() - givenBefore) / elapsed;
    session.toggleLiveView();

    const std::vector<double>& latencies = watch.latenciesMs;
    double mean = 0;
    for (double l : latencies)
        mean += l;
    mean = latencies.empty() ? 0 : mean / static_cast<double>(latencies.size());
    std::printf("live view, simulated camera 640x424 frames into the 389x295 picture, %d s each phase\n", seconds);
    std::printf("pace     shown %.1f frames/s   camera %.1f frames/s   ratio %.3f   (target: the camera's pace)\n",
                shownRate, givenRate, givenRate > 0 ? shownRate / givenRate : 0);
    std::printf("display  arrival to paint: mean %.2f ms   p95 %.2f ms   max %.2f ms   over %zu frames   "
                "(target: under 30 ms)\n",
                mean, percentile(latencies, 0.95), percentile(latencies, 1.0), latencies.size());
    std::printf(
        "pauses   UI thread longest: live view %.2f ms   without %.2f ms   ratio %.2f   (target: under 20 ms)\n",
        livePauseMs, idlePauseMs, idlePauseMs > 0 ? livePauseMs / idlePauseMs : 0);
    std::printf("skipped  frames replaced before they were shown: %llu\n",
                static_cast<unsigned long long>(session.currentDevice()->skippedLiveFrames()));
    window.close();
    core.shutdown();
    return 0;
}

// The time-lapse series, measured:
//   timing     200 frames at 0.5 s with the simulated camera: how far each tick comes from its plan,
//              side by side with a repeating Qt timer of the same interval in the same run;
//   endurance  5,000 frames at 0.1 s: resident memory after 500 and after 5,000 frames, and the open
//              file descriptors before and after;
//   film       100 pictures of 3008 x 2000 into a 640 x 480 film with the series' film steps, against
//              ffmpeg in the same run (the pictures as the film writer's own benchmark makes them).
//
//   bench_series WORK_FOLDER [timing] [endurance] [film]     (all three without a choice)

#include "pictures/bench_clock.h"
#include "series/series_film.h"
#include "series_rig.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

using namespace shutterhand;

namespace {

constexpr std::int64_t kMs = 1'000'000;

// How far each tick came from its plan, in milliseconds: late is positive, early negative (Qt's coarse
// timers fire up to 5 % early). The mean and the largest count the distance either way; the drift of
// the last tick keeps its sign.
struct Deviations {
    std::vector<double> ms;
    double mean() const
    {
        double sum = 0;
        for (double d : ms)
            sum += std::abs(d);
        return ms.empty() ? 0 : sum / double(ms.size());
    }
    double largest() const
    {
        double largest = 0;
        for (double d : ms)
            largest = std::max(largest, std::abs(d));
        return largest;
    }
    double last() const { return ms.empty() ? 0 : ms.back(); }
};

SimulatedCameraOptions camera(int width, int height, int delayMs)
{
    SimulatedCameraOptions options;
    options.pictureWidth = width;
    options.pictureHeight = height;
    options.captureDelayMs = delayMs;
    return options;
}

int timing()
{
    constexpr int frames = 200;
    constexpr std::int64_t interval = 500 * kMs;
    std::printf("Series timing: %d frames at 0.5 s, simulated camera (640 x 480, 100 ms to the picture)\n", frames);
    bench::MachineLoad load;
    bench::SeriesRig rig(camera(640, 480, 100));
    Deviations ours;
    int skipped = 0;
    QObject::connect(&rig.series(), &SeriesCapture::frameTaken, [&](const SeriesFrame& frame) {
        ours.ms.push_back(double(frame.actualNs - frame.plannedNs) / double(kMs));
        skipped += frame.skipped;
    });

    // The peer: a repeating Qt timer of the same interval, started with the series, as a port that
    // keeps the window-message timer would tick.
    Deviations peer;
    QElapsedTimer peerClock;
    QTimer repeating;
    repeating.setInterval(int(interval / kMs));
    QObject::connect(&repeating, &QTimer::timeout, [&] {
        const double planned = double(interval) * double(peer.ms.size() + 1);
        peer.ms.push_back((double(peerClock.nsecsElapsed()) - planned) / double(kMs));
        if (peer.ms.size() == frames)
            repeating.stop();
    });
    QTimer::singleShot(0, [&] {
        peerClock.start();
        repeating.start();
    });
    if (!rig.run(interval, frames)) {
        std::fprintf(stderr, "the series did not complete\n");
        return 1;
    }
    while (peer.ms.size() < frames)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    char ratio[96];
    std::snprintf(ratio, sizeof ratio, "(target < 5 ms)");
    bench::line("Shutterhand series: mean deviation from the plan", ours.mean(), "ms", ratio);
    std::snprintf(ratio, sizeof ratio, "(target < 50 ms)");
    bench::line("Shutterhand series: largest deviation", ours.largest(), "ms", ratio);
    bench::line("Shutterhand series: drift of the last tick", ours.last(), "ms");
    std::snprintf(ratio, sizeof ratio, "peer / ours = %.1f", peer.mean() / std::max(ours.mean(), 1e-3));
    bench::line("Qt repeating timer, same run: mean deviation", peer.mean(), "ms", ratio);
    bench::line("Qt repeating timer: largest deviation", peer.largest(), "ms");
    bench::line("Qt repeating timer: drift of the last tick", peer.last(), "ms");
    std::printf("  frames skipped: %d, pictures stored: %lld\n", skipped,
                static_cast<long long>(rig.core().GetSeriesFiles().size()));
    load.print();
    return 0;
}

int endurance()
{
    constexpr int frames = 5000;
    std::printf("Series endurance: %d frames at 0.1 s, simulated camera (320 x 240, 20 ms to the picture)\n", frames);
    bench::MachineLoad load;
    bench::SeriesRig rig(camera(320, 240, 20));
    const int descriptorsBefore = bench::openDescriptors();
    long residentAt500 = -1;
    int skipped = 0;
    QObject::connect(&rig.series(), &SeriesCapture::frameTaken, [&](const SeriesFrame& frame) {
        skipped += frame.skipped;
        if (frame.number == 500)
            residentAt500 = bench::residentKb();
    });
    if (!rig.run(100 * kMs, frames)) {
        std::fprintf(stderr, "the series did not complete\n");
        return 1;
    }
    const long residentAtEnd = bench::residentKb();
    const int descriptorsAfter = bench::openDescriptors();
    bench::line("resident memory after 500 frames", double(residentAt500) / 1024.0, "MB");
    char ratio[96];
    std::snprintf(ratio, sizeof ratio, "growth %.2f MB (target < 5 MB)",
                  double(residentAtEnd - residentAt500) / 1024.0);
    bench::line("resident memory after 5,000 frames", double(residentAtEnd) / 1024.0, "MB", ratio);
    std::snprintf(ratio, sizeof ratio, "(%d before the series; target: as before)", descriptorsBefore);
    bench::line("open file descriptors after the series", double(descriptorsAfter), "", ratio);
    std::printf("  frames skipped: %d, pictures stored: %lld\n", skipped,
                static_cast<long long>(rig.core().GetSeriesFiles().size()));
    load.print();
    return 0;
}

// The film's pictures, made by run.sh: pic_000.jpg ... pic_099.jpg in WORK_FOLDER/film.
QStringList filmPictures(const QString& folder)
{
    QStringList pictures;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("pic_*.jpg")}, QDir::Files, QDir::Name))
        pictures << folder + QStringLiteral("/") + name;
    return pictures;
}

int film(const QString& work)
{
    const QStringList pictures = filmPictures(work + QStringLiteral("/film"));
    if (pictures.size() != 100) {
        std::fprintf(stderr, "the film needs pic_000.jpg ... pic_099.jpg in %s/film (run.sh makes them)\n",
                     qPrintable(work));
        return 1;
    }
    std::printf("Film of a series: 100 pictures of 3008 x 2000 into 640 x 480 8-bit frames (median of 3 runs)\n");
    bench::MachineLoad load;
    bench::SeriesRig rig(camera(64, 48, 10));  // the camera is not used; the core is the film's host
    SeriesFilm steps(rig.core());
    const double oursMs = bench::medianMs(3, [&] {
        QEventLoop loop;
        std::optional<FilmOutcome> outcome;
        QObject::connect(&steps, &SeriesFilm::ended, &loop, [&](FilmOutcome how) {
            outcome = how;
            loop.quit();
        });
        FilmRequest request;
        request.fileName = work + QStringLiteral("/ours.avi");
        steps.run(pictures, request);
        if (!outcome)
            loop.exec();
        if (outcome != FilmOutcome::Written) {
            std::fprintf(stderr, "the film failed\n");
            std::abort();
        }
    });
    bench::line("Shutterhand film steps (DIB8)", oursMs, "ms");
    const double ffmpegMs = bench::commandMs(3,
                                             "ffmpeg -v error -y -framerate 1 -i '" + work.toStdString()
                                                 + "/film/pic_%03d.jpg' -vf scale=640:480 -pix_fmt pal8 "
                                                   "-c:v rawvideo '"
                                                 + work.toStdString() + "/ffmpeg.avi'");
    char ratio[64];
    std::snprintf(ratio, sizeof ratio, "this / ours = %.2f  (target >= 3)", ffmpegMs / oursMs);
    bench::line("ffmpeg -vf scale=640:480 -pix_fmt pal8 -c:v rawvideo", ffmpegMs, "ms", ratio);
    load.print();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_series WORK_FOLDER [timing] [endurance] [film]\n");
        return 2;
    }
    const QString work = QString::fromLocal8Bit(argv[1]);
    QStringList parts;
    for (int i = 2; i < argc; ++i)
        parts << QString::fromLatin1(argv[i]);
    if (parts.isEmpty())
        parts = {"timing", "endurance", "film"};
    int status = 0;
    for (const QString& part : parts) {
        if (part == QLatin1String("timing"))
            status |= timing();
        else if (part == QLatin1String("endurance"))
            status |= endurance();
        else if (part == QLatin1String("film"))
            status |= film(work);
        std::printf("\n");
    }
    return status;
}

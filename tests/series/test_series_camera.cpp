// A series with the simulated camera on a clock the test moves: every picture stored under the name of
// its own tick, a slow camera that gives gaps instead of shifted names, the wait for a last picture that
// never comes or whose camera goes away, and a finished series turned into a film.

#include "actions/event_names.h"
#include "camera/session_fixture.h"
#include "film_request.h"
#include "manual_clock.h"
#include "series/series_capture.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

using namespace shutterhand;
using namespace shutterhand::test;

namespace {

const QByteArray kFilmVars = "AVIDefaultWidth/:/Integer/:/640\r\nAVIDefaultHeight/:/Integer/:/480\r\n";

struct SeriesRun {
    SessionFixture& f;
    ManualClock clock;
    SeriesCapture series;
    QList<SeriesEnd> ends;

    SeriesRun(SessionFixture& fixture, int count)
        : f(fixture)
        , series(*fixture.core, clock)
    {
        f.session->chooseCamera(0);
        series.setTarget(target());
        series.setIntervalNs(3 * kSecond);
        series.setCount(count);
        QObject::connect(&series, &SeriesCapture::ended, [this](SeriesEnd end) { ends.append(end); });
    }

    QString target() const { return f.folder.filePath("series"); }
    QString picture(int n) const { return target() + QStringLiteral("/Serie_%1.jpg").arg(n); }
    QStringList& files() const { return f.core->GetSeriesFiles(); }
    QStringList seriesFolder() const { return QDir(target()).entryList({"Serie_*"}, QDir::Files, QDir::Name); }

    // The next tick; then, unless the camera is busy, the wait until its picture is stored.
    void tick(int expectedFiles)
    {
        clock.advance(3 * kSecond);
        QTRY_COMPARE_WITH_TIMEOUT(files().size(), expectedFiles, 10000);
    }
};

QString probe(const QString& film)
{
    QProcess process;
    process.start("ffprobe",
                  {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                   "stream=codec_name,width,height,r_frame_rate,nb_read_frames", "-of", "csv=p=0", film});
    process.waitForFinished(60000);
    return QString::fromLatin1(process.readAllStandardOutput()).trimmed();
}

}  // namespace

class SeriesCameraTest : public QObject {
    Q_OBJECT

private slots:
    void everyPictureIsStoredUnderTheNameOfItsTick()
    {
        SessionFixture f;
        f.start({events::RequestPicture, events::TakeSeriesPicture, events::TakeRemotePicture});
        SeriesRun run(f, 3);
        QCOMPARE(run.series.Start(), SeriesCapture::StartResult::Started);
        for (int n = 1; n <= 3; ++n)
            run.tick(n);
        QTRY_COMPARE(run.ends, QList<SeriesEnd>{SeriesEnd::Completed});
        QCOMPARE(run.files(), (QStringList{run.picture(1), run.picture(2), run.picture(3)}));
        const QStringList card = f.camera()->fileNames();
        QCOMPARE(card.size(), 3);
        for (int n = 1; n <= 3; ++n)
            QCOMPARE(fileBytes(run.picture(n)), f.camera()->fileBytes(card[n - 1]));
        QCOMPARE(f.timeline.runs(),
                 (QStringList{"run:RequestPicture", "run:TakeSeriesPicture", "run:RequestPicture",
                              "run:TakeSeriesPicture", "run:RequestPicture", "run:TakeSeriesPicture"}));
    }

    void aSlowCameraGivesGapsNotShiftedNames()
    {
        SessionFixture f;
        f.cameras[0].captureDelayMs = 1500;
        f.start({events::RequestPicture, events::TakeSeriesPicture});
        SeriesRun run(f, 3);
        QCOMPARE(run.series.Start(), SeriesCapture::StartResult::Started);
        run.clock.advance(3 * kSecond);  // tick 1 releases
        QVERIFY(f.core->PicturePending());
        run.clock.advance(3 * kSecond);  // tick 2 finds the camera busy
        QCOMPARE(run.series.counter(), 2);
        QVERIFY(f.logMessages().contains("0 Serienbild 2 übersprungen: Die Kamera ist mit dem vorigen Bild noch nicht "
                                         "fertig."));
        QTRY_COMPARE_WITH_TIMEOUT(run.files().size(), 1, 10000);
        QCOMPARE(run.files(), QStringList{run.picture(1)});
        run.tick(2);  // tick 3 releases again
        QTRY_COMPARE_WITH_TIMEOUT(run.ends, QList<SeriesEnd>{SeriesEnd::Completed}, 10000);
        QCOMPARE(run.seriesFolder(), (QStringList{"Serie_1.jpg", "Serie_3.jpg"}));
        const QStringList card = f.camera()->fileNames();
        QCOMPARE(card.size(), 2);
        QCOMPARE(fileBytes(run.picture(1)), f.camera()->fileBytes(card[0]));
        QCOMPARE(fileBytes(run.picture(3)), f.camera()->fileBytes(card[1]));
        QCOMPARE(f.timeline.runs().count("run:RequestPicture"), 2);
    }

    void theWaitForTheLastPictureEnds_data()
    {
        QTest::addColumn<bool>("unplug");
        QTest::addColumn<QByteArray>("timeout");
        QTest::addColumn<int>("withinMs");
        QTest::newRow("picture never comes") << false << QByteArray("1") << 6000;
        QTest::newRow("camera goes away") << true << QByteArray("30") << 6000;
    }
    void theWaitForTheLastPictureEnds()
    {
        QFETCH(bool, unplug);
        QFETCH(QByteArray, timeout);
        QFETCH(int, withinMs);
        SessionFixture f;
        f.cameras[0].captureDelayMs = 60000;  // accepts the release, never delivers in time
        f.start({events::TakeSeriesPicture}, "CaptureTimeout/:/Integer/:/" + timeout + "\r\n");
        SeriesRun run(f, 2);
        run.series.setFilm(filmRequest(f.folder.filePath("film.avi")));
        QCOMPARE(run.series.Start(), SeriesCapture::StartResult::Started);
        run.clock.advance(6 * kSecond);  // tick 1 releases, tick 2 is skipped and is the last
        QCOMPARE(run.series.phase(), SeriesCapture::Phase::Completing);
        QElapsedTimer waited;
        waited.start();
        if (unplug)
            f.backend->detach(f.camera()->deviceId());
        // The event loop runs during the wait: the test's own timers fire.
        bool loopRan = false;
        QTimer::singleShot(10, [&] { loopRan = true; });
        QTRY_COMPARE_WITH_TIMEOUT(run.ends, QList<SeriesEnd>{SeriesEnd::Completed}, withinMs);
        QVERIFY(loopRan);
        if (unplug)
            QVERIFY2(waited.elapsed() < 3000, "the lost camera ended the wait at once");
        QVERIFY(f.logMessages().contains("2 Beim erstellen eines Bildes ist es zu einem Fehler gekommen."));
        // No picture, so no film, and nothing is opened or raised.
        QVERIFY(run.files().isEmpty());
        QVERIFY(!QFile::exists(f.folder.filePath("film.avi")));
        QVERIFY(f.timeline.runs().isEmpty());
    }

    void aFinishedSeriesBecomesAFilm()
    {
        SessionFixture f;
        ApplicationCore& core = f.start({events::TakeSeriesPicture, events::AVICreate}, kFilmVars);
        SeriesRun run(f, 5);
        const QString film = f.folder.filePath("films/timelapse.avi");
        QVERIFY(QDir().mkpath(f.folder.filePath("films")));
        f.folder.writeFile("series/other.jpg", "not of this series");
        FilmRequest request = filmRequest(film, true, true);
        run.series.setFilm(request);
        bool filmBeforeDeletion = false;
        f.runner.onRun = [&](const ActionRun& action) {
            if (action.code == events::AVICreate)
                filmBeforeDeletion = QFile::exists(film) && QFile::exists(run.picture(5));
        };
        QList<int> progress;
        int total = -1;
        QObject::connect(&run.series, &SeriesCapture::filmStarted, [&](int frames) { total = frames; });
        QObject::connect(&run.series, &SeriesCapture::filmProgress, [&](int written, int) { progress << written; });

        QCOMPARE(run.series.Start(), SeriesCapture::StartResult::Started);
        for (int n = 1; n <= 4; ++n)
            run.tick(n);
        // The last picture ends the series, and the film empties the list at once: wait for the end.
        run.clock.advance(3 * kSecond);
        QTRY_COMPARE_WITH_TIMEOUT(run.ends, QList<SeriesEnd>{SeriesEnd::Completed}, 30000);
        QCOMPARE(total, 5);
        QCOMPARE(progress.last(), 5);
        QVERIFY(filmBeforeDeletion);
        QCOMPARE(f.timeline.runs().count("run:TakeSeriesPicture"), 5);
        QCOMPARE(f.timeline.runs().last(), QStringLiteral("run:AVICreate"));
        // Five frames of 640 × 480, one a second.
        QCOMPARE(probe(film), QStringLiteral("rawvideo,640,480,1/1,5"));
        // The pictures of the series are gone with their list; the other picture stays.
        QCOMPARE(run.seriesFolder(), QStringList{});
        QVERIFY(QFile::exists(f.folder.filePath("series/other.jpg")));
        QVERIFY(core.GetSeriesFiles().isEmpty());
        QCOMPARE(f.desktop.opened, QList<QUrl>{QUrl::fromLocalFile(film)});
    }
};

QTEST_MAIN(SeriesCameraTest)
#include "test_series_camera.moc"

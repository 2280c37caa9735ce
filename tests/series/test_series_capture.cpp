// The series itself, on a host without camera and a clock the test moves: the names of the pictures,
// ticks planned from Start, frames skipped while the camera is busy, the interval changed while
// running, Stop and Start, the question before an earlier series is overwritten, and the end of the
// wait for a last picture that never comes.

#include "fake_series_host.h"
#include "film_request.h"
#include "manual_clock.h"
#include "series/series_capture.h"
#include "support/program_folder.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace shutterhand;
using namespace shutterhand::test;

namespace {

struct Fixture {
    ProgramFolder folder;
    FakeSeriesHost host;
    ManualClock clock;
    SeriesCapture series{host, clock};
    QList<SeriesFrame> frames;
    QList<SeriesEnd> ends;

    explicit Fixture(const QString& target = {})
    {
        series.setTarget(target.isEmpty() ? folder.filePath("series") : target);
        series.setIntervalNs(3 * kSecond);
        QObject::connect(&series, &SeriesCapture::frameTaken, [this](const SeriesFrame& f) { frames.append(f); });
        QObject::connect(&series, &SeriesCapture::ended, [this](SeriesEnd end) { ends.append(end); });
    }

    QStringList skippedNumbers() const
    {
        QStringList numbers;
        for (const SeriesFrame& frame : frames) {
            if (frame.skipped)
                numbers.append(QString::number(frame.number));
        }
        return numbers;
    }
};

QStringList names(const QString& folder, const QList<int>& numbers)
{
    QStringList list;
    for (int n : numbers)
        list.append(folder + QStringLiteral("/Serie_%1.jpg").arg(n));
    return list;
}

}  // namespace

class SeriesCaptureTest : public QObject {
    Q_OBJECT

private slots:
    void ticksNameEachPictureAndEndNTimesTAfterStart_data()
    {
        QTest::addColumn<QString>("targetSuffix");
        QTest::addColumn<int>("count");
        QTest::newRow("folder without separator") << "" << 3;
        QTest::newRow("folder with separator") << "/" << 2;
        QTest::newRow("twelve pictures") << "" << 12;
    }
    void ticksNameEachPictureAndEndNTimesTAfterStart()
    {
        QFETCH(QString, targetSuffix);
        QFETCH(int, count);
        ProgramFolder folder;
        const QString target = folder.filePath("series");
        Fixture f(target + targetSuffix);
        f.series.setCount(count);
        const std::int64_t start = f.clock.nowNs();
        QCOMPARE(f.series.Start(), SeriesCapture::StartResult::Started);
        QVERIFY(QFileInfo(target).isDir());  // made by Start
        QVERIFY(f.host.state.SeriesMode());
        QVERIFY(f.host.releases.isEmpty());  // nothing at Start itself
        QCOMPARE(f.series.phase(), SeriesCapture::Phase::Running);

        // A tick is due one interval after the previous plan, however long the release took.
        for (int tick = 1; tick <= count; ++tick) {
            QCOMPARE(f.clock.wakeTime(), start + tick * 3 * kSecond);
            f.clock.advance(3 * kSecond);
            QCOMPARE(f.series.counter(), tick);
        }
        QList<int> numbers;
        for (int n = 1; n <= count; ++n)
            numbers.append(n);
        QCOMPARE(f.host.releases, names(target, numbers));
        QCOMPARE(f.ends, QList<SeriesEnd>{SeriesEnd::Completed});
        QCOMPARE(f.series.phase(), SeriesCapture::Phase::Idle);
        QVERIFY(!f.clock.hasWake());
        QCOMPARE(f.frames.size(), count);
        QCOMPARE(f.frames.last().plannedNs, count * 3 * kSecond);
        QCOMPARE(f.frames.last().file, names(target, {count}).first());
    }

    void lateTicksKeepTheirPlanAndSkipWhileThePictureIsPending()
    {
        Fixture f;
        f.series.setCount(5);
        f.host.picturesStayPending = true;
        QCOMPARE(f.series.Start(), SeriesCapture::StartResult::Started);
        const std::int64_t start = f.clock.nowNs();

        // The event loop was blocked for 7.5 s: ticks 1 and 2 come late, at once; tick 2 finds the
        // picture of tick 1 still on its way.
        f.clock.jumpTo(start + 7'500'000'000);
        QCOMPARE(f.series.counter(), 2);
        QCOMPARE(f.frames[0].plannedNs, 3 * kSecond);
        QCOMPARE(f.frames[0].actualNs, 7'500'000'000);
        QCOMPARE(f.frames[1].plannedNs, 6 * kSecond);
        QVERIFY(f.frames[1].skipped && f.frames[1].file.isEmpty());
        // The pending picture keeps the name of its own tick.
        QVERIFY(f.host.state.SeriesFileName().endsWith("/Serie_1.jpg"));
        QVERIFY(f.host.log.contains("0 Serienbild 2 übersprungen: Die Kamera ist mit dem vorigen Bild noch nicht "
                                    "fertig."));
        // The next tick is still planned from Start.
        QCOMPARE(f.clock.wakeTime(), start + 9 * kSecond);

        f.clock.advance(1500'000'000);  // tick 3: still pending
        f.host.pending = false;         // the picture of tick 1 arrived
        f.clock.advance(3 * kSecond);   // tick 4 releases
        f.host.pending = false;
        f.clock.advance(3 * kSecond);  // tick 5 releases
        QCOMPARE(f.skippedNumbers(), (QStringList{"2", "3"}));
        QCOMPARE(f.host.releases, names(f.series.target(), {1, 4, 5}));
        QCOMPARE(f.series.phase(), SeriesCapture::Phase::Completing);  // waits for the last picture
        f.host.pending = false;
        QTRY_COMPARE(f.ends, QList<SeriesEnd>{SeriesEnd::Completed});
    }

    void changedIntervalRestartsTheCountdown()
    {
        Fixture f;
        f.series.setIntervalNs(10 * kSecond);
        f.series.setCount(4);
        QCOMPARE(f.series.Start(), SeriesCapture::StartResult::Started);
        const std::int64_t start = f.clock.nowNs();
        f.clock.advance(4 * kSecond);
        f.series.setIntervalNs(10 * kSecond);  // the same interval changes nothing
        QCOMPARE(f.clock.wakeTime(), start + 10 * kSecond);
        f.series.setIntervalNs(3 * kSecond);
        QCOMPARE(f.clock.wakeTime(), start + 7 * kSecond);
        f.clock.advance(3 * kSecond);
        QCOMPARE(f.series.counter(), 1);
        QCOMPARE(f.clock.wakeTime(), start + 10 * kSecond);
        // A number lowered below the counter ends the series with the next tick, and a new target
        // counts from the next file name.
        f.series.setCount(2);
        f.series.setTarget(f.folder.filePath("elsewhere/"));
        f.clock.advance(3 * kSecond);
        QCOMPARE(f.series.counter(), 2);
        QCOMPARE(f.host.releases.last(), f.folder.filePath("elsewhere/Serie_2.jpg"));
        QCOMPARE(f.ends, QList<SeriesEnd>{SeriesEnd::Completed});
    }

    void stopKeepsTheSeriesAndStartBeginsAgain()
    {
        Fixture f;
        f.series.setCount(10);
        f.series.setFilm(filmRequest(f.folder.filePath("film.avi")));
        QCOMPARE(f.series.Start(), SeriesCapture::StartResult::Started);
        f.clock.advance(6 * kSecond);
        f.host.state.GetSeriesFiles() << "a.jpg"
                                      << "b.jpg";  // what the intake stored meanwhile
        f.series.Stop();
        QCOMPARE(f.ends, QList<SeriesEnd>{SeriesEnd::Stopped});
        QCOMPARE(f.series.phase(), SeriesCapture::Phase::Idle);
        QCOMPARE(f.series.counter(), 2);
        QCOMPARE(f.host.state.GetSeriesFiles().size(), 2);
        QVERIFY(f.host.state.SeriesMode());
        QVERIFY(!f.clock.hasWake());
        f.clock.advance(30 * kSecond);
        QCOMPARE(f.series.counter(), 2);
        QVERIFY(!QFile::exists(f.folder.filePath("film.avi")));

        // The target holds no pictures in this test, so Start asks nothing.
        QCOMPARE(f.series.Start(), SeriesCapture::StartResult::Started);
        QCOMPARE(f.series.Start(), SeriesCapture::StartResult::Busy);
        QCOMPARE(f.series.counter(), 0);
        QVERIFY(f.host.state.GetSeriesFiles().isEmpty());
        f.clock.advance(3 * kSecond);
        QCOMPARE(f.host.releases.last(), names(f.series.target(), {1}).first());
        QVERIFY(f.host.questions.questions.isEmpty());
    }

    void startAsksBeforeOverwritingAnEarlierSeries_data()
    {
        QTest::addColumn<QString>("present");
        QTest::addColumn<bool>("ask");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("started");
        QTest::newRow("earlier series, No") << "Serie_7.jpg" << true << QList<bool>{false} << 1 << false;
        QTest::newRow("earlier series, Yes") << "Serie_1.jpg" << true << QList<bool>{true} << 1 << true;
        QTest::newRow("earlier series, no question wanted") << "Serie_1.jpg" << false << QList<bool>{} << 0 << true;
        QTest::newRow("other pictures only") << "serie_1.jpg" << true << QList<bool>{} << 0 << true;
        QTest::newRow("a film only") << "Serie.avi" << true << QList<bool>{} << 0 << true;
    }
    void startAsksBeforeOverwritingAnEarlierSeries()
    {
        QFETCH(QString, present);
        QFETCH(bool, ask);
        QFETCH(QList<bool>, answers);
        QFETCH(int, questions);
        QFETCH(bool, started);
        Fixture f;
        f.folder.writeFile("series/" + present, "earlier");
        f.host.questions.yesNoAnswers.append(answers);
        f.host.state.GetSeriesFiles() << "kept.jpg";
        const SeriesCapture::StartResult result = f.series.Start(ask);
        QCOMPARE(f.host.questions.questions.size(), questions);
        if (questions) {
            QCOMPARE(f.host.questions.questions[0].icon, Prompter::Icon::Question);
            QVERIFY(f.host.questions.questions[0].text.contains(f.series.target()));
            QVERIFY(f.host.questions.questions[0].text.contains("Serie_*.jpg"));
        }
        QCOMPARE(result == SeriesCapture::StartResult::Started, started);
        QCOMPARE(f.series.isBusy(), started);
        // "No" leaves everything as it was: no ticks, the list and the pictures kept.
        QCOMPARE(f.host.state.GetSeriesFiles().isEmpty(), started);
        QCOMPARE(f.clock.hasWake(), started);
        QCOMPARE(f.folder.readFile("series/" + present), QByteArray("earlier"));
    }

    void unusableTargetStartsNothing_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        QTest::newRow("a file") << "file"
                                << "ist kein Ordner";
        QTest::newRow("below a file") << "file/series"
                                      << "kann nicht angelegt werden";
        QTest::newRow("empty") << ""
                               << "kein Zielordner";
    }
    void unusableTargetStartsNothing()
    {
        QFETCH(QString, target);
        QFETCH(QString, message);
        Fixture f;
        f.folder.writeFile("file", "x");
        f.series.setTarget(target.isEmpty() ? QString() : f.folder.filePath(target));
        QCOMPARE(f.series.Start(), SeriesCapture::StartResult::TargetUnusable);
        QCOMPARE(f.host.questions.messages.size(), 1);
        QCOMPARE(f.host.questions.messages[0].icon, Prompter::Icon::Error);
        QVERIFY2(f.host.questions.messages[0].text.contains(message), qPrintable(f.host.questions.messages[0].text));
        QVERIFY(!f.series.isBusy());
        QVERIFY(!f.clock.hasWake());
    }

    void theWaitForTheLastPictureEndsAtTheTimeLimit()
    {
        Fixture f;
        f.host.config.Vars().SetValueByName("CaptureTimeout", "1");
        f.host.picturesStayPending = true;
        f.series.setCount(1);
        QCOMPARE(f.series.Start(), SeriesCapture::StartResult::Started);
        f.clock.advance(3 * kSecond);
        QCOMPARE(f.series.phase(), SeriesCapture::Phase::Completing);
        QCOMPARE(f.series.completionTimeoutMs(), 1000);
        QElapsedTimer waited;
        waited.start();
        QTRY_COMPARE_WITH_TIMEOUT(f.ends, QList<SeriesEnd>{SeriesEnd::Completed}, 5000);
        QVERIFY(waited.elapsed() >= 900);
        QVERIFY(f.host.log.contains("1 Das letzte Bild der Serie ist nicht innerhalb von 1 Sekunden angekommen."));

        // Stop during the wait ends it at once, without film.
        f.series.setFilm(filmRequest(f.folder.filePath("film.avi")));
        f.host.config.Vars().SetValueByName("CaptureTimeout", "");
        QCOMPARE(f.series.completionTimeoutMs(), 30000);
        QCOMPARE(f.series.Start(), SeriesCapture::StartResult::Started);
        f.clock.advance(3 * kSecond);
        QCOMPARE(f.series.phase(), SeriesCapture::Phase::Completing);
        f.series.Stop();
        QCOMPARE(f.ends.last(), SeriesEnd::Stopped);
        QVERIFY(f.host.events.isEmpty());
    }
};

QTEST_GUILESS_MAIN(SeriesCaptureTest)
#include "test_series_capture.moc"

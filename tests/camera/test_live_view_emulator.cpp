// Live view through the camera library against the PTP/IP camera emulator: a run of frames, a camera
// that refuses live view, one without it, and a camera that drops off while live view runs.

#include "camera/device/device_manager.h"
#include "camera/device/live_frame.h"
#include "emulated_camera.h"
#include "imaging/jpeg_decoder.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace shutterhand;
using namespace shutterhand::test;

namespace {

struct Fixture : EmulatedCamera {
    std::shared_ptr<Device> device;

    bool start(const QStringList& options)
    {
        // Command timeout of 8 s and a busy retry window of 1 s; unlike the backend test, the
        // retry step is left at its default.
        DeviceTimings timings;
        timings.commandMs = 8000;
        timings.busyRetryMs = 1000;
        if (!EmulatedCamera::start(options, timings))
            return false;
        // The device is kept for the whole test, and start fails when no device comes back, so
        // every test after a passing start has a connected camera.
        device = connect();
        return device != nullptr;
    }

    // Takes frames as they are announced until `count` have come or live view has ended.
    QList<LiveFrame> collect(int count, QSignalSpy& ended, int timeoutMs = 20000)
    {
        QList<LiveFrame> frames;
        // The spy is made inside the call, so only announcements during this collection wake the
        // loop; frames already waiting are taken first without any wait.
        QSignalSpy ready(device.get(), &Device::liveFrameReady);
        QElapsedTimer waited;
        waited.start();
        // A result shorter than `count` therefore means live view ended, as recorded by the
        // caller's spy, or the timeout ran out.
        while (frames.size() < count && ended.isEmpty() && waited.elapsed() < timeoutMs) {
            if (auto frame = device->takeLiveFrame())
                frames.append(*frame);
            else
                ready.wait(500);
        }
        return frames;
    }
};

}  // namespace

class LiveViewEmulatorTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { useThrowAwayHome(); }

    void thirtyFramesInARowAreJpegsThatDiffer()
    {
        Fixture f;
        QVERIFY(f.start({"--liveview", "--liveview-size", "320x212"}));
        QVERIFY(f.device->canLiveView());
        QSignalSpy ended(f.device.get(), &Device::liveViewEnded);
        f.device->StartLiveView();
        const QList<LiveFrame> frames = f.collect(30, ended);
        // The reason carried by the first end signal is printed only when live view ended early.
        QVERIFY2(ended.isEmpty(), ended.isEmpty() ? "" : qPrintable(ended.first().first().toString()));
        QCOMPARE(frames.size(), 30);
        for (int i = 0; i < frames.size(); ++i) {
            const QByteArray& jpeg = frames[i].jpeg;
            QVERIFY2(IsJpegFrame(jpeg), qPrintable(QStringLiteral("frame %1").arg(i)));
            // Decoding every frame and checking it against the requested 320x212 shows each one is
            // a whole picture at the asked size.
            const auto decoded = imaging::DecodeJpeg(
                std::span(reinterpret_cast<const std::uint8_t*>(jpeg.constData()), static_cast<size_t>(jpeg.size())));
            QVERIFY2(decoded.ok(), qPrintable(QStringLiteral("frame %1 does not decode").arg(i)));
            QCOMPARE(decoded.value().width, 320);
            QCOMPARE(decoded.value().height, 212);
            // Neighbouring frames must differ in bytes and carry rising numbers, so no frame is
            // handed out twice.
            if (i > 0) {
                QVERIFY(jpeg != frames[i - 1].jpeg);
                QVERIFY(frames[i].number > frames[i - 1].number);
            }
        }
        f.device->StopLiveView();
        QVERIFY(!f.device->liveViewRunning());
        // Switched off by the program, live view does not report an end of its own.
        QTest::qWait(200);
        QVERIFY(ended.isEmpty());
        QVERIFY(!f.device->isLost());
    }

    void refusedLiveViewEndsWithTheCamerasReason_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("stillOffered");
        // A camera that stays busy is asked again for a while, then given up; it may work later.
        QTest::newRow("busy") << QStringList{"--liveview-fail"} << true;
        // A second refusal code behaves like the busy case: live view ends with a reason and stays
        // offered.
        QTest::newRow("general error") << QStringList{"--liveview-fail", "--liveview-fail-code", "0x2002"} << true;
        // A camera without live view says so; the program then stops offering it.
        QTest::newRow("not offered") << QStringList() << false;
    }

    void refusedLiveViewEndsWithTheCamerasReason()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, stillOffered);
        Fixture f;
        QVERIFY(f.start(options));
        QSignalSpy ended(f.device.get(), &Device::liveViewEnded);
        f.device->StartLiveView();
        // Ten seconds leaves room for the one-second busy retry window set in start.
        QVERIFY(ended.wait(10000));
        QVERIFY(!ended.first().first().toString().isEmpty());
        QVERIFY(!f.device->liveViewRunning());
        QVERIFY(!f.device->takeLiveFrame());
        QCOMPARE(f.device->canLiveView(), stillOffered);
        QVERIFY(!f.device->isLost());
    }

    void busyMomentsInBetweenAreRiddenOut()
    {
        Fixture f;
        QVERIFY(f.start({"--liveview", "--liveview-size", "160x120", "--control"}));
        QSignalSpy ended(f.device.get(), &Device::liveViewEnded);
        f.device->StartLiveView();
        QCOMPARE(f.collect(5, ended).size(), 5);
        // The emulator refuses live view for about 300 ms and then serves frames again.
        QVERIFY(f.emulator.command("liveview-fail on").startsWith("ok"));
        QTest::qWait(300);
        QVERIFY(f.emulator.command("liveview-fail off").startsWith("ok"));
        // One waiting frame is taken and thrown away, so the next five are counted from after the
        // busy spell.
        f.device->takeLiveFrame();
        QCOMPARE(f.collect(5, ended).size(), 5);
        QVERIFY(ended.isEmpty());
        f.device->StopLiveView();
    }

    void cameraThatDropsOffEndsLiveView()
    {
        Fixture f;
        QVERIFY(f.start({"--liveview", "--liveview-size", "160x120", "--control"}));
        QSignalSpy ended(f.device.get(), &Device::liveViewEnded);
        QSignalSpy lost(f.device.get(), &Device::lost);
        f.device->StartLiveView();
        QCOMPARE(f.collect(5, ended).size(), 5);
        QVERIFY(f.emulator.command("drop").startsWith("ok"));
        // The end may already have been recorded before the wait begins, hence the second
        // condition.
        QVERIFY(ended.wait(15000) || !ended.isEmpty());
        QCOMPARE(ended.size(), 1);
        QVERIFY(!f.device->liveViewRunning());
        QTRY_VERIFY_WITH_TIMEOUT(f.device->isLost(), 15000);
        // Once lost, the camera no longer offers live view.
        QVERIFY(!f.device->canLiveView());
    }
};

QTEST_GUILESS_MAIN(LiveViewEmulatorTest)
#include "test_live_view_emulator.moc"

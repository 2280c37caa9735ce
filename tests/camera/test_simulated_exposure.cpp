// The simulated camera's exposure: its pictures are as bright as its ISO, shutter speed and aperture
// make them under its scene light, that light falls like a sunset when asked to, and a picture made
// again from the card after the light has changed is the same file, with its settings in EXIF.

#include "camera/device/camera_driver.h"
#include "camera/device/simulated/scene_light.h"
#include "camera/device/simulated/simulated_camera.h"
#include "exif/exif_reader.h"
#include "support/picture_brightness.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace shutterhand;
using namespace shutterhand::test;

namespace {

// The brightness the model gives a correctly exposed picture.
constexpr double kMidGrey = 118;

// A camera with small pictures that reach the card at once.
struct Camera {
    std::shared_ptr<SimulatedCamera> camera;
    std::unique_ptr<CameraDriver> driver;

    explicit Camera(double sunsetMinutes = 0)
    {
        SimulatedCameraOptions options;
        options.pictureWidth = 480;
        options.pictureHeight = 320;
        options.captureDelayMs = 0;
        options.sunsetMinutes = sunsetMinutes;
        camera = std::make_shared<SimulatedCamera>(QStringLiteral("simulated:test"), options);
        driver = camera->createDriver(camera);
        if (!driver->open().ok())
            qFatal("the simulated camera does not open");
    }

    bool set(const QString& name, const QString& value) { return driver->setProperty(name, value).ok(); }

    // Releases and returns the name of the new picture on the card.
    QString shoot()
    {
        if (!driver->triggerCapture().ok())
            return {};
        const DeviceResult<DriverEvent> event = driver->waitForEvent(10000);
        return event.ok() && event.value().kind == DriverEvent::Kind::FileAdded ? event.value().file.name : QString();
    }
};

// How many stops apart two brightnesses are, by the model's gamma.
double stopsBetween(double brightness, double target) { return 2.2 * std::abs(std::log2(brightness / target)); }

}  // namespace

class SimulatedExposureTest : public QObject {
    Q_OBJECT

private slots:
    void sceneLightAndSettings_data()
    {
        QTest::addColumn<double>("computed");
        QTest::addColumn<double>("expected");
        QTest::newRow("daylight without sunset") << SceneEv(0, 500) << 10.0;
        QTest::newRow("sunset start") << SceneEv(30, 0) << 10.0;
        QTest::newRow("sunset quarter") << SceneEv(30, 7.5) << 10 - 14 * (1 - std::sqrt(0.5)) / 2;
        QTest::newRow("sunset middle") << SceneEv(30, 15) << 3.0;
        QTest::newRow("sunset end") << SceneEv(30, 30) << -4.0;
        QTest::newRow("after the sunset") << SceneEv(0.5, 90) << -4.0;
        QTest::newRow("defaults") << *SettingsEv("400", "1/125", "f/5.6") << std::log2(5.6 * 5.6 * 125) - 2;
        QTest::newRow("darkest at f/5.6") << *SettingsEv("6400", "30", "f/5.6") << std::log2(5.6 * 5.6 / 30) - 6;
        QTest::newRow("brightest at f/5.6") << *SettingsEv("100", "1/4000", "f/5.6") << std::log2(5.6 * 5.6 * 4000);
    }
    void sceneLightAndSettings()
    {
        QFETCH(double, computed);
        QFETCH(double, expected);
        QVERIFY2(std::abs(computed - expected) < 1e-9, qPrintable(QString::number(computed)));
    }

    void settingsThatAreNoExposureGiveNone()
    {
        QVERIFY(!SettingsEv("auto", "1/125", "f/5.6"));
        QVERIFY(!SettingsEv("400", "1/0", "f/5.6"));
        QVERIFY(!SettingsEv("400", "bulb", "f/5.6"));
        QVERIFY(!SettingsEv("400", "1/125", "f/"));
        QCOMPARE(SunsetMinutesFromSetting("1,5"), 1.5);
        QCOMPARE(SunsetMinutesFromSetting(" 20 "), 20.0);
        QCOMPARE(SunsetMinutesFromSetting("-3"), 0.0);
        QCOMPARE(SunsetMinutesFromSetting("dusk"), 0.0);
        QCOMPARE(SunsetMinutesFromSetting(""), 0.0);
    }

    // Two stops either way of a correct exposure, by the camera's ISO under daylight.
    void brightnessFollowsTheExposure()
    {
        Camera c;
        double previous = 0;
        for (const char* iso : {"100", "400", "1600"}) {
            QVERIFY(c.set("iso", iso));
            const QString name = c.shoot();
            QVERIFY(!name.isEmpty());
            const double delta = kDaylightEv - *SettingsEv(iso, "1/125", "f/5.6");
            const double target = kMidGrey * std::exp2(delta / 2.2);
            const double brightness = MeanLuminanceOf(c.camera->fileBytes(name));
            qInfo("ISO %s: %+.2f stops, brightness %.1f (model %.1f)", iso, delta, brightness, target);
            // Clipping at white holds the brightest picture back a little, never by half a stop.
            QVERIFY2(stopsBetween(brightness, target) < (delta > 1 ? 0.5 : 0.15),
                     qPrintable(QString::number(brightness)));
            QVERIFY(brightness > previous);
            previous = brightness;
        }
    }

    void theLightFallsAndStaysAtNight()
    {
        Camera c(0.01);  // 0.6 seconds
        QVERIFY(c.camera->sceneEv() > 9.5);
        const double day = MeanLuminanceOf(c.camera->fileBytes(c.shoot()));
        QTRY_COMPARE_WITH_TIMEOUT(c.camera->sceneEv(), kNightEv, 5000);
        const double night = MeanLuminanceOf(c.camera->fileBytes(c.shoot()));
        const DeviceResult<QByteArray> liveFrame = c.driver->capturePreview();
        QVERIFY(liveFrame.ok());
        const double live = MeanLuminanceOf(liveFrame.value());
        qInfo("day %.1f, night %.1f, live frame at night %.1f", day, night, live);
        QVERIFY(day > 90);
        QVERIFY(night >= 0 && night < 3);
        QVERIFY(live >= 0 && live < 3);
        // Fourteen stops up bring the night's picture back to a correct exposure: ISO 6400, 2 s and
        // f/2.8 give EV -4.
        QVERIFY(c.set("iso", "6400") && c.set("shutterspeed", "2") && c.set("f-number", "f/2.8"));
        QVERIFY(stopsBetween(MeanLuminanceOf(c.camera->fileBytes(c.shoot())), kMidGrey) < 0.5);
        QVERIFY(stopsBetween(MeanLuminanceOf(c.driver->capturePreview().value()), kMidGrey) < 0.5);
    }

    void aPictureMadeAgainIsTheSameAfterTheLightChanged()
    {
        Camera c(0.02);  // 1.2 seconds
        QVERIFY(c.set("iso", "800") && c.set("shutterspeed", "1/250") && c.set("f-number", "f/8"));
        const QString first = c.shoot();
        const QByteArray taken = c.camera->fileBytes(first);
        QVERIFY(!taken.isEmpty());
        QVERIFY(!c.shoot().isEmpty());  // the first picture no longer keeps its bytes
        QVERIFY(c.set("iso", "100"));
        QTRY_COMPARE_WITH_TIMEOUT(c.camera->sceneEv(), kNightEv, 5000);
        QCOMPARE(c.camera->fileBytes(first), taken);
        QCOMPARE(c.camera->fileBytes(first), taken);

        // The EXIF block names the settings it was taken with, not the camera's settings now.
        QTemporaryDir folder;
        const QString path = folder.filePath("first.jpg");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(taken) == taken.size());
        file.close();
        TExif exif;
        exif.LoadExif(path);
        QVERIFY(exif.HasExif);
        QCOMPARE(exif.ISOSpeedRatings, quint16(800));
        QCOMPARE(exif.ExposureTime, QByteArray("1/250 seconds"));
        QCOMPARE(exif.FNumber.toDouble(), 8.0);
    }
};

QTEST_GUILESS_MAIN(SimulatedExposureTest)
#include "test_simulated_exposure.moc"

// Camera settings through the camera library against the PTP/IP camera emulator: ISO, aperture and
// shutter speed are set and read back as the camera reports them, and refused values leave the camera's
// value in place.

#include "camera/device/device_ids.h"
#include "camera/device/device_manager.h"
#include "emulated_camera.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace shutterhand;
using namespace shutterhand::test;

namespace {

struct Fixture : EmulatedCamera {
    std::shared_ptr<Device> device;

    bool start(const QStringList& options = {})
    {
        DeviceTimings timings;
        timings.commandMs = 8000;
        if (!EmulatedCamera::start(options, timings))
            return false;
        device = connect();
        return device != nullptr;
    }

    // Sets the setting and returns the error text of the answer (empty: taken).
    QString set(const QString& name, const QString& value)
    {
        QSignalSpy answered(device.get(), &Device::propertySet);
        device->SetProperty(name, value);
        if (!answered.wait(10000))
            return QStringLiteral("<no answer>");
        return answered.first().at(2).toString();
    }

    // A choice of the setting other than its current value.
    QString otherChoice(const QString& name) const
    {
        const DeviceProperty* property = device->property(name);
        if (!property)
            return {};
        for (const QString& choice : property->choices) {
            if (choice != property->Value)
                return choice;
        }
        return {};
    }
};

}  // namespace

class SettingsEmulatorTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { useThrowAwayHome(); }

    void settingsDescribeTheirKindAndChoices()
    {
        Fixture f;
        QVERIFY(f.start());
        const DeviceProperty* iso = f.device->property(QStringLiteral("iso"));
        QVERIFY(iso);
        QCOMPARE(iso->Name, wia::PropertyExposureIndex);
        QCOMPARE(iso->kind, SettingKind::Choice);
        QCOMPARE(iso->Value, QStringLiteral("400"));
        QVERIFY(iso->choices.contains(QStringLiteral("100")) && iso->choices.contains(QStringLiteral("6400")));
        QVERIFY(!iso->IsReadOnly);
        const DeviceProperty* battery = f.device->property(wia::PropertyBatteryStatus);
        QVERIFY(battery && battery->IsReadOnly);
        QCOMPARE(battery->Value, QStringLiteral("80"));
        for (const char* name : {"f-number", "shutterspeed", "whitebalance"}) {
            const DeviceProperty* property = f.device->property(QString::fromLatin1(name));
            QVERIFY2(property && property->kind == SettingKind::Choice && property->choices.size() > 1, name);
        }
    }

    void isoApertureAndShutterSpeedAreSetAndReadBack()
    {
        Fixture f;
        QVERIFY(f.start());
        QCOMPARE(f.set(QStringLiteral("Exposure Index"), QStringLiteral("800")), QString());
        QCOMPARE(f.device->property(QStringLiteral("iso"))->Value, QStringLiteral("800"));
        for (const char* name : {"f-number", "shutterspeed", "whitebalance"}) {
            const QString key = QString::fromLatin1(name);
            const QString wanted = f.otherChoice(key);
            QVERIFY2(!wanted.isEmpty(), name);
            QCOMPARE(f.set(key, wanted), QString());
            QCOMPARE(f.device->property(key)->Value, wanted);
        }
        // What the device reports is what the camera holds: a fresh read of every setting agrees.
        const QString aperture = f.device->property(QStringLiteral("f-number"))->Value;
        QSignalSpy refreshed(f.device.get(), &Device::propertiesChanged);
        f.device->RefreshProperties();
        QVERIFY(refreshed.wait(10000));
        QCOMPARE(f.device->property(QStringLiteral("iso"))->Value, QStringLiteral("800"));
        QCOMPARE(f.device->property(QStringLiteral("f-number"))->Value, aperture);
    }

    void refusedValuesLeaveTheCamerasValue()
    {
        Fixture f;
        QVERIFY(f.start());
        const QString refused = f.set(QStringLiteral("iso"), QStringLiteral("123"));
        QVERIFY2(!refused.isEmpty(), "the emulator refuses an ISO it does not offer");
        QCOMPARE(f.device->property(QStringLiteral("iso"))->Value, QStringLiteral("400"));
        QVERIFY(!f.set(wia::PropertyBatteryStatus, QStringLiteral("50")).isEmpty());
        QVERIFY(!f.set(QStringLiteral("nosuchsetting"), QStringLiteral("1")).isEmpty());
        // The camera is still there and takes the next good value.
        QCOMPARE(f.set(QStringLiteral("iso"), QStringLiteral("1600")), QString());
        QCOMPARE(f.device->property(wia::PropertyExposureIndex)->Value, QStringLiteral("1600"));
        QVERIFY(!f.device->isLost());
    }
};

QTEST_GUILESS_MAIN(SettingsEmulatorTest)
#include "test_settings_emulator.moc"

// The device layer with the simulated camera: the list and its events, connecting, releasing, the
// transfer of new pictures, a long series, deleting, a camera that is unplugged or stops answering.

#include "camera/device/device_ids.h"
#include "camera/device/device_manager.h"
#include "camera/device/simulated/simulated_backend.h"
#include "camera/device_events.h"
#include "exif/exif_reader.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace shutterhand;

namespace {

using Event = test::RecordedDeviceEvent;

// Short limits keep the tests fast: a command gets 1500 ms, a busy camera is retried for up to 600
// ms in 50 ms steps, polling runs every 10 ms and event waits last 20 ms.
DeviceTimings quickTimings()
{
    DeviceTimings timings;
    timings.openMs = 5000;
    timings.commandMs = 1500;
    timings.busyRetryMs = 600;
    timings.busyRetryStepMs = 50;
    timings.pollIntervalMs = 10;
    timings.eventWaitMs = 20;
    return timings;
}

// A device manager whose only backend is a simulated one the test steers.
struct Fixture {
    // Holds the folder whose "tmp" subfolder is given to Connect as the staging path; stagingFiles
    // lists that subfolder.
    QTemporaryDir staging;
    SimulatedBackend* backend = nullptr;
    std::unique_ptr<DeviceManager> manager;
    QList<Event> events;

    // The manager calls the factory, which attaches `cameras` cameras with the same options and
    // keeps a pointer to the backend; four event kinds are recorded from the point where Connect
    // has returned.
    explicit Fixture(int cameras = 1, const SimulatedCameraOptions& options = smallPictures())
    {
        manager = std::make_unique<DeviceManager>(
            [this, cameras, options](const DeviceServiceSettings&) {
                auto simulated = std::make_unique<SimulatedBackend>(false);
                for (int i = 0; i < cameras; ++i)
                    simulated->attach(options);
                backend = simulated.get();
                std::vector<std::unique_ptr<DeviceBackend>> backends;
                backends.push_back(std::move(simulated));
                return backends;
            },
            quickTimings());
        manager->Connect({false, {}, staging.path() + "/tmp/", false});
        test::recordDeviceEvents(
            *manager, events,
            {DeviceEvent::Connected, DeviceEvent::Disconnected, DeviceEvent::ItemCreated, DeviceEvent::TreeUpdated});
    }

    // 640 × 480 pictures with a capture delay of 50; tests start from these and change single
    // fields.
    static SimulatedCameraOptions smallPictures()
    {
        SimulatedCameraOptions options;
        options.pictureWidth = 640;
        options.pictureHeight = 480;
        options.captureDelayMs = 50;
        return options;
    }

    // Connects the first listed camera and aborts the whole run if none is listed or the
    // connection fails, so each test can use the device directly.
    std::shared_ptr<Device> connectFirst()
    {
        const QList<DeviceInfo> infos = manager->DeviceInfos();
        if (infos.isEmpty())
            qFatal("no simulated camera listed");
        auto device = manager->ConnectDevice(infos.first().DeviceID);
        if (!device.ok())
            qFatal("connect failed: %s", qPrintable(device.error().message));
        return device.value();
    }

    QList<DeviceEvent> eventKinds() const { return test::kindsOf(events); }

    QStringList stagingFiles() const { return QDir(staging.path() + "/tmp").entryList(QDir::Files); }
};

QString propertyValue(const QList<DeviceProperty>& properties, const QString& name)
{
    for (const DeviceProperty& property : properties) {
        if (property.Name == name)
            return property.Value;
    }
    return QStringLiteral("<none>");
}

}  // namespace

class DeviceLayerTest : public QObject {
    Q_OBJECT

private slots:
    // Starting with one camera, attaching another gives a Connected event for the new id, and
    // detaching the first gives Disconnected for its id. After Disconnect no event arrives, yet
    // the list still follows the backend: 1 + 1 attached − 1 detached + 1 attached = 2.
    void listsCamerasAndAnnouncesTheirComingAndGoing()
    {
        Fixture f(1);
        const QList<DeviceInfo> infos = f.manager->DeviceInfos();
        QCOMPARE(infos.size(), 1);
        QCOMPARE(infos[0].name(), QStringLiteral("Shutterhand Simulator"));
        QVERIFY(f.events.isEmpty());  // the first list is no news

        const auto second = f.backend->attach();
        QTRY_COMPARE(f.events.size(), 1);
        QCOMPARE(f.events[0].kind, DeviceEvent::Connected);
        QCOMPARE(f.events[0].device, second->deviceId());
        QCOMPARE(f.manager->DeviceInfos().size(), 2);

        f.backend->detach(infos[0].DeviceID);
        QTRY_COMPARE(f.events.size(), 2);
        QCOMPARE(f.events[1].kind, DeviceEvent::Disconnected);
        QCOMPARE(f.events[1].device, infos[0].DeviceID);

        // Without registrations nothing is delivered; the list stays current all the same.
        f.manager->Disconnect();
        f.backend->attach();
        QTest::qWait(50);
        QCOMPARE(f.events.size(), 2);
        QCOMPARE(f.manager->DeviceInfos().size(), 2);
    }

    // The name is read-only and the exposure index writable; the battery must parse as an integer
    // from 1 to 100, the device offers four events, and a fresh card has no items.
    void connectedCameraDescribesItself()
    {
        Fixture f;
        const auto device = f.connectFirst();
        const QList<DeviceProperty> properties = device->Properties();
        QCOMPARE(propertyValue(properties, wia::PropertyName), QStringLiteral("Shutterhand Simulator"));
        QCOMPARE(propertyValue(properties, wia::PropertyExposureIndex), QStringLiteral("400"));
        bool integer = false;
        const int battery = propertyValue(properties, wia::PropertyBatteryStatus).toInt(&integer);
        QVERIFY(integer && battery > 0 && battery <= 100);
        for (const DeviceProperty& property : properties) {
            if (property.Name == wia::PropertyName)
                QVERIFY(property.IsReadOnly);
            if (property.Name == wia::PropertyExposureIndex)
                QVERIFY(!property.IsReadOnly);
        }
        QVERIFY(device->hasCommand(wia::CommandTakePicture));
        QCOMPARE(device->Events().size(), 4);
        QCOMPARE(device->ItemCount(), 0);
    }

    void releaseDeliversATransferablePictureWithExif()
    {
        Fixture f;
        const auto device = f.connectFirst();
        // commandFinished's second argument is the error text, empty on success; the picture then
        // arrives as one ItemCreated event carrying its item.
        QSignalSpy finished(device.get(), &Device::commandFinished);
        device->ExecuteCommand(wia::CommandTakePicture);
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished[0][1].toString(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(f.events.size(), 1, 10000);
        QCOMPARE(f.events[0].kind, DeviceEvent::ItemCreated);
        QCOMPARE(f.events[0].device, device->DeviceID());

        const auto item = f.events[0].item;
        QVERIFY(item);
        QCOMPARE(item->Formats(), QStringList{wia::FormatJpeg});
        QCOMPARE(device->ItemCount(), 1);
        // The copy made for the event is gone once the event has been handled.
        QTRY_VERIFY(f.stagingFiles().isEmpty());
        // Once the staging copy is gone the item can no longer be transferred, so a transfer has
        // to happen while its event is handled.
        QVERIFY(!item->Transfer(wia::FormatJpeg).ok());

        // A second picture, transferred while its event is handled, as the intake does.
        const QString target = f.staging.path() + "/picture.jpg";
        // With device.get() as context, the connection ends when the device is destroyed; the
        // handler transfers and saves the picture inside the ItemCreated delivery.
        QObject::connect(f.manager.get(), &DeviceManager::itemCreated, device.get(),
                         [&](const QString&, const DeviceItemPtr& item) {
                             auto transfer = item->Transfer(wia::FormatJpeg);
                             QVERIFY(transfer.ok());
                             QVERIFY(transfer.value().SaveFile(target).ok());
                         });
        device->ExecuteCommand(wia::CommandTakePicture);
        // Two events in all mean this release's item has gone through the handler; afterwards the
        // staging folder is empty, as before.
        QTRY_COMPARE_WITH_TIMEOUT(f.events.size(), 2, 10000);
        QVERIFY(QFile::exists(target));
        QTRY_VERIFY(f.stagingFiles().isEmpty());

        // The saved file's EXIF carries the simulator's make and model, ISO 400 from the default
        // setting, a 19-character original time and no flash, and its size matches the camera's
        // stored file.
        TExif exif;
        exif.LoadExif(target);
        QVERIFY(exif.HasExif);
        QCOMPARE(exif.Make, QByteArray("Shutterhand"));
        QCOMPARE(exif.Model, QByteArray("Shutterhand Simulator"));
        QCOMPARE(exif.ISOSpeedRatings, quint16(400));
        QVERIFY(!exif.ExposureTime.isEmpty());
        QVERIFY(!exif.FNumber.isEmpty());
        QVERIFY(!exif.MaxApertureValue.isEmpty());
        QCOMPARE(exif.DateTimeOriginal.size(), 19);
        QCOMPARE(exif.Flash, quint8(0));
        const QString name = f.backend->cameras()[0]->fileNames().last();
        QCOMPARE(QFile(target).size(), f.backend->cameras()[0]->fileBytes(name).size());
    }

    // Takes 500 small pictures with no capture delay. It checks that the camera's held bytes stay
    // no larger than the largest single picture, that every transferred picture is a whole JPEG,
    // and that the first one reads back unchanged at the end.
    void aLongSeriesKeepsTheCardSmallAndEveryPictureWhole()
    {
        SimulatedCameraOptions options = Fixture::smallPictures();
        options.pictureWidth = 160;
        options.pictureHeight = 120;
        options.captureDelayMs = 0;
        Fixture f(1, options);
        const auto camera = f.backend->cameras()[0];
        const auto device = f.connectFirst();
        // Every new picture is transferred while its event is handled, as the intake does.
        QList<QByteArray> transferred;
        const QString target = f.staging.filePath(QStringLiteral("picture.jpg"));
        // Collects the bytes of each picture saved from its ItemCreated delivery; a failed
        // transfer, save or open just leaves that picture out, which the count check below then
        // catches.
        QObject::connect(
            f.manager.get(), &DeviceManager::itemCreated, device.get(), [&](const QString&, const DeviceItemPtr& item) {
                auto transfer = item->Transfer(wia::FormatJpeg);
                QFile file(target);
                if (transfer.ok() && transfer.value().SaveFile(target).ok() && file.open(QIODevice::ReadOnly))
                    transferred.append(file.readAll());
            });

        // What the camera holds in memory is measured after a few pictures and after many.
        QList<qsizetype> held;
        // Batches of 10 and 490 make 500 pictures, and the held bytes are recorded after each
        // batch.
        for (const int batch : {10, 490}) {
            const qsizetype before = transferred.size();
            for (int i = 0; i < batch; ++i) {
                // A new spy for each release, made before the command, sees only that release's
                // finish.
                QSignalSpy finished(device.get(), &Device::commandFinished);
                device->ExecuteCommand(wia::CommandTakePicture);
                QVERIFY(finished.wait(5000));
                QCOMPARE(finished[0][1].toString(), QString());
            }
            // Transfers run as events are delivered, so the count may lag behind the finished
            // releases; the wait allows up to 60 s.
            QTRY_COMPARE_WITH_TIMEOUT(transferred.size(), before + batch, 60000);
            held.append(camera->heldPictureBytes());
        }
        QCOMPARE(camera->pictureCount(), 500);
        QCOMPARE(device->ItemCount(), 500);
        qsizetype largest = 0;
        qsizetype total = 0;
        // Each transferred file must begin with the two bytes a JPEG starts with, and the loop
        // also finds the largest picture and the total of all of them.
        for (const QByteArray& picture : transferred) {
            QVERIFY(picture.startsWith("\xFF\xD8"));
            largest = std::max(largest, picture.size());
            total += picture.size();
        }
        // A card that kept every picture would hold `total` bytes by now.
        QVERIFY2(held[0] <= largest && held[1] <= largest,
                 qPrintable(QStringLiteral("held %1 and %2 bytes, largest picture %3, all pictures %4")
                                .arg(held[0])
                                .arg(held[1])
                                .arg(largest)
                                .arg(total)));

        // The first picture is still on the card, made again byte for byte each time it is read.
        const CameraFile first = device->Item(1)->file();
        // Items are numbered from 1, and the first keeps the name SHS_0001.JPG after 499 more
        // pictures.
        QCOMPARE(first.name, QStringLiteral("SHS_0001.JPG"));
        // A driver made separately from the device downloads the same file twice under different
        // names, and both copies must equal the first transfer.
        const auto driver = camera->createDriver(camera);
        for (const QString& name : {QStringLiteral("again.jpg"), QStringLiteral("once more.jpg")}) {
            const QString copy = f.staging.filePath(name);
            QVERIFY(driver->download(first, copy).ok());
            QFile file(copy);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), transferred.first());
        }
        QCOMPARE(camera->fileBytes(first.name), transferred.first());
        // The camera's stored bytes also match the first and the last transfers.
        QCOMPARE(camera->fileBytes(camera->fileNames().last()), transferred.last());
    }

    // With RawAndJpeg, one release gives two ItemCreated events with the RAW item first. The RAW
    // item ends in ".RAW", offers no JPEG format and cannot be transferred as JPEG, while the JPEG
    // item offers only JPEG; the card counts both.
    void rawAndJpegComeAsTwoItemsOfWhichOnlyTheJpegTransfers()
    {
        SimulatedCameraOptions options = Fixture::smallPictures();
        options.shots = SimulatedShots::RawAndJpeg;
        Fixture f(1, options);
        const auto device = f.connectFirst();
        device->ExecuteCommand(wia::CommandTakePicture);
        QTRY_COMPARE_WITH_TIMEOUT(f.events.size(), 2, 10000);
        const auto raw = f.events[0].item;
        const auto jpeg = f.events[1].item;
        QVERIFY(raw->ItemID().endsWith(".RAW"));
        QVERIFY(!raw->Formats().contains(wia::FormatJpeg));
        QVERIFY(!raw->Transfer(wia::FormatJpeg).ok());
        QCOMPARE(jpeg->Formats(), QStringList{wia::FormatJpeg});
        QCOMPARE(device->ItemCount(), 2);
    }

    void refusedAndBusyReleases_data()
    {
        QTest::addColumn<int>("refusals");
        QTest::addColumn<int>("busyAnswers");
        QTest::addColumn<bool>("succeeds");
        // One refusal fails the release; three busy answers are retried within the busy window and
        // succeed; a hundred outlast it and fail.
        QTest::newRow("refused") << 1 << 0 << false;
        QTest::newRow("busy for a moment") << 0 << 3 << true;
        QTest::newRow("busy for too long") << 0 << 100 << false;
    }

    // The command's error text is empty exactly when the row expects success; a success still
    // brings its ItemCreated event, and a failure leaves the device connected.
    void refusedAndBusyReleases()
    {
        QFETCH(int, refusals);
        QFETCH(int, busyAnswers);
        QFETCH(bool, succeeds);
        Fixture f;
        const auto device = f.connectFirst();
        f.backend->cameras()[0]->failNextReleases(refusals);
        f.backend->cameras()[0]->answerBusy(busyAnswers);
        QSignalSpy finished(device.get(), &Device::commandFinished);
        device->ExecuteCommand(wia::CommandTakePicture);
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished[0][1].toString().isEmpty(), succeeds);
        if (succeeds)
            QTRY_COMPARE_WITH_TIMEOUT(f.events.size(), 1, 10000);
        else
            QVERIFY(!device->isLost());
    }

    void removingAllItemsEmptiesTheCard()
    {
        Fixture f;
        const auto camera = f.backend->cameras()[0];
        auto device = f.connectFirst();
        // Pictures taken on the camera itself also reach the device as events and items.
        camera->pressShutter();
        camera->pressShutter();
        QTRY_COMPARE_WITH_TIMEOUT(f.events.size(), 2, 10000);
        QCOMPARE(device->ItemCount(), 2);
        // A new connection finds the pictures on the card.
        device.reset();
        // The old device is dropped before reconnecting; the new connection counts both pictures,
        // and its item 1 is the camera's first file.
        device = f.connectFirst();
        QTRY_COMPARE(device->ItemCount(), 2);
        QCOMPARE(device->Item(1)->file().name, camera->fileNames()[0]);

        QSignalSpy removed(device.get(), &Device::itemsRemoved);
        // itemsRemoved carries an error text, empty here, after which both the device's count and
        // the camera's card are empty.
        device->RemoveAllItems();
        QVERIFY(removed.wait(5000));
        QCOMPARE(removed[0][0].toString(), QString());
        QCOMPARE(device->ItemCount(), 0);
        QCOMPARE(camera->pictureCount(), 0);
    }

    void unpluggingAConnectedCameraIsAnnouncedOnce()
    {
        Fixture f;
        const auto device = f.connectFirst();
        // After the detach, lost is emitted, and waiting another 100 ms checks that only one
        // Disconnected event was recorded; a later release does not hang but finishes within a
        // second with an error.
        QSignalSpy lost(device.get(), &Device::lost);
        f.backend->detach(device->DeviceID());
        QVERIFY(lost.wait(5000));
        QTest::qWait(100);
        QCOMPARE(f.eventKinds(), QList<DeviceEvent>{DeviceEvent::Disconnected});
        QSignalSpy finished(device.get(), &Device::commandFinished);
        device->ExecuteCommand(wia::CommandTakePicture);
        QVERIFY(finished.wait(1000));
        QVERIFY(!finished[0][1].toString().isEmpty());
    }

    void aCameraThatStopsAnsweringIsGivenUp()
    {
        Fixture f;
        const auto camera = f.backend->cameras()[0];
        auto device = f.connectFirst();
        // With the camera hanging on release, the command fails and the device is lost within the
        // 10 s wait, followed by exactly one commandFinished and one Disconnected.
        camera->setHangOnRelease(true);
        QSignalSpy finished(device.get(), &Device::commandFinished);
        QSignalSpy lost(device.get(), &Device::lost);
        device->ExecuteCommand(wia::CommandTakePicture);
        QVERIFY(lost.wait(10000));
        QCOMPARE(finished.size(), 1);
        QVERIFY(!finished[0][1].toString().isEmpty());
        QTRY_COMPARE(f.eventKinds(), QList<DeviceEvent>{DeviceEvent::Disconnected});
        device.reset();
        // Dropping the device does not end its worker, which stays in the hanging driver call
        // until the hang is lifted; the count then returns to zero.
        QCOMPARE(f.manager->runningWorkers(), 1);  // still stuck in the driver
        camera->setHangOnRelease(false);
        QTRY_COMPARE(f.manager->runningWorkers(), 0);
    }

    void aClaimedCameraCanBeReleased()
    {
        Fixture f;
        const auto camera = f.backend->cameras()[0];
        // A claimed camera refuses the connection with kind Claimed and the holder's name;
        // ReleaseClaim returns true, and a second attempt connects.
        camera->setClaimedBy(QStringLiteral("gvfsd-gphoto2"));
        const QString id = f.manager->DeviceInfos().first().DeviceID;
        auto refused = f.manager->ConnectDevice(id);
        QVERIFY(!refused.ok());
        QCOMPARE(refused.error().kind, DeviceErrorKind::Claimed);
        QCOMPARE(refused.error().holder, QStringLiteral("gvfsd-gphoto2"));
        QVERIFY(f.manager->ReleaseClaim(id));
        QVERIFY(f.manager->ConnectDevice(id).ok());
    }

    // Each row: the name used, the value asked for, whether the camera takes it, and the value the
    // setting then has (by its shown name).
    void settingsAreSetOrRefusedAndShowTheCamerasValue_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<QString>("now");
        // The name may be the shown one or the configuration one, as the two ISO rows show, and
        // both change Exposure Index.
        QTest::newRow("iso by name") << "Exposure Index"
                                     << "1600" << true << "Exposure Index"
                                     << "1600";
        QTest::newRow("iso by configuration name") << "iso"
                                                   << "800" << true << "Exposure Index"
                                                   << "800";
        QTest::newRow("aperture") << "F-Number"
                                  << "f/8" << true << "F-Number"
                                  << "f/8";
        QTest::newRow("shutter speed") << "shutterspeed"
                                       << "1/1000" << true << "Shutter Speed"
                                       << "1/1000";
        // The camera's own spelling, "Daylight", is stored, not the case that was asked for.
        QTest::newRow("white balance, other case") << "White Balance"
                                                   << "daylight" << true << "White Balance"
                                                   << "Daylight";
        QTest::newRow("range on a step") << "Exposure Compensation"
                                         << "-1" << true << "Exposure Compensation"
                                         << "-1";
        // The toggle takes "off" and stores 0.
        QTest::newRow("toggle") << "autofocus"
                                << "off" << true << "Auto Focus"
                                << "0";
        QTest::newRow("text") << "Artist"
                              << "Ana O'Neil" << true << "Artist"
                              << "Ana O'Neil";
        QTest::newRow("iso not offered") << "iso"
                                         << "123" << false << "Exposure Index"
                                         << "400";
        // A range refuses 5, which is beyond its end, and 0.1, which lies between its steps,
        // keeping 0; -1 lies on a step and is taken.
        QTest::newRow("range beyond its end") << "Exposure Compensation"
                                              << "5" << false << "Exposure Compensation"
                                              << "0";
        QTest::newRow("range between steps") << "Exposure Compensation"
                                             << "0.1" << false << "Exposure Compensation"
                                             << "0";
        // "maybe" is not a toggle value, so auto focus stays 1.
        QTest::newRow("toggle with a word") << "Auto Focus"
                                            << "maybe" << false << "Auto Focus"
                                            << "1";
        // Battery Status is read-only; this row checks the Name property, which stays unchanged.
        QTest::newRow("read-only battery") << "Battery Status"
                                           << "50" << false << "Name"
                                           << "Shutterhand Simulator";
        // An unknown name is refused, and ISO stays at 400.
        QTest::newRow("unknown setting") << "Flux"
                                         << "1" << false << "Exposure Index"
                                         << "400";
    }

    void settingsAreSetOrRefusedAndShowTheCamerasValue()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(bool, taken);
        QFETCH(QString, shownName);
        QFETCH(QString, now);
        Fixture f;
        const auto device = f.connectFirst();
        QSignalSpy answered(device.get(), &Device::propertySet);
        // propertySet echoes the name and value as asked plus the error text; the row's shown
        // setting must then hold `now`, both in the device's properties and on the simulated
        // camera.
        device->SetProperty(name, value);
        QVERIFY(answered.wait(3000));
        QCOMPARE(answered.first().at(0).toString(), name);
        QCOMPARE(answered.first().at(1).toString(), value);
        const QString error = answered.first().at(2).toString();
        QCOMPARE(error.isEmpty(), taken);
        QCOMPARE(propertyValue(device->Properties(), shownName), now);
        QCOMPARE(f.backend->cameras()[0]->settingValue(shownName), now);
    }

    void aCameraThatRefusesEveryChangeKeepsItsValues()
    {
        Fixture f;
        const auto camera = f.backend->cameras()[0];
        const auto device = f.connectFirst();
        // One refused change leaves ISO at 400, in the device's own copy too.
        camera->refuseSettings(1);
        QSignalSpy answered(device.get(), &Device::propertySet);
        device->SetProperty(QStringLiteral("iso"), QStringLiteral("800"));
        QVERIFY(answered.wait(3000));
        QVERIFY(!answered.first().at(2).toString().isEmpty());
        QCOMPARE(device->property(QStringLiteral("iso"))->Value, QStringLiteral("400"));
        // The next change goes through; the picture format also changes what a release puts on the card.
        device->SetProperty(QStringLiteral("Image Format"), QStringLiteral("RAW + JPEG"));
        // The next change is taken, and setting the image format to RAW + JPEG changes what the
        // camera's releases produce.
        QVERIFY(answered.wait(3000));
        QCOMPARE(answered.last().at(2).toString(), QString());
        QCOMPARE(camera->options().shots, SimulatedShots::RawAndJpeg);

        // Even after the unplug, SetProperty is answered within 3 s, as the third propertySet,
        // with an error.
        camera->unplug();
        device->SetProperty(QStringLiteral("iso"), QStringLiteral("800"));
        QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 3, 3000);
        QVERIFY(!answered.last().at(2).toString().isEmpty());
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, as no widget is used; the moc
// include is needed for the Q_OBJECT class in this .cpp file.
QTEST_GUILESS_MAIN(DeviceLayerTest)
#include "test_device_layer.moc"

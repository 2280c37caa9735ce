// The camera session and the picture intake on the application core, with the simulated camera: the
// list, choosing a camera, the road of a released picture and the events on it, pictures taken with
// the camera's button or for a series, RAW files, deleting on the camera, failures and time limits,
// cameras that come and go, the image store and the poll tick's battery and ISO.

#include "actions/event_names.h"
#include "camera/device/device_ids.h"
#include "session_fixture.h"
#include "web/thumbnail.h"

#include <QDir>
#include <QtTest>

using namespace shutterhand;
using namespace shutterhand::test;

namespace {

// Expected log entry for a release that ends without a picture; tests compare whole log lines
// against it, so the leading level digit and the exact wording must match what the session writes.
const QString kFailed = QStringLiteral("2 Beim erstellen eines Bildes ist es zu einem Fehler gekommen.");

}  // namespace

// Each private slot builds its own SessionFixture, so no camera, settings or files carry over from
// one test to the next.
class CameraSessionTest : public QObject {
    Q_OBJECT

private slots:
    void startUpListsCamerasWithoutChoosingOne()
    {
        SessionFixture f;
        f.start();
        CameraSession& s = *f.session;
        QCOMPARE(s.cameraEntries(), QStringList{"Shutterhand Simulator"});
        QVERIFY(s.cameraListEnabled());
        // -1 means no camera is chosen: start only fills the list, and every camera-bound control
        // stays off until a choice is made.
        QCOMPARE(s.cameraIndex(), -1);
        QVERIFY(!s.releaseEnabled() && !s.cameraInfoEnabled() && !s.seriesEnabled());
        // The view must receive the same entries the session holds, so the list reaches both.
        QCOMPARE(f.view.entries, s.cameraEntries());
        QVERIFY(!s.currentDevice());
    }

    void unusableCameraPortsAreReportedOnce()
    {
        SessionFixture f;
        // The second argument to start is settings text in Name/:/Type/:/Value form ended by CRLF.
        // Two CameraPorts messages are expected in all, one for usb:001, so choosing a camera
        // afterwards must not log them again.
        f.start({}, "CameraPorts/:/String/:/usb:001;ptpip:10.0.0.1:99999\r\n");
        f.session->chooseCamera(0);
        const QStringList messages = f.logMessages();
        QCOMPARE(messages.filter("CameraPorts:").size(), 2);
        QVERIFY(messages.contains("2 CameraPorts: \"usb:001\" ist kein Netzwerkanschluss einer Kamera und wird "
                                  "übergangen."));
    }

    void choosingACameraConnectsIt()
    {
        SessionFixture f;
        f.start();
        // Index 0 is the simulator; connecting it turns on release, info and series both in the
        // session and in the view.
        f.session->chooseCamera(0);
        QVERIFY(f.session->currentDevice());
        QVERIFY(f.session->releaseEnabled());
        QVERIFY(f.session->cameraInfoEnabled());
        QVERIFY(f.session->seriesEnabled());
        QVERIFY(f.view.release && f.view.info && f.view.series);
        const CameraInfo info = f.session->cameraInfo();
        QCOMPARE(info.properties.first(), (CameraInfoRow{"Name", "Shutterhand Simulator", true}));
        QCOMPARE(info.events.size(), 4);
        // The simulator offers a single command, take picture, identified by
        // wia::CommandTakePicture.
        QCOMPARE(info.commands, (QList<CameraInfoRow>{{"Take Picture", wia::CommandTakePicture, false}}));
    }

    void releasedPictureTakesItsRoad()
    {
        SessionFixture f;
        ApplicationCore& core
            = f.start({events::RequestPicture, events::TakeRemotePicture, events::TakePicture, events::DeviceConnect});
        f.session->chooseCamera(0);
        // Starts true so the check below fails if the RequestPicture action never ran; the action
        // stores whether the release was already marked under way when it ran.
        bool releaseSeenInAction = true;
        f.runner.onRun = [&](const ActionRun& run) {
            // RequestPicture's action runs before the camera has been asked.
            if (run.code == events::RequestPicture)
                releaseSeenInAction = f.session->releaseUnderWay();
        };
        // RequestPicture's action and the requested flag are settled before releaseShutter
        // returns, while the picture itself arrives later.
        f.session->releaseShutter();
        QVERIFY(!releaseSeenInAction);
        QVERIFY(core.PictureRequested());
        QVERIFY(f.session->releaseUnderWay());
        QVERIFY(!f.session->releaseEnabled());  // a second press cannot reach the busy camera
        // A second press while the camera is busy must add no run; the timeline still holds only
        // the first.
        f.session->releaseShutter();
        QCOMPARE(f.timeline.runs(), QStringList{"run:RequestPicture"});

        // The picture arrives asynchronously, so wait up to 10 s for the second run; it is
        // TakeRemotePicture because this picture was asked for, not taken with the camera button.
        QTRY_COMPARE_WITH_TIMEOUT(f.timeline.runs().size(), 2, 10000);
        QCOMPARE(f.timeline.runs(), (QStringList{"run:RequestPicture", "run:TakeRemotePicture"}));
        QVERIFY(f.logMessages().contains("0 Bild wir erstellt..."));
        QVERIFY(f.logMessages().contains("0 Warte auf Kamera..."));
        // The creation message must be logged before the wait message.
        QVERIFY(f.logMessages().indexOf("0 Bild wir erstellt...") < f.logMessages().indexOf("0 Warte auf Kamera..."));
        // Once the picture is handled the request flag is cleared, release is on again and the
        // status line is empty.
        QVERIFY(!core.PictureRequested());
        QVERIFY(f.session->releaseEnabled());
        QCOMPARE(f.session->statusText(), QString());
        QVERIFY(f.session->saveAsEnabled() && f.view.saveAs);

        // The picture is in the transfer file, shown, with its overlay; the image store is untouched.
        QCOMPARE(f.session->shownPictureFile(), f.tmpPicture());
        QCOMPARE(f.view.pictures, QStringList{f.tmpPicture()});
        // The newest file on the simulated card must equal the transfer file byte for byte.
        const QString lastCard = f.camera()->fileNames().last();
        QCOMPARE(fileBytes(f.tmpPicture()), f.camera()->fileBytes(lastCard));
        QCOMPARE(f.session->shownPictureSize(), QSize(640, 480));
        // The overlay is four CRLF-separated lines: exposure, flash, f-number and widest aperture;
        // only their starts are compared.
        const QStringList overlay = f.session->exifText().split("\r\n");
        QCOMPARE(overlay.size(), 4);
        QVERIFY(overlay[0].startsWith("Belichtung: 1/125"));
        QCOMPARE(overlay[1].left(10), QStringLiteral("Blitz:  0 "));
        QVERIFY(overlay[2].startsWith("Blendenzahl: "));
        QVERIFY(overlay[3].startsWith("Max. Blende: "));
        // The overlay text exists as soon as the picture is shown, but the view shows it only
        // after the toggle.
        QVERIFY(!f.view.exifVisible);
        f.session->ToggleExifOverlay();
        QVERIFY(f.view.exifVisible);
        // The store in www holds no JPEG and tmp holds only tmp.jpg, so a release by itself writes
        // nothing to the store.
        QVERIFY(QDir(f.folder.filePath("www")).entryList({"*.jpg"}).isEmpty());
        QVERIFY(QDir(f.folder.filePath("tmp")).entryList(QDir::Files) == QStringList{"tmp.jpg"});
    }

    void pictureActionCanReleaseTheNextPicture()
    {
        // An action of TakeRemotePicture that asks for the next picture gets it as a requested one.
        SessionFixture f;
        ApplicationCore& core = f.start({events::TakeRemotePicture, events::TakePicture});
        f.session->chooseCamera(0);
        int runs = 0;
        // Trace: the first TriggerPicture gives run 1, whose action triggers again (1 < 3); run 2
        // triggers once more; run 3 stops. Three pictures, each raising TakeRemotePicture since
        // each was asked for.
        f.runner.onRun = [&](const ActionRun&) {
            if (++runs < 3)
                core.TriggerPicture();
        };
        core.TriggerPicture();
        QTRY_COMPARE_WITH_TIMEOUT(f.timeline.runs().size(), 3, 15000);
        QCOMPARE(f.timeline.runs(), QStringList(3, "run:TakeRemotePicture"));
        // The release may still be ending after the third run, so its end is awaited before the
        // flags are checked.
        QTRY_VERIFY(!f.session->releaseUnderWay());
        QVERIFY(!core.PicturePending() && !core.PictureRequested());
        QCOMPARE(f.camera()->pictureCount(), 3);
    }

    void clearingThePictureShowsThePlaceholder()
    {
        SessionFixture f;
        ApplicationCore& core = f.start();
        // Before any picture the core reports an empty size.
        QCOMPARE(core.shownImageSize(), QSize());
        // After copyDelivery the placeholder under data/img is expected; ClearImage shows it and
        // gives it a real size, so even the placeholder can be saved.
        f.folder.copyDelivery();
        core.ClearImage();
        QCOMPARE(f.view.pictures.last(), f.folder.filePath("data/img/shutter_hand.jpg"));
        QVERIFY(!core.shownImageSize().isEmpty());
        QVERIFY(core.SaveCurrentImage("placeholder.jpg").ok());
    }

    void pictureFromTheCameraButtonRaisesTakePicture()
    {
        SessionFixture f;
        ApplicationCore& core = f.start({events::TakePicture, events::TakeRemotePicture});
        f.session->chooseCamera(0);
        // A press of the simulated camera's own button is an unrequested picture, so it raises
        // TakePicture, not TakeRemotePicture, and the requested flag stays off.
        f.camera()->pressShutter();
        QTRY_COMPARE_WITH_TIMEOUT(f.timeline.runs(), QStringList{"run:TakePicture"}, 10000);
        QVERIFY(!core.PictureRequested());
        QVERIFY(QFile::exists(f.tmpPicture()));
    }

    void seriesPictureIsStoredUnderTheSeriesName()
    {
        SessionFixture f;
        ApplicationCore& core = f.start({events::TakeSeriesPicture, events::TakeRemotePicture});
        f.session->chooseCamera(0);
        // In series mode the incoming picture is copied to the series file name and raises
        // TakeSeriesPicture; the transfer file is still written, and the copy must match its
        // bytes.
        core.series().SetSeriesMode(true);
        const QString target = f.folder.filePath("series/Serie_1.jpg");
        QDir().mkpath(f.folder.filePath("series"));
        core.SetSeriesFileName(target);
        core.TriggerPicture();
        // TriggerPicture marks the picture pending at once; the flag clears once the picture has
        // been handled.
        QVERIFY(core.PicturePending());
        QTRY_COMPARE_WITH_TIMEOUT(f.timeline.runs(), QStringList{"run:TakeSeriesPicture"}, 10000);
        QVERIFY(!core.PicturePending());
        QCOMPARE(fileBytes(target), fileBytes(f.tmpPicture()));
        QCOMPARE(core.GetSeriesFiles(), QStringList{target});

        // A series folder that cannot be written ends the handling of that picture, but not the wait.
        core.SetSeriesFileName(f.folder.filePath("missing/Serie_2.jpg"));
        core.TriggerPicture();
        QTRY_VERIFY_WITH_TIMEOUT(!core.PicturePending(), 10000);
        QCOMPARE(f.timeline.runs(), QStringList{"run:TakeSeriesPicture"});
        QCOMPARE(core.GetSeriesFiles(), QStringList{target});
        QVERIFY(f.logMessages().last().startsWith("2 Das Bild der Kamera konnte nicht übernommen werden"));
        QVERIFY(f.session->releaseEnabled());
    }

    void rawFilesAreNotShownAndRawPlusJpegShowsTheJpeg_data()
    {
        QTest::addColumn<int>("shots");
        QTest::addColumn<QStringList>("runs");
        // A RAW-only release brings no JPEG and so no run; RAW plus JPEG gives one run, for the
        // JPEG.
        QTest::newRow("RAW only") << int(SimulatedShots::Raw) << QStringList();
        QTest::newRow("RAW and JPEG") << int(SimulatedShots::RawAndJpeg) << QStringList{"run:TakeRemotePicture"};
    }

    void rawFilesAreNotShownAndRawPlusJpegShowsTheJpeg()
    {
        QFETCH(int, shots);
        QFETCH(QStringList, runs);
        SessionFixture f;
        // The shot kind is set on the camera description before start, so the simulator is built
        // with it.
        f.cameras[0].shots = static_cast<SimulatedShots>(shots);
        ApplicationCore& core = f.start({events::TakeRemotePicture, events::TakePicture});
        f.session->chooseCamera(0);
        core.TriggerPicture();
        // The release ends either way: with the JPEG, or quietly a few seconds after a lone RAW file.
        QTRY_VERIFY_WITH_TIMEOUT(!f.session->releaseUnderWay(), 15000);
        QCOMPARE(f.timeline.runs(), runs);
        QVERIFY(!core.PicturePending());
        // The transfer file and the shown picture exist only when a JPEG came.
        QCOMPARE(QFile::exists(f.tmpPicture()), !runs.isEmpty());
        QCOMPARE(f.session->shownPictureFile().isEmpty(), runs.isEmpty());
        // The card keeps every file the shot produced: one RAW, or a RAW and a JPEG.
        QCOMPARE(f.camera()->pictureCount(), shots == int(SimulatedShots::Raw) ? 1 : 2);
        // A lone RAW must not be logged as a failed release.
        QVERIFY(!f.logMessages().contains(kFailed));
    }

    void deleteOptionEmptiesTheCameraAfterThePictureAction()
    {
        SessionFixture f;
        ApplicationCore& core = f.start({events::TakeRemotePicture});
        // Enqueued before the toggle so the yes/no question it asks is answered Yes; with the
        // queue empty the prompter answers No, as other tests here rely on.
        f.prompter.yesNoAnswers.enqueue(true);
        core.ToggleDeleteImages();
        QVERIFY(core.deleteImagesChecked());
        f.session->chooseCamera(0);
        f.camera()->pressShutter();  // a picture that was on the card before
        // The button picture is deleted from the card after handling, even with no action set for
        // TakePicture.
        QTRY_COMPARE_WITH_TIMEOUT(f.camera()->pictureCount(), 0, 10000);
        int onCardDuringAction = -1;
        // The action records how many pictures are on the card; 1 proves the deletion waits until
        // after the picture action.
        f.runner.onRun = [&](const ActionRun&) { onCardDuringAction = f.camera()->pictureCount(); };
        f.session->releaseShutter();
        QTRY_COMPARE_WITH_TIMEOUT(f.timeline.runs(), QStringList{"run:TakeRemotePicture"}, 10000);
        QCOMPARE(onCardDuringAction, 1);
        QTRY_COMPARE_WITH_TIMEOUT(f.camera()->pictureCount(), 0, 10000);
        // One deletion message per picture: the button picture and the released one.
        QCOMPARE(f.logMessages().count("0 Bilder werden gelöscht"), 2);

        // Without a camera the deletion is refused with an error for the caller.
        f.session->chooseCamera(-1);
        QVERIFY(!core.DeleteCameraItems().ok());
    }

    void failedReleaseIsLoggedAndTheNextPictureCountsAsRequested()
    {
        SessionFixture f;
        ApplicationCore& core = f.start({events::TakeRemotePicture, events::TakePicture});
        f.session->chooseCamera(0);
        // Only the next release fails; later ones succeed.
        f.camera()->failNextReleases(1);
        core.TriggerPicture();
        // The failure is logged asynchronously, so poll for the kFailed line.
        QTRY_VERIFY_WITH_TIMEOUT(f.logMessages().contains(kFailed), 10000);
        QVERIFY(!core.PicturePending());
        // The request flag stays set after the failure, so the next picture, even one from the
        // camera button, counts as requested and raises TakeRemotePicture below.
        QVERIFY(core.PictureRequested());
        QCOMPARE(f.session->statusText(), QString());
        QVERIFY(f.session->releaseEnabled());
        // A failed release leaves the log book open for further entries.
        QVERIFY(core.logBook().isOpen());
        f.camera()->pressShutter();
        QTRY_COMPARE_WITH_TIMEOUT(f.timeline.runs(), QStringList{"run:TakeRemotePicture"}, 10000);
    }

    void releaseWithoutPictureEndsAtTheTimeLimit()
    {
        SessionFixture f;
        f.cameras[0].captureDelayMs = 60000;  // accepts the release, never delivers in time
        // Settings text sets CaptureTimeout to 1 second, far below the simulator's 60 s delay, so
        // the time limit ends the wait within the 5 s polled below.
        ApplicationCore& core = f.start({events::TakeRemotePicture}, "CaptureTimeout/:/Integer/:/1\r\n");
        f.session->chooseCamera(0);
        core.TriggerPicture();
        QVERIFY(!f.session->releaseEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!core.PicturePending(), 5000);
        QVERIFY(f.logMessages().contains(kFailed));
        // The limit's message names the configured number of seconds, next to the general failure
        // line.
        QVERIFY(f.logMessages().contains("1 Die Kamera hat innerhalb von 1 Sekunden kein Bild geliefert."));
        QVERIFY(f.session->releaseEnabled());
    }

    void camerasComingAndGoing()
    {
        SessionFixture f;
        f.cameras = {smallCamera("Alpha"), smallCamera("Beta")};
        ApplicationCore& core = f.start({events::DeviceConnect, events::DeviceDisconnect});
        f.session->chooseCamera(0);
        QVERIFY(f.session->currentDevice());

        // Attaching raises DeviceConnect and appends Gamma to the list; CurrentDeviceName then
        // reports Gamma while the session stays on Alpha at index 0.
        f.backend->attach(smallCamera("Gamma"));
        QTRY_COMPARE(f.timeline.runs(), QStringList{"run:DeviceConnect"});
        QCOMPARE(core.CurrentDeviceName(), QStringLiteral("Gamma"));
        QCOMPARE(f.session->cameraEntries(), (QStringList{"Alpha", "Beta", "Gamma"}));
        QVERIFY(f.session->currentDevice());  // the session goes on, its camera still shown
        QCOMPARE(f.session->cameraIndex(), 0);

        // Unplugging another camera than the chosen one ends the session all the same.
        f.backend->detach(f.camera(1)->deviceId());
        // After Beta is detached the session has ended: no device, controls off, index -1 and Beta
        // gone from the list.
        QTRY_COMPARE(f.timeline.runs(), (QStringList{"run:DeviceConnect", "run:DeviceDisconnect"}));
        QVERIFY(!f.session->currentDevice());
        QVERIFY(!f.session->releaseEnabled() && !f.session->cameraInfoEnabled());
        QCOMPARE(f.session->cameraEntries(), (QStringList{"Alpha", "Gamma"}));
        QCOMPARE(f.session->cameraIndex(), -1);
        QVERIFY(!f.session->seriesEnabled());

        // The last camera goes: the list shows text 34 and is disabled.
        f.backend->detach(f.camera(0)->deviceId());
        f.backend->detach(f.camera(0)->deviceId());
        QTRY_COMPARE(f.session->cameraEntries(), QStringList{"Keine Kamera gefunden"});
        QVERIFY(!f.session->cameraListEnabled());
    }

    void twoCamerasOfOneNameConnectTheLast()
    {
        SessionFixture f;
        f.cameras = {smallCamera("Twin"), smallCamera("Twin")};
        f.start();
        // Both cameras are listed under the same name.
        QCOMPARE(f.session->cameraEntries(), (QStringList{"Twin", "Twin"}));
        f.session->chooseCamera(0);
        // Choosing entry 0 connects the second Twin: a name shared by two cameras resolves to the
        // last one.
        QCOMPARE(f.session->currentDevice()->DeviceID(), f.camera(1)->deviceId());
        // A name differing in letter case selects nothing.
        f.session->SelectDeviceByName("twin");
        // The session keeps the camera it had.
        QCOMPARE(f.session->currentDevice()->DeviceID(), f.camera(1)->deviceId());
    }

    void cameraWithoutTakePictureCannotBeReleased()
    {
        SessionFixture f;
        // A camera without the take-picture command can be connected and inspected but not
        // released.
        f.cameras[0].canCapture = false;
        ApplicationCore& core = f.start({events::RequestPicture});
        // Selecting by the exact listed name connects the camera, as the enabled info shows.
        f.session->SelectDeviceByName("Shutterhand Simulator");
        QVERIFY(f.session->cameraInfoEnabled());
        QVERIFY(!f.session->releaseEnabled());
        // TriggerPicture on such a camera neither marks a picture pending nor raises
        // RequestPicture.
        core.TriggerPicture();
        QVERIFY(!core.PicturePending());
        QVERIFY(f.timeline.runs().isEmpty());
    }

    void claimedCameraIsReleasedWhenTheUserAgrees()
    {
        SessionFixture f;
        f.start();
        // The camera reports being held by gvfsd-gphoto2; connecting asks the user first, with
        // that name in the question.
        f.camera()->setClaimedBy("gvfsd-gphoto2");
        f.session->chooseCamera(0);  // the question is answered No
        QVERIFY(!f.session->currentDevice());
        QCOMPARE(f.prompter.questions.size(), 1);
        QVERIFY(f.prompter.questions[0].text.contains("gvfsd-gphoto2"));
        // Declining logs the connection error and leaves no device.
        QVERIFY(f.logMessages().contains("2 Fehler beim Verbinden zur Kamera"));
        // With Yes queued, choosing again frees the camera and connects it.
        f.prompter.yesNoAnswers.enqueue(true);
        f.session->chooseCamera(0);
        QVERIFY(f.session->currentDevice());
    }

    void languageSwitchRelabelsTheEmptyList()
    {
        SessionFixture f;
        f.cameras.clear();
        ApplicationCore& core = f.start();
        QCOMPARE(f.session->cameraEntries(), QStringList{"Keine Kamera gefunden"});
        QVERIFY(!f.session->cameraListEnabled());
        // Selecting the choice with code en relabels the empty list at once, in the session and in
        // the view.
        const auto languages = core.languageChoices();
        for (const LanguageChoice& choice : languages) {
            if (choice.code == QLatin1String("en"))
                core.SelectLanguage(choice);
        }
        QCOMPARE(f.session->cameraEntries(), QStringList{"No camera found"});
        QCOMPARE(f.view.entries, QStringList{"No camera found"});
    }

    void pollTickShowsBatteryAndIsoOfTheChosenCamera()
    {
        SessionFixture f;
        ApplicationCore& core = f.start();
        // A camera that is only listed gives default marks on a tick.
        core.PollTick();
        QCOMPARE(core.pollMarks(), PollMarks{});  // listed but not chosen
        f.session->chooseCamera(0);
        // With a chosen camera the tick reads ISO and battery: the simulator reports ISO 400 and
        // full battery, shown as icon 0 with a German hint.
        core.PollTick();
        QVERIFY(core.pollMarks().iso);
        QCOMPARE(core.pollMarks().isoText, QStringLiteral("ISO 400"));
        QVERIFY(core.pollMarks().battery);
        QCOMPARE(core.pollMarks().batteryIcon, 0);
        QCOMPARE(core.pollMarks().batteryHint, QStringLiteral("100% Batterieleistung verfügbar"));
        // Once the device is gone the tick gives default marks again.
        f.backend->detach(f.camera()->deviceId());
        QTRY_VERIFY(!f.session->currentDevice());
        core.PollTick();
        QCOMPARE(core.pollMarks(), PollMarks{});
    }

    void storingTheShownPicture()
    {
        SessionFixture f;
        ApplicationCore& core = f.start({events::CreateThumbnail});
        QVERIFY(!core.SaveCurrentImage("nothing.jpg").ok());  // no picture yet
        f.session->chooseCamera(0);
        f.camera()->pressShutter();
        QTRY_VERIFY_WITH_TIMEOUT(!f.session->shownPictureFile().isEmpty(), 10000);
        const QByteArray picture = fileBytes(f.tmpPicture());
        const QString images = f.folder.filePath("www/");

        // Automatic names count up; a bare name goes into the store, its thumbnail beside it.
        for (int i = 0; i < 3; ++i) {
            // PictureCounter starts at 1 here, so the loop saves 1_, 2_ and 3_Image.jpg and ends
            // at 4; SaveCurrentImage itself does not advance the counter.
            const QString name = QString::number(core.PictureCounter()) + "_Image.jpg";
            QVERIFY(core.SaveCurrentImage(name).ok());
            core.IncPictureCounter();
        }
        QCOMPARE(core.PictureCounter(), quint16(4));
        for (const char* name : {"1_Image.jpg", "2_Image.jpg", "3_Image.jpg"})
            QCOMPARE(fileBytes(images + name), picture);
        // Each bare name gets a _thumb file beside it in www, made through the CreateThumbnail
        // event, which runs once per save.
        QVERIFY(QFile::exists(images + "3_Image_thumb.jpg"));
        // LastSavedFileName holds the full store path, not the bare name.
        QCOMPARE(core.LastSavedFileName(), images + "3_Image.jpg");
        QCOMPARE(f.timeline.runs().count("run:CreateThumbnail"), 3);

        // A name with a folder goes where it says; an existing thumbnail is made anew.
        const QString elsewhere = f.folder.filePath("data/elsewhere.jpg");
        // A path with a folder is used as given, and the thumbnail goes into that folder.
        QVERIFY(core.SaveCurrentImage(elsewhere).ok());
        QCOMPARE(fileBytes(elsewhere), picture);
        QCOMPARE(core.LastSavedFileName(), elsewhere);
        QVERIFY(QFile::exists(f.folder.filePath("data/elsewhere_thumb.jpg")));

        // An empty name asks; cancelled, nothing is stored and no thumbnail made.
        f.timeline.entries.clear();
        // A name of only spaces counts as empty; with no path queued the question is cancelled,
        // which still returns ok but stores nothing and leaves LastSavedFileName empty.
        QVERIFY(core.SaveCurrentImage(" ").ok());
        QCOMPARE(core.LastSavedFileName(), QString());
        QVERIFY(f.timeline.runs().isEmpty());
        f.prompter.pathAnswers.enqueue(f.folder.filePath("chosen.jpg"));
        // With a path queued the chosen file is written and kept as the last name.
        QVERIFY(core.SaveCurrentImage({}).ok());
        QCOMPARE(core.LastSavedFileName(), f.folder.filePath("chosen.jpg"));
        QCOMPARE(fileBytes(f.folder.filePath("chosen.jpg")), picture);

        // A file that cannot be written is an error for the caller.
        QVERIFY(!core.SaveCurrentImage(f.folder.filePath("missing/x.jpg")).ok());
        // A failed save leaves LastSavedFileName empty too.
        QCOMPARE(core.LastSavedFileName(), QString());

        // "Bild speichern unter..." writes the picture alone: no thumbnail, no event, no name kept.
        f.prompter.pathAnswers.enqueue(f.folder.filePath("copy.jpg"));
        // SaveShownPictureAs asks for its path through the same prompter.
        f.session->SaveShownPictureAs();
        QCOMPARE(fileBytes(f.folder.filePath("copy.jpg")), picture);
        QVERIFY(!QFile::exists(f.folder.filePath("copy_thumb.jpg")));
    }

    void clearingTheImageStore()
    {
        SessionFixture f;
        ApplicationCore& core = f.start();
        // Pictures, a thumbnail and a text file in www, plus a picture in a subfolder; clearing
        // must remove only the top-level pictures.
        for (const char* name :
             {"www/1_Image.jpg", "www/1_Image_thumb.jpg", "www/DSC_0001.JPG", "www/notes.txt", "www/sub/kept.jpg"})
            f.folder.writeFile(name, "x");
        // Six increments take the counter from 1 to 7.
        for (int i = 1; i < 7; ++i)
            f.session->IncPictureCounter();
        f.session->AskClearImageStore();  // answered No
        // QDir::Files leaves out the subfolder, so all four top-level files remain after No.
        QCOMPARE(QDir(f.folder.filePath("www")).entryList(QDir::Files).size(), 4);
        QCOMPARE(core.PictureCounter(), quint16(7));
        f.prompter.yesNoAnswers.enqueue(true);
        f.session->AskClearImageStore();
        // After Yes the .jpg and .JPG files and the thumbnail are gone, notes.txt stays, the
        // subfolder is not entered and the counter returns to 1.
        QCOMPARE(QDir(f.folder.filePath("www")).entryList(QDir::Files), QStringList{"notes.txt"});
        QVERIFY(QFile::exists(f.folder.filePath("www/sub/kept.jpg")));
        QCOMPARE(core.PictureCounter(), quint16(1));
        QVERIFY(f.logMessages().contains("0 Bilder aus dem Bildbuffer werden gelöscht..."));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(CameraSessionTest)
#include "test_camera_session.moc"

// The camera in the main window (offscreen): choosing a camera, releasing with the button, the
// letterboxed picture, its context menu and the overlay's colours, and the camera properties dialog.

#include "app/widgets/main_window.h"
#include "camera/device/device_ids.h"
#include "camera/widgets/camera_properties_dialog.h"
#include "camera/widgets/picture_loader.h"
#include "camera/widgets/setting_editor.h"
#include "imaging/jpeg_encoder.h"
#include "session_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

using namespace shutterhand;
using namespace shutterhand::test;

namespace {

// Adds to SessionFixture a main window built over its own core, device manager and camera session,
// plus helpers that find the window's named widgets and actions and pick a camera as a user would.
struct WindowFixture : SessionFixture {
    std::unique_ptr<MainWindow> window;

    // Each call writes the language files and a variable file whose only fixed entry is the Images
    // directory, with `extraVars` appended so a test can add settings such as LiveViewPause. The
    // camera service is set on the core before the window is created. A failed start-up, or a
    // window that never becomes exposed, aborts the whole run with qFatal rather than failing one
    // test.
    MainWindow& open(const QByteArray& extraVars = {})
    {
        writeLanguageFiles(folder);
        writeVarDat(folder, "Images/:/Directory/:/%WORKDIR%www/\r\n" + extraVars);
        core = std::make_unique<ApplicationCore>(folder.path(), prompter, desktop);
        core->setActionRunner(&runner);
        manager = std::make_unique<DeviceManager>(
            [this](const DeviceServiceSettings&) {
                auto simulated = std::make_unique<SimulatedBackend>(false);
                for (const SimulatedCameraOptions& options : cameras)
                    simulated->attach(options);
                // The raw pointer is taken before ownership moves into the vector, so tests can
                // steer the simulated cameras through `backend` while the manager owns them.
                backend = simulated.get();
                std::vector<std::unique_ptr<DeviceBackend>> backends;
                backends.push_back(std::move(simulated));
                return backends;
            },
            quickDeviceTimings());
        session = std::make_unique<CameraSession>(*core, *manager);
        core->setCameraService(session.get());
        window = std::make_unique<MainWindow>(*core, prompter);
        if (!window->startUp())
            qFatal("start-up failed");
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qFatal("window not shown");
        return *window;
    }

    // The window is closed here, before any member is destroyed, so it closes while the core,
    // manager and session it was built on still exist.
    ~WindowFixture()
    {
        if (window)
            window->close();
    }

    // Looks up by objectName among all of the window's descendants, which also finds QActions; a
    // missing name aborts the run, so callers use the result without a null check.
    template <typename T> T* child(const char* name) const
    {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no child %s", name);
        return found;
    }

    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice, so
    // the signal is emitted by hand to run the window's reaction to picking a camera.
    void chooseCamera(int index)
    {
        auto* list = child<QComboBox>("ComboBoxCameras");
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
};

// The log lines of a kind that contain `text`.
int logLines(const ApplicationCore& core, LogKind kind, const QString& text)
{
    // Returns 0 for an empty log book; a line counts once however often `text` occurs in it.
    int found = 0;
    for (const LogEntry& entry : core.logBook().entries())
        found += entry.kind == kind && entry.message.contains(text) ? 1 : 0;
    return found;
}

QString writeJpeg(const QString& path, int width, int height)
{
    // Every pixel gets the same colour, so after JPEG loss and scaling the centre pixel can still
    // be checked for red; the path is returned so the call can sit inside another.
    imaging::RgbImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = image.row(y) + x * 3;
            pixel[0] = 200;  // a reddish picture
            pixel[1] = 40;
            pixel[2] = 40;
        }
    const auto bytes = imaging::EncodeJpeg(image, 90);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(reinterpret_cast<const char*>(bytes.value().data()), static_cast<qint64>(bytes.value().size()));
    return path;
}

// Runs `check` on the next modal dialog once it is shown, then closes it.
void onNextDialog(const std::function<void(QWidget*)>& check)
{
    // A zero-delay single shot runs once control is back in an event loop, which here is the modal
    // dialog's own loop started by the click that follows. QTRY_VERIFY waits for the dialog to
    // become the active modal widget, and closing it ends that loop so the click returns. Call
    // this before the click that opens the dialog.
    QTimer::singleShot(0, [check] {
        QTRY_VERIFY(QApplication::activeModalWidget());
        QWidget* dialog = QApplication::activeModalWidget();
        check(dialog);
        dialog->close();
    });
}

}  // namespace

class CameraWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Walks the window from start-up with no camera chosen, through choosing the simulated camera
    // and releasing, to the overlay's colours and the properties dialog opened from the info
    // button.
    void releaseFromTheWindowShowsTheLetterboxedPicture()
    {
        WindowFixture f;
        f.open();
        auto* release = f.child<QPushButton>("ButtonRelease");
        auto* info = f.child<QPushButton>("ButtonCameraInfo");
        auto* list = f.child<QComboBox>("ComboBoxCameras");
        // Before a choice the list is empty but usable, and release cannot be pressed.
        QCOMPARE(list->currentText(), QString());
        QVERIFY(list->isEnabled());
        QVERIFY(!release->isEnabled());
        f.chooseCamera(0);
        QCOMPARE(list->currentText(), QStringLiteral("Shutterhand Simulator"));
        QVERIFY(release->isEnabled() && info->isEnabled());
        // "Serienaufnahme..." follows the chosen camera only where there is a series window to open.
        auto* series = f.child<QAction>("ActionSerienaufnahme");
        QVERIFY(!series->isEnabled());
        int seriesOpened = 0;
        // The series action is enabled only once a camera is chosen and a series window callback
        // is set; triggering it runs that callback exactly once.
        f.window->setSeriesWindow([&seriesOpened] { ++seriesOpened; });
        QVERIFY(series->isEnabled());
        series->trigger();
        QCOMPARE(seriesOpened, 1);
        QVERIFY(!f.child<QAction>("ActionFtpPush")->isEnabled());  // no push in this program yet
        QVERIFY(f.child<QAction>("ActionBildspeicherLoeschen")->isEnabled());
        QVERIFY(!f.child<QAction>("ActionSaveAs")->isEnabled());

        // The click disables release at once, and release is enabled again only when the picture
        // has arrived, so waiting for it (up to 10 s) waits for the picture.
        QTest::mouseClick(release, Qt::LeftButton);
        QVERIFY(!release->isEnabled());  // until the picture is here
        auto* picture = f.child<QLabel>("ImagePicture");
        QTRY_VERIFY_WITH_TIMEOUT(release->isEnabled(), 10000);
        // 640 × 480 in a frame of 389 × 295: the whole width, the height to scale.
        QCOMPARE(picture->size(), QSize(389, 295));
        // Width sets the scale because 640/480 is wider than 389/295: 480 × 389 / 640 = 291.75,
        // shown as 292, while the label keeps the full 295-high frame.
        QCOMPARE(picture->pixmap().size(), QSize(389, 292));
        QCOMPARE(f.child<QLabel>("Statusbar")->text(), QString());
        QVERIFY(f.child<QAction>("ActionSaveAs")->isEnabled());

        // The overlay stays hidden until ActionShowExif. Its four lines start red;
        // ActionHellesBild switches them to black and ActionDunklesBild to white, and checking the
        // latter unchecks the former.
        auto* overlay = f.child<QLabel>("LabelExif");
        QVERIFY(!overlay->isVisible());
        f.child<QAction>("ActionShowExif")->trigger();
        QVERIFY(overlay->isVisible());
        QCOMPARE(overlay->text().split('\n').size(), 4);
        QVERIFY(overlay->styleSheet().contains("red"));
        f.child<QAction>("ActionHellesBild")->trigger();
        QVERIFY(overlay->styleSheet().contains("black"));
        QVERIFY(f.child<QAction>("ActionHellesBild")->isChecked());
        f.child<QAction>("ActionDunklesBild")->trigger();
        QVERIFY(overlay->styleSheet().contains("white"));
        QVERIFY(!f.child<QAction>("ActionHellesBild")->isChecked());

        // Registered before the click, because the click does not return until the modal
        // properties dialog is closed; the check reads the first property row and the first
        // command's identifier.
        onNextDialog([](QWidget* dialog) {
            auto* properties = dialog->findChild<QTreeWidget*>("ListViewProperties");
            QVERIFY(properties);
            QCOMPARE(properties->topLevelItem(0)->text(0), QStringLiteral("Name"));
            QCOMPARE(properties->topLevelItem(0)->text(1), QStringLiteral("Shutterhand Simulator"));
            QCOMPARE(dialog->findChild<QTreeWidget*>("ListViewCommands")->topLevelItem(0)->text(1),
                     wia::CommandTakePicture);
        });
        QTest::mouseClick(info, Qt::LeftButton);
    }

    // Runs live view on the chosen camera, interrupts it with a release and stops it from the menu
    // entry. It then has live view ended by a refusing camera and by an unplugged one, counting
    // the log notices of each.
    void liveViewRunsPausesForAReleaseAndStops()
    {
        WindowFixture f;
        f.open("LiveViewPause/:/Integer/:/3\r\n");  // long enough to see the pause on a loaded machine
        // Toggled only when closed, since a second toggle would close the log window again.
        if (!f.core->logBook().isOpen())
            f.core->ToggleLogWindow();
        auto* button = f.child<QPushButton>("ButtonLiveView");
        auto* entry = f.child<QAction>("ActionLiveView");
        auto* picture = f.child<QLabel>("ImagePicture");
        QVERIFY(!button->isEnabled() && !entry->isEnabled());  // no camera yet
        f.chooseCamera(0);
        QVERIFY(button->isEnabled() && entry->isEnabled());
        // A reference, so each later read sees the running count of frames shown.
        const LiveViewStats& stats = f.session->liveView().stats();

        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(button->isChecked() && entry->isChecked());
        // Waits for five shown frames; each 640 × 424 frame scales by 389/640 to a height of 424 ×
        // 389 / 640 = 257.7, so the picture becomes 389 × 258.
        QTRY_VERIFY_WITH_TIMEOUT(stats.shown >= 5, 5000);
        // 640 × 424 frames letterboxed into the frame of 389 × 295.
        QCOMPARE(picture->pixmap().size(), QSize(389, 258));

        // A release pauses live view; its picture (640 × 480) stays for the pause, then frames follow.
        auto* release = f.child<QPushButton>("ButtonRelease");
        // paused() is already true when the click returns, and the released picture then replaces
        // the live frames.
        QTest::mouseClick(release, Qt::LeftButton);
        QVERIFY(f.session->liveView().paused());
        QTRY_VERIFY_WITH_TIMEOUT(release->isEnabled(), 10000);
        QCOMPARE(picture->pixmap().size(), QSize(389, 292));
        // No frame may be shown for half a second after the picture arrives, so the pause set by
        // LiveViewPause must outlast this wait.
        const quint64 beforePause = stats.shown;
        QTest::qWait(500);
        QCOMPARE(stats.shown, beforePause);
        QCOMPARE(picture->pixmap().size(), QSize(389, 292));
        QVERIFY(button->isChecked());
        // Once the pause ends, three new frames within 10 s show that live view has resumed, with
        // its button still checked and the 258-high frames back.
        QTRY_VERIFY_WITH_TIMEOUT(stats.shown >= beforePause + 3, 10000);
        QVERIFY(!f.session->liveView().paused());
        QCOMPARE(picture->pixmap().size(), QSize(389, 258));

        // Switched off from the picture's menu: the picture comes back and no frame follows.
        entry->trigger();
        // The entry and the button reflect one state, and stopping puts back the released picture,
        // 292 high, rather than the last frame.
        QVERIFY(!button->isChecked() && !entry->isChecked());
        QCOMPARE(picture->pixmap().size(), QSize(389, 292));
        const quint64 afterStop = stats.shown;
        QTest::qWait(300);
        QCOMPARE(stats.shown, afterStop);
        // A deliberate stop writes no notice that live view ended.
        QCOMPARE(logLines(*f.core, LogKind::Notice, "Live-Ansicht wurde beendet"), 0);

        // A camera that refuses live view ends it with a log line; the entry stays usable.
        const auto camera = f.backend->cameras().first();
        camera->refuseLiveView(true);
        QTest::mouseClick(button, Qt::LeftButton);
        // Live view is started, refused by the camera and unchecked again within 5 s, with exactly
        // one refusal notice, while the button stays enabled for another try.
        QTRY_VERIFY_WITH_TIMEOUT(!button->isChecked(), 5000);
        QCOMPARE(logLines(*f.core, LogKind::Notice, "verweigert die Live-Ansicht"), 1);
        QVERIFY(button->isEnabled());

        // Unplugged during live view: it ends with a log line, and the controls are disabled.
        camera->refuseLiveView(false);
        QTest::mouseClick(button, Qt::LeftButton);
        // Two new frames make sure live view really runs before the camera is unplugged.
        QTRY_VERIFY_WITH_TIMEOUT(stats.shown >= afterStop + 2, 5000);
        camera->unplug();
        QTRY_VERIFY_WITH_TIMEOUT(!button->isChecked() && !button->isEnabled(), 10000);
        // The manual stop left this count at zero, so both matching notices come from the refused
        // start and the unplug; after the unplug the menu entry is disabled as well as the button.
        QCOMPARE(logLines(*f.core, LogKind::Notice, "Live-Ansicht wurde beendet"), 2);
        QVERIFY(!entry->isEnabled());
    }

    void cameraWithoutLiveViewLeavesItsControlsDisabled()
    {
        WindowFixture f;
        // Changed before open() because the backend factory reads the camera options only when the
        // manager builds it; release still works, but both live view controls stay off.
        f.cameras.first().liveView = false;
        f.open();
        f.chooseCamera(0);
        QVERIFY(f.child<QPushButton>("ButtonRelease")->isEnabled());
        QVERIFY(!f.child<QPushButton>("ButtonLiveView")->isEnabled());
        QVERIFY(!f.child<QAction>("ActionLiveView")->isEnabled());
    }

    void propertiesDialogListsRowsInOrderWithReadOnlyMarks()
    {
        // Each caption becomes T followed by its text id, so the assertions see which id every
        // title, tab, header and button uses without any language files.
        const auto text = [](int id) { return QStringLiteral("T%1").arg(id); };
        CameraInfo info;
        // Three properties of which only the second is writable, so the icon check below sees both
        // cases.
        info.properties = {{"Name", "Cam", true}, {"iso", "400", false}, {"Battery Status", "80", true}};
        info.events = {{"Item Created", wia::EventItemCreated, false}};
        info.commands = {{"Take Picture", wia::CommandTakePicture, false}};
        CameraPropertiesDialog dialog(text, info);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("T37"));
        // The dialog has a fixed size of 320 × 377 and property columns of 100 and 175 pixels.
        QCOMPARE(dialog.size(), QSize(320, 377));
        auto* pages = dialog.findChild<QTabWidget*>();
        QCOMPARE(pages->tabText(0), QStringLiteral("T38"));
        QCOMPARE(pages->tabText(2), QStringLiteral("T40"));
        QTreeWidget* properties = dialog.propertiesList();
        QCOMPARE(properties->headerItem()->text(0), QStringLiteral("T41"));
        QCOMPARE(properties->headerItem()->text(1), QStringLiteral("T42"));
        QCOMPARE(properties->columnWidth(0), 100);
        QCOMPARE(properties->columnWidth(1), 175);
        QCOMPARE(properties->topLevelItemCount(), 3);
        // Rows keep the order of info.properties, and a row has an icon exactly when its property
        // is read-only.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(properties->topLevelItem(i)->text(0), info.properties[i].name);
            QCOMPARE(!properties->topLevelItem(i)->icon(0).isNull(), info.properties[i].readOnly);
        }
        QCOMPARE(dialog.eventsList()->headerItem()->text(0), QStringLiteral("T43"));
        QCOMPARE(dialog.eventsList()->topLevelItem(0)->text(1), wia::EventItemCreated);
        QCOMPARE(dialog.commandsList()->headerItem()->text(0), QStringLiteral("T45"));
        QCOMPARE(dialog.findChild<QPushButton*>()->text(), QStringLiteral("T46"));

        // An empty CameraInfo gives three empty lists.
        CameraPropertiesDialog empty(text, CameraInfo{});
        QCOMPARE(empty.propertiesList()->topLevelItemCount(), 0);
        QCOMPARE(empty.eventsList()->topLevelItemCount(), 0);
        QCOMPARE(empty.commandsList()->topLevelItemCount(), 0);
    }

    // Opens the properties dialog for the simulated camera and drives one editor of each kind. It
    // checks what reaches the camera, how a refusal is reported and undone, that a refresh keeps
    // unsent typing, and that closing waits for a pending answer.
    void propertiesDialogChangesSettingsWithFittingEditors()
    {
        WindowFixture f;
        f.open();
        f.chooseCamera(0);
        const auto camera = f.backend->cameras()[0];
        bool checked = false;
        onNextDialog([&](QWidget* shown) {
            auto* dialog = qobject_cast<CameraPropertiesDialog*>(shown);
            QVERIFY(dialog);
            // Read-only properties keep their mark and get no editor.
            QVERIFY(!dialog->settingEditor(wia::PropertyName));
            QVERIFY(!dialog->settingEditor(wia::PropertyBatteryStatus));
            SettingEditor* iso = dialog->settingEditor(wia::PropertyExposureIndex);
            QVERIFY(iso && iso->kind() == SettingKind::Choice);
            auto* isoBox = qobject_cast<QComboBox*>(iso->input());
            QVERIFY(isoBox);
            // The simulated ISO setting offers seven values and starts at 400; exposure
            // compensation is a spin box from -3 to 3, and auto focus is a check box that starts
            // checked.
            QCOMPARE(isoBox->count(), 7);
            QCOMPARE(isoBox->currentText(), QStringLiteral("400"));
            auto* compensation = qobject_cast<QDoubleSpinBox*>(dialog->settingEditor("Exposure Compensation")->input());
            QVERIFY(compensation);
            QCOMPARE(compensation->minimum(), -3.0);
            QCOMPARE(compensation->maximum(), 3.0);
            auto* focus = qobject_cast<QCheckBox*>(dialog->settingEditor("Auto Focus")->input());
            QVERIFY(focus && focus->isChecked());
            auto* artist = qobject_cast<QLineEdit*>(dialog->settingEditor("Artist")->input());
            QVERIFY(artist);

            // A choice goes to the camera without waiting for it: the editor waits, the dialog does not.
            isoBox->setCurrentText(QStringLiteral("1600"));
            // Emitted by hand because setCurrentText does not send activated, the signal a user's
            // pick sends; right afterwards the editor is disabled and waiting while the dialog
            // stays usable.
            emit isoBox->activated(isoBox->currentIndex());
            QVERIFY(iso->waiting() && !iso->isEnabled());
            QTRY_VERIFY(!iso->waiting());
            QCOMPARE(camera->settingValue("iso"), QStringLiteral("1600"));
            // Once the answer arrives, the camera holds 1600 and the properties list row shows it
            // too.
            QCOMPARE(dialog->propertiesList()->topLevelItem(4)->text(1), QStringLiteral("1600"));

            // A refused value: a German message naming setting and value, and the camera's value again.
            camera->refuseSettings(1);
            // With the camera set to refuse one change, the message reaches the prompter naming
            // the value and the setting's shown name, and the box goes back to the camera's 1600
            // and is enabled again.
            isoBox->setCurrentText(QStringLiteral("3200"));
            emit isoBox->activated(isoBox->currentIndex());
            QTRY_COMPARE(f.prompter.messages.size(), 1);
            const QString message = f.prompter.messages.first().text;
            QVERIFY2(message.contains("„3200“") && message.contains("„Exposure Index“")
                         && message.contains("nicht übernommen"),
                     qPrintable(message));
            QCOMPARE(isoBox->currentText(), QStringLiteral("1600"));
            QVERIFY(iso->isEnabled());
            QCOMPARE(camera->settingValue("iso"), QStringLiteral("1600"));

            // The other kinds of editor.
            focus->click();
            // Unchecking auto focus stores 0 on the camera; the spin box then sends its value as
            // -1.
            QTRY_COMPARE(camera->settingValue("autofocus"), QStringLiteral("0"));
            compensation->setValue(-1);
            QTRY_COMPARE(camera->settingValue("Exposure Compensation"), QStringLiteral("-1"));
            // Enter in the text field sets the text and leaves the dialog open.
            artist->setText(QStringLiteral("Ana"));
            // The key event goes straight to the line edit, so the text is sent on Return without
            // the dialog closing; no second message follows.
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(artist, &enter);
            QTRY_VERIFY(!dialog->settingEditor("Artist")->waiting());
            QCOMPARE(camera->settingValue("Artist"), QStringLiteral("Ana"));
            QVERIFY(dialog->isVisible());
            QCOMPARE(f.prompter.messages.size(), 1);
            // A fresh read of the camera (the poll timer's) does not undo what the user is typing.
            artist->setText(QStringLiteral("Ber"));
            // The spy is made before the refresh so the wait sees its propertiesChanged;
            // afterwards "Ber", which was never sent, must still be in the field.
            QSignalSpy refreshed(f.session->currentDevice(), &Device::propertiesChanged);
            f.session->currentDevice()->RefreshProperties();
            QVERIFY(refreshed.wait(3000));
            QCOMPARE(artist->text(), QStringLiteral("Ber"));

            // Closing while the camera answers waits for the answer, so that a refusal is still told.
            camera->refuseSettings(1);
            isoBox->setCurrentText(QStringLiteral("800"));
            emit isoBox->activated(isoBox->currentIndex());
            // done() does not close the dialog while the refused change is pending; it closes once
            // the answer has come, and that refusal is the second message.
            dialog->done(QDialog::Accepted);
            QVERIFY(dialog->isVisible());
            QTRY_VERIFY(!dialog->isVisible());
            QCOMPARE(f.prompter.messages.size(), 2);
            // Set last because a failing QVERIFY or QCOMPARE returns from this lambda early, which
            // leaves `checked` false for the check after the click.
            checked = true;
        });
        QTest::mouseClick(f.child<QPushButton>("ButtonCameraInfo"), Qt::LeftButton);
        QVERIFY(checked);
    }

    void picturesFitTheirFrame_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("shown");
        // Worked rows for the 389 × 295 frame: 2000 × 389 / 3000 = 259.3 gives 259; portrait is
        // height-bound, and 2000 × 295 / 3000 = 196.7 gives 197; 200 × 100 is enlarged by 389/200
        // to 194.5, shown as 195; the strip's 10 × 389 / 8000 = 0.49 still gives one pixel.
        QTest::newRow("landscape") << QSize(3000, 2000) << QSize(389, 259);
        QTest::newRow("portrait") << QSize(2000, 3000) << QSize(197, 295);
        QTest::newRow("small, enlarged") << QSize(200, 100) << QSize(389, 195);
        QTest::newRow("thin strip") << QSize(8000, 10) << QSize(389, 1);
    }

    void picturesFitTheirFrame()
    {
        // The same expected size is checked twice: once for the computation alone and once for a
        // JPEG of that size loaded for the frame.
        QFETCH(QSize, picture);
        QFETCH(QSize, shown);
        QCOMPARE(FitIntoFrame(picture, QSize(389, 295)), shown);
        QTemporaryDir dir;
        const QImage loaded
            = LoadPictureForFrame(writeJpeg(dir.filePath("p.jpg"), picture.width(), picture.height()), QSize(389, 295));
        QCOMPARE(loaded.size(), shown);
        // The centre pixel must still be strongly red after encoding and scaling, with loose
        // limits to allow for JPEG loss.
        const QColor centre = loaded.pixelColor(shown.width() / 2, shown.height() / 2);
        QVERIFY(centre.red() > 150 && centre.green() < 90);
    }
};

// QTEST_MAIN creates a QApplication, which the widgets need; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(CameraWindowTest)
#include "test_camera_window.moc"

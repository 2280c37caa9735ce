// The connected camera's settings and the shown picture's brightness as actions see them, on the
// camera session with the simulated camera: every failure is raised into the script and ends its run
// with a German message in the log.

#include "actions/photo_event.h"
#include "actions/script/script_action_runner.h"
#include "camera/session_fixture.h"
#include "imaging/jpeg_decoder.h"
#include "imaging/jpeg_encoder.h"

#include <QtTest>

using namespace shutterhand;
using namespace shutterhand::test;

namespace {

const QString kPrefix = QStringLiteral("Fehler beim ausführen des Scripts: Exception: ");

struct CameraScriptFixture : SessionFixture {
    std::unique_ptr<ScriptActionRunner> scripts;

    ApplicationCore& startScripts(const QByteArray& extraVars = {})
    {
        ApplicationCore& started = start({}, extraVars);
        scripts = std::make_unique<ScriptActionRunner>(started);
        started.setActionRunner(scripts.get());
        return started;
    }

    void connectCamera()
    {
        session->chooseCamera(0);
        QTRY_VERIFY_WITH_TIMEOUT(session->connectedCamera(), 10000);
    }

    void fire(const QString& code) { core->dispatcher().RunEventCode(code); }

    QStringList shown() const
    {
        QStringList texts;
        for (const ScriptedPrompter::Question& message : prompter.messages)
            texts.append(message.text);
        return texts;
    }

    QStringList logged(LogKind kind) const
    {
        QStringList lines;
        for (const LogEntry& entry : core->logBook().entries()) {
            if (entry.kind == kind)
                lines.append(entry.message);
        }
        return lines;
    }
};

// The oracle for Image.Brightness: the whole picture decoded at full size, weighed as JPEG weighs Y.
int fullSizeLuminance(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -2;
    const QByteArray bytes = file.readAll();
    const auto decoded = imaging::DecodeJpeg(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())));
    if (!decoded)
        return -2;
    double sum = 0;
    const std::vector<std::uint8_t>& pixels = decoded.value().pixels;
    for (std::size_t i = 0; i < pixels.size(); i += 3)
        sum += 0.299 * pixels[i] + 0.587 * pixels[i + 1] + 0.114 * pixels[i + 2];
    return qRound(sum / static_cast<double>(pixels.size() / 3));
}

// A uniform grey picture, whose mean luminance is `level`.
QByteArray greyJpeg(int level)
{
    imaging::RgbImage image(64, 48);
    std::fill(image.pixels.begin(), image.pixels.end(), static_cast<std::uint8_t>(level));
    const auto encoded = imaging::EncodeJpeg(image, 95);
    return encoded ? QByteArray(reinterpret_cast<const char*>(encoded.value().data()),
                                static_cast<qsizetype>(encoded.value().size()))
                   : QByteArray();
}

}  // namespace

class ScriptCameraTest : public QObject {
    Q_OBJECT

private slots:
    void settingsThroughTheScriptObjects_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("error");
        const QString noCamera = QStringLiteral("Es ist keine Kamera verbunden.");

        // After each run a second action shows the ISO setting, as the camera reports it then.
        QTest::newRow("set and read back, by either name in any letter case")
            << true
            << "begin Camera.SetProperty('Exposure Index', '800'); ShowMessage(Camera.GetProperty('ISO')); "
               "Camera.SetProperty('SHUTTERSPEED', '1/30'); ShowMessage(Camera.GetProperty('Shutter Speed')); end."
            << QStringList{"800", "1/30", "800"} << QString();
        QTest::newRow("choices of a list, a range, a toggle and a text")
            << true
            << "var l: TStringList; begin l := TStringList.Create; "
               "ShowMessage(Camera.PropertyChoices('iso')); "
               "l.Text := Camera.PropertyChoices('Exposure Compensation'); "
               "ShowMessage(IntToStr(l.Count) + ' ' + l.Strings[0] + ' ' + l.Strings[1] + ' ' + l.Strings[9] + ' ' "
               "+ l.Strings[18]); l.Free; "
               "ShowMessage(Camera.PropertyChoices('autofocus') + '|' + Camera.PropertyChoices('artist') + '|'); end."
            << QStringList{"100\n200\n400\n800\n1600\n3200\n6400", "19 -3 -2.667 0 3", "0\n1||", "400"} << QString();
        QTest::newRow("unknown setting")
            << true
            << "begin ShowMessage(Camera.GetProperty('iso')); Camera.GetProperty('Zoom'); ShowMessage('x'); end."
            << QStringList{"400", "400"} << QStringLiteral("Die Kamera hat keine Einstellung „Zoom“.");
        QTest::newRow("unknown setting to set")
            << true << "begin Camera.SetProperty('Zoom', '2'); end." << QStringList{"400"}
            << QStringLiteral("Die Kamera hat keine Einstellung „Zoom“.");
        QTest::newRow("refused value, the setting stays")
            << true << "begin Camera.SetProperty('iso', '123'); ShowMessage('x'); end." << QStringList{"400"}
            << QStringLiteral("Die Kamera hat den Wert „123“ für die Einstellung „Exposure Index“ nicht übernommen."
                              "\n\nDie Kamera bietet für „Exposure Index“ den Wert „123“ nicht an.");
        QTest::newRow("read-only setting")
            << true << "begin Camera.SetProperty('batterylevel', '100'); end." << QStringList{"400"}
            << QStringLiteral("Die Einstellung „Battery Status“ kann nicht geändert werden.");
        QTest::newRow("no camera to read")
            << false << "begin Camera.GetProperty('iso'); end." << QStringList{} << noCamera;
        QTest::newRow("no camera to set")
            << false << "begin Camera.SetProperty('iso', '800'); end." << QStringList{} << noCamera;
        QTest::newRow("no camera for choices")
            << false << "begin Camera.PropertyChoices('iso'); end." << QStringList{} << noCamera;
    }

    void settingsThroughTheScriptObjects()
    {
        QFETCH(bool, connected);
        QFETCH(QString, code);
        QFETCH(QStringList, shown);
        QFETCH(QString, error);
        CameraScriptFixture f;
        f.startScripts();
        if (connected)
            f.connectCamera();
        f.fire(code);
        if (connected)
            f.fire("begin ShowMessage(Camera.GetProperty('iso')); end.");
        QCOMPARE(f.shown(), shown);
        QCOMPARE(f.logged(LogKind::Error), error.isEmpty() ? QStringList{} : QStringList{kPrefix + error});
        if (connected)  // the camera itself holds what the script read back
            QCOMPARE(f.camera()->settingValue("iso"), shown.last());
    }

    void settingWaitsWithTheEventLoopRunning()
    {
        // A timer due while the action waits for the camera runs inside the wait, so the window stays
        // responsive; the action goes on with the camera's answer.
        CameraScriptFixture f;
        f.startScripts();
        f.connectCamera();
        bool ranInside = false;
        QTimer::singleShot(0, [&] { ranInside = f.shown().isEmpty(); });
        f.fire("begin Camera.SetProperty('f-number', 'f/8'); ShowMessage(Camera.GetProperty('f-number')); end.");
        QVERIFY(ranInside);
        QCOMPARE(f.shown(), QStringList{"f/8"});
    }

    void anotherActionAndAnUnplugDuringTheWait()
    {
        // The camera's worker is held up by a release that hangs, so the setting waits: meanwhile another
        // action runs and reads the camera, then the camera is unplugged, which ends the wait and the run.
        CameraScriptFixture f;
        f.startScripts();
        f.connectCamera();
        f.camera()->setHangOnRelease(true);
        f.core->TriggerPicture();
        QTimer::singleShot(100, [&] { f.fire("begin ShowMessage('dazwischen ' + Camera.GetProperty('iso')); end."); });
        QTimer::singleShot(300, [&] { f.camera()->unplug(); });
        f.fire("begin Camera.SetProperty('iso', '800'); ShowMessage('weiter'); end.");
        QCOMPARE(f.shown(), QStringList{"dazwischen 400"});
        QCOMPARE(
            f.logged(LogKind::Error).filter(kPrefix),
            QStringList{kPrefix
                        + "Die Kamera wurde getrennt, bevor sie die Einstellung „Exposure Index“ übernommen hat."});
    }

    void brightnessOfTheShownPicture()
    {
        CameraScriptFixture f;
        f.startScripts();
        const QString report = "begin ShowMessage(IntToStr(Image.Brightness)); end.";
        f.fire(report);  // no picture yet
        f.connectCamera();
        f.session->releaseShutter();
        QTRY_VERIFY_WITH_TIMEOUT(!f.session->releaseUnderWay() && !f.session->shownPictureFile().isEmpty(), 10000);
        const int picture = fullSizeLuminance(f.tmpPicture());
        QVERIFY(picture > 0);
        f.fire(report);
        // Worked out once per picture: the same picture's file changed behind its back reads the same.
        QFile tmp(f.tmpPicture());
        QVERIFY(tmp.open(QIODevice::WriteOnly) && tmp.write(greyJpeg(0)) > 0);
        tmp.close();
        f.fire(report);

        // The placeholder shown by Image.Clear is measured anew; a placeholder that is no picture gives
        // -1 and a note in the log, and the action goes on.
        f.folder.copyDelivery();
        const int placeholder = fullSizeLuminance(f.folder.filePath("data/img/shutter_hand.jpg"));
        f.fire("begin Image.Clear; ShowMessage(IntToStr(Image.Brightness)); end.");
        f.folder.writeFile("data/img/shutter_hand.jpg", "kein JPEG");
        f.fire("begin Image.Clear; ShowMessage(IntToStr(Image.Brightness)); end.");

        const QStringList shown = f.shown();
        QCOMPARE(shown.size(), 5);
        QCOMPARE(shown[0], QStringLiteral("0"));
        QVERIFY2(std::abs(shown[1].toInt() - picture) <= 1, qPrintable(shown[1] + " " + QString::number(picture)));
        QCOMPARE(shown[2], shown[1]);
        QVERIFY2(std::abs(shown[3].toInt() - placeholder) <= 1,
                 qPrintable(shown[3] + " " + QString::number(placeholder)));
        QCOMPARE(shown[4], QStringLiteral("-1"));
        QCOMPARE(f.logged(LogKind::Notice).filter("Die Helligkeit des Bildes kann nicht bestimmt werden").size(), 1);
        QVERIFY(f.logged(LogKind::Error).isEmpty());
    }

    void deliveredRampSteps_data()
    {
        QTest::addColumn<int>("level");  // the measured picture's grey
        QTest::addColumn<QByteArray>("vars");
        QTest::addColumn<QString>("shutter");  // where the action leaves the camera, from 1/125 and ISO 400
        QTest::addColumn<QString>("iso");
        const QByteArray usual
            = QByteArray("RampeZielHelligkeit/:/Integer/:/118\r\nRampeLaengsteBelichtung/:/String/:/1/2\r\n"
                         "serie_zeit/:/Integer/:/10\r\n");
        // 40 is 2.2 * log2(40 / 118) = 3.4 stops too dark: three steps of a full stop, the shutter first.
        QTest::newRow("too dark: longer shutter, at most three steps")
            << 40 << usual + "RampeSchritteProBild/:/Integer/:/3\r\n"
            << "1/15"
            << "400";
        QTest::newRow("too dark: one step a picture") << 40 << usual + "RampeSchritteProBild/:/Integer/:/1\r\n"
                                                      << "1/60"
                                                      << "400";
        QTest::newRow("too dark: past the longest shutter the ISO goes up")
            << 40 << QByteArray("RampeZielHelligkeit/:/Integer/:/118\r\nRampeLaengsteBelichtung/:/String/:/1/60\r\n")
            << "1/60"
            << "1600";
        QTest::newRow("too dark: the shutter stays shorter than the interval")
            << 2 << QByteArray("RampeLaengsteBelichtung/:/String/:/30\r\nserie_zeit/:/Integer/:/1\r\n") << "1/2"
            << "800";
        // 250 is 2.4 stops too bright for 118: the ISO down twice, then a third stop would overshoot.
        QTest::newRow("too bright: lower ISO first") << 250 << usual << "1/125"
                                                     << "100";
        QTest::newRow("too bright: then a shorter shutter")
            << 250 << QByteArray("RampeZielHelligkeit/:/Integer/:/40\r\n") << "1/250"
            << "100";
        QTest::newRow("within half a stop: nothing changes") << 110 << usual << "1/125"
                                                             << "400";
    }

    void deliveredRampSteps()
    {
        // In steady light: a picture of known brightness is measured, and the action steps the simulated
        // camera's shutter speed and ISO through their choices.
        QFETCH(int, level);
        QFETCH(QByteArray, vars);
        QFETCH(QString, shutter);
        QFETCH(QString, iso);
        CameraScriptFixture f;
        f.startScripts(vars);
        f.folder.copyDelivery();
        TPhotoEvent ramp;
        QVERIFY(ramp.LoadFromBytes(f.folder.readFile("Events/Belichtungsrampe.evn")).ok());
        f.connectCamera();
        if (QTest::currentDataTag() == QByteArray("too dark: the shutter stays shorter than the interval"))
            f.fire("begin Camera.SetProperty('shutterspeed', '1/8'); end.");
        f.session->releaseShutter();
        QTRY_VERIFY_WITH_TIMEOUT(!f.session->releaseUnderWay() && !f.session->shownPictureFile().isEmpty(), 10000);
        // The picture shown, before anything measured it, becomes one of the wanted brightness.
        QFile tmp(f.tmpPicture());
        QVERIFY(tmp.open(QIODevice::WriteOnly) && tmp.write(greyJpeg(level)) > 0);
        tmp.close();
        f.fire(ramp.Code);
        QCOMPARE(f.logged(LogKind::Error), QStringList{});
        QCOMPARE(f.camera()->settingValue("shutterspeed"), shutter);
        QCOMPARE(f.camera()->settingValue("iso"), iso);
        // Each change the action made is a note in the log.
        const QStringList notes = f.logged(LogKind::Note).filter("Eine Aktion hat die Kamera-Einstellung");
        QCOMPARE(notes.size(), int(shutter != "1/125") + int(iso != "400") + int(level == 2));

        // Without the camera the action does nothing and reports nothing.
        f.camera()->unplug();
        QTRY_VERIFY_WITH_TIMEOUT(!f.session->connectedCamera(), 10000);
        f.fire(ramp.Code);
        QCOMPARE(f.logged(LogKind::Error), QStringList{});
    }
};

QTEST_MAIN(ScriptCameraTest)
#include "test_script_camera.moc"

// shutterhand-tool's camera commands against the PTP/IP camera emulator and the simulated camera:
// listing, properties, a picture stored byte for byte, and the failures that end with exit code 1.

#include "imaging/jpeg_encoder.h"
#include "ptpip_emulator.h"
#include "support/picture_brightness.h"
#include "tool/camera_commands.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

using namespace shutterhand;
using namespace shutterhand::test;

namespace {

// Result of one command run: its return value, -1 until set, and everything it wrote to standard
// output.
struct Run {
    int exitCode = -1;
    QString output;
};

// Runs a command with its standard output caught in a file.
Run runCommand(int (*command)(int, char**), const QStringList& arguments)
{
    // The byte arrays own the argument text and argv only points into them, so storage must
    // outlive the call; the pointers are taken in a second loop, after every append. The list goes
    // in as it stands, with no program name put first.
    QList<QByteArray> storage;
    std::vector<char*> argv;
    for (const QString& argument : arguments)
        storage.append(argument.toLocal8Bit());
    for (QByteArray& bytes : storage)
        argv.push_back(bytes.data());
    // Redirecting descriptor 1 catches whatever the command writes to standard output, whichever
    // API it writes with.
    QTemporaryFile capture;
    if (!capture.open())
        qFatal("no capture file");
    // Flushing first keeps text buffered before the call out of the capture file.
    std::fflush(stdout);
    // The real standard output is kept in a duplicate descriptor so it can be put back.
    const int saved = ::dup(1);
    ::dup2(capture.handle(), 1);
    Run run;
    run.exitCode = command(static_cast<int>(argv.size()), argv.data());
    // Flush again before restoring, or the command's buffered output would reach the real standard
    // output instead.
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    // dup2 shares the file offset, which stands at the end after the command wrote; seeking to 0
    // lets readAll get all of it.
    capture.seek(0);
    run.output = QString::fromLocal8Bit(capture.readAll());
    return run;
}

// A small gradient picture as the emulator serves it.
QByteArray gradientJpeg()
{
    // 300 by 200 picture: red follows x, green follows y, blue stays 128. Values above 255 wrap in
    // the cast, so x 299 gives red 43.
    imaging::RgbImage image(300, 200);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            std::uint8_t* pixel = image.row(y) + x * 3;
            pixel[0] = static_cast<std::uint8_t>(x);
            pixel[1] = static_cast<std::uint8_t>(y);
            pixel[2] = 128;
        }
    // Encoded at quality 85; the bytes are copied into a QByteArray so they can be written and
    // compared with files.
    const auto encoded = imaging::EncodeJpeg(image, 85);
    return QByteArray(reinterpret_cast<const char*>(encoded.value().data()),
                      static_cast<qsizetype>(encoded.value().size()));
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array, which fails a comparison instead of
    // stopping the test.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class CameraToolTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { useThrowAwayHome(); }

    void listsAndDescribesCameras()
    {
        PtpipEmulator emulator;
        QVERIFY(emulator.start({"--battery", "64"}));
        // --simulated adds the simulated camera, --no-usb leaves USB out and --port adds the
        // emulator, so exactly these two lines are expected, name and id separated by a tab.
        const Run cameras = runCommand(runCamerasCommand, {"--simulated", "--no-usb", "--port", emulator.portPath()});
        QCOMPARE(cameras.exitCode, 0);
        QCOMPARE(cameras.output,
                 QStringLiteral("Shutterhand Simulator\tsimulated:0001\nSimulated Camera\tgphoto2:SIM0001\n"));

        // Without --simulated only the emulator is described; each line is name, value and access,
        // tab-separated, and the battery row shows the 64 passed to the emulator.
        const Run properties = runCommand(runPropertiesCommand, {"--no-usb", "--port", emulator.portPath()});
        QCOMPARE(properties.exitCode, 0);
        const QStringList lines = properties.output.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.first(), QStringLiteral("Name\tSimulated Camera\tread-only"));
        QVERIFY(lines.contains("Battery Status\t64\tread-only"));
        QVERIFY(lines.contains("Exposure Index\t400\twritable"));
    }

    void captureStoresTheCamerasPictureUnchanged()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath("pictures");
        const QByteArray served = gradientJpeg();
        QFile picture(dir.filePath("pictures/a.jpg"));
        // The emulator serves the files of the pictures folder, so the test picture is written
        // there first.
        QVERIFY(picture.open(QIODevice::WriteOnly) && picture.write(served) == served.size());
        picture.close();
        PtpipEmulator emulator;
        QVERIFY(emulator.start({"--images", dir.filePath("pictures"), "--name", "Studio Body"}));
        const QString target = dir.filePath("out.jpg");
        const Run run
            = runCommand(runCaptureCommand,
                         {"--no-usb", "--port", emulator.portPath(), "--camera", "Studio Body", "--output", target});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.output.trimmed(), target);
        // The stored file must equal the served JPEG byte for byte, with no re-encoding.
        QCOMPARE(readAll(target), served);

        // Into a folder, the picture keeps the camera's file name.
        const Run intoFolder
            = runCommand(runCaptureCommand, {"--no-usb", "--port", emulator.portPath(), "--output", dir.path()});
        QCOMPARE(intoFolder.exitCode, 0);
        QCOMPARE(intoFolder.output.trimmed(), dir.filePath("IMG_0003.JPG"));
        QCOMPARE(readAll(dir.filePath("IMG_0003.JPG")), served);
    }

    // The simulated camera's picture is correctly exposed by daylight; with a sunset of a few
    // milliseconds it is taken at night, with the same settings, and comes out black.
    void captureWithTheSimulatedCamera_data()
    {
        QTest::addColumn<QStringList>("sunset");
        QTest::addColumn<double>("least");
        QTest::addColumn<double>("most");
        // Daylight pictures must have a mean brightness from 100 to 140; after a sunset of 0.0001
        // minutes they must lie from 0 to 3.
        QTest::newRow("daylight") << QStringList() << 100.0 << 140.0;
        QTest::newRow("after a short sunset") << QStringList{"--sunset", "0.0001"} << 0.0 << 3.0;
    }
    void captureWithTheSimulatedCamera()
    {
        QFETCH(QStringList, sunset);
        QFETCH(double, least);
        QFETCH(double, most);
        QTemporaryDir dir;
        const Run run = runCommand(
            runCaptureCommand, QStringList{"--simulated", "--no-usb", "--output", dir.filePath("sim.jpg")} + sunset);
        QCOMPARE(run.exitCode, 0);
        const QByteArray picture = readAll(dir.filePath("sim.jpg"));
        // FF D8 is the JPEG start-of-image marker.
        QVERIFY(picture.startsWith("\xFF\xD8"));
        const double brightness = MeanLuminanceOf(picture);
        // The measured brightness is printed when the range check fails.
        QVERIFY2(brightness >= least && brightness <= most, qPrintable(QString::number(brightness)));
    }

    // --sunset goes with --simulated in every camera command, as a positive number of minutes with a
    // decimal point whatever the locale; anything else is wrong usage.
    void sunsetOption_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        const QStringList simulated{"--simulated", "--no-usb"};
        // Exit code 0 for an accepted value, 2 for wrong usage; the command column chooses which
        // function runs.
        QTest::newRow("cameras") << "cameras" << simulated + QStringList{"--sunset", "30"} << 0;
        QTest::newRow("decimal, option first") << "cameras" << QStringList{"--sunset", "0.5", "--simulated"} << 0;
        QTest::newRow("set") << "set" << simulated + QStringList{"--sunset", "2.5", "iso=800"} << 0;
        QTest::newRow("preview") << "preview"
                                 << simulated + QStringList{"--sunset", "1", "--output", "OUT", "--count", "1"} << 0;
        QTest::newRow("without --simulated") << "cameras" << QStringList{"--no-usb", "--sunset", "30"} << 2;
        QTest::newRow("set without --simulated") << "set" << QStringList{"--no-usb", "--sunset", "3", "iso=800"} << 2;
        QTest::newRow("no value") << "cameras" << simulated + QStringList{"--sunset"} << 2;
        QTest::newRow("zero") << "cameras" << simulated + QStringList{"--sunset", "0"} << 2;
        QTest::newRow("negative") << "capture" << simulated + QStringList{"--sunset", "-5"} << 2;
        QTest::newRow("decimal comma") << "cameras" << simulated + QStringList{"--sunset", "1,5"} << 2;
        QTest::newRow("not a number") << "properties" << simulated + QStringList{"--sunset", "dusk"} << 2;
        QTest::newRow("infinite") << "cameras" << simulated + QStringList{"--sunset", "inf"} << 2;
        QTest::newRow("nan") << "cameras" << simulated + QStringList{"--sunset", "nan"} << 2;
    }
    void sunsetOption()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        const QMap<QString, int (*)(int, char**)> commands{{"cameras", runCamerasCommand},
                                                           {"capture", runCaptureCommand},
                                                           {"properties", runPropertiesCommand},
                                                           {"set", runSetCommand},
                                                           {"preview", runPreviewCommand}};
        QTemporaryDir dir;
        // OUT marks the preview's output argument and is replaced with a path in the temporary
        // folder.
        arguments.replaceInStrings(QStringLiteral("OUT"), dir.filePath("frame.jpg"));
        // A German desktop writes decimal commas; the option wants a point all the same.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const Run run = runCommand(commands.value(command), arguments);
        // The earlier default locale is put back so later tests run under it.
        QLocale::setDefault(saved);
        QCOMPARE(run.exitCode, exitCode);
    }

    void previewWritesNumberedLiveFrames()
    {
        QTemporaryDir dir;
        PtpipEmulator emulator;
        // The emulator offers live view with small 160 by 120 frames.
        QVERIFY(emulator.start({"--liveview", "--liveview-size", "160x120"}));
        const Run run = runCommand(
            runPreviewCommand,
            {"--no-usb", "--port", emulator.portPath(), "--output", dir.filePath("lv.jpg"), "--count", "3"});
        QCOMPARE(run.exitCode, 0);
        const QStringList lines = run.output.split('\n', Qt::SkipEmptyParts);
        // Three frame paths plus one summary line.
        QCOMPARE(lines.size(), 4);
        QByteArray previous;
        for (int i = 1; i <= 3; ++i) {
            // With --count 3 the base name lv.jpg gets _1, _2 and _3 before the extension, and the
            // base file itself is not written.
            QCOMPARE(lines[i - 1], dir.filePath(QStringLiteral("lv_%1.jpg").arg(i)));
            const QByteArray frame = readAll(lines[i - 1]);
            // Each frame is a whole JPEG, from start marker FF D8 to end marker FF D9.
            QVERIFY(frame.startsWith("\xFF\xD8") && frame.endsWith("\xFF\xD9"));
            // Each frame must differ from the one before; the first is compared with an empty
            // array.
            QVERIFY(frame != previous);
            previous = frame;
        }
        QVERIFY(!QFile::exists(dir.filePath("lv.jpg")));
        // The summary gives the frame count and the rate with one decimal.
        QVERIFY2(QRegularExpression(R"(^3 frames, \d+\.\d frames per second$)").match(lines[3]).hasMatch(),
                 qPrintable(lines[3]));

        // One frame of the simulated camera goes to the file itself.
        const Run single = runCommand(runPreviewCommand, {"--simulated", "--no-usb", "--output", dir.filePath("sim")});
        QCOMPARE(single.exitCode, 0);
        QVERIFY(readAll(dir.filePath("sim")).startsWith("\xFF\xD8"));
    }

    void previewFailures_data()
    {
        QTest::addColumn<QStringList>("emulatorOptions");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        // refused: the emulator fails live view; no live view: it offers none; both end with 1. A
        // missing --output or a count of 0 is wrong usage, 2; in no case is a file written.
        QTest::newRow("refused") << QStringList{"--liveview-fail"} << QStringList{"--output", "x.jpg"} << 1;
        QTest::newRow("no live view") << QStringList() << QStringList{"--output", "x.jpg"} << 1;
        QTest::newRow("no output") << QStringList{"--liveview"} << QStringList() << 2;
        QTest::newRow("bad count") << QStringList{"--liveview"} << QStringList{"--output", "x.jpg", "--count", "0"}
                                   << 2;
    }

    void previewFailures()
    {
        QFETCH(QStringList, emulatorOptions);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QTemporaryDir dir;
        PtpipEmulator emulator;
        QVERIFY(emulator.start(emulatorOptions));
        QStringList all{"--no-usb", "--port", emulator.portPath()};
        for (const QString& argument : arguments)
            all.append(argument == "x.jpg" ? dir.filePath(argument) : argument);
        const Run run = runCommand(runPreviewCommand, all);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY(!QFile::exists(dir.filePath("x.jpg")));
    }

    void setChangesSettingsAndPrintsTheCamerasValues_data()
    {
        QTest::addColumn<bool>("emulated");
        QTest::addColumn<QStringList>("assignments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");
        // Printed values are read back from the camera, so whitebalance=daylight comes back as
        // Daylight.
        QTest::newRow("simulated") << false << QStringList{"iso=800", "Shutter Speed=1/250", "whitebalance=daylight"}
                                   << 0 << "iso=800\nShutter Speed=1/250\nwhitebalance=Daylight\n";
        // iso=123 is refused and the camera's unchanged 400 is printed; the other setting is still
        // applied, and the run ends with 1.
        QTest::newRow("simulated, one refused")
            << false << QStringList{"iso=123", "F-Number=f/8"} << 1 << "iso=400\nF-Number=f/8\n";
        // An unknown setting prints nothing and ends with 1.
        QTest::newRow("simulated, unknown setting") << false << QStringList{"Flux=1"} << 1 << "";
        QTest::newRow("emulator") << true << QStringList{"Exposure Index=1600", "f-number=f/8", "whitebalance=Daylight"}
                                  << 0 << "Exposure Index=1600\nf-number=f/8\nwhitebalance=Daylight\n";
        // A read-only setting is refused like a bad value and prints the camera's value 80; the
        // later iso=200 is still applied.
        QTest::newRow("emulator, refused and read-only")
            << true << QStringList{"iso=123", "Battery Status=50", "iso=200"} << 1
            << "iso=400\nBattery Status=80\niso=200\n";
    }

    void setChangesSettingsAndPrintsTheCamerasValues()
    {
        QFETCH(bool, emulated);
        QFETCH(QStringList, assignments);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        PtpipEmulator emulator;
        QStringList arguments{"--no-usb"};
        // emulated selects the PTP/IP emulator; otherwise the simulated camera is used.
        if (emulated) {
            QVERIFY(emulator.start());
            arguments += {"--port", emulator.portPath()};
        } else {
            arguments.append(QStringLiteral("--simulated"));
        }
        const Run run = runCommand(runSetCommand, arguments + assignments);
        // Output is compared first, so a mismatch shows the printed values.
        QCOMPARE(run.output, output);
        QCOMPARE(run.exitCode, exitCode);
    }

    void setUsage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // Nothing to set, an assignment without a value and one without a name are all wrong
        // usage, exit code 2.
        QTest::newRow("nothing to set") << QStringList{"--simulated", "--no-usb"};
        QTest::newRow("no value") << QStringList{"--simulated", "--no-usb", "iso"};
        QTest::newRow("no name") << QStringList{"--simulated", "--no-usb", "=800"};
    }

    void setUsage()
    {
        QFETCH(QStringList, arguments);
        QCOMPARE(runCommand(runSetCommand, arguments).exitCode, 2);
    }

    void failuresEndWithExitCodeOne_data()
    {
        QTest::addColumn<QStringList>("emulatorOptions");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("no camera") << QStringList() << QStringList{"--no-usb"} << 1;
        // A list holding one empty string is not empty, so the emulator is started; the empty
        // string is removed before the start.
        QTest::newRow("unknown name") << QStringList{""} << QStringList{"--camera", "Other"} << 1;
        // --fail-capture makes the emulator refuse the release.
        QTest::newRow("release refused") << QStringList{"--fail-capture"} << QStringList() << 1;
        // Rows without emulator options start no emulator; a bad port and an unknown option are
        // usage errors, 2.
        QTest::newRow("bad port") << QStringList() << QStringList{"--port", "usb:001,002"} << 2;
        QTest::newRow("bad option") << QStringList() << QStringList{"--frobnicate"} << 2;
    }

    void failuresEndWithExitCodeOne()
    {
        QFETCH(QStringList, emulatorOptions);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QTemporaryDir dir;
        PtpipEmulator emulator;
        QStringList all = arguments;
        if (!emulatorOptions.isEmpty()) {
            emulatorOptions.removeAll(QString());
            QVERIFY(emulator.start(emulatorOptions));
            all += {"--no-usb", "--port", emulator.portPath()};
        }
        // --output always names never.jpg, which must not exist afterwards whatever the outcome.
        all += {"--output", dir.filePath("never.jpg")};
        const Run run = runCommand(runCaptureCommand, all);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY(!QFile::exists(dir.filePath("never.jpg")));
    }
};

// QTEST_GUILESS_MAIN runs the tests without a GUI application.
QTEST_GUILESS_MAIN(CameraToolTest)
#include "test_camera_tool.moc"

// The delivered action Belichtungsrampe, bound to TakeSeriesPicture, keeps a time-lapse series of the
// simulated camera within one stop of its target brightness while the simulated scene light falls
// like a sunset, from daylight to night. A short sunset without the action falls far out of that band,
// so the check can fail. Both series run through shutterhand-tool series, one after the other (a
// second series beside the first would make the machine busy enough to skip frames), each in a program
// folder of its own, as a user runs them on a computer without a screen.

#include "support/picture_brightness.h"
#include "support/program_folder.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

#include <cmath>

using namespace shutterhand;
using namespace shutterhand::test;

namespace {

// A sunset of three minutes shot every second, and a few frames of night after it. The light then falls
// by at most 0.12 stops from one frame to the next. A ramp in whole stops corrects past half a stop,
// and with the sanitizers' slow build its change can reach the camera only after the next release, two
// frames after the picture it measured: 0.5 + 2 x 0.12 stops at worst, and 0.87 when the busy camera
// also skips a frame, within one stop. (With a two-minute sunset that last case was 1.05.)
constexpr double kSunsetMinutes = 3;
constexpr int kFrames = 190;
// Without the ramp, a quarter-minute sunset is enough to show the series falling into the night.
constexpr double kShortSunsetMinutes = 0.25;
constexpr int kShortFrames = 20;
constexpr double kTarget = 118;  // the delivered RampeZielHelligkeit

// Brightness follows the light with the exponent 1/2.2, so one stop is a factor of 2^(1/2.2).
double stopsOff(double brightness) { return 2.2 * std::log2(std::max(brightness, 0.5) / kTarget); }

struct SunsetSeries {
    ProgramFolder folder;
    QProcess tool;

    SunsetSeries(bool ramp, double sunsetMinutes, int frames)
    {
        folder.copyDelivery();
        const QString toolPath = folder.filePath("shutterhand-tool");
        if (!QFile::copy(QStringLiteral(SHUTTERHAND_TOOL), toolPath))
            qFatal("cannot copy the tool");
        QFile::setPermissions(toolPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QByteArray vars = folder.readFile("data/var.dat");
        if (ramp)
            vars.replace("TakeSeriesPicture/:/Event/:/\r\n", "TakeSeriesPicture/:/Event/:/Belichtungsrampe.evn\r\n");
        // The simulated camera takes a picture at once whatever its shutter speed, so the series may run
        // every second; the action bounds its shutter by the delivered serie_zeit of 10 seconds, as it
        // would for a real night series, and may use up to 8 seconds.
        vars.replace("RampeLaengsteBelichtung/:/String/:/1/2\r\n", "RampeLaengsteBelichtung/:/String/:/8\r\n");
        folder.writeFile("data/var.dat", vars);
        tool.setWorkingDirectory(folder.path());
        tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        tool.start(toolPath,
                   {"series", "--simulated", "--sunset", QString::number(sunsetMinutes), "--interval", "1", "--count",
                    QString::number(frames), "--target", folder.filePath("series")});
    }

    bool finished()
    {
        return tool.waitForFinished(280000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    }

    // The mean luminance of frame `number`; none for a frame the busy camera skipped.
    std::optional<double> brightness(int number) const
    {
        const QString file = folder.filePath(QStringLiteral("series/Serie_%1.jpg").arg(number));
        if (!QFile::exists(file))
            return std::nullopt;
        // Measured apart from the action's own Image.Brightness, by a decode to RGB.
        const double mean = MeanLuminanceOf(folder.readFile(QStringLiteral("series/Serie_%1.jpg").arg(number)));
        if (mean < 0)
            qFatal("Serie_%d.jpg is no picture", number);
        return mean;
    }
};

}  // namespace

class RampSunsetTest : public QObject {
    Q_OBJECT

private slots:
    void rampKeepsTheSunsetWithinOneStop()
    {
        SunsetSeries ramped(true, kSunsetMinutes, kFrames);
        QVERIFY(ramped.tool.waitForStarted());
        QVERIFY2(ramped.finished(), "the series with the ramp did not complete");
        SunsetSeries fixed(false, kShortSunsetMinutes, kShortFrames);
        QVERIFY(fixed.tool.waitForStarted());
        QVERIFY2(fixed.finished(), "the series without the ramp did not complete");

        int measured = 0;
        double worstRamped = 0;
        QStringList outside;
        for (int number = 1; number <= kFrames; ++number) {
            const std::optional<double> withRamp = ramped.brightness(number);
            if (!withRamp) {
                qInfo("frame %3d with the ramp: skipped", number);
                continue;
            }
            qInfo("frame %3d with the ramp: %6.1f (%+5.2f stops)", number, *withRamp, stopsOff(*withRamp));
            ++measured;
            worstRamped = std::max(worstRamped, std::abs(stopsOff(*withRamp)));
            if (std::abs(stopsOff(*withRamp)) > 1)
                outside << QString::number(number);
        }
        double darkestFixed = 0;
        for (int number = 1; number <= kShortFrames; ++number) {
            if (const std::optional<double> without = fixed.brightness(number)) {
                qInfo("frame %3d without:       %6.1f (%+5.2f stops)", number, *without, stopsOff(*without));
                darkestFixed = std::min(darkestFixed, stopsOff(*without));
            }
        }
        qInfo("worst frame with the ramp: %.2f stops off; darkest without: %.2f stops", worstRamped, darkestFixed);
        // A frame may be skipped on a busy machine, but the series must be there.
        QVERIFY2(measured >= kFrames * 9 / 10, qPrintable(QString::number(measured)));
        QVERIFY2(outside.isEmpty(), qPrintable("frames more than a stop off: " + outside.join(", ")));
        // Without the action the night is far darker than one stop below the target.
        QVERIFY2(darkestFixed < -4, qPrintable(QString::number(darkestFixed)));
    }
};

QTEST_GUILESS_MAIN(RampSunsetTest)
#include "test_ramp_sunset.moc"

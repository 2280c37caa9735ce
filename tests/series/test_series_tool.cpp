// shutterhand-tool series, as a user runs it on a computer without a screen: a series with the
// simulated camera and its film, the program folder's actions on the way, a target that is refused or
// cannot be used, wrong options, and a series ended by a signal.

#include "actions/photo_event.h"
#include "support/picture_brightness.h"
#include "support/program_folder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <csignal>

using namespace shutterhand;
using namespace shutterhand::test;

namespace {

struct ToolResult {
    int exitCode = -1;
    QStringList out;
    QString err;
};

// A program folder with the delivered data and a copy of the tool, which reads its settings beside it.
struct ToolFolder {
    ProgramFolder folder;

    ToolFolder()
    {
        folder.copyDelivery();
        const QString tool = folder.filePath("shutterhand-tool");
        if (!QFile::copy(QStringLiteral(SHUTTERHAND_TOOL), tool))
            qFatal("cannot copy the tool");
        QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // Binds the event to an action that prints its text.
    void bind(const QString& event, const QString& text)
    {
        TPhotoEvent action;
        action.Name = event;
        action.Code = QStringLiteral("begin ShowMessage('%1'); end.").arg(text);
        action.SetFileName(folder.filePath("Events/" + event + ".evn"));
        if (!action.WriteToFile().ok())
            qFatal("cannot write the action");
        QByteArray vars = folder.readFile("data/var.dat");
        vars.replace(event.toUtf8() + "/:/Event/:/\r\n", (event + "/:/Event/:/" + event + ".evn\r\n").toUtf8());
        folder.writeFile("data/var.dat", vars);
    }

    void start(QProcess& tool, const QStringList& arguments) const
    {
        tool.setWorkingDirectory(folder.path());
        tool.start(folder.filePath("shutterhand-tool"), QStringList{"series"} + arguments);
    }

    ToolResult run(const QStringList& arguments) const
    {
        QProcess tool;
        start(tool, arguments);
        if (!tool.waitForFinished(120000))
            qFatal("the tool did not finish");
        return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
                QString::fromUtf8(tool.readAllStandardError())};
    }
};

QString probe(const QString& film)
{
    QProcess process;
    process.start("ffprobe",
                  {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                   "stream=codec_name,width,height,r_frame_rate,nb_read_frames", "-of", "csv=p=0", film});
    process.waitForFinished(60000);
    return QString::fromLatin1(process.readAllStandardOutput()).trimmed();
}

}  // namespace

class SeriesToolTest : public QObject {
    Q_OBJECT

private slots:
    void shootsASeriesAndItsFilm()
    {
        ToolFolder t;
        t.bind("TakeSeriesPicture", "picture stored");
        t.bind("AVICreate", "film written");
        const QString target = t.folder.filePath("zeitraffer");
        const ToolResult run = t.run({"--interval", "2", "--count", "3", "--target", target, "--simulated", "--film",
                                      "zeitraffer/film.avi", "--width", "320", "--height", "240", "--codec", "MJPG",
                                      "--delete-pictures"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // A line per frame: number, planned and actual seconds since Start, and the file. On a busy
        // machine the simulated camera may miss a tick; that frame then says "skipped".
        const QStringList frames = run.out.filter(QRegularExpression("^\\d+\\t"));
        QCOMPARE(frames.size(), 3);
        int stored = 0;
        for (int n = 1; n <= 3; ++n) {
            const QStringList fields = frames[n - 1].split('\t');
            QCOMPARE(fields.size(), 4);
            QCOMPARE(fields[0], QString::number(n));
            QCOMPARE(fields[1], QStringLiteral("%1.000").arg(2 * n));
            QVERIFY(fields[2].toDouble() >= 2.0 * n && fields[2].toDouble() < 2.0 * n + 1);
            if (fields[3] != "skipped") {
                QCOMPARE(fields[3], target + QStringLiteral("/Serie_%1.jpg").arg(n));
                ++stored;
            }
        }
        QVERIFY(stored >= 1);
        QCOMPARE(run.out.count("picture stored"), stored);
        QCOMPARE(run.out.count("film written"), 1);
        QVERIFY(run.out.contains("film: " + target + "/film.avi"));
        QCOMPARE(run.out.last(),
                 QStringLiteral("series complete: 3 frames, %1 released, %2 skipped, %1 pictures stored")
                     .arg(stored)
                     .arg(3 - stored));
        QCOMPARE(probe(target + "/film.avi"), QStringLiteral("mjpeg,320,240,1/1,%1").arg(stored));
        QCOMPARE(QDir(target).entryList(QDir::Files), QStringList{"film.avi"});

        // The same target again: refused without --overwrite (the film is no series picture, but the
        // folder holds no pictures now, so put one back).
        t.folder.writeFile("zeitraffer/Serie_1.jpg", "earlier");
        const ToolResult again = t.run({"--interval", "2", "--count", "2", "--target", target, "--simulated"});
        QCOMPARE(again.exitCode, 1);
        QVERIFY(again.err.contains("--overwrite"));
        QVERIFY(again.out.isEmpty());
        QCOMPARE(t.folder.readFile("zeitraffer/Serie_1.jpg"), QByteArray("earlier"));
    }

    void refusesWhatItCannotDo_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("interval too short")
            << QStringList{"--interval", "0.05", "--count", "2", "--target", "s"} << 2 << "at least 0.1";
        QTest::newRow("interval with a comma")
            << QStringList{"--interval", "0,5", "--count", "2", "--target", "s"} << 2 << "--interval";
        QTest::newRow("no count") << QStringList{"--interval", "1", "--target", "s"} << 2 << "--count";
        QTest::newRow("count zero") << QStringList{"--interval", "1", "--count", "0", "--target", "s"} << 2
                                    << "--count";
        QTest::newRow("film size without film")
            << QStringList{"--interval", "1", "--count", "2", "--target", "s", "--width", "320", "--height", "240"} << 2
            << "belong to --film";
        QTest::newRow("unknown codec") << QStringList{"--interval", "1",      "--count", "2",       "--target",
                                                      "s",          "--film", "f.avi",   "--codec", "H264"}
                                       << 2 << "H264";
        QTest::newRow("sunset without --simulated")
            << QStringList{"--interval", "1", "--count", "2", "--target", "s", "--sunset", "30"} << 2
            << "--sunset belongs to --simulated";
        QTest::newRow("sunset not a number")
            << QStringList{"--interval", "1", "--count", "2", "--target", "s", "--simulated", "--sunset", "0,5"} << 2
            << "--sunset needs a positive number";
        QTest::newRow("unknown option") << QStringList{"--interval", "1", "--count", "2", "--target", "s", "--fast"}
                                        << 2 << "--fast";
        QTest::newRow("target is a file")
            << QStringList{"--interval", "1", "--count", "2", "--target", "file"} << 1 << "ist kein Ordner";
        QTest::newRow("target cannot be made")
            << QStringList{"--interval", "1", "--count", "2", "--target", "file/series"} << 1
            << "kann nicht angelegt werden";
        // Even root cannot make files in /proc.
        QTest::newRow("target cannot be written") << QStringList{"--interval", "1", "--count", "2", "--target", "/proc"}
                                                  << 1 << "kann nicht geschrieben werden";
        QTest::newRow("no camera") << QStringList{"--interval", "1", "--count",  "2",
                                                  "--target",   "s", "--camera", "Nikon"}
                                   << 1 << "camera";
    }
    void refusesWhatItCannotDo()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        static ToolFolder t;
        t.folder.writeFile("file", "x");
        const ToolResult run = t.run(arguments);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
        QVERIFY(!QFile::exists(t.folder.filePath("s/Serie_1.jpg")));
    }

    // The program's SimulatorSonnenuntergang reaches the simulated camera, and --sunset stands in for it:
    // a sunset shorter than the first interval makes the series' picture a night picture.
    void theSunsetOfTheSettingsOrTheOptionDarkensTheSeries_data()
    {
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<QStringList>("option");
        QTest::addColumn<bool>("night");
        QTest::newRow("daylight") << QByteArray("0") << QStringList() << false;
        QTest::newRow("setting") << QByteArray("0.001") << QStringList() << true;
        QTest::newRow("setting with a comma") << QByteArray("0,001") << QStringList() << true;
        QTest::newRow("setting no number") << QByteArray("soon") << QStringList() << false;
        QTest::newRow("option over the setting") << QByteArray("0") << QStringList{"--sunset", "0.001"} << true;
    }
    void theSunsetOfTheSettingsOrTheOptionDarkensTheSeries()
    {
        QFETCH(QByteArray, setting);
        QFETCH(QStringList, option);
        QFETCH(bool, night);
        ToolFolder t;
        QByteArray vars = t.folder.readFile("data/var.dat");
        QVERIFY(vars.contains("SimulatorSonnenuntergang/:/String/:/0\r\n"));
        vars.replace("SimulatorSonnenuntergang/:/String/:/0\r\n",
                     "SimulatorSonnenuntergang/:/String/:/" + setting + "\r\n");
        t.folder.writeFile("data/var.dat", vars);
        const ToolResult run
            = t.run(QStringList{"--interval", "1", "--count", "1", "--target", "s", "--simulated"} + option);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const double brightness = MeanLuminanceOf(t.folder.readFile("s/Serie_1.jpg"));
        QVERIFY2(night ? brightness >= 0 && brightness < 3 : brightness > 100, qPrintable(QString::number(brightness)));
    }

    void aSignalEndsTheSeriesWithoutFilm()
    {
        ToolFolder t;
        QProcess tool;
        t.start(tool, {"--interval", "2", "--count", "100", "--target", "s", "--simulated", "--film", "s/film.avi"});
        QVERIFY(tool.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(tool.canReadLine(), 20000);  // the first frame
        ::kill(pid_t(tool.processId()), SIGTERM);
        QVERIFY(tool.waitForFinished(20000));
        QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
        QVERIFY(tool.exitCode() != 0);
        QVERIFY(QString::fromUtf8(tool.readAllStandardError()).contains("stopped by a signal"));
        QVERIFY(!QFile::exists(t.folder.filePath("s/film.avi")));
    }
};

QTEST_GUILESS_MAIN(SeriesToolTest)
#include "test_series_tool.moc"

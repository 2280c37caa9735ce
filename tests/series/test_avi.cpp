// The AVI film writer: frame sizes, the colour table, the films as ffprobe and ffmpeg read them, the
// OpenDML segments of large films, and the messages of every failure.

#include "imaging/jpeg_encoder.h"
#include "series/avi_container.h"
#include "series/avi_palette.h"
#include "series/avi_writer.h"
#include "support/program_folder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

using namespace shutterhand;

namespace {

// Components are plain ints so that pixelNear can subtract them from decoded bytes without
// unsigned wrap-around. halves narrows them to bytes when it fills a picture.
struct Rgb {
    int r, g, b;
};

// A picture whose top half is `top` and bottom half `bottom`, to see that frames are not upside down.
imaging::RgbImage halves(int width, int height, Rgb top, Rgb bottom)
{
    // Each row holds three bytes per pixel in R, G, B order. Rows with y < height / 2 take `top`,
    // so an odd height gives the bottom one extra row: height 211 gives 105 top rows and 106
    // bottom rows.
    imaging::RgbImage image(width, height);
    for (int y = 0; y < height; ++y) {
        const Rgb c = y < height / 2 ? top : bottom;
        for (int x = 0; x < width; ++x) {
            image.row(y)[x * 3] = std::uint8_t(c.r);
            image.row(y)[x * 3 + 1] = std::uint8_t(c.g);
            image.row(y)[x * 3 + 2] = std::uint8_t(c.b);
        }
    }
    return image;
}

void writeJpeg(const QString& path, const imaging::RgbImage& image)
{
    // The JPEG is encoded at quality 92 and written byte for byte. A failed encode or a file that
    // cannot be opened fails the test at the QVERIFY.
    const auto bytes = imaging::EncodeJpeg(image, 92);
    QFile file(path);
    QVERIFY(bytes.ok() && file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.value().data()), qint64(bytes.value().size()));
}

QString run(const QString& program, const QStringList& arguments)
{
    // The result is the trimmed standard output. It becomes "failed: " plus standard error when
    // the tool runs over 60 s or exits non-zero, so a failed comparison shows the tool's own
    // message.
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return "failed: " + QString::fromLocal8Bit(process.readAllStandardError());
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// What ffprobe sees in the film's video stream, as "key=value" lines.
QString probe(const QString& film)
{
    // -count_frames makes ffprobe decode the stream to report nb_read_frames. noprint_wrappers
    // drops the section headers. The lines come in ffprobe's field order, not the order asked,
    // which is why the expected strings list pix_fmt before r_frame_rate.
    return run("ffprobe",
               {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                "stream=codec_name,width,height,r_frame_rate,pix_fmt,nb_read_frames:format=duration", "-of",
                "default=noprint_wrappers=1", film});
}

// The packet flags of every frame ("K_" for a key frame).
QStringList packetFlags(const QString& film)
{
    QStringList flags;
    const QString out = run("ffprobe",
                            {"-v", "error", "-select_streams", "v:0", "-show_entries", "packet=flags", "-of",
                             "default=noprint_wrappers=1", film});
    // Only lines of the form "flags=K_" are kept, cut after the six characters of "flags=".
    for (const QString& line : out.split('\n')) {
        if (line.startsWith("flags="))
            flags << line.mid(6);
    }
    return flags;
}

// The frames as ffmpeg decodes them, in RGB.
QByteArray decodedFrames(const QString& film)
{
    QProcess process;
    // ffmpeg writes every frame as raw rgb24 to standard output, one after another, w × h × 3
    // bytes each, top row first. The exit code is not checked, so a decode failure shows up as a
    // wrong size in the caller.
    process.start("ffmpeg", {"-v", "error", "-i", film, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    process.waitForFinished(60000);
    return process.readAllStandardOutput();
}

bool pixelNear(const QByteArray& frames, qsizetype at, Rgb c, int tolerance)
{
    // `at` is the byte offset of the pixel's red byte. The quint8 casts keep values above 127 from
    // turning negative when QByteArray's char is signed.
    return std::abs(quint8(frames[at]) - c.r) <= tolerance && std::abs(quint8(frames[at + 1]) - c.g) <= tolerance
        && std::abs(quint8(frames[at + 2]) - c.b) <= tolerance;
}

// Hidden files are listed too, so a work file with a leading dot left beside the film would also
// show up. Names are sorted, which makes the expected lists order-exact.
QStringList entries(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

}  // namespace

class AviTest : public QObject {
    Q_OBJECT

private slots:
    void roundsFrameSizesDownToMultiplesOf16()
    {
        TAviWriter_2 writer;
        // Sizes round down to a multiple of 16 and never go below 0. For example, 1000 keeps 62 ×
        // 16 = 992, 15 becomes 0, and −20 also becomes 0.
        const std::pair<int, int> cases[] = {{1000, 992}, {600, 592}, {15, 0}, {16, 16}, {640, 640}, {-20, 0}};
        for (auto [given, kept] : cases) {
            writer.setWidth(given);
            writer.setHeight(given);
            QCOMPARE(writer.Width(), kept);
            QCOMPARE(writer.Height(), kept);
        }
        // A fresh writer defaults to 1000 ms per frame and to stretching.
        QCOMPARE(TAviWriter_2().FrameTime, 1000);
        QVERIFY(TAviWriter_2().Stretch);
    }

    void paletteConversionFindsTheNearestColour()
    {
        // The palette must hold 256 different colours, each packed as 0xRRGGBB to detect
        // duplicates.
        const auto& palette = AviPalette();
        QSet<quint32> distinct;
        for (const AviColour& c : palette)
            distinct.insert(quint32(c.red) << 16 | c.green << 8 | c.blue);
        QCOMPARE(distinct.size(), 256);
        auto distance = [](const AviColour& c, int r, int g, int b) {
            return (c.red - r) * (c.red - r) + (c.green - g) * (c.green - g) + (c.blue - b) * (c.blue - b);
        };
        // The fixed seed keeps the 20000 × 3 sampled colours the same on every run.
        QRandomGenerator random(4711);
        for (int i = 0; i < 20000; ++i) {
            const int r = random.bounded(256), g = random.bounded(256), b = random.bounded(256);
            const int grey = random.bounded(256);
            // Each round checks three colours: an arbitrary one, a pure grey, and a grey with a
            // free blue component.
            for (auto [cr, cg, cb] : {std::tuple{r, g, b}, std::tuple{grey, grey, grey}, std::tuple{grey, grey, b}}) {
                int best = INT_MAX;
                for (const AviColour& c : palette)
                    best = std::min(best, distance(c, cr, cg, cb));
                const AviColour& chosen = palette[NearestAviColour(quint8(cr), quint8(cg), quint8(cb))];
                // Only the squared distance is compared, not the index, so when two palette
                // entries are equally near, either one passes.
                QCOMPARE(distance(chosen, cr, cg, cb), best);
            }
        }
    }

    void filmsPlayWithTheRightFramesSizeAndRate_data()
    {
        QTest::addColumn<int>("codec");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("frameTime");
        QTest::addColumn<int>("frames");
        QTest::addColumn<QString>("expected");
        // Frame time is in milliseconds per frame. 1000 ms gives a rate of 1/1 and 5 frames last 5
        // s. 40 ms gives 25/1 and 3 frames last 0.12 s. 500 ms gives 2/1 and 4 frames last 2 s.
        // The asked 1000 × 600 becomes 992 × 592.
        QTest::newRow("8-bit, one per second")
            << int(AviCodec::Dib8) << 640 << 480 << 1000 << 5
            << "codec_name=rawvideo\nwidth=640\nheight=480\npix_fmt=pal8\nr_frame_rate=1/1\nnb_read_frames=5\n"
               "duration=5.000000";
        QTest::newRow("8-bit, 1000 x 600 asked")
            << int(AviCodec::Dib8) << 1000 << 600 << 40 << 3
            << "codec_name=rawvideo\nwidth=992\nheight=592\npix_fmt=pal8\nr_frame_rate=25/1\nnb_read_frames=3\n"
               "duration=0.120000";
        QTest::newRow("Motion-JPEG")
            << int(AviCodec::Mjpg) << 320 << 240 << 500 << 4
            << "codec_name=mjpeg\nwidth=320\nheight=240\npix_fmt=yuvj420p\nr_frame_rate=2/1\nnb_read_frames=4\n"
               "duration=2.000000";
    }
    void filmsPlayWithTheRightFramesSizeAndRate()
    {
        QFETCH(int, codec);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, frameTime);
        QFETCH(int, frames);
        QFETCH(QString, expected);
        test::ProgramFolder folder;
        const QString film = folder.filePath("tmp/film.avi");
        TAviWriter_2 writer;
        writer.setWidth(width);
        writer.setHeight(height);
        writer.FrameTime = frameTime;
        writer.Codec = AviCodec(codec);
        writer.filename = film;
        const Rgb colours[] = {{255, 0, 0}, {0, 0, 255}, {255, 255, 255}};
        for (int i = 0; i < frames; ++i) {
            // Pictures of other sizes and proportions than the frame, from files and from memory.
            const imaging::RgbImage picture = halves(300 + 37 * i, 200 + 11 * i, colours[i % 3], {0, 255, 0});
            if (i % 2) {
                writer.Bitmaps << AviBitmap::fromImage(picture);
            } else {
                const QString path = folder.filePath(QString("www/Serie_%1.jpg").arg(i));
                writeJpeg(path, picture);
                writer.Bitmaps << AviBitmap::fromFile(path);
            }
        }
        QList<int> progress;
        // The callback gets (written, total) once per frame, and total is always the full frame
        // count.
        const FileResult result = writer.Write([&](int written, int total) {
            QCOMPARE(total, frames);
            progress << written;
        });
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(progress.size(), frames);
        QCOMPARE(progress.last(), frames);
        QCOMPARE(probe(film), expected);
        // Every packet must be a key frame, for both raw and Motion-JPEG films.
        QCOMPARE(packetFlags(film), QStringList(frames, "K_"));
        // After success, tmp holds the finished film and no leftover work file.
        QCOMPARE(entries(folder.filePath("tmp")), QStringList{"film.avi"});

        // Every picture is stretched over the whole frame, the right way up.
        const QByteArray decoded = decodedFrames(film);
        // The decoded size uses the rounded frame size, e.g. 992 × 592 for the second row.
        const int w = writer.Width(), h = writer.Height();
        QCOMPARE(decoded.size(), qsizetype(w) * h * 3 * frames);
        for (int i = 0; i < frames; ++i) {
            const qsizetype frame = qsizetype(w) * h * 3 * i;
            // Four pixels are checked: the first pixel; the last pixel of row h/2 − 5 (top
            // colour); the first pixel of row h/2 + 4 (green); and the frame's last pixel (green).
            // For 640 × 480, the second lies at byte (640 × 236 − 1) × 3. The tolerance of 12
            // absorbs JPEG and palette error.
            QVERIFY(pixelNear(decoded, frame, colours[i % 3], 12));
            QVERIFY(pixelNear(decoded, frame + (qsizetype(w) * (h / 2 - 4) - 1) * 3, colours[i % 3], 12));
            QVERIFY(pixelNear(decoded, frame + (qsizetype(w) * (h / 2 + 4)) * 3, {0, 255, 0}, 12));
            QVERIFY(pixelNear(decoded, frame + (qsizetype(w) * h - 1) * 3, {0, 255, 0}, 12));
        }
    }

    void withoutStretchPicturesKeepTheirProportions()
    {
        test::ProgramFolder folder;
        TAviWriter_2 writer;
        writer.setWidth(64);
        writer.setHeight(64);
        // Without stretching, the 2:1 picture keeps its proportion inside the 64 × 64 frame. The
        // space it leaves above and below must be exactly black; the tolerance is 0.
        writer.Stretch = false;
        writer.filename = folder.filePath("tmp/film.avi");
        writer.Bitmaps << AviBitmap::fromImage(halves(200, 100, {255, 255, 255}, {255, 255, 255}));
        QVERIFY(writer.Write().ok());
        const QByteArray decoded = decodedFrames(writer.filename);
        QCOMPARE(decoded.size(), 64 * 64 * 3);
        // Row 4 and row 60 lie in the bars, while row 32, column 1, lies inside the white picture.
        QVERIFY(pixelNear(decoded, (64 * 4 + 32) * 3, {0, 0, 0}, 0));        // bar above
        QVERIFY(pixelNear(decoded, (64 * 32 + 1) * 3, {255, 255, 255}, 0));  // picture
        QVERIFY(pixelNear(decoded, (64 * 60 + 32) * 3, {0, 0, 0}, 0));       // bar below
    }

    void motionJpegTakesAFrameSizedPictureUnchanged()
    {
        test::ProgramFolder folder;
        const QString picture = folder.filePath("www/exact.jpg");
        writeJpeg(picture, halves(320, 240, {10, 20, 30}, {200, 100, 0}));
        TAviWriter_2 writer;
        writer.setWidth(320);
        writer.setHeight(240);
        writer.Codec = AviCodec::Mjpg;
        writer.filename = folder.filePath("tmp/film.avi");
        writer.Bitmaps << AviBitmap::fromFile(picture);
        QVERIFY(writer.Write().ok());
        // A JPEG file that already has the frame's size must appear byte for byte inside the film,
        // i.e. it is stored without re-encoding.
        QVERIFY(folder.readFile("tmp/film.avi").contains(folder.readFile("www/exact.jpg")));
    }

    void failuresGiveTheirMessagesAndLeaveNothingBehind_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("message");
        // A message ending in ": " is matched with contains, because a decoder text follows it.
        // One containing ".jpg" is matched with endsWith, because the picture's path precedes it.
        // Any other message must match exactly.
        QTest::newRow("empty list") << "empty"
                                    << "No bitmaps on the Bitmaps list";
        QTest::newRow("empty entry") << "null"
                                     << "Bitmaps[1] is not a TBitmap";
        QTest::newRow("no film path") << "no path"
                                      << "Unable to write output file";
        QTest::newRow("folder missing") << "no folder"
                                        << "Failed to create AVI video work file";
        // A width of 15 rounds to 0, and Write reports this as an invalid bitmap.
        QTest::newRow("frame width 0") << "width 15"
                                       << "Invalid bitmap";
        QTest::newRow("target is a folder") << "folder"
                                            << "Unable to write output file";
        QTest::newRow("undecodable picture") << "broken"
                                             << "broken.jpg: ";
        QTest::newRow("missing picture") << "missing"
                                         << "gone.jpg: No such file or directory";
    }
    void failuresGiveTheirMessagesAndLeaveNothingBehind()
    {
        QFETCH(QString, situation);
        QFETCH(QString, message);
        test::ProgramFolder folder;
        // Every situation starts with an old film in place and a file under tmp that cannot be
        // decoded as a picture.
        folder.writeFile("tmp/film.avi", "the old film");
        folder.writeFile("tmp/broken.jpg", QByteArray("\xFF\xD8\xFF\xDB\x00\x43", 6) + QByteArray(80, '\x01'));
        TAviWriter_2 writer;
        writer.setWidth(situation == "width 15" ? 15 : 64);
        writer.setHeight(situation == "huge" ? 40000 : 48);
        if (situation == "huge")
            writer.setWidth(40000);
        writer.filename = folder.filePath("tmp/film.avi");
        const AviBitmap good = AviBitmap::fromImage(halves(10, 10, {1, 2, 3}, {4, 5, 6}));
        if (situation != "empty")
            writer.Bitmaps << good << good;
        if (situation == "null")
            writer.Bitmaps[1] = AviBitmap();
        if (situation == "no path")
            writer.filename.clear();
        if (situation == "no folder")
            writer.filename = folder.filePath("nowhere/film.avi");
        if (situation == "folder")
            writer.filename = folder.filePath("tmp");
        if (situation == "broken")
            writer.Bitmaps << AviBitmap::fromFile(folder.filePath("tmp/broken.jpg"));
        if (situation == "missing")
            writer.Bitmaps << AviBitmap::fromFile(folder.filePath("tmp/gone.jpg"));

        const FileResult result = writer.Write();
        QVERIFY(!result.ok());
        if (message.endsWith(": "))
            QVERIFY2(result.error.contains(message), qPrintable(result.error));
        else if (message.contains(".jpg"))
            QVERIFY2(result.error.endsWith(message), qPrintable(result.error));
        else
            QCOMPARE(result.error, message);
        // Whatever failed, tmp must hold exactly the two prepared files, and the old film must
        // keep its bytes.
        QCOMPARE(entries(folder.filePath("tmp")), (QStringList{"broken.jpg", "film.avi"}));
        QCOMPARE(folder.readFile("tmp/film.avi"), QByteArray("the old film"));
    }

    void anExistingFilmIsReplaced()
    {
        test::ProgramFolder folder;
        folder.writeFile("tmp/film.avi", "the old film");
        TAviWriter_2 writer;
        writer.setWidth(32);
        writer.setHeight(32);
        writer.filename = folder.filePath("tmp/film.avi");
        writer.Bitmaps << AviBitmap::fromImage(halves(8, 8, {9, 9, 9}, {9, 9, 9}));
        QVERIFY(writer.Write().ok());
        // The old content is replaced by a RIFF file, and no second file remains beside it.
        QVERIFY(folder.readFile("tmp/film.avi").startsWith("RIFF"));
        QCOMPARE(entries(folder.filePath("tmp")), QStringList{"film.avi"});
    }

    void aCancelledWriteLeavesTheOldFilm_data()
    {
        QTest::addColumn<int>("cancelAfter");
        // The flag is set in the progress callback once `frame` equals cancelAfter, or beforehand
        // when cancelAfter is 0.
        QTest::newRow("before the first frame") << 0;
        QTest::newRow("between frames") << 2;
        QTest::newRow("after the last frame") << 4;
    }
    void aCancelledWriteLeavesTheOldFilm()
    {
        QFETCH(int, cancelAfter);
        test::ProgramFolder folder;
        folder.writeFile("tmp/film.avi", "the old film");
        TAviWriter_2 writer;
        writer.setWidth(32);
        writer.setHeight(32);
        writer.filename = folder.filePath("tmp/film.avi");
        for (int i = 0; i < 4; ++i)
            writer.Bitmaps << AviBitmap::fromImage(halves(8, 8, {i, i, i}, {9, 9, 9}));
        // Write takes a pointer to this atomic flag and reads it while writing.
        std::atomic<bool> cancelled{cancelAfter == 0};
        int written = 0;
        const FileResult result = writer.Write(
            [&](int frame, int) {
                written = frame;
                if (frame == cancelAfter)
                    cancelled = true;
            },
            &cancelled);
        // All three cases must end cancelled, including 4, where the flag is set only after the
        // last frame. The flag therefore still counts before the film is finished. With 0,
        // `written` stays 0 because no frame is written.
        QCOMPARE(result.error, AviWriteCancelled);
        QCOMPARE(written, cancelAfter);
        QCOMPARE(entries(folder.filePath("tmp")), QStringList{"film.avi"});
        QCOMPARE(folder.readFile("tmp/film.avi"), QByteArray("the old film"));
    }

    // Films beyond the first RIFF list continue in AVIX lists with OpenDML indexes. The limit of a list
    // is 1 GiB in films; here it is made small so that the test writes kilobytes, not gigabytes.
    void largeFilmsContinueInOpenDmlSegments()
    {
        test::ProgramFolder folder;
        const QString film = folder.filePath("tmp/large.avi");
        // The container writes straight to a POSIX descriptor, which is closed only after finish.
        const int fd = ::open(QFile::encodeName(film).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        const int frames = 300;
        // Each frame is 32 × 32 = 1024 bytes of palette indexes, so 300 frames take about 300 KiB.
        // That needs at least five lists of at most 64 KiB, and 300 frames at 40 ms last 12 s.
        const std::uint64_t limit = 64 * 1024;
        AviContainerWriter container(fd, {32, 32, 40, AviCodec::Dib8}, frames, limit);
        QVERIFY(container.begin());
        std::vector<std::uint8_t> frame(32 * 32);
        for (int i = 0; i < frames; ++i) {
            // Every pixel of frame i holds palette index i, wrapped to a byte, so frame 299 uses
            // index 43.
            std::fill(frame.begin(), frame.end(), std::uint8_t(i));
            QVERIFY(container.addFrame(frame.data(), frame.size()));
        }
        QVERIFY(container.finish());
        ::close(fd);

        // The top-level lists: RIFF 'AVI ' then RIFF 'AVIX', each within the limit, together the file.
        const QByteArray bytes = folder.readFile("tmp/large.avi");
        QStringList lists;
        qsizetype at = 0;
        // Walks the top-level chunks. Each must start with "RIFF", carry a little-endian size
        // whose chunk including its 8-byte header stays within the limit, and have its form type
        // at offset 8.
        while (at + 12 <= bytes.size()) {
            QCOMPARE(bytes.mid(at, 4), QByteArray("RIFF"));
            const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
            QVERIFY(size + 8 <= limit);
            lists << QString::fromLatin1(bytes.mid(at + 8, 4));
            at += 8 + size;
        }
        // Landing exactly on the end shows that the lists cover the whole file with no bytes
        // between or after them.
        QCOMPARE(at, bytes.size());
        QVERIFY(lists.size() >= 5);
        QCOMPARE(lists.first(), "AVI ");
        QCOMPARE(lists.count("AVIX"), lists.size() - 1);
        // "indx" is the OpenDML super index, "ix00" a standard index for stream 00, and "dmlh" the
        // extended header giving the total frame count.
        QVERIFY(bytes.contains("indx") && bytes.contains("ix00") && bytes.contains("dmlh"));

        const QString probed = probe(film);
        QVERIFY2(probed.contains("nb_read_frames=300"), qPrintable(probed));
        QVERIFY2(probed.contains("duration=12.000000"), qPrintable(probed));
        // The last frame is found through the indexes and holds its own content.
        const QByteArray decoded = decodedFrames(film);
        QCOMPARE(decoded.size(), 300 * 32 * 32 * 3);
        const AviColour last = AviPalette()[299 % 256];
        // The expected colour is palette entry 299 % 256 = 43, compared exactly.
        QVERIFY(pixelNear(decoded, 299 * 32 * 32 * 3, {last.red, last.green, last.blue}, 0));
    }
};

// The test runs without a GUI application. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(AviTest)
#include "test_avi.moc"

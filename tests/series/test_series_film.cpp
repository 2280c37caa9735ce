// The film steps at the end of a series: the film of the listed pictures and its frame size from the
// system variables, the event AVICreate, the deletion and the opening, every failure with its message
// (the pictures then stay), a cancelled film, and two films in a row.

#include "fake_series_host.h"
#include "film_request.h"
#include "imaging/jpeg_encoder.h"
#include "series/series_film.h"
#include "support/program_folder.h"

#include <QProcess>
#include <QtTest>

using namespace shutterhand;
using namespace shutterhand::test;

namespace {

struct Fixture {
    ProgramFolder folder;
    FakeSeriesHost host;
    SeriesFilm film{host};
    QList<FilmOutcome> outcomes;

    Fixture()
    {
        host.config.Vars().SetValueByName("AVIDefaultWidth", "640");
        host.config.Vars().SetValueByName("AVIDefaultHeight", "480");
        QObject::connect(&film, &SeriesFilm::ended, [this](FilmOutcome outcome) { outcomes.append(outcome); });
    }

    // Series pictures Serie_<first>.jpg ... in the folder "series", listed as the intake lists them.
    QStringList pictures(int first, int count)
    {
        QStringList list;
        for (int n = first; n < first + count; ++n) {
            imaging::RgbImage image(320 + n, 200);
            std::fill(image.pixels.begin(), image.pixels.end(), std::uint8_t(n * 40));
            const auto bytes = imaging::EncodeJpeg(image, 90);
            const QString name = QStringLiteral("series/Serie_%1.jpg").arg(n);
            folder.writeFile(
                name, QByteArray(reinterpret_cast<const char*>(bytes.value().data()), qsizetype(bytes.value().size())));
            list.append(folder.filePath(name));
        }
        host.state.GetSeriesFiles() = list;
        return list;
    }

    FilmOutcome run(const QStringList& list, const FilmRequest& request)
    {
        const qsizetype before = outcomes.size();
        film.run(list, request);
        if (!QTest::qWaitFor([&] { return outcomes.size() > before; }, 30000))
            qFatal("the film steps did not end");
        return outcomes.last();
    }
};

QString probe(const QString& film)
{
    QProcess process;
    process.start("ffprobe",
                  {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                   "stream=width,height,nb_read_frames", "-of", "csv=p=0", film});
    process.waitForFinished(60000);
    return QString::fromLatin1(process.readAllStandardOutput()).trimmed();
}

bool allExist(const QStringList& files)
{
    return std::all_of(files.begin(), files.end(), [](const QString& file) { return QFile::exists(file); });
}

}  // namespace

class SeriesFilmTest : public QObject {
    Q_OBJECT

private slots:
    void failuresTellWhyAndKeepThePictures_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("filmName");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QStringList>("messageParts");
        QTest::newRow("no film path") << ""
                                      << ""
                                      << ""
                                      << "" << QStringList{"Unable to write output file"};
        QTest::newRow("width not a number") << "AVIDefaultWidth"
                                            << "640px"
                                            << "film.avi"
                                            << "" << QStringList{"AVIDefaultWidth", "\"640px\""};
        QTest::newRow("height missing") << "AVIDefaultHeight"
                                        << ""
                                        << "film.avi"
                                        << "" << QStringList{"AVIDefaultHeight", "keine ganze Zahl"};
        QTest::newRow("unknown format") << "AVICodec"
                                        << "H264"
                                        << "film.avi"
                                        << "" << QStringList{"AVICodec", "H264"};
        QTest::newRow("frames too small") << "AVIDefaultWidth"
                                          << "15"
                                          << "film.avi"
                                          << "" << QStringList{"Invalid bitmap"};
        QTest::newRow("pictures gone") << ""
                                       << ""
                                       << "film.avi"
                                       << "gone" << QStringList{"No bitmaps on the Bitmaps list"};
        QTest::newRow("a picture no JPEG") << ""
                                           << ""
                                           << "film.avi"
                                           << "broken" << QStringList{};
    }
    void failuresTellWhyAndKeepThePictures()
    {
        QFETCH(QString, variable);
        QFETCH(QString, value);
        QFETCH(QString, filmName);
        QFETCH(QString, picture);
        QFETCH(QStringList, messageParts);
        Fixture f;
        if (!variable.isEmpty())
            f.host.config.Vars().SetValueByName(variable, value);
        QStringList list = f.pictures(1, 3);
        if (picture == "gone") {
            for (const QString& file : list)
                QFile::remove(file);
        } else if (picture == "broken") {
            f.folder.writeFile("series/Serie_2.jpg", "no picture at all");
        }
        const QString film = filmName.isEmpty() ? QString() : f.folder.filePath(filmName);
        if (!film.isEmpty())
            f.folder.writeFile(filmName, "the film of yesterday");

        QCOMPARE(f.run(list, filmRequest(film, true, true)), FilmOutcome::Failed);
        QCOMPARE(f.host.questions.messages.size(), 1);
        QCOMPARE(f.host.questions.messages[0].icon, Prompter::Icon::Error);
        const QString message = f.host.questions.messages[0].text;
        QVERIFY(!message.isEmpty());
        for (const QString& part : messageParts)
            QVERIFY2(message.contains(part), qPrintable(message));
        QVERIFY(f.host.events.isEmpty());
        QVERIFY(f.host.opened.isEmpty());
        QCOMPARE(f.host.state.GetSeriesFiles(), list);
        if (picture != "gone")
            QVERIFY(allExist(list));
        if (!film.isEmpty())
            QCOMPARE(f.folder.readFile(filmName), QByteArray("the film of yesterday"));
        QCOMPARE(QDir(f.folder.path()).entryList(QDir::Files),
                 filmName.isEmpty() ? QStringList{} : QStringList{filmName});
    }

    void eachFilmHoldsOnlyItsOwnSeries()
    {
        Fixture f;
        f.host.config.Vars().SetValueByName("AVIDefaultWidth", "1000");
        const QString film = f.folder.filePath("film.avi");
        QStringList first = f.pictures(1, 2);
        first.append(first[0]);  // listed twice: two frames
        QCOMPARE(f.run(first, filmRequest(film)), FilmOutcome::Written);
        QCOMPARE(probe(film), QStringLiteral("992,480,3"));
        QCOMPARE(f.host.events, QStringList{"AVICreate"});
        QVERIFY(allExist(first));
        QVERIFY(f.host.opened.isEmpty());

        // The second film, from the same object, with the command line's frame size and format.
        const QStringList second = f.pictures(3, 2);
        f.host.config.Vars().SetValueByName("AVIDefaultWidth", "wide");
        FilmRequest request = filmRequest(film, true, true);
        request.width = 320;
        request.height = 240;
        request.codec = AviCodec::Mjpg;
        QCOMPARE(f.run(second, request), FilmOutcome::Written);
        QCOMPARE(probe(film), QStringLiteral("320,240,2"));
        QCOMPARE(f.host.events, (QStringList{"AVICreate", "AVICreate"}));
        QVERIFY(!QFile::exists(second[0]) && !QFile::exists(second[1]));
        QVERIFY(f.host.state.GetSeriesFiles().isEmpty());
        QVERIFY(allExist(first.mid(0, 2)));
        QCOMPARE(f.host.opened, QStringList{film});
    }

    void aCancelledFilmLeavesEverythingAsItWas()
    {
        Fixture f;
        const QStringList list = f.pictures(1, 4);
        f.folder.writeFile("film.avi", "the film of yesterday");
        int total = -1;
        QObject::connect(&f.film, &SeriesFilm::started, [&](int frames) {
            total = frames;
            f.film.cancel();
        });
        QCOMPARE(f.run(list, filmRequest(f.folder.filePath("film.avi"), true, true)), FilmOutcome::Cancelled);
        QCOMPARE(total, 4);
        QCOMPARE(f.folder.readFile("film.avi"), QByteArray("the film of yesterday"));
        QVERIFY(allExist(list));
        QCOMPARE(f.host.state.GetSeriesFiles(), list);
        QVERIFY(f.host.events.isEmpty() && f.host.opened.isEmpty() && f.host.questions.messages.isEmpty());
        QVERIFY(f.host.log.contains("1 Der Film wurde abgebrochen; die Einzelbilder bleiben."));
    }

    void aSeriesWithoutPicturesMakesNoFilm()
    {
        Fixture f;
        f.host.config.Vars().SetValueByName("AVIDefaultWidth", "not read");
        QCOMPARE(f.run({}, filmRequest(f.folder.filePath("film.avi"), true, true)), FilmOutcome::NothingToFilm);
        QVERIFY(!QFile::exists(f.folder.filePath("film.avi")));
        QVERIFY(f.host.events.isEmpty() && f.host.opened.isEmpty() && f.host.questions.messages.isEmpty());
    }
};

QTEST_GUILESS_MAIN(SeriesFilmTest)
#include "test_series_film.moc"

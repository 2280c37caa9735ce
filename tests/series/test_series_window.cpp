// The series window "Bildserie": its fields from the stored settings with their ranges and fallbacks,
// captions, the expand button, the variables and when they are saved, the target chooser, the film
// options, Start with the overwrite question, and a series in the window that ends in a film or whose
// film is cancelled in the progress dialog.

#include "actions/event_names.h"
#include "camera/session_fixture.h"
#include "common/widgets/message_box_prompter.h"
#include "config/var_file.h"
#include "manual_clock.h"
#include "series/widgets/series_spin_box.h"
#include "series/widgets/series_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace shutterhand;
using namespace shutterhand::test;

namespace {

// Records where the folder chooser and the file dialog open.
class RecordingPrompter : public ScriptedPrompter {
public:
    // Notes where the folder chooser starts, then defers to the scripted base, so the answer a
    // test queued still decides the result.
    QString askDirectory(const QString& title, const QString& start) override
    {
        directoryStarts.append(start);
        return ScriptedPrompter::askDirectory(title, start);
    }
    QString askSaveFileName(const QString& title, const QString& start, const QString& filter) override
    {
        // Start folder and filter are joined with '|' into one string, so one comparison checks
        // both, e.g. "/srv/serie|AVI- Videodateien (*.avi)".
        saveStarts.append(start + u'|' + filter);
        return ScriptedPrompter::askSaveFileName(title, start, filter);
    }
    // Appended in call order; tests compare the whole list or read last().
    QStringList directoryStarts;
    QStringList saveStarts;
};

// A started program on the delivered data (languages, var.dat, glyphs) without camera; `vars` replaces
// the delivered lines of the variables it names (an empty value line removes the variable).
struct WindowFixture {
    ProgramFolder folder;
    Timeline timeline;
    RecordingPrompter prompter;
    FakeDesktop desktop;
    FakeView view{timeline};
    FakeRunner runner{timeline};
    FakeCameraService camera;
    std::unique_ptr<ApplicationCore> core;
    ManualClock clock;

    // Rewrites data/var.dat before the core starts. Blank lines, every line of a variable named in
    // vars, and any ConfigSave line are dropped. Each named variable with a non-null value is then
    // appended as a String. A null QString leaves the variable out; an empty but non-null string
    // writes it with empty text.
    explicit WindowFixture(const QMap<QString, QString>& vars = {})
    {
        folder.copyDelivery();
        QList<QByteArray> lines = folder.readFile("data/var.dat").split('\n');
        QByteArray kept;
        for (const QByteArray& line : lines) {
            // The variable name is the text before the first "/:/" separator.
            const QString name = QString::fromUtf8(line.left(line.indexOf("/:/")));
            // ConfigSave is always dropped here and rebound at the end, so a save shows up in the
            // timeline as "run:ConfigSave".
            if (!line.trimmed().isEmpty() && !vars.contains(name) && name != QLatin1String("ConfigSave"))
                kept += line + '\n';
        }
        for (auto it = vars.begin(); it != vars.end(); ++it) {
            if (!it.value().isNull())
                kept += (it.key() + "/:/String/:/" + it.value() + "\r\n").toUtf8();
        }
        kept += bindAction(folder, events::ConfigSave, events::ConfigSave);
        folder.writeFile("data/var.dat", kept);
        // The core gets the rewritten folder, the recording prompter and the fake desktop. The
        // runner and the camera are set before start(), so start-up already uses them.
        core = std::make_unique<ApplicationCore>(folder.path(), prompter, desktop);
        core->setActionRunner(&runner);
        core->setCameraService(&camera);
        // A failed start aborts the whole test binary, not just one test.
        if (!core->start(view))
            qFatal("start-up failed");
        // Cleared after start-up, so runs() in a test counts only what that test triggers, e.g.
        // the single "run:ConfigSave" after closing.
        timeline.entries.clear();
    }

    // Each call builds a fresh window on the same core. It uses the fixture's ManualClock, which
    // tests advance by hand.
    std::unique_ptr<SeriesWindow> open() { return std::make_unique<SeriesWindow>(*core, nullptr, &clock); }
    // Loads var.dat anew from disk into a separate config. It therefore shows what was saved,
    // unlike f.core->config(), which holds the in-memory values.
    QString storedVar(const QString& name) const
    {
        TSystemConfig config;
        config.Directorys().SetDirectory("WorkDir", folder.path());
        LoadSystemVars(config);
        return config.Vars().GetValueByName(name);
    }
};

// Looks a widget up by object name. A missing one is fatal with its name, instead of failing later
// on a null pointer.
template <typename T> T* child(QWidget& window, const char* name)
{
    T* widget = window.findChild<T*>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no widget %s", name);
    return widget;
}

SeriesSpinBox* interval(QWidget& w) { return child<SeriesSpinBox>(w, "SpinEditInterval"); }
SeriesSpinBox* number(QWidget& w) { return child<SeriesSpinBox>(w, "SpinEditAnzahl"); }
QLineEdit* target(QWidget& w) { return child<QLineEdit>(w, "EditZiel"); }
QPushButton* startButton(QWidget& w) { return child<QPushButton>(w, "BitBtnStart"); }
QPushButton* stopButton(QWidget& w) { return child<QPushButton>(w, "BitBtnStop"); }

}  // namespace

class SeriesWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the stored serie_dir, serie_zeit and serie_anzahl and what the window shows.
    // "  " falls back to the program's series/ folder. " 7 " is read as 7. Text that is no number
    // gives 3 seconds and 2 pictures, and so does a pause of 0. Values outside the spin ranges
    // (5000, 1) are kept as stored. A null dir becomes "" at the fixture call, so the delivered
    // row stores an empty folder.
    void opensWithTheStoredSettings_data()
    {
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("shownTarget");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("pictures");
        QTest::newRow("delivered") << QString() << "10"
                                   << "2"
                                   << "series/" << 10 << 2;
        QTest::newRow("chosen folder") << "/srv/zeitraffer"
                                       << "1800"
                                       << "9999"
                                       << "/srv/zeitraffer" << 1800 << 9999;
        QTest::newRow("blank folder") << "  "
                                      << " 7 "
                                      << "3"
                                      << "series/" << 7 << 3;
        QTest::newRow("texts that are no numbers") << "x"
                                                   << "abc"
                                                   << "viele"
                                                   << "x" << 3 << 2;
        QTest::newRow("outside the ranges, used as they are") << "x"
                                                              << "5000"
                                                              << "1"
                                                              << "x" << 5000 << 1;
        QTest::newRow("no pause at all") << "x"
                                         << "0"
                                         << "2"
                                         << "x" << 3 << 2;
    }
    void opensWithTheStoredSettings()
    {
        QFETCH(QString, dir);
        QFETCH(QString, time);
        QFETCH(QString, count);
        QFETCH(QString, shownTarget);
        QFETCH(int, seconds);
        QFETCH(int, pictures);
        WindowFixture f(
            {{"serie_dir", dir.isNull() ? QString("") : dir}, {"serie_zeit", time}, {"serie_anzahl", count}});
        auto window = f.open();
        // "series/" in a row stands for the default folder, which is resolved against each run's
        // temporary program folder.
        const QString expectedTarget = shownTarget == "series/" ? f.folder.filePath("series/") : shownTarget;
        QCOMPARE(target(*window)->text(), expectedTarget);
        QVERIFY(target(*window)->isReadOnly());
        // The capture counts in nanoseconds, so the expected seconds are scaled by kSecond.
        QCOMPARE(window->capture().intervalNs(), seconds * kSecond);
        QCOMPARE(window->capture().count(), pictures);
        QVERIFY(startButton(*window)->isEnabled());
        QVERIFY(!stopButton(*window)->isEnabled());
        QCOMPARE(window->capture().phase(), SeriesCapture::Phase::Idle);
        // The film options start off, empty and disabled.
        QVERIFY(!child<QCheckBox>(*window, "CheckBoxAVIErstellen")->isChecked());
        QVERIFY(child<QLineEdit>(*window, "EditAVIFile")->text().isEmpty());
        QVERIFY(!child<QLineEdit>(*window, "EditAVIFile")->isEnabled());
        QVERIFY(!child<QCheckBox>(*window, "CheckBoxDeleteImages")->isEnabled());
    }

    void captionsComeFromTheLanguage()
    {
        WindowFixture f;
        auto window = f.open();
        QCOMPARE(window->windowTitle(), QStringLiteral("Bildserie"));
        const QList<std::pair<const char*, QString>> captions{
            {"LabelZiel", "Ziel:"},
            {"LabelZeitabstand", "Zeitabstand:"},
            {"LabelSekunden", "Sek."},
            {"LabelAnzahl", "Anzahl Bilder:"},
            {"LabelAVIFile", "AVI- Dateiname:"},
        };
        for (const auto& [name, text] : captions)
            QCOMPARE(child<QLabel>(*window, name)->text(), text);
        QCOMPARE(child<QCheckBox>(*window, "CheckBoxAVIErstellen")->text(), QStringLiteral("AVI- Film erstellen"));
        QCOMPARE(child<QCheckBox>(*window, "CheckBoxDeleteImages")->text(),
                 QStringLiteral("Einzelbilder nach dem erstellen der Filmdatei löschen"));
        QCOMPARE(child<QCheckBox>(*window, "CheckBoxStart")->text(),
                 QStringLiteral("Film nach dem erstellen automatisch starten"));
        QCOMPARE(startButton(*window)->text(), QStringLiteral("Start"));
        QCOMPARE(stopButton(*window)->text(), QStringLiteral("Stop"));
        QCOMPARE(child<QPushButton>(*window, "BitBtnClose")->text(), QStringLiteral("Schließen"));
    }

    // serie_dir is empty and ImageSeries is removed (null), so no folder is filled in and Start
    // stays disabled.
    void anEmptyTargetDisablesStart()
    {
        WindowFixture f({{"serie_dir", ""}, {"ImageSeries", QString()}});
        auto window = f.open();
        QCOMPARE(target(*window)->text(), QString());
        QVERIFY(!startButton(*window)->isEnabled());
    }

    // The interval spans 3 to 1800 and the count starts at 2. The stored 5000 lies above the top,
    // so one step down clamps it to 1800, and five steps up stay there.
    void spinFieldsKeepUserInputInTheirRange()
    {
        WindowFixture f({{"serie_zeit", "5000"}, {"serie_anzahl", "10"}});
        auto window = f.open();
        window->show();
        SeriesSpinBox* seconds = interval(*window);
        seconds->stepBy(-1);  // from a stored value outside the range into it
        QCOMPARE(seconds->value(), 1800);
        seconds->stepBy(5);
        QCOMPARE(seconds->value(), 1800);
        QCOMPARE(window->capture().intervalNs(), 1800 * kSecond);
        // Typed values count when the user leaves the field, clamped to the range.
        seconds->setFocus();
        seconds->selectAll();
        QTest::keyClicks(seconds, "2");
        // Typing alone does not reach the capture; the value is only taken when editing ends with
        // Return.
        QCOMPARE(window->capture().intervalNs(), 1800 * kSecond);  // not yet
        QTest::keyClick(seconds, Qt::Key_Return);
        // The typed 2 is below the minimum, so it is clamped to 3.
        QCOMPARE(seconds->value(), 3);
        QCOMPARE(window->capture().intervalNs(), 3 * kSecond);
        number(*window)->setFocus();
        number(*window)->selectAll();
        QTest::keyClicks(number(*window), "0");
        QTest::keyClick(number(*window), Qt::Key_Return);
        // The typed 0 is clamped to the minimum count of 2.
        QCOMPARE(number(*window)->value(), 2);
        QCOMPARE(window->capture().count(), 2);
    }

    // Expanded is 254 pixels high and collapsed is 130. A stored "1" opens expanded and the toggle
    // stores "0". Without a stored value the window opens collapsed and the toggle creates no
    // variable.
    void expandButtonFlipsTheHeight_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("afterToggle");
        QTest::newRow("stored expanded") << "1" << 254 << "0";
        QTest::newRow("stored collapsed") << "0" << 130 << "1";
        QTest::newRow("not stored") << QString() << 130 << QString();
    }
    void expandButtonFlipsTheHeight()
    {
        QFETCH(QString, stored);
        QFETCH(int, height);
        QFETCH(QString, afterToggle);
        WindowFixture f({{"SerieWindowFullExpand", stored}});
        // Read before the window opens, so the final comparison proves that toggling never writes
        // the file.
        const QByteArray varFile = f.folder.readFile("data/var.dat");
        auto window = f.open();
        window->show();
        QCOMPARE(window->height(), height);
        QToolButton* expand = child<QToolButton>(*window, "ButtonExpand");
        QVERIFY(!expand->icon().isNull());
        QCOMPARE(child<QWidget>(*window, "PanelFilm")->isVisible(), height == 254);
        expand->click();
        QCOMPARE(window->height(), height == 254 ? 130 : 254);
        QCOMPARE(child<QWidget>(*window, "PanelFilm")->isVisible(), height != 254);
        QCOMPARE(f.core->config().Vars().GetValueByName("SerieWindowFullExpand"), afterToggle);
        // The variable exists after toggling only when it was stored before.
        QCOMPARE(f.core->config().Vars().ValueExists("SerieWindowFullExpand"), !stored.isNull());
        expand->click();
        QCOMPARE(window->height(), height);
        QCOMPARE(f.folder.readFile("data/var.dat"), varFile);  // remembered, not saved
        QVERIFY(f.prompter.messages.isEmpty());
    }

    // With up.bmp deleted, the expanded window reports one Error naming the full path and still
    // opens at full height. Collapsing loads down.bmp, which exists, so no second message comes
    // and the button gets an icon.
    void aMissingGlyphIsReportedAndTheWindowOpens()
    {
        WindowFixture f({{"SerieWindowFullExpand", "1"}});
        QVERIFY(QFile::remove(f.folder.filePath("data/img/up.bmp")));
        auto window = f.open();
        QCOMPARE(window->height(), 254);
        QCOMPARE(f.prompter.messages.size(), 1);
        QCOMPARE(f.prompter.messages[0].icon, Prompter::Icon::Error);
        QVERIFY(f.prompter.messages[0].text.contains(f.folder.filePath("data/img/up.bmp")));
        child<QToolButton>(*window, "ButtonExpand")->click();  // down.bmp is there
        QCOMPARE(f.prompter.messages.size(), 1);
        QVERIFY(!child<QToolButton>(*window, "ButtonExpand")->icon().isNull());
    }

    // The title bar's close box rejects the dialog and saves nothing. BitBtnClose accepts it,
    // stores both spin values and runs ConfigSave once. The inner block destroys the first window
    // before the second opens.
    void closeSavesIntervalAndNumberTheCloseBoxDoesNot()
    {
        WindowFixture f({{"serie_zeit", "10"}, {"serie_anzahl", "100"}});
        {
            auto window = f.open();
            window->show();
            interval(*window)->setValue(45);
            number(*window)->setValue(12);
            window->close();  // the title bar's close box
            QCOMPARE(window->result(), int(QDialog::Rejected));
        }
        QCOMPARE(f.storedVar("serie_zeit"), QStringLiteral("10"));
        QVERIFY(f.timeline.runs().isEmpty());
        auto window = f.open();
        interval(*window)->setValue(45);
        number(*window)->setValue(12);
        child<QPushButton>(*window, "BitBtnClose")->click();
        QCOMPARE(window->result(), int(QDialog::Accepted));
        QCOMPARE(f.storedVar("serie_zeit"), QStringLiteral("45"));
        QCOMPARE(f.storedVar("serie_anzahl"), QStringLiteral("12"));
        QCOMPARE(f.timeline.runs(), QStringList{"run:ConfigSave"});
    }

    // The target chooser opens from the button or from a double-click on either field. It starts
    // at the old target when that folder exists and at the home folder otherwise. Even when
    // cancelled, the target is written back and ConfigSave runs.
    void targetChooserWritesTheTargetEitherWay_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("widget");
        QTest::newRow("chosen") << true << "/srv/serie"
                                << "ButtonChooseTarget";
        QTest::newRow("cancelled") << true << QString() << "ButtonChooseTarget";
        QTest::newRow("target missing, double-click") << false << "/srv/serie"
                                                      << "EditZiel";
        QTest::newRow("double-click on the film name") << true << QString() << "EditAVIFile";
    }
    void targetChooserWritesTheTargetEitherWay()
    {
        QFETCH(bool, targetExists);
        QFETCH(QString, answer);
        QFETCH(QString, widget);
        WindowFixture f({{"serie_dir", "old"}});
        const QString old = targetExists ? f.folder.filePath("www") : f.folder.filePath("nowhere");
        // The in-memory value is replaced after the fixture stored "old", so the window sees a
        // full path and storedVar proves that the chooser saved it.
        f.core->config().Vars().SetValueByName("serie_dir", old);
        auto window = f.open();
        window->show();
        // With nothing queued the chooser comes back cancelled, and the old target is expected.
        if (!answer.isNull())
            f.prompter.pathAnswers.enqueue(answer);
        QWidget* control = child<QWidget>(*window, widget.toLatin1().constData());
        if (auto* button = qobject_cast<QToolButton*>(control)) {
            button->click();
        } else {
            control->setEnabled(true);  // the film name field is disabled until the film option is on
            QTest::mouseDClick(control, Qt::LeftButton);
        }
        QCOMPARE(f.prompter.questions.size(), 1);
        QCOMPARE(f.prompter.questions[0].text, QStringLiteral("Ziel wählen"));
        QCOMPARE(f.prompter.directoryStarts, QStringList{targetExists ? old : QDir::homePath()});
        const QString expected = answer.isNull() ? old : answer;
        QCOMPARE(target(*window)->text(), expected);
        QCOMPARE(f.storedVar("serie_dir"), expected);
        QCOMPARE(f.timeline.runs(), QStringList{"run:ConfigSave"});
    }

    // Ticking the film option enables its five controls. The save dialog starts in the target
    // folder. A chosen name without an extension gets ".avi". A name ending in ".AVI" is kept as
    // it is. An empty answer cancels and keeps the name. Unticking clears the name, unticks both
    // sub-options and disables them all, and ticking again restores nothing.
    void filmOptionsFollowTheirCheckBox()
    {
        WindowFixture f({{"serie_dir", "/srv/serie"}});
        auto window = f.open();
        auto* create = child<QCheckBox>(*window, "CheckBoxAVIErstellen");
        auto* file = child<QLineEdit>(*window, "EditAVIFile");
        auto* remove = child<QCheckBox>(*window, "CheckBoxDeleteImages");
        auto* open = child<QCheckBox>(*window, "CheckBoxStart");
        auto* choose = child<QToolButton>(*window, "ButtonChooseAVIFile");
        create->click();
        for (QWidget* option :
             std::initializer_list<QWidget*>{file, remove, open, choose, child<QLabel>(*window, "LabelAVIFile")})
            QVERIFY(option->isEnabled());
        // Queued in order, one for each of the three chooser clicks below.
        for (const char* answer : {"/srv/filme/zeitraffer", "/srv/filme/abend.AVI", ""})
            f.prompter.pathAnswers.enqueue(answer);
        choose->click();
        QCOMPARE(file->text(), QStringLiteral("/srv/filme/zeitraffer.avi"));
        QCOMPARE(f.prompter.questions.last().text, QStringLiteral("AVI- Dateinamen auswählen"));
        QCOMPARE(f.prompter.saveStarts.last(), QStringLiteral("/srv/serie|AVI- Videodateien (*.avi)"));
        choose->click();
        QCOMPARE(file->text(), QStringLiteral("/srv/filme/abend.AVI"));
        choose->click();  // cancelled: the name stays
        QCOMPARE(file->text(), QStringLiteral("/srv/filme/abend.AVI"));
        remove->click();
        open->click();
        create->click();
        QVERIFY(file->text().isEmpty() && !remove->isChecked() && !open->isChecked());
        QVERIFY(!file->isEnabled() && !remove->isEnabled() && !open->isEnabled() && !choose->isEnabled());
        create->click();
        QVERIFY(file->text().isEmpty() && !remove->isChecked() && !open->isChecked());
    }

    // An existing Serie_1.jpg makes Start ask first. With no Yes queued the answer is No: nothing
    // starts and no wake is set on the clock.
    void startAsksBeforeOverwritingAndNoStartsNothing()
    {
        WindowFixture f;
        f.folder.writeFile("series/Serie_1.jpg", "earlier");
        auto window = f.open();
        startButton(*window)->click();
        QCOMPARE(f.prompter.questions.size(), 1);
        QCOMPARE(f.prompter.questions[0].icon, Prompter::Icon::Question);
        QVERIFY(!window->capture().isBusy());
        QVERIFY(startButton(*window)->isEnabled() && !stopButton(*window)->isEnabled());
        QVERIFY(!f.clock.hasWake());

        // With Yes the series runs: the capture is busy, the core is in series mode and only Stop
        // is enabled.
        f.prompter.yesNoAnswers.enqueue(true);
        startButton(*window)->click();
        QVERIFY(window->capture().isBusy());
        QVERIFY(f.core->series().SeriesMode());
        QVERIFY(!startButton(*window)->isEnabled() && stopButton(*window)->isEnabled());
        // Escape does not end a running series; Stop does.
        window->show();
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QVERIFY(window->isVisible());
        stopButton(*window)->click();
        QVERIFY(!window->capture().isBusy());
        QVERIFY(startButton(*window)->isEnabled() && !stopButton(*window)->isEnabled());
        // No camera is connected, so the earlier picture is not overwritten.
        QCOMPARE(f.folder.readFile("series/Serie_1.jpg"), QByteArray("earlier"));  // no camera, no picture
    }

    void theProgramsQuestionAnswersInGerman_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("answer");
        QTest::newRow("Nein") << "&Nein" << false;
        QTest::newRow("Ja") << "&Ja" << true;
    }
    // Uses the real MessageBoxPrompter. The zero timer fires inside the modal loop of askYesNo,
    // records every button text and clicks the matching one. Any other modal widget is closed, so
    // a wrong dialog fails the test instead of hanging it.
    void theProgramsQuestionAnswersInGerman()
    {
        QFETCH(QString, button);
        QFETCH(bool, answer);
        MessageBoxPrompter prompter(QStringLiteral("Shutterhand"));
        QStringList buttons;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                if (QWidget* other = QApplication::activeModalWidget())
                    other->close();  // not the question: the test fails, but does not hang
                return;
            }
            for (QAbstractButton* b : box->buttons()) {
                buttons.append(b->text());
                if (b->text() == button)
                    b->click();
            }
        });
        QCOMPARE(prompter.askYesNo(Prompter::Icon::Question, "Überschreiben?"), answer);
        QCOMPARE(buttons.size(), 2);
        QVERIFY(buttons.contains("&Ja") && buttons.contains("&Nein"));
    }

    // OpenSeriesWindow blocks while the window is modal. The timer checks series mode while it is
    // open and closes it; after the call returns, the mode must be off again.
    void seriesModeLastsAsLongAsTheWindow()
    {
        WindowFixture f;
        bool modeWhileOpen = false;
        QTimer::singleShot(0, [&] {
            modeWhileOpen = f.core->series().SeriesMode();
            if (auto* window = qobject_cast<SeriesWindow*>(QApplication::activeModalWidget()))
                window->close();
        });
        OpenSeriesWindow(*f.core, nullptr);
        QVERIFY(modeWhileOpen);
        QVERIFY(!f.core->series().SeriesMode());
    }

    // Text 121 is the progress pattern with %1 and %2. When that text is empty the dialog falls
    // back to "3 / 10".
    void progressShowsTheFrameCount_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("shown");
        QTest::newRow("language text") << "Bild %1 von %2"
                                       << "Bild 3 von 10";
        QTest::newRow("text missing") << ""
                                      << "3 / 10";
    }
    void progressShowsTheFrameCount()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, shown);
        // The lookup returns "#id" for every other id, so the title shows which text it used.
        FilmProgressDialog dialog([&](int id) { return id == 121 ? pattern : QStringLiteral("#%1").arg(id); }, 10);
        dialog.setProgress(3, 10);
        QCOMPARE(dialog.text(), shown);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("#120"));
        int cancels = 0;
        // The cancel button and the close box together must signal only once, and the button is
        // disabled afterwards.
        connect(&dialog, &FilmProgressDialog::cancelRequested, [&] { ++cancels; });
        dialog.cancelButton()->click();
        dialog.close();  // the close box: once is enough
        QCOMPARE(cancels, 1);
        QVERIFY(!dialog.cancelButton()->isEnabled());
    }

    // Runs against a session with AVICreate bound, a 320×240 film size, 5 seconds between pictures
    // and 2 pictures.
    void aSeriesInTheWindowEndsInAFilmOrIsCancelled()
    {
        SessionFixture f;
        ApplicationCore& core = f.start({events::AVICreate},
                                        "AVIDefaultWidth/:/Integer/:/320\r\nAVIDefaultHeight/:/Integer/:/240\r\n"
                                        "serie_zeit/:/Integer/:/5\r\nserie_anzahl/:/Integer/:/2\r\n");
        f.session->chooseCamera(0);
        core.config().Vars().SetValueByName("serie_dir", f.folder.filePath("series"));
        for (const QString glyph : {"data/img/up.bmp", "data/img/down.bmp"})
            f.folder.writeFile(glyph, fileBytes(sourceDir() + "/delivery/" + glyph));
        ManualClock clock;
        SeriesWindow window(core, nullptr, &clock);
        window.show();
        const QString film = f.folder.filePath("film.avi");
        child<QCheckBox>(window, "CheckBoxAVIErstellen")->click();
        f.prompter.pathAnswers.enqueue(film);
        child<QToolButton>(window, "ButtonChooseAVIFile")->click();
        bool dialogShown = false;
        bool cancelInDialog = false;
        // Runs when the film begins. It checks that the progress dialog is visible and modal and,
        // in the second series only, cancels it there.
        connect(&window.capture(), &SeriesCapture::filmStarted, &window, [&] {
            FilmProgressDialog* dialog = window.filmProgressDialog();
            dialogShown = dialog && dialog->isVisible() && dialog->isModal();
            if (dialog && cancelInDialog)
                dialog->cancelButton()->click();
        });
        QList<SeriesEnd> ends;
        connect(&window.capture(), &SeriesCapture::ended, [&](SeriesEnd end) { ends.append(end); });

        // Starts the series, then advances the clock by one interval per picture and waits until
        // that many series files exist; the 2 matches serie_anzahl.
        const auto shoot = [&] {
            startButton(window)->click();
            QVERIFY(window.capture().isBusy());
            for (int n = 1; n <= 2; ++n) {
                clock.advance(5 * kSecond);
                QTRY_COMPARE_WITH_TIMEOUT(core.GetSeriesFiles().size(), n, 10000);
            }
        };
        // The first series ends Completed: the film exists, AVICreate ran once and the dialog is
        // gone.
        shoot();
        QTRY_COMPARE_WITH_TIMEOUT(ends, QList<SeriesEnd>{SeriesEnd::Completed}, 30000);
        QVERIFY(dialogShown);
        QVERIFY(!window.filmProgressDialog());
        QVERIFY(QFile::exists(film));
        QCOMPARE(f.timeline.runs(), QStringList{"run:AVICreate"});
        QVERIFY(startButton(window)->isEnabled() && !stopButton(window)->isEnabled());

        // The second series: Yes to the question, then the film is cancelled in its dialog.
        const QByteArray firstFilm = fileBytes(film);
        f.prompter.yesNoAnswers.enqueue(true);
        cancelInDialog = true;
        shoot();
        QTRY_COMPARE_WITH_TIMEOUT(ends.size(), 2, 30000);
        QCOMPARE(ends.last(), SeriesEnd::FilmCancelled);
        QCOMPARE(fileBytes(film), firstFilm);
        QCOMPARE(core.GetSeriesFiles().size(), 2);
        QVERIFY(QFile::exists(f.folder.filePath("series/Serie_2.jpg")));
        QCOMPARE(f.timeline.runs(), QStringList{"run:AVICreate"});
        QVERIFY(!window.filmProgressDialog());
        QVERIFY(f.prompter.messages.isEmpty());
    }
};

QTEST_MAIN(SeriesWindowTest)
#include "test_series_window.moc"

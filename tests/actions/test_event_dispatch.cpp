// Resolving events to action files, the log lines of a firing, running the code and nesting.

#include "actions/event_dispatcher.h"
#include "actions/photo_event.h"
#include "support/program_folder.h"

#include <QtTest>

#include <functional>

using namespace shutterhand;

namespace {

// One log entry; the defaulted == lets whole lists of entries be compared with QCOMPARE.
struct LogLine {
    LogKind kind;
    QString message;
    bool operator==(const LogLine&) const = default;
};

// A host that records what the dispatch does; its runner records the runs and may do more.
class RecordingHost : public DispatchHost, public ActionRunner {
public:
    // Points the Events directory at the folder's Events/, trailing slash included, where the
    // dispatch looks for action files.
    explicit RecordingHost(const test::ProgramFolder& folder)
    {
        config.Directorys().SetDirectory(QStringLiteral("Events"), folder.path() + QStringLiteral("Events/"));
    }

    const TSystemConfig& dispatchConfig() const override { return config; }
    void WriteLog(LogKind kind, const QString& message) override { log.append({kind, message}); }
    // Fixed context values that every recorded run must carry.
    QString currentDeviceName() const override { return QStringLiteral("Kamera 'X'"); }
    QString lastSavedFileName() const override { return QStringLiteral("/pics/1_Image.jpg"); }
    // With withRunner cleared the dispatch gets no runner and must stop after reading the file.
    ActionRunner* actionRunner() override { return withRunner ? this : nullptr; }
    bool closeAfterAction() const override { return closeAfter; }
    void closeMainWindow() override { closeRequests.append(runs.size()); }

    // The run is recorded before onRun is called, so a firing nested in onRun sees the outer run
    // already counted.
    void runAction(const ActionRun& run) override
    {
        runs.append(run);
        if (onRun)
            onRun(run);
    }

    TSystemConfig config;
    QList<LogLine> log;
    QList<ActionRun> runs;
    QList<qsizetype> closeRequests;  // how many runs had happened at each request
    bool withRunner = true;
    bool closeAfter = false;
    // Optional hook called after each recorded run, for tests that change state or fire again from
    // inside an action.
    std::function<void(const ActionRun&)> onRun;
};

// Names the action after its relative path and creates any subfolder first, so paths like
// sub/a.evn can be written.
void writeAction(const test::ProgramFolder& folder, const QString& relative, const QString& code)
{
    TPhotoEvent action;
    action.Name = relative;
    action.Code = code;
    action.SetFileName(folder.filePath(QStringLiteral("Events/") + relative));
    QDir().mkpath(QFileInfo(action.FileName).absolutePath());
    if (!action.WriteToFile().ok())
        qFatal("cannot write action");
}

}  // namespace

class EventDispatchTest : public QObject {
    Q_OBJECT

private slots:
    void runsTheBoundCodeWithContext()
    {
        test::ProgramFolder folder;
        RecordingHost host(folder);
        writeAction(folder, QStringLiteral("save.evn"), QStringLiteral("begin end."));
        // Sets the variable with the type Event and the file name.
        host.config.Vars().InitValueByName(QStringLiteral("TakePicture"), QStringLiteral("Event"),
                                           QStringLiteral("save.evn"));
        EventDispatcher dispatch(host);
        dispatch.FireEvent(QStringLiteral("TakePicture"));

        // A single note naming the file; the run carries the code and the host's context.
        QCOMPARE(host.log, (QList<LogLine>{{LogKind::Note, "save.evn wird ausgeführt."}}));
        QCOMPARE(host.runs.size(), 1);
        QCOMPARE(host.runs[0].code, QStringLiteral("begin end."));
        QCOMPARE(host.runs[0].deviceName, QStringLiteral("Kamera 'X'"));
        QCOMPARE(host.runs[0].lastSavedFileName, QStringLiteral("/pics/1_Image.jpg"));
        // closeAfter stays false, so no close is requested.
        QVERIFY(host.closeRequests.isEmpty());
    }

    // Each row binds ConfigSave, and optionally CloseLogWindow, to a file, and states the expected
    // log and run count.
    void logsWhatItFinds_data()
    {
        QTest::addColumn<QString>("binding");
        QTest::addColumn<QString>("closeLogWindowBinding");
        QTest::addColumn<QList<LogLine>>("log");
        QTest::addColumn<int>("runs");
        QTest::newRow("unbound: nothing at all") << ""
                                                 << "" << QList<LogLine>{} << 0;
        QTest::newRow("missing file") << "gone.evn"
                                      << "" << QList<LogLine>{{LogKind::Error, "gone.evn nicht gefunden."}} << 0;
        QTest::newRow("subfolder: label without folder")
            << "sub/a.evn"
            << "" << QList<LogLine>{{LogKind::Note, "a.evn wird ausgeführt."}} << 1;
        QTest::newRow("windows subfolder") << "sub\\a.evn"
                                           << "" << QList<LogLine>{{LogKind::Note, "a.evn wird ausgeführt."}} << 1;
        // When bound to the same file as CloseLogWindow, the action still runs but logs no note.
        // The comparison is case-sensitive, as the next row shows.
        QTest::newRow("same file as CloseLogWindow: silent") << "b.evn"
                                                             << "b.evn" << QList<LogLine>{} << 1;
        QTest::newRow("CloseLogWindow compares with case")
            << "b.evn"
            << "B.evn" << QList<LogLine>{{LogKind::Note, "b.evn wird ausgeführt."}} << 1;
        // A missing file bound the same way as CloseLogWindow is not reported either.
        QTest::newRow("missing and silent") << "gone.evn"
                                            << "gone.evn" << QList<LogLine>{} << 0;
        // A folder with the bound name counts as not found.
        QTest::newRow("folder is no file") << "sub"
                                           << "" << QList<LogLine>{{LogKind::Error, "sub nicht gefunden."}} << 0;
        // Empty code is noted but never handed to the runner.
        QTest::newRow("empty code is logged, not run")
            << "empty.evn"
            << "" << QList<LogLine>{{LogKind::Note, "empty.evn wird ausgeführt."}} << 0;
    }
    void logsWhatItFinds()
    {
        QFETCH(QString, binding);
        QFETCH(QString, closeLogWindowBinding);
        QFETCH(int, runs);
        test::ProgramFolder folder;
        // Every row sees the same three files: one in a subfolder, one with empty code.
        writeAction(folder, QStringLiteral("sub/a.evn"), QStringLiteral("a"));
        writeAction(folder, QStringLiteral("b.evn"), QStringLiteral("b"));
        writeAction(folder, QStringLiteral("empty.evn"), QString());
        RecordingHost host(folder);
        host.config.Vars().InitValueByName(QStringLiteral("ConfigSave"), QStringLiteral("Event"), binding);
        host.config.Vars().InitValueByName(QStringLiteral("CloseLogWindow"), QStringLiteral("Event"),
                                           closeLogWindowBinding);
        EventDispatcher dispatch(host);
        dispatch.FireEvent(QStringLiteral("ConfigSave"));
        // QTEST compares with the row's log column.
        QTEST(host.log, "log");
        QCOMPARE(host.runs.size(), runs);
    }

    void malformedActionFileIsLoggedAndNothingRuns()
    {
        test::ProgramFolder folder;
        // The code element is never closed, so the XML cannot be read.
        folder.writeFile(QStringLiteral("Events/bad.evn"), "<xml><code>begin end.</xml>");
        RecordingHost host(folder);
        host.config.Vars().InitValueByName(QStringLiteral("ConfigLoad"), QStringLiteral("Event"),
                                           QStringLiteral("bad.evn"));
        EventDispatcher(host).FireEvent(QStringLiteral("ConfigLoad"));
        // The note is logged before the file is parsed, so the parse error follows it.
        QCOMPARE(host.log.size(), 2);
        QCOMPARE(host.log[0], (LogLine{LogKind::Note, "bad.evn wird ausgeführt."}));
        QCOMPARE(host.log[1].kind, LogKind::Error);
        QVERIFY(host.log[1].message.startsWith(QStringLiteral("bad.evn ist keine gültige Aktionsdatei")));
        QVERIFY(host.runs.isEmpty());
    }

    void withoutRunnerTheDispatchStopsAfterReading()
    {
        test::ProgramFolder folder;
        writeAction(folder, QStringLiteral("a.evn"), QStringLiteral("begin end."));
        RecordingHost host(folder);
        host.withRunner = false;
        // Even with closeAfter set, nothing is closed when no runner runs the action.
        host.closeAfter = true;
        host.config.Vars().SetValueByName(QStringLiteral("ApplicationMove"), QStringLiteral("a.evn"));
        EventDispatcher(host).FireEvent(QStringLiteral("ApplicationMove"));
        QCOMPARE(host.log, (QList<LogLine>{{LogKind::Note, "a.evn wird ausgeführt."}}));
        QVERIFY(host.closeRequests.isEmpty());
    }

    void closesAfterTheActionThatAskedForIt()
    {
        test::ProgramFolder folder;
        writeAction(folder, QStringLiteral("a.evn"), QStringLiteral("Application.close;"));
        RecordingHost host(folder);
        host.config.Vars().SetValueByName(QStringLiteral("StartShutterhand"), QStringLiteral("a.evn"));
        // closeAfter turns true only during the run, so the single request comes after one run.
        host.onRun = [&](const ActionRun&) { host.closeAfter = true; };
        EventDispatcher(host).FireEvent(QStringLiteral("StartShutterhand"));
        QCOMPARE(host.closeRequests, QList<qsizetype>{1});
    }

    void nestingStopsAtSixteen()
    {
        test::ProgramFolder folder;
        writeAction(folder, QStringLiteral("again.evn"), QStringLiteral("Image.SaveToFile(STAuto, '');"));
        RecordingHost host(folder);
        host.config.Vars().SetValueByName(QStringLiteral("SaveImage"), QStringLiteral("again.evn"));
        EventDispatcher dispatch(host);
        int deepest = 0;
        host.onRun = [&](const ActionRun&) {
            // The depth seen inside a run counts the firing that started it.
            deepest = std::max(deepest, dispatch.nestingDepth());
            dispatch.FireEvent(QStringLiteral("SaveImage"));  // the action raises its own event again
        };
        dispatch.FireEvent(QStringLiteral("SaveImage"));

        // Sixteen firings run, one inside the other; the seventeenth is refused. The numbers are written
        // out so that this fails when the limit itself changes.
        QCOMPARE(host.runs.size(), 16);
        QCOMPARE(deepest, 16);
        // The depth is back at zero once every nested firing has returned.
        QCOMPARE(dispatch.nestingDepth(), 0);
        // The log shows the sixteen runs and then the one refusal, in that order.
        QCOMPARE(host.log.size(), 17);
        for (int i = 0; i < 16; ++i)
            QCOMPARE(host.log[i], (LogLine{LogKind::Note, QStringLiteral("again.evn wird ausgeführt.")}));
        // The refused firing logs no note, only this error, named after the same file.
        QCOMPARE(host.log[16].kind, LogKind::Error);
        QVERIFY(host.log[16].message.startsWith(QStringLiteral("again.evn wird nicht ausgeführt")));
        // A new firing after the chain has unwound runs again.
        host.onRun = nullptr;
        dispatch.FireEvent(QStringLiteral("SaveImage"));
        QCOMPARE(host.runs.size(), 17);
    }
};

// No widgets are used, so QTEST_GUILESS_MAIN suffices.
QTEST_GUILESS_MAIN(EventDispatchTest)
#include "test_event_dispatch.moc"

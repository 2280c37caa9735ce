// Ending the main program: every process of the user whose executable is named exactly "shutterhand" ends,
// with SIGKILL for one that ignores SIGTERM; nothing else is signalled. The tests limit the ender to a
// temporary folder, so that only the harmless programs they start there can be ended.

#include "update_fixture.h"

#include <QElapsedTimer>
#include <QtTest>

#include <cerrno>

using namespace shutterhand;
using namespace shutterhand::test;

namespace {

// An ender whose signals are refused, as for a process the user may not end.
class RefusedEnder : public ProcessEnder {
public:
    using ProcessEnder::ProcessEnder;
    QList<int> signalsSent;

protected:
    int sendSignal(pid_t, int signal) override
    {
        signalsSent.append(signal);
        return EPERM;
    }
};

}  // namespace

class ProcessEnderTest : public QObject {
    Q_OBJECT

private slots:
    void endsEveryShutterhandButNoOtherName()
    {
        QTemporaryDir folder;
        QDir(folder.path()).mkpath("a");
        QDir(folder.path()).mkpath("b");
        HarmlessProgram first(folder.filePath("a"), "shutterhand", 300);
        HarmlessProgram second(folder.filePath("b"), "shutterhand", 300);
        HarmlessProgram otherCase(folder.filePath("a"), "Shutterhand", 4);
        HarmlessProgram longer(folder.filePath("b"), "shutterhand-tool", 4);

        ProcessEnder ender(folder.path());
        QList<pid_t> found;
        for (const RunningProcess& process : ender.findMainPrograms())
            found.append(process.pid);
        std::sort(found.begin(), found.end());
        QList<pid_t> expected{pid_t(first.process.processId()), pid_t(second.process.processId())};
        std::sort(expected.begin(), expected.end());
        QCOMPARE(found, expected);

        QVERIFY(ender.EndMainProgram());
        QTRY_VERIFY(!first.running() && !second.running());
        QCOMPARE(first.process.exitStatus(), QProcess::CrashExit);  // ended by a signal
        QVERIFY(otherCase.running());
        QVERIFY(longer.running());
        QVERIFY(ender.findMainPrograms().isEmpty());
        // Without a main program there is nothing to do, and that is no failure.
        QVERIFY(ender.EndMainProgram());
    }

    void aProgramIgnoringTermIsKilledAfterTheGracePeriod()
    {
        QTemporaryDir folder;
        HarmlessProgram stubborn(folder.path(), "shutterhand", 300, true);
        ProcessEnder ender(folder.path());
        QElapsedTimer clock;
        clock.start();
        QVERIFY(ender.EndMainProgram());
        QVERIFY(clock.elapsed() >= 4900);
        QTRY_VERIFY(!stubborn.running());
    }

    void aProgramThatCannotBeEndedFailsTheEnd()
    {
        QTemporaryDir folder;
        HarmlessProgram program(folder.path(), "shutterhand", 300);
        RefusedEnder ender(folder.path());
        QVERIFY(!ender.EndMainProgram());
        // SIGTERM was refused, SIGKILL was tried after the grace period, and refused too.
        QCOMPARE(ender.signalsSent, (QList<int>{SIGTERM, SIGKILL}));
        QVERIFY(program.running());
    }

    void aFolderThatDoesNotExistLimitsToNothing()
    {
        QTemporaryDir folder;
        HarmlessProgram program(folder.path(), "shutterhand", 300);
        ProcessEnder ender(folder.filePath("missing"));
        QVERIFY(ender.findMainPrograms().isEmpty());
        QVERIFY(ender.EndMainProgram());
        QVERIFY(program.running());
    }
};

QTEST_GUILESS_MAIN(ProcessEnderTest)
#include "test_process_ender.moc"

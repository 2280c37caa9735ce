#pragma once

#include <QList>
#include <QString>

#include <chrono>

#include <sys/types.h>

namespace shutterhand {

// The main program's file name; the updater ends every process of its user whose executable has this name.
inline const QString kMainProgramFileName = QStringLiteral("shutterhand");
// The message when a main program cannot be ended.
inline const QString kCannotEndMainProgram = QStringLiteral("Die Anwendung Shutterhand konnte nicht beendet werden.");

// Ends the running main program before files are replaced under it.
class MainProgramEnder {
public:
    virtual ~MainProgramEnder() = default;
    // True when no main program runs any more; false when one could not be ended.
    virtual bool EndMainProgram() = 0;
};

// A process as the snapshot found it; the start time tells it from a later process with the same number.
struct RunningProcess {
    pid_t pid = 0;
    unsigned long long startTime = 0;
    QString executable;  // the path of its executable
};

// Ends the main program through the process table in /proc: every process of the same user whose
// executable's file name is exactly "shutterhand" (letter case included) gets SIGTERM, and SIGKILL when it
// has not ended within the grace period. Nothing else is ever signalled. The event loop runs while it waits.
class ProcessEnder : public MainProgramEnder {
public:
    static constexpr std::chrono::milliseconds kGracePeriod = std::chrono::seconds(5);

    // With `onlyBelow` set, only programs whose executable lies in that folder or below it are ended: the
    // tests use it, so that a test never ends a program it did not start.
    explicit ProcessEnder(const QString& onlyBelow = {});
    // The ender as the updater uses it: SHUTTERHAND_UPDATE_END_ONLY_BELOW, when set, limits it to a folder.
    static ProcessEnder fromEnvironment();

    bool EndMainProgram() override;
    // The main programs running now.
    QList<RunningProcess> findMainPrograms() const;

protected:
    // Sends a signal; 0, or the errno of the failure. Tests replace it to see a process refuse to end.
    virtual int sendSignal(pid_t pid, int signal);

private:
    // Waits, letting the event loop run, until none of the processes is alive or the time is up.
    QList<RunningProcess> waitForEnd(const QList<RunningProcess>& processes, std::chrono::milliseconds limit) const;

    QString m_onlyBelow;
};

// Whether the process still runs: it exists with the same start time and is not a zombie.
bool isProcessAlive(const RunningProcess& process);

}  // namespace shutterhand

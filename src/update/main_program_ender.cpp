#include "update/main_program_ender.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcEnder, "shutterhand.update.ender", QtInfoMsg)

namespace shutterhand {

namespace {

constexpr std::chrono::milliseconds kPollInterval(50);
// After SIGKILL the kernel needs a moment to take the process down.
constexpr std::chrono::milliseconds kKillWait = std::chrono::seconds(2);

QString procPath(pid_t pid, const char* entry)
{
    return QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(entry));
}

// The fields of /proc/PID/stat after the command name, which may itself hold blanks and parentheses.
QList<QByteArray> statFields(pid_t pid)
{
    QFile file(procPath(pid, "stat"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray stat = file.readAll();
    const qsizetype end = stat.lastIndexOf(')');
    if (end < 0)
        return {};
    return stat.mid(end + 1).simplified().split(' ');
}

// The real user of the process, from the "Uid:" line of /proc/PID/status.
bool realUserOf(pid_t pid, uid_t& uid)
{
    QFile file(procPath(pid, "status"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("Uid:")) {
            bool ok = false;
            uid = static_cast<uid_t>(line.mid(4).simplified().split(' ').value(0).toULong(&ok));
            return ok;
        }
    }
    return false;
}

// The executable's path; a program whose file has been replaced since it started shows " (deleted)".
QString executableOf(pid_t pid)
{
    QString target = QFile::symLinkTarget(procPath(pid, "exe"));
    if (target.endsWith(QLatin1String(" (deleted)")))
        target.chop(10);
    return target;
}

// Lets the event loop run for a short while.
void pause(std::chrono::milliseconds time)
{
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

bool isProcessAlive(const RunningProcess& process)
{
    const QList<QByteArray> fields = statFields(process.pid);
    // Field 3 of the file is the state (first after the name), field 22 the start time.
    if (fields.size() < 20)
        return false;
    if (fields[0] == "Z" || fields[0] == "X")
        return false;
    return fields[19].toULongLong() == process.startTime;
}

ProcessEnder::ProcessEnder(const QString& onlyBelow)
    : m_onlyBelow(onlyBelow.isEmpty() ? QString() : QFileInfo(onlyBelow).canonicalFilePath())
{
    // A folder that does not exist limits the search to nothing rather than to everything.
    if (!onlyBelow.isEmpty() && m_onlyBelow.isEmpty())
        m_onlyBelow = QStringLiteral("/nonexistent-folder");
}

ProcessEnder ProcessEnder::fromEnvironment()
{
    return ProcessEnder(qEnvironmentVariable("SHUTTERHAND_UPDATE_END_ONLY_BELOW"));
}

QList<RunningProcess> ProcessEnder::findMainPrograms() const
{
    QList<RunningProcess> found;
    const pid_t self = ::getpid();
    const uid_t user = ::getuid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const pid_t pid = static_cast<pid_t>(entry.toInt(&numeric));
        if (!numeric || pid == self)
            continue;
        uid_t owner = 0;
        if (!realUserOf(pid, owner) || owner != user)
            continue;
        const QString executable = executableOf(pid);
        if (executable.isEmpty() || QFileInfo(executable).fileName() != kMainProgramFileName)
            continue;
        if (!m_onlyBelow.isEmpty() && !executable.startsWith(m_onlyBelow + u'/'))
            continue;
        const QList<QByteArray> fields = statFields(pid);
        if (fields.size() < 20)
            continue;
        RunningProcess process{pid, fields[19].toULongLong(), executable};
        if (isProcessAlive(process))
            found.append(process);
    }
    return found;
}

int ProcessEnder::sendSignal(pid_t pid, int signal) { return ::kill(pid, signal) == 0 ? 0 : errno; }

QList<RunningProcess> ProcessEnder::waitForEnd(const QList<RunningProcess>& processes,
                                               std::chrono::milliseconds limit) const
{
    QElapsedTimer clock;
    clock.start();
    QList<RunningProcess> alive = processes;
    while (true) {
        alive.removeIf([](const RunningProcess& process) { return !isProcessAlive(process); });
        if (alive.isEmpty() || clock.elapsed() >= limit.count())
            return alive;
        pause(kPollInterval);
    }
}

bool ProcessEnder::EndMainProgram()
{
    bool refused = false;
    // Signals only ever go to processes that are still the ones the snapshot found.
    const auto signalAll = [&](const QList<RunningProcess>& processes, int signal) {
        for (const RunningProcess& process : processes) {
            if (!isProcessAlive(process))
                continue;
            const int error = sendSignal(process.pid, signal);
            if (error != 0 && error != ESRCH) {
                qCWarning(lcEnder) << "cannot signal" << process.pid << process.executable << ::strerror(error);
                refused = true;
            }
        }
    };

    const QList<RunningProcess> programs = findMainPrograms();
    signalAll(programs, SIGTERM);
    const QList<RunningProcess> stubborn = waitForEnd(programs, kGracePeriod);
    if (!stubborn.isEmpty()) {
        signalAll(stubborn, SIGKILL);
        if (!waitForEnd(stubborn, kKillWait).isEmpty())
            refused = true;
    }
    return !refused;
}

}  // namespace shutterhand

#pragma once

#include "ftp/ftp_upload.h"

#include <QObject>
#include <QThread>

#include <atomic>
#include <deque>
#include <memory>

namespace shutterhand {

// The pushes of a program, one at a time in the order they came, on a worker thread of their own. At
// most `capacity` pushes wait behind the running one; a further one drops the oldest waiting push, since
// the server keeps only the newest picture anyway. Lives on the UI thread and reports there.
class FtpPushQueue : public QObject {
    Q_OBJECT

public:
    struct Job {
        QList<FtpUploadFile> files;
        FtpAccount account;
        FtpUploadSettings settings;
    };

    explicit FtpPushQueue(int capacity, QObject* parent = nullptr);
    // Ends the running push (within about a second) and drops the waiting ones without a report.
    ~FtpPushQueue() override;

    // Queues a push behind the others and returns its number.
    quint64 enqueue(Job job);
    // Runs the event loop until the push has ended; false when the loop was ended from outside (the
    // program is closing), in which case the push is ended too.
    bool waitFor(quint64 ticket);
    // Whether a push is running or waiting.
    bool busy() const { return m_running != 0 || !m_waiting.empty(); }
    int capacity() const { return m_capacity; }

signals:
    // A push has ended: sent, failed, or (`dropped`) left out for a newer one before it started.
    void jobEnded(quint64 ticket, const shutterhand::FtpUploadReport& report, bool dropped);

private:
    struct Queued {
        quint64 ticket;
        Job job;
    };
    void startNext();
    void runningEnded(const FtpUploadReport& report);
    bool pending(quint64 ticket) const;
    void cancel(quint64 ticket);

    int m_capacity;
    QThread m_thread;
    QObject* m_context = nullptr;  // lives on the worker thread; the pushes run in its queue
    std::deque<Queued> m_waiting;
    quint64 m_running = 0;
    std::shared_ptr<std::atomic_bool> m_cancelRunning;
    quint64 m_nextTicket = 1;
};

}  // namespace shutterhand

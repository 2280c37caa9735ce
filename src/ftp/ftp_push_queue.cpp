/*
 * Runs upload jobs one at a time on a worker thread and reports each end on the owner's thread
 * through jobEnded. enqueue numbers a job, drops the oldest waiting job beyond capacity and calls
 * startNext. startNext posts the front job to the worker context with a fresh cancel flag. The
 * worker posts runningEnded back, which frees the running slot, starts the next job and emits.
 */
#include "ftp/ftp_push_queue.h"

#include "ftp/curl_handle.h"

#include <QEventLoop>

namespace shutterhand {

FtpPushQueue::FtpPushQueue(int capacity, QObject* parent)
    : QObject(parent)
    , m_capacity(std::max(1, capacity))
{
    ensureCurlGlobalInit();
    m_thread.setObjectName(QStringLiteral("FTP push"));
    // The context has no parent, so it can move to the worker thread; deleteLater removes it once
    // the thread finishes.
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start();
}

FtpPushQueue::~FtpPushQueue()
{
    // Waiting jobs are cleared before wait(), and the running upload's cancel flag is set so it
    // stops before the thread ends.
    m_waiting.clear();
    if (m_cancelRunning)
        m_cancelRunning->store(true);
    m_thread.quit();
    m_thread.wait();
}

quint64 FtpPushQueue::enqueue(Job job)
{
    const quint64 ticket = m_nextTicket++;
    m_waiting.push_back({ticket, std::move(job)});
    // When nothing runs, startNext takes one job at once, so one extra may sit here. With capacity
    // 3 and no running job, 4 are kept, then startNext leaves 3.
    if (m_waiting.size() > size_t(m_capacity) + (m_running ? 0 : 1)) {
        const quint64 dropped = m_waiting.front().ticket;
        m_waiting.pop_front();
        emit jobEnded(dropped, {}, true);
    }
    startNext();
    return ticket;
}

bool FtpPushQueue::waitFor(quint64 ticket)
{
    if (!pending(ticket))
        return true;
    QEventLoop loop;
    bool ended = false;
    connect(this, &FtpPushQueue::jobEnded, &loop, [&](quint64 endedTicket) {
        if (endedTicket == ticket) {
            ended = true;
            loop.quit();
        }
    });
    loop.exec();
    if (!ended)
        cancel(ticket);
    return ended;
}

void FtpPushQueue::startNext()
{
    if (m_running || m_waiting.empty())
        return;
    Queued next = std::move(m_waiting.front());
    m_waiting.pop_front();
    m_running = next.ticket;
    m_cancelRunning = std::make_shared<std::atomic_bool>(false);
    QMetaObject::invokeMethod(
        m_context,
        [this, job = std::move(next.job), cancel = m_cancelRunning] {
            const FtpUploadReport report = FtpUpload(job.files, job.account, job.settings, cancel.get());
            // The queue outlives the worker thread (its destructor waits for it), so `this` is alive here;
            // a report that arrives after the queue is gone is dropped with the queue's events.
            QMetaObject::invokeMethod(
                this, [this, report] { runningEnded(report); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void FtpPushQueue::runningEnded(const FtpUploadReport& report)
{
    const quint64 ticket = m_running;
    m_running = 0;
    m_cancelRunning.reset();
    startNext();
    // The next job starts before the signal, so slots already see it in busy() and pending().
    emit jobEnded(ticket, report, false);
}

bool FtpPushQueue::pending(quint64 ticket) const
{
    if (m_running == ticket)
        return true;
    return std::any_of(m_waiting.begin(), m_waiting.end(), [ticket](const Queued& q) { return q.ticket == ticket; });
}

void FtpPushQueue::cancel(quint64 ticket)
{
    if (m_running == ticket && m_cancelRunning) {
        m_cancelRunning->store(true);
        return;
    }
    std::erase_if(m_waiting, [ticket](const Queued& q) { return q.ticket == ticket; });
}

}  // namespace shutterhand

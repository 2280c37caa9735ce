/*
 * Turns each new picture into a queued upload job and writes the queue's reports to the host's
 * log. pushPicture reads the account afresh, opens the file and enqueues it. Only the outermost
 * call then waits on the event loop for its own job. The queue's jobEnded signal feeds
 * writeReport, which logs drops, the first rename refusal and each job's log lines.
 */
#include "ftp/ftp_push.h"

#include <QFileInfo>

namespace shutterhand {

FtpPush::FtpPush(FtpPushHost& host, FtpUploadSettings settings, int capacity, QObject* parent)
    : QObject(parent)
    , m_host(host)
    , m_settings(std::move(settings))
    , m_queue(capacity)
{
    // Every ended job reports here, including jobs from calls that returned early, so nothing in
    // the log depends on which call waits.
    connect(&m_queue, &FtpPushQueue::jobEnded, this,
            [this](quint64, const FtpUploadReport& report, bool dropped) { writeReport(report, dropped); });
}

void FtpPush::pushPicture(const QString& file)
{
    FtpPushQueue::Job job;
    job.account = LoadFtpAccount(m_host.ftpAccountVars());
    job.settings = m_settings;
    FtpUploadFile upload{file, QFileInfo(file).fileName(), std::make_shared<LocalFile>()};
    // The file is opened now: the picture sent is the one that arrived, even when the next one has
    // replaced it under the same name before this push has its turn.
    if (!upload.opened->open(file)) {
        m_host.WriteLog(LogKind::Error, ftperror::upload(upload.remoteName));
        m_host.WriteLog(LogKind::Notice, file + QStringLiteral(": ") + upload.opened->error());
        return;
    }
    job.files.append(std::move(upload));
    const quint64 ticket = m_queue.enqueue(std::move(job));
    // A call that arrives through the event loop while an earlier call waits returns here, so
    // waits never nest and each later job reports only through jobEnded.
    if (m_waiting)
        return;
    m_waiting = true;
    m_queue.waitFor(ticket);
    m_waiting = false;
}

void FtpPush::writeReport(const FtpUploadReport& report, bool dropped)
{
    if (dropped) {
        m_host.WriteLog(LogKind::Notice,
                        QStringLiteral("FTP- Push: ein Bild wurde ausgelassen, da schon %1 neuere auf die Übertragung "
                                       "warten.")
                            .arg(m_queue.capacity()));
        return;
    }
    // m_renameRefusalNoted limits this notice to once per FtpPush, even though each job's report
    // can carry the refusal again.
    if (report.renameRefused && !m_renameRefusalNoted) {
        m_renameRefusalNoted = true;
        m_host.WriteLog(LogKind::Notice,
                        QStringLiteral("FTP- Push: der Server lehnt das Umbenennen ab; die Bilder werden direkt unter "
                                       "ihrem Namen hochgeladen."));
    }
    for (const FtpLogLine& line : report.log)
        m_host.WriteLog(line.kind, line.text);
}

}  // namespace shutterhand

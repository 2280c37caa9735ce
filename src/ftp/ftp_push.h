#pragma once

#include "common/log_kind.h"
#include "config/system_config.h"
#include "ftp/ftp_push_queue.h"

#include <QString>

namespace shutterhand {

// What the push asks of the program: the system variables that hold the account, and the log window.
class FtpPushHost {
public:
    virtual ~FtpPushHost() = default;
    virtual const TVarContainer& ftpAccountVars() const = 0;
    virtual void WriteLog(LogKind kind, const QString& message) = 0;
};

// The push of each new picture: the account is read anew, the picture is sent on the worker thread
// while the UI thread runs its event loop, and every failure goes to the log.
class FtpPush : public QObject {
    Q_OBJECT

public:
    // Pushes that may wait behind the running one before the oldest waiting one is left out.
    static constexpr int DefaultCapacity = 3;

    explicit FtpPush(FtpPushHost& host, FtpUploadSettings settings = {}, int capacity = DefaultCapacity,
                     QObject* parent = nullptr);

    // Uploads the picture file under its own name into the account's folder and returns when it has
    // been sent or has failed; the event loop runs meanwhile. A picture that arrives during that wait
    // (the loop delivers it) is queued behind and this call returns at once: its push runs in its turn
    // and reports to the log when it ends.
    void pushPicture(const QString& file);
    // Whether a push is running or waiting.
    bool busy() const { return m_queue.busy(); }

private:
    void writeReport(const FtpUploadReport& report, bool dropped);

    FtpPushHost& m_host;
    FtpUploadSettings m_settings;
    FtpPushQueue m_queue;
    bool m_waiting = false;
    bool m_renameRefusalNoted = false;
};

}  // namespace shutterhand

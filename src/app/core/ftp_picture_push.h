#pragma once

#include "app/core/application_core.h"
#include "ftp/ftp_push.h"

namespace shutterhand {

// The FTP push as the program's picture push: the account comes from the core's system variables, and
// what fails goes to its log window.
class FtpPicturePush : public PicturePush, private FtpPushHost {
public:
    explicit FtpPicturePush(ApplicationCore& core, FtpUploadSettings settings = {},
                            int capacity = FtpPush::DefaultCapacity);

    void pushPicture(const QString& file) override { m_push.pushPicture(file); }

private:
    const TVarContainer& ftpAccountVars() const override { return m_core.config().Vars(); }
    void WriteLog(LogKind kind, const QString& message) override { m_core.WriteLog(kind, message); }

    ApplicationCore& m_core;
    FtpPush m_push;
};

}  // namespace shutterhand

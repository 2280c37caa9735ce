#include "ftp/ftp_upload.h"

#include "ftp/ftp_session.h"
#include "ftp/ftp_target.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>

namespace shutterhand {

namespace {

// A name the server gets in commands: no folder part and no control characters, which would end the
// command line early and let the rest through as a command of its own.
bool usableRemoteName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == u'/')
            return false;
    }
    return true;
}

class ReportBuilder {
public:
    explicit ReportBuilder(FtpUploadReport& report)
        : m_report(report)
    { }
    // The error entry, then the line that says why. The entry comes first because it opens the log
    // window, which keeps notes only while it is open.
    void fail(const QString& detail, const QString& entry)
    {
        m_report.log.append({LogKind::Error, entry});
        m_report.log.append({LogKind::Notice, detail});
    }
    void cancelled()
    {
        m_report.cancelled = true;
        m_report.log.append({LogKind::Note, QStringLiteral("FTP- Push abgebrochen, das Programm wird beendet.")});
    }
    // True when the request failed; the report then says why.
    bool stepFailed(const FtpStepOutcome& outcome, const QString& entry)
    {
        if (outcome.ok())
            return false;
        if (outcome.cancelled())
            cancelled();
        else
            fail(outcome.detail, entry);
        return true;
    }

private:
    FtpUploadReport& m_report;
};

QString entryOf(FtpStep step, const QString& fileName)
{
    switch (step) {
    case FtpStep::Login:
        return ftperror::Login;
    case FtpStep::ChangeDirectory:
        return ftperror::ChangeDirectory;
    case FtpStep::BinaryMode:
        return ftperror::BinaryMode;
    case FtpStep::Upload:
        break;
    }
    return ftperror::upload(fileName);
}

}  // namespace

bool FtpUploadReport::failed() const
{
    return std::any_of(log.begin(), log.end(), [](const FtpLogLine& line) { return line.kind == LogKind::Error; });
}

QList<FtpUploadFile> FtpUploadFiles(const QStringList& localPaths)
{
    QList<FtpUploadFile> files;
    for (const QString& path : localPaths)
        files.append({path, QFileInfo(path).fileName(), nullptr});
    return files;
}

QString FtpTemporaryName(const QString& remoteName) { return remoteName + QStringLiteral(".part"); }

FtpUploadReport FtpUpload(const QList<FtpUploadFile>& files, const FtpAccount& account,
                          const FtpUploadSettings& settings, const std::atomic_bool* cancel)
{
    FtpUploadReport report;
    ReportBuilder builder(report);
    if (files.isEmpty())
        return report;
    const Result<FtpTarget, QString> target = ParseFtpTarget(account);
    if (!target.ok()) {
        builder.fail(target.error(), ftperror::Login);
        return report;
    }
    FtpSession session(target.value(), account, settings, cancel);
    // An empty folder fails after the login, without a command of its own. SFTP logs in on its own
    // request too, so that its errors cannot be taken for those of the upload; an FTP upload logs in
    // as part of its first request.
    if (account.hostDir.isEmpty() || session.isSftp()) {
        if (builder.stepFailed(session.login(), ftperror::Login))
            return report;
    }
    if (account.hostDir.isEmpty()) {
        builder.fail(target.value().displayName()
                         + QStringLiteral(": es ist kein Verzeichnis eingestellt (ftphostdir)."),
                     ftperror::ChangeDirectory);
        return report;
    }

    for (const FtpUploadFile& file : files) {
        if (cancel && cancel->load()) {
            builder.cancelled();
            break;
        }
        const QString entry = ftperror::upload(file.remoteName);
        if (!usableRemoteName(file.remoteName)) {
            builder.fail(QStringLiteral("Der Dateiname \"%1\" ist auf dem Server nicht möglich.").arg(file.remoteName),
                         entry);
            continue;
        }
        std::shared_ptr<LocalFile> opened = file.opened;
        if (!opened) {
            opened = std::make_shared<LocalFile>();
            if (!opened->open(file.localPath)) {
                builder.fail(file.localPath + QStringLiteral(": ") + opened->error(), entry);
                continue;
            }
        }
        QElapsedTimer clock;
        clock.start();
        const FtpStepOutcome sent = session.upload(*opened, file.remoteName);
        if (sent.cancelled()) {
            builder.cancelled();
            break;
        }
        if (!sent.ok()) {
            // A failed login, folder change or binary type ends the session; a failed file does not.
            builder.fail(sent.detail, entryOf(sent.step, file.remoteName));
            if (sent.step != FtpStep::Upload)
                break;
            continue;
        }
        report.files.append({file.remoteName, opened->size(), double(clock.nsecsElapsed()) / 1e9, true});
    }
    report.renameRefused = session.renameRefused();
    return report;
}

}  // namespace shutterhand

#include "ftp/ftp_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace shutterhand {

namespace {

// The first of the usual private keys in ~/.ssh, or nothing (libcurl then asks the SSH agent and
// falls back to the password).
QString defaultSshKey()
{
    for (const char* name : {"id_ed25519", "id_ecdsa", "id_rsa"}) {
        const QString path = QDir::homePath() + QStringLiteral("/.ssh/") + QLatin1String(name);
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

// Only a known host whose key matches is trusted; an unknown or changed key ends the login.
int checkHostKey(CURL*, const curl_khkey*, const curl_khkey*, curl_khmatch match, void* state)
{
    *static_cast<curl_khmatch*>(state) = match;
    return match == CURLKHMATCH_OK ? CURLKHSTAT_FINE : CURLKHSTAT_REJECT;
}

}  // namespace

FtpSession::FtpSession(const FtpTarget& target, const FtpAccount& account, const FtpUploadSettings& settings,
                       const std::atomic_bool* cancel)
    : m_target(target)
    , m_password(account.password)
    , m_cancel(cancel)
    , m_curl(curl_easy_init())
    , m_userName(account.userName.toUtf8())
    , m_passwordBytes(account.password.toUtf8())
{
    ensureCurlGlobalInit();
    CURL* curl = m_curl.get();
    if (!curl)
        throw std::bad_alloc();
    const long stall = std::max(1, settings.stallSeconds);
    // Credentials go in as options, never into the URL, so that no URL and no libcurl message holds them.
    curl_easy_setopt(curl, CURLOPT_USERNAME, m_userName.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, m_passwordBytes.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp,sftp");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // The time limit of every step: connecting, each answer of the server, and the transfer, which
    // fails when less than one byte a second moves for the whole limit.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, stall);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, stall);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, stall);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &FtpSession::progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    // One CWD with the whole folder, as the user wrote it.
    curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &FtpSession::readFile);
    curl_easy_setopt(curl, CURLOPT_READDATA, this);
    curl_easy_setopt(curl, CURLOPT_SEEKFUNCTION, &FtpSession::seekFile);
    curl_easy_setopt(curl, CURLOPT_SEEKDATA, this);
    // The commands going out tell which step a request has reached.
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &FtpSession::watchCommands);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    if (target.protocol == FtpProtocol::FtpTls) {
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        if (!settings.caFile.isEmpty()) {
            m_caFile = QFile::encodeName(settings.caFile);
            curl_easy_setopt(curl, CURLOPT_CAINFO, m_caFile.constData());
        }
    }
    if (target.protocol == FtpProtocol::Sftp) {
        m_knownHosts = QFile::encodeName(settings.knownHostsFile.isEmpty()
                                             ? QDir::homePath() + QStringLiteral("/.ssh/known_hosts")
                                             : settings.knownHostsFile);
        curl_easy_setopt(curl, CURLOPT_SSH_KNOWNHOSTS, m_knownHosts.constData());
        curl_easy_setopt(curl, CURLOPT_SSH_KEYFUNCTION, &checkHostKey);
        curl_easy_setopt(curl, CURLOPT_SSH_KEYDATA, &m_hostKeyMatch);
        const QString key = settings.sshKeyFile.isEmpty() ? defaultSshKey() : settings.sshKeyFile;
        if (!key.isEmpty()) {
            m_keyFile = QFile::encodeName(key);
            curl_easy_setopt(curl, CURLOPT_SSH_PRIVATE_KEYFILE, m_keyFile.constData());
            if (QFileInfo::exists(key + QStringLiteral(".pub"))) {
                m_publicKeyFile = QFile::encodeName(key + QStringLiteral(".pub"));
                curl_easy_setopt(curl, CURLOPT_SSH_PUBLIC_KEYFILE, m_publicKeyFile.constData());
            }
        }
    }
}

FtpStepOutcome FtpSession::login() { return perform({m_target.serverUrl(), true, nullptr, {}, {}, false}); }

FtpStepOutcome FtpSession::upload(const LocalFile& file, const QString& remoteName)
{
    const QString temporary = FtpTemporaryName(remoteName);
    if (m_mode != RenameMode::Direct) {
        const FtpStepOutcome sent
            = sendFile(file, temporary, renameCommands(temporary, remoteName, m_mode == RenameMode::ReplaceThenRename));
        if (sent.code != CURLE_QUOTE_ERROR)
            return sent;
        // The file is there under its temporary name. Some servers (and SFTP servers speaking its third
        // version) refuse to rename onto an existing file: remove that one first. The gap is a moment
        // without the picture, never half a picture.
        if (m_mode == RenameMode::Rename && runCommands(renameCommands(temporary, remoteName, true)).ok()) {
            m_mode = RenameMode::ReplaceThenRename;
            return {CURLE_OK, FtpStep::Upload, {}};
        }
        m_mode = RenameMode::Direct;
        runCommands({deleteCommand(temporary, true)});
        // libcurl 7.88 can stall for a second before the data connection of an FTP transfer that follows
        // a request without transfer on the same connection; a new connection costs less.
        return sendFile(file, remoteName, {}, !isSftp());
    }
    return sendFile(file, remoteName, {});
}

FtpStepOutcome FtpSession::sendFile(const LocalFile& file, const QString& name, QList<QByteArray> after, bool fresh)
{
    m_source = &file;
    m_sourceOffset = 0;
    const FtpStepOutcome outcome = perform({m_target.fileUrl(name), false, &file, {}, std::move(after), fresh});
    m_source = nullptr;
    return outcome;
}

FtpStepOutcome FtpSession::runCommands(const QList<QByteArray>& commands)
{
    // FTP sends commands after the request in the folder it changed into; SFTP names every path in full.
    if (isSftp())
        return perform({m_target.folderUrl(), true, nullptr, commands, {}, false});
    return perform({m_target.folderUrl(), true, nullptr, {}, commands, false});
}

QList<QByteArray> FtpSession::renameCommands(const QString& from, const QString& to, bool replace) const
{
    QList<QByteArray> commands;
    if (replace)
        commands.append(deleteCommand(to, true));
    if (isSftp()) {
        commands.append("rename " + sftpPath(from) + ' ' + sftpPath(to));
    } else {
        commands.append("RNFR " + from.toUtf8());
        commands.append("RNTO " + to.toUtf8());
    }
    return commands;
}

QByteArray FtpSession::deleteCommand(const QString& name, bool ignoreFailure) const
{
    const QByteArray command = isSftp() ? "rm " + sftpPath(name) : "DELE " + name.toUtf8();
    // libcurl goes on past a command marked with '*' whatever the server answers.
    return ignoreFailure ? '*' + command : command;
}

QByteArray FtpSession::sftpPath(const QString& name) const
{
    QString dir = m_target.hostDir;
    while (dir.size() > 1 && dir.endsWith(u'/'))
        dir.chop(1);
    QString path = dir.isEmpty() || dir == QLatin1String("/") ? dir + name : dir + u'/' + name;
    path.replace(u'\\', QLatin1String("\\\\")).replace(u'"', QLatin1String("\\\""));
    return '"' + path.toUtf8() + '"';
}

FtpStepOutcome FtpSession::perform(const Request& request)
{
    CURL* curl = m_curl.get();
    char errorText[CURL_ERROR_SIZE] = {};
    const CurlCommandList before(request.before);
    const CurlCommandList after(request.after);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_URL, request.url.constData());
    curl_easy_setopt(curl, CURLOPT_NOBODY, request.noBody ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, request.upload ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(request.upload ? request.upload->size() : -1));
    curl_easy_setopt(curl, CURLOPT_QUOTE, before.get());
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, after.get());
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, request.freshConnection ? 1L : 0L);
    m_hostKeyMatch = CURLKHMATCH_OK;
    m_step = FtpStep::Login;
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(curl, CURLOPT_QUOTE, nullptr);
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, nullptr);
    if (code == CURLE_OK)
        return {CURLE_OK, FtpStep::Upload, {}};
    return {code, stepOf(code), describe(code, errorText)};
}

FtpStep FtpSession::stepOf(CURLcode code) const
{
    switch (code) {
    case CURLE_LOGIN_DENIED:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_USE_SSL_FAILED:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSH:
        return FtpStep::Login;
    case CURLE_FTP_COULDNT_SET_TYPE:
        return FtpStep::BinaryMode;
    case CURLE_REMOTE_FILE_NOT_FOUND:
        // SFTP changes into no folder: a missing folder shows when the file cannot be created in it.
        if (isSftp())
            return FtpStep::ChangeDirectory;
        break;
    default:
        break;
    }
    // Anything else (a time-out, a dropped connection, a refusal) belongs to the step whose command
    // was sent last; SFTP sends no commands and fails there at the upload.
    return isSftp() ? FtpStep::Upload : m_step;
}

QString FtpSession::describe(CURLcode code, const char* errorText) const
{
    QString text = m_target.displayName() + QStringLiteral(": ");
    if (code == CURLE_OPERATION_TIMEDOUT)
        text += QStringLiteral("keine Antwort und kein Fortschritt innerhalb der Zeitgrenze");
    else if (m_hostKeyMatch == CURLKHMATCH_MISSING)
        text += QStringLiteral("der Schlüssel des Servers ist unbekannt (nicht in known_hosts)");
    else if (m_hostKeyMatch == CURLKHMATCH_MISMATCH)
        text += QStringLiteral("der Schlüssel des Servers hat sich geändert (known_hosts)");
    else
        text += QString::fromUtf8(curl_easy_strerror(code));
    if (errorText && *errorText)
        text += QStringLiteral(" (") + QString::fromUtf8(errorText).trimmed() + u')';
    long response = 0;
    if (curl_easy_getinfo(m_curl.get(), CURLINFO_RESPONSE_CODE, &response) == CURLE_OK && response > 0)
        text += QStringLiteral(", Antwort des Servers: ") + QString::number(response);
    // A server may echo anything in its answers; the password never reaches the log.
    if (!m_password.isEmpty())
        text.replace(m_password, QStringLiteral("***"));
    return text;
}

size_t FtpSession::readFile(char* buffer, size_t size, size_t count, void* state)
{
    auto* session = static_cast<FtpSession*>(state);
    const int64_t got = session->m_source->readAt(session->m_sourceOffset, buffer, int64_t(size * count));
    if (got < 0)
        return CURL_READFUNC_ABORT;
    session->m_sourceOffset += got;
    return size_t(got);
}

int FtpSession::seekFile(void* state, curl_off_t offset, int origin)
{
    auto* session = static_cast<FtpSession*>(state);
    if (origin != SEEK_SET || offset < 0)
        return CURL_SEEKFUNC_CANTSEEK;
    session->m_sourceOffset = offset;
    return CURL_SEEKFUNC_OK;
}

int FtpSession::watchCommands(CURL*, curl_infotype type, char* data, size_t size, void* state)
{
    if (type != CURLINFO_HEADER_OUT)
        return 0;
    // Only the command's name is looked at (the line after PASS is the password).
    const QByteArray command = QByteArray(data, qsizetype(std::min<size_t>(size, 4))).toUpper();
    FtpStep& step = static_cast<FtpSession*>(state)->m_step;
    if (command.startsWith("CWD") || command.startsWith("MKD"))
        step = FtpStep::ChangeDirectory;
    else if (command.startsWith("TYPE"))
        step = FtpStep::BinaryMode;
    else if (!QByteArrayList{"USER", "PASS", "ACCT", "AUTH", "PBSZ", "PROT", "PWD\r", "SYST", "FEAT"}.contains(command))
        step = FtpStep::Upload;
    return 0;
}

int FtpSession::progress(void* state, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* session = static_cast<FtpSession*>(state);
    return session->m_cancel && session->m_cancel->load() ? 1 : 0;
}

}  // namespace shutterhand

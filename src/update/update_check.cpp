/*
 * Runs the main program's short update query without blocking. CheckForUpdates sends the request
 * through a fresh network manager, readChunk collects the bytes as they arrive, and finish decides
 * the result. end then releases reply and manager and reports. A single-shot timer aborts the
 * reply at the time limit; the abort makes the reply finish, and finish sees m_timedOut. A
 * non-null m_reply is the running state. cancel tears down the same way but shows no panel and
 * emits nothing.
 */
#include "update/update_check.h"

#include "update/update_address.h"
#include "update/update_http.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

Q_LOGGING_CATEGORY(lcUpdateCheck, "shutterhand.update.check", QtInfoMsg)

namespace shutterhand {

namespace {

// The short answer is a line or two; anything much larger is not an answer of an update server.
constexpr qsizetype kMaxAnswerSize = 1 << 20;

}  // namespace

// A plain substring search: other spellings, such as different spacing, count as updates
// available.
bool answerReportsNoUpdates(const QByteArray& answer) { return answer.contains("<resultcount value=\"0\"/>"); }

UpdateCheck::UpdateCheck(UpdateCheckHost& host, QObject* parent)
    : QObject(parent)
    , m_host(host)
{
    m_timeLimit.setSingleShot(true);
    m_timeLimit.setInterval(kTimeLimit);
    connect(&m_timeLimit, &QTimer::timeout, this, [this] {
        m_timedOut = true;
        if (m_reply)
            m_reply->abort();
    });
}

UpdateCheck::~UpdateCheck()
{
    // The host may be gone already: end the request without calling it.
    if (m_reply) {
        // Disconnecting before the abort keeps finish from running and calling a host that may be
        // gone.
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void UpdateCheck::CheckForUpdates()
{
    if (isRunning())
        return;
    const UpdateSettings settings = m_host.updateSettings();
    // Without an update address there is nobody to ask; the request would fail anyway.
    if (settings.UpdateURL.trimmed().isEmpty())
        return;
    const Result<QNetworkProxy, QString> proxy = proxyFromSettings(settings);
    if (!proxy.ok()) {
        qCDebug(lcUpdateCheck) << proxy.error();
        return;
    }

    m_host.setBusyCursor(true);
    m_manager = std::make_unique<QNetworkAccessManager>();
    m_manager->setProxy(proxy.value());
    QNetworkRequest request(shortQueryUrl(settings.UpdateURL, settings.UpdateVer));
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(kUpdateAgent));
    UpdateAnswer.clear();
    m_timedOut = false;
    // m_reply is set before anything else can run, so isRunning is already true for a second call.
    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdateCheck::readChunk);
    connect(m_reply, &QNetworkReply::finished, this, &UpdateCheck::finish);
    m_timeLimit.start();
    qCDebug(lcUpdateCheck) << "asking" << request.url();
}

void UpdateCheck::readChunk()
{
    if (!m_reply || !m_reply->isOpen())
        return;
    appendAnswerChunk(UpdateAnswer, m_reply->readAll());
    // Above 1 MiB the reply is aborted; finish then sees the size and treats the check as failed.
    if (UpdateAnswer.size() > kMaxAnswerSize && !m_reply->isFinished())
        m_reply->abort();
}

void UpdateCheck::finish()
{
    if (!m_reply)
        return;
    readChunk();
    // An empty answer that arrived without error is not a failure, and it reports updates.
    const bool failed = m_timedOut || UpdateAnswer.size() > kMaxAnswerSize || !describeFailedReply(m_reply).isEmpty();
    if (failed)
        qCDebug(lcUpdateCheck) << "check failed:"
                               << (m_timedOut ? QStringLiteral("time limit") : m_reply->errorString());
    end(!failed && !answerReportsNoUpdates(UpdateAnswer));
}

void UpdateCheck::end(bool updatesAvailable)
{
    m_timeLimit.stop();
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    // The manager is released and deleted later, because end runs inside its reply's finished
    // signal.
    if (m_manager)
        m_manager.release()->deleteLater();
    if (updatesAvailable)
        m_host.ShowInfoPanel(kUpdatesAvailableText, kStartUpdaterAction);
    m_host.setBusyCursor(false);
    emit checkFinished(updatesAvailable);
}

// Emits no checkFinished, unlike end.
void UpdateCheck::cancel()
{
    if (!m_reply)
        return;
    m_timeLimit.stop();
    m_reply->disconnect(this);
    m_reply->abort();
    m_reply->deleteLater();
    m_reply = nullptr;
    if (m_manager)
        m_manager.release()->deleteLater();
    m_host.setBusyCursor(false);
}

}  // namespace shutterhand

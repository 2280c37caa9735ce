/*
 * Holds the HTTP helpers of the update: the proxy from the settings, chunk collection that cuts at
 * a zero byte, and error texts for failed replies. UpdateHttpClient sends a GET or a HEAD, waits
 * for the end in a local event loop in waitForReply, and turns the reply into a result. Replies
 * are held by ReplyPtr, so every return path schedules the reply's deletion. The error texts are
 * German and meant for the user.
 */
#include "update/update_http.h"

#include <QEventLoop>
#include <QFileDevice>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace shutterhand {

namespace {

// Deletion is deferred to the event loop instead of happening at once.
struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const
    {
        if (reply)
            reply->deleteLater();
    }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

// A reply without an HTTP status, such as a failed connection, gives 0, so describeFailedReply
// falls through to the error switch.
int httpStatus(QNetworkReply* reply) { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

// User info is removed, so credentials in a URL never appear in a message.
QString shownUrl(const QUrl& url) { return url.toDisplayString(QUrl::RemoveUserInfo); }

}  // namespace

Result<QNetworkProxy, QString> proxyFromSettings(const UpdateSettings& settings)
{
    if (settings.ProxyServer.isEmpty())
        return QNetworkProxy(QNetworkProxy::NoProxy);
    bool numeric = false;
    // The port is trimmed and read in base 10: " 8080 " gives 8080, while "0x50" or "70000" is an
    // error.
    const int port = settings.ProxyPort.trimmed().toInt(&numeric, 10);
    if (!numeric || port < 1 || port > 65535)
        return QStringLiteral("Der Proxy-Port „%1“ ist keine gültige Portnummer.").arg(settings.ProxyPort);
    return QNetworkProxy(QNetworkProxy::HttpProxy, settings.ProxyServer, static_cast<quint16>(port),
                         settings.ProxyUsername, settings.ProxyPassword);
}

void appendAnswerChunk(QByteArray& answer, QByteArrayView chunk)
{
    // The cut applies to this chunk only. For example, the chunk "ab\0cd" appends "ab", and later
    // chunks are still appended.
    const qsizetype zero = chunk.indexOf('\0');
    answer.append(zero < 0 ? chunk : chunk.first(zero));
}

QString describeFailedReply(QNetworkReply* reply)
{
    const int status = httpStatus(reply);
    // The status is checked first, so a 404 is reported by its status and reason, not by the
    // reply's error code.
    if (status > 399) {
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        return QStringLiteral("Der Server antwortet auf %1 mit %2 %3.")
            .arg(shownUrl(reply->url()))
            .arg(status)
            .arg(reason)
            .trimmed();
    }
    switch (reply->error()) {
    case QNetworkReply::NoError:
        return {};
    // An abort is reported as a time-out. The callers here that abort for other reasons, a size
    // limit or a write error, return their own message before this one.
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        return QStringLiteral("Der Server antwortet nicht rechtzeitig auf %1.").arg(shownUrl(reply->url()));
    default:
        return QStringLiteral("Die Verbindung für %1 ist fehlgeschlagen: %2")
            .arg(shownUrl(reply->url()), reply->errorString());
    }
}

UpdateHttpClient::UpdateHttpClient(const QNetworkProxy& proxy, std::chrono::milliseconds idleLimit)
    : m_idleLimit(idleLimit)
{
    m_manager.setProxy(proxy);
}

QNetworkReply* UpdateHttpClient::send(const QByteArray& verb, const QUrl& url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(kUpdateAgent));
    // Qt's transfer timeout restarts whenever data arrives, so it bounds idle time, not the whole
    // transfer.
    request.setTransferTimeout(static_cast<int>(m_idleLimit.count()));
    // HEAD has to be the manager's own: as a custom verb its answer would be read as having a body.
    return verb == "HEAD" ? m_manager.head(request) : m_manager.get(request);
}

QString UpdateHttpClient::waitForReply(QNetworkReply* reply)
{
    // A reply that has already finished would never emit finished again, so the loop is skipped
    // and cannot wait forever.
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return describeFailedReply(reply);
}

Result<QByteArray, QString> UpdateHttpClient::fetchText(const QUrl& url, qint64 maxSize)
{
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("Die Adresse „%1“ ist ungültig.").arg(url.toString());
    ReplyPtr reply(send("GET", url));
    QByteArray answer;
    bool tooLarge = false;
    QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] {
        appendAnswerChunk(answer, reply->readAll());
        // The flag makes the abort happen only once and tells the caller's checks that the failure
        // came from the size limit.
        if (answer.size() > maxSize && !tooLarge) {
            tooLarge = true;
            reply->abort();
        }
    });
    const QString failure = waitForReply(reply.get());
    if (tooLarge)
        return QStringLiteral("Die Antwort auf %1 ist größer als %2 Bytes.").arg(shownUrl(url)).arg(maxSize);
    if (!failure.isEmpty())
        return failure;
    // Bytes that arrived after the last readyRead are collected here.
    appendAnswerChunk(answer, reply->readAll());
    return answer;
}

Result<qint64, QString> UpdateHttpClient::fetchLength(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("Die Adresse „%1“ ist ungültig.").arg(url.toString());
    ReplyPtr reply(send("HEAD", url));
    const QString failure = waitForReply(reply.get());
    if (!failure.isEmpty())
        return failure;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    return length.isValid() ? length.toLongLong() : qint64(-1);
}

FileResult UpdateHttpClient::download(const QUrl& url, QFileDevice& file, qint64 expectedLength,
                                      const std::function<void(qint64)>& progress)
{
    if (!url.isValid() || url.host().isEmpty())
        return FileResult::failure(QStringLiteral("Die Adresse „%1“ ist ungültig.").arg(url.toString()));
    ReplyPtr reply(send("GET", url));
    qint64 received = 0;
    QString writeError;
    // After a write error further chunks are read and dropped, so the reply does not keep
    // buffering them.
    const auto take = [&] {
        const QByteArray chunk = reply->readAll();
        if (!writeError.isEmpty() || chunk.isEmpty())
            return;
        if (file.write(chunk) != chunk.size()) {
            writeError = QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2")
                             .arg(file.fileName(), file.errorString());
            reply->abort();
            return;
        }
        received += chunk.size();
        if (progress)
            progress(received);
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, take);
    const QString failure = waitForReply(reply.get());
    // The final chunk is taken only on success; after a failure the result is already an error.
    if (failure.isEmpty())
        take();
    if (!writeError.isEmpty())
        return FileResult::failure(writeError);
    if (!failure.isEmpty())
        return FileResult::failure(failure);
    // A connection that simply ends looks like a complete answer to HTTP/1.0-style servers; the announced
    // lengths tell a cut transfer from a whole one.
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    // Both lengths are checked, and a negative one is skipped. For example, announced 1000 and
    // received 900 fails with "900 von 1000", while expected 500, nothing announced and 500
    // received passes.
    for (const qint64 length : {announced.isValid() ? announced.toLongLong() : qint64(-1), expectedLength}) {
        if (length >= 0 && received != length)
            return FileResult::failure(QStringLiteral("%1 wurde nicht vollständig empfangen (%2 von %3 Bytes).")
                                           .arg(shownUrl(url))
                                           .arg(received)
                                           .arg(length));
    }
    // Flushing is checked, so buffered bytes that cannot be written still fail the download.
    if (!file.flush())
        return FileResult::failure(
            QStringLiteral("Die Datei %1 kann nicht geschrieben werden: %2").arg(file.fileName(), file.errorString()));
    return FileResult::success();
}

}  // namespace shutterhand

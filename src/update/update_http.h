#pragma once

#include "common/atomic_file.h"
#include "common/result.h"
#include "update/update_settings.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

class QFileDevice;
class QNetworkReply;

namespace shutterhand {

// The agent both programs name in their requests; update servers may tell them by it.
inline constexpr char kUpdateAgent[] = "nestUpdater V1.0";

// The proxy of the update's requests: no proxy at all when ProxyServer is empty (not even the desktop's),
// otherwise an HTTP proxy with ProxyPort and, when given, the credentials. A port that is not a number from
// 1 to 65535 is an error.
Result<QNetworkProxy, QString> proxyFromSettings(const UpdateSettings& settings);

// Appends one received chunk of an answer: its text ends at its length or at its first zero byte,
// whichever comes first.
void appendAnswerChunk(QByteArray& answer, QByteArrayView chunk);

// The updater's HTTP requests. Each call returns when its transfer has ended, running a local event loop
// while it waits, so that the window repaints and stays usable. A transfer that receives nothing for the
// idle limit ends with an error; so do failed connections and statuses above 399.
class UpdateHttpClient {
public:
    explicit UpdateHttpClient(const QNetworkProxy& proxy,
                              std::chrono::milliseconds idleLimit = std::chrono::seconds(30));

    // GET of a text answer, collected chunk by chunk (see appendAnswerChunk). An answer over `maxSize`
    // bytes is an error.
    Result<QByteArray, QString> fetchText(const QUrl& url, qint64 maxSize);
    // HEAD: the content length the server gives, or -1 when it gives none.
    Result<qint64, QString> fetchLength(const QUrl& url);
    // GET into `file`, reporting the bytes received so far. The download fails when it ends short of the
    // length the server announced, or short of `expectedLength` when that is not negative.
    FileResult download(const QUrl& url, QFileDevice& file, qint64 expectedLength,
                        const std::function<void(qint64)>& progress);

private:
    // Sends a GET or a HEAD.
    QNetworkReply* send(const QByteArray& verb, const QUrl& url);
    // Waits for the reply's end; the error text of a failed transfer, or the empty text.
    QString waitForReply(QNetworkReply* reply);

    QNetworkAccessManager m_manager;
    std::chrono::milliseconds m_idleLimit;
};

// The message for a failed reply (connection, time limit, status above 399); empty when it succeeded.
QString describeFailedReply(QNetworkReply* reply);

}  // namespace shutterhand

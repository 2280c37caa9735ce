/*
 * Answers the update server's HTTP requests. Any path that contains "/stuff/" is served as a file
 * below the root's stuff folder, and every other path gets the update script's XML, built from
 * updates.xml. handleRequest picks the branch and closes the connection when the client asked for
 * that and no file stream is still pending. It then emits one log line with the status. A file
 * answer writes its headers first and, for GET, hands the opened file to a FileStream that writes
 * it piece by piece as the socket drains. Script answers parse updates.xml anew at each request
 * and take the file digests from digestOf, which caches them.
 */
#include "update/server/update_server.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>
#include <QUrlQuery>

namespace shutterhand {

namespace {

using Status = QHttpServerResponder::StatusCode;

// The marker is searched anywhere in the path, not only at its start, so "/app/stuff/a.bin" serves
// "a.bin". The slashes keep a folder such as "mystuff" from matching.
const QString kStuffFolder = QStringLiteral("/stuff/");

bool wantsClose(const QHttpServerRequest& request)
{
    // Only a header value that is exactly "close", in any case, counts; a list of several tokens
    // does not.
    return request.value("Connection").compare("close", Qt::CaseInsensitive) == 0;
}

// Sends a file in pieces as the socket takes them, so that a large file never sits in memory whole, and
// closes the connection at its end when the client asked for that.
class FileStream : public QObject {
public:
    // The stream is a child of the socket, so it goes with the socket if the connection ends
    // early. It owns the file, and it starts sending at once.
    FileStream(std::unique_ptr<QFile> file, QTcpSocket* socket, bool close)
        : QObject(socket)
        , m_file(std::move(file))
        , m_socket(socket)
        , m_close(close)
    {
        connect(socket, &QTcpSocket::bytesWritten, this, &FileStream::sendMore);
        sendMore();
    }

private:
    void sendMore()
    {
        constexpr qint64 kPiece = 64 * 1024;
        // Refills only while less than one piece waits. For example, 60 KiB queued plus a new 64
        // KiB piece gives 124 KiB, and the loop stops until bytesWritten reports progress.
        while (m_socket->bytesToWrite() < kPiece) {
            const QByteArray piece = m_file->read(kPiece);
            // An empty read means end of file or a read error; both end the stream.
            if (piece.isEmpty()) {
                if (m_close)
                    m_socket->disconnectFromHost();
                // Deletion is deferred because this may run inside the socket's signal.
                // Disconnecting stops the remaining bytesWritten signals from calling back into a
                // stream that has finished.
                deleteLater();
                disconnect(m_socket, nullptr, this, nullptr);
                return;
            }
            m_socket->write(piece);
        }
    }

    std::unique_ptr<QFile> m_file;
    QTcpSocket* m_socket;
    bool m_close;
};

// Every text answer is marked no-store, so a catalog answer is never reused from a cache.
void answerText(QHttpServerResponder& responder, Status status, const QByteArray& body, const QByteArray& type)
{
    responder.write(body, {{"Content-Type", type}, {"Cache-Control", "no-store"}}, status);
}

}  // namespace

// The root is made absolute once, so the paths built from it later do not depend on the working
// directory.
UpdateServer::UpdateServer(const QString& root, QObject* parent)
    : QAbstractHttpServer(parent)
    , m_root(QFileInfo(root).absoluteFilePath())
{ }

bool UpdateServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    // The path is decoded before the marker is searched, so the name handed to stuffFile is plain
    // text with escapes resolved.
    const QString path = request.url().path(QUrl::FullyDecoded);
    const qsizetype stuff = path.indexOf(kStuffFolder);
    bool streaming = false;
    // The status is kept only for the log line; each branch has already written its answer.
    const int status = stuff >= 0 ? answerFile(request, socket, path.mid(stuff + kStuffFolder.size()), streaming)
                                  : answerScript(request, socket);
    // The server keeps connections open; a client that asked to close gets its connection closed once the
    // answer is out (a file's stream closes it at its end).
    if (!streaming && wantsClose(request))
        socket->disconnectFromHost();
    // Scheme and authority are removed, so the logged address is the path with its query.
    QString line = request.remoteAddress().toString() + u' '
        + QVariant::fromValue(request.method()).toString().toUpper() + u' '
        + request.url().toString(QUrl::RemoveScheme | QUrl::RemoveAuthority) + u' ' + QString::number(status);
    emit requestAnswered(line);
    return true;
}

void UpdateServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    responder.write(Status::NotFound);
}

// The script accepts only GET; any other method gets 405 with an Allow header.
int UpdateServer::answerScript(const QHttpServerRequest& request, QTcpSocket* socket)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    if (request.method() != QHttpServerRequest::Method::Get) {
        responder.write({{"Allow", "GET"}}, Status::MethodNotAllowed);
        return int(Status::MethodNotAllowed);
    }
    QFile file(QDir(m_root).filePath(QStringLiteral("updates.xml")));
    if (!file.open(QIODevice::ReadOnly)) {
        answerText(responder, Status::InternalServerError, "updates.xml cannot be read; run make-update\n",
                   "text/plain");
        return int(Status::InternalServerError);
    }
    const Result<QList<CatalogEntry>, QString> catalog = readCatalog(file.readAll());
    if (!catalog.ok()) {
        answerText(responder, Status::InternalServerError, catalog.error().toUtf8() + '\n', "text/plain");
        return int(Status::InternalServerError);
    }
    const QUrlQuery query = request.query();
    // A missing ldate arrives as empty text, which makes every file newer.
    const QList<CatalogEntry> newer = entriesNewerThan(catalog.value(), query.queryItemValue(QStringLiteral("ldate")));
    // Only the exact value "1" selects the short answer; any other value gets the full list.
    if (query.queryItemValue(QStringLiteral("short")) == QLatin1String("1"))
        answerText(responder, Status::Ok, shortAnswer(newer.size()), "text/xml");
    else
        answerText(responder, Status::Ok,
                   listAnswer(catalog.value(), newer, [this](const CatalogEntry& entry) { return digestOf(entry); }),
                   "text/xml");
    return int(Status::Ok);
}

// canonicalFilePath resolves links and "..", and it is empty for a path that does not exist. Both
// checks below rely on this.
QString UpdateServer::stuffFile(const QString& ofile) const
{
    // The folder is looked up at every request: it may be made or replaced while the server runs.
    const QString stuff = QFileInfo(QDir(m_root).filePath(QStringLiteral("stuff"))).canonicalFilePath();
    if (stuff.isEmpty() || ofile.isEmpty())
        return {};
    // For example, "../updates.xml" resolves to ROOT/updates.xml, which does not start with
    // ".../stuff/" and is refused. The trailing "/" also keeps a sibling such as "stuff2" out.
    const QString canonical = QFileInfo(stuff + u'/' + ofile).canonicalFilePath();
    // Only files of stuff/ are served: ".." or a link must not lead out of it.
    if (canonical.isEmpty() || !canonical.startsWith(stuff + u'/') || !QFileInfo(canonical).isFile())
        return {};
    return canonical;
}

// HEAD gets the same headers, with the file's length, but no body.
int UpdateServer::answerFile(const QHttpServerRequest& request, QTcpSocket* socket, const QString& ofile,
                             bool& streaming)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    const auto method = request.method();
    if (method != QHttpServerRequest::Method::Get && method != QHttpServerRequest::Method::Head) {
        responder.write({{"Allow", "GET, HEAD"}}, Status::MethodNotAllowed);
        return int(Status::MethodNotAllowed);
    }
    const QString path = stuffFile(ofile);
    auto file = std::make_unique<QFile>(path);
    // An empty path is tested first, so opening is never tried for a refused name.
    if (path.isEmpty() || !file->open(QIODevice::ReadOnly)) {
        answerText(responder, Status::NotFound, "not found\n", "text/plain");
        return int(Status::NotFound);
    }
    // The Content-Length is the file's full size and is written before any body byte; the stream
    // appends the bytes afterwards.
    responder.writeStatusLine(Status::Ok);
    responder.writeHeader("Content-Type", "application/octet-stream");
    responder.writeHeader("Content-Length", QByteArray::number(file->size()));
    responder.writeBody(QByteArray());
    if (method == QHttpServerRequest::Method::Get) {
        streaming = true;
        // The stream owns itself through its parent, the socket. Setting streaming keeps
        // handleRequest from closing the connection before the bytes are out.
        new FileStream(std::move(file), socket, wantsClose(request));
    }
    return int(Status::Ok);
}

// The cache is keyed by canonical path. An entry is reused only while both size and modification
// time match, so a replaced file is hashed again.
QString UpdateServer::digestOf(const CatalogEntry& entry)
{
    const QString path = stuffFile(entry.ofile);
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    const auto cached = m_digests.constFind(path);
    if (cached != m_digests.cend() && cached->size == info.size() && cached->modified == info.lastModified())
        return cached->sha256;
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A failed read returns empty text and caches nothing, so the next request tries again.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    const QString digest = QString::fromLatin1(hash.result().toHex());
    m_digests.insert(path, {info.size(), info.lastModified(), digest});
    return digest;
}

}  // namespace shutterhand

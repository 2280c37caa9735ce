/*
 * Local HTTP peers for tests. ScriptedHttpServer answers each request from a table of Answers
 * keyed by URL path. ForwardingProxy relays requests with absolute URLs to their host, optionally
 * after checking Basic proxy credentials. Both listen on localhost and hand each new connection to
 * onRequest, which buffers bytes until takeRequestHead can parse a complete head and then calls
 * the peer's handler once. Parsed requests are kept in the public lists requests and forwarded,
 * and refused counts 407 replies.
 */
#include "http_peers.h"

#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace shutterhand::test {

namespace {

// Reason phrase for the status line; any other code gets the fixed word "Status".
QByteArray reasonOf(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 407:
        return "Proxy Authentication Required";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// Collects a request head on the socket and hands it over once complete.
template <typename Handler> void onRequest(QTcpSocket* socket, Handler handler)
{
    // Shared pointers let every call of the readyRead lambda see the same buffer and flag. The
    // flag keeps the handler to one call per connection, even when body bytes arrive later.
    auto buffer = std::make_shared<QByteArray>();
    auto done = std::make_shared<bool>(false);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, buffer, done, handler] {
        buffer->append(socket->readAll());
        ReceivedRequest request;
        if (*done || !takeRequestHead(*buffer, request))
            return;
        *done = true;
        handler(socket, request);
    });
    // Each socket deletes itself on disconnect; the proxy's upstream socket is its child and goes
    // with it.
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

}  // namespace

// Returns false without consuming anything until the blank line has arrived. Lines are split on
// '\n' and trimmed, which removes the '\r'. Header names are lowercased, and lines without a
// colon, or with one in the first position, are skipped. The head and its four terminating bytes
// are removed, so any body stays in the buffer.
bool takeRequestHead(QByteArray& buffer, ReceivedRequest& request)
{
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    buffer.remove(0, end + 4);
    return true;
}

ScriptedHttpServer::ScriptedHttpServer()
{
    // Port 0 lets the system pick a free port; failing to listen aborts the run.
    if (!m_server.listen(QHostAddress::LocalHost))
        qFatal("the test server cannot listen");
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // Drains every pending connection, since one signal can stand for several.
        while (QTcpSocket* socket = m_server.nextPendingConnection())
            onRequest(socket, [this](QTcpSocket* s, const ReceivedRequest& request) { serve(s, request); });
    });
}

QString ScriptedHttpServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

void ScriptedHttpServer::serve(QTcpSocket* socket, const ReceivedRequest& request)
{
    requests.append(request);
    // Only the path is looked up, so an absolute target from a proxy and a plain path match the
    // same entry, and the query is ignored. Unknown paths get 404 with "not found\n".
    const QByteArray path = QUrl::fromEncoded(request.target).path(QUrl::FullyEncoded).toLatin1();
    const Answer answer = m_answers.value(path, Answer{404, "not found\n"});
    // A never answer sends nothing and keeps the connection open, so the client has to give up on
    // its own.
    if (answer.never)
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonOf(answer.status) + "\r\n";
    head += "Content-Type: text/plain\r\nConnection: close\r\n";
    // HEAD always announces the whole body: it is how the client can tell a cut transfer.
    if (answer.announceLength || request.method == "HEAD")
        head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    socket->write(head + "\r\n");
    // cutAfter sends only the start of the body, while an announced Content-Length still gives the
    // full size.
    const QByteArray body = request.method == "HEAD" ? QByteArray()
        : answer.cutAfter >= 0                       ? answer.body.left(answer.cutAfter)
                                                     : answer.body;
    // Ceiling division splits the body into pieces sent 50 ms apart. E.g. 10 bytes in 3 pieces
    // gives 4, 4 and 2 bytes. The last piece also closes the connection.
    const qsizetype piece = (body.size() + answer.pieces - 1) / std::max(answer.pieces, 1);
    for (int i = 0; i < answer.pieces; ++i) {
        QTimer::singleShot(50 * i, socket, [socket, part = body.mid(i * piece, piece), last = i == answer.pieces - 1] {
            socket->write(part);
            if (last)
                socket->disconnectFromHost();
        });
    }
}

ForwardingProxy::ForwardingProxy(const QByteArray& credentials)
    : m_credentials(credentials)
{
    if (!m_server.listen(QHostAddress::LocalHost))
        qFatal("the test proxy cannot listen");
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection())
            onRequest(socket, [this](QTcpSocket* s, const ReceivedRequest& request) { forward(s, request); });
    });
}

void ForwardingProxy::forward(QTcpSocket* client, const ReceivedRequest& request)
{
    // Empty credentials switch the check off. Otherwise the header must be exactly "Basic "
    // followed by the base64 of the credentials, or the client gets 407 and is disconnected.
    if (!m_credentials.isEmpty()
        && request.headers.value("proxy-authorization") != "Basic " + m_credentials.toBase64()) {
        ++refused;
        client->write("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"test\"\r\n"
                      "Content-Length: 0\r\nConnection: close\r\n\r\n");
        client->disconnectFromHost();
        return;
    }
    forwarded.append(request);
    const QUrl target = QUrl::fromEncoded(request.target);
    // Parented to the client socket, so it is deleted when the client socket is.
    auto* server = new QTcpSocket(client);
    // The absolute URL is rewritten to path and query only, the form an origin server expects.
    QByteArray head = request.method + ' ' + target.path(QUrl::FullyEncoded).toLatin1();
    if (target.hasQuery())
        head += '?' + target.query(QUrl::FullyEncoded).toLatin1();
    head += " HTTP/1.1\r\n";
    // Proxy headers and the client's Connection header are not passed on. The others go out with
    // their lowercased names.
    for (auto header = request.headers.cbegin(); header != request.headers.cend(); ++header) {
        if (!header.key().startsWith("proxy-") && header.key() != "connection")
            head += header.key() + ": " + header.value() + "\r\n";
    }
    // Asking the server to close makes its disconnect mark the end of the reply, which triggers
    // the final flush below.
    head += "Connection: close\r\n\r\n";
    connect(server, &QTcpSocket::connected, server, [server, head] { server->write(head); });
    connect(server, &QTcpSocket::readyRead, client, [server, client] { client->write(server->readAll()); });
    // Bytes still buffered are flushed to the client before it is closed.
    connect(server, &QTcpSocket::disconnected, client, [server, client] {
        client->write(server->readAll());
        client->disconnectFromHost();
    });
    // An upstream error closes the client without any reply.
    connect(server, &QTcpSocket::errorOccurred, client, [client] { client->disconnectFromHost(); });
    // A URL without a port goes to port 80.
    server->connectToHost(target.host(), static_cast<quint16>(target.port(80)));
}

}  // namespace shutterhand::test

#include "web/gallery_http_server.h"

#include "web/connection_writer.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>
#include <QUrl>

namespace shutterhand {

namespace {

const char* const kVersionProperty = "shutterhandHttpVersion";

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Connect:
        return "CONNECT";
    case QHttpServerRequest::Method::Trace:
        return "TRACE";
    default:
        return "UNKNOWN";
    }
}

// The HTTP version at the end of a request line; "HTTP/1.0" when the line names none.
QByteArray versionOfRequestLine(QByteArrayView line)
{
    const qsizetype blank = line.lastIndexOf(' ');
    const QByteArray last = line.sliced(blank + 1).trimmed().toByteArray().toUpper();
    return blank > 0 && last.startsWith("HTTP/") ? last : QByteArrayLiteral("HTTP/1.0");
}

WebRequest toWebRequest(const QHttpServerRequest& request, const QByteArray& version)
{
    WebRequest web;
    web.method = methodName(request.method());
    web.path = request.url().path(QUrl::FullyEncoded).toUtf8();
    web.query = request.url().query(QUrl::FullyEncoded).toUtf8();
    web.httpVersion = version;
    web.host = request.value("Host");
    web.userAgent = request.value("User-Agent");
    web.ifModifiedSince = request.value("If-Modified-Since");
    web.peerAddress = request.remoteAddress().toString();
    const QByteArray connection = request.value("Connection").toLower();
    // HTTP/1.1 keeps the connection unless asked to close it; HTTP/1.0 closes it after each response.
    web.keepAlive = version == "HTTP/1.1" ? !connection.contains("close") : false;
    return web;
}

QByteArray headerBlock(const HeaderList& headers)
{
    QByteArray block;
    for (const auto& [name, value] : headers)
        block += name + ": " + value + "\r\n";
    return block;
}

#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
// Qt 6.4 hands over the socket: the response is written as the program builds it, status line in the
// request's own HTTP version, and files are streamed by the connection's writer.
class SocketReply : public WebReply {
public:
    SocketReply(QTcpSocket* socket, const WebRequest& request)
        : m_socket(socket)
        , m_version(request.httpVersion.startsWith("HTTP/1.") ? request.httpVersion : QByteArray("HTTP/1.1"))
        , m_keepAlive(request.keepAlive)
    { }
    void send(int status, const HeaderList& headers, const QByteArray& body) override
    {
        if (m_socket)
            ConnectionWriter::of(m_socket)->enqueue(statusLine(status) + headerBlock(headers) + "\r\n" + body, nullptr,
                                                    !m_keepAlive);
    }
    void sendFile(int status, const HeaderList& headers, std::unique_ptr<QFile> file) override
    {
        if (!m_socket)
            return;
        const QByteArray head = statusLine(status) + "Content-Length: " + QByteArray::number(file->size()) + "\r\n"
            + headerBlock(headers) + "\r\n";
        ConnectionWriter::of(m_socket)->enqueue(head, std::move(file), !m_keepAlive);
    }

private:
    QByteArray statusLine(int status) const
    {
        return m_version + ' ' + QByteArray::number(status) + ' ' + ReasonPhrase(status) + "\r\n";
    }
    QPointer<QTcpSocket> m_socket;
    QByteArray m_version;
    bool m_keepAlive;
};
#else
// Later releases hand over a responder, which writes the status line itself (always HTTP/1.1) and
// streams a file from the device it is given. This part is built only where such a release is installed.
class ResponderReply : public WebReply {
public:
    explicit ResponderReply(QHttpServerResponder& responder)
        : m_responder(std::move(responder))
    { }
    void send(int status, const HeaderList& headers, const QByteArray& body) override
    {
        const auto code = static_cast<QHttpServerResponder::StatusCode>(status);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        // This release writes the status line and Content-Length itself; it takes the other headers.
        QHttpHeaders fields;
        for (const auto& [name, value] : headers) {
            if (name.compare("Content-Length", Qt::CaseInsensitive) != 0)
                fields.append(name, value);
        }
        m_responder.write(body, fields, code);
#else
        m_responder.writeStatusLine(code);
        for (const auto& [name, value] : headers)
            m_responder.writeHeader(name, value);
        m_responder.writeBody(body.constData(), body.size());
#endif
    }
    void sendFile(int status, const HeaderList& headers, std::unique_ptr<QFile> file) override
    {
        const auto code = static_cast<QHttpServerResponder::StatusCode>(status);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        QHttpHeaders fields;
        for (const auto& [name, value] : headers)
            fields.append(name, value);
        m_responder.write(file.release(), fields, code);
#else
        // This release takes the headers only as a fixed list: the gallery's file replies carry two.
        const auto at = [&](int i) { return i < headers.size() ? headers[i] : QPair<QByteArray, QByteArray>(); };
        m_responder.write(file.release(), {{at(0).first, at(0).second}, {at(1).first, at(1).second}}, code);
#endif
    }

private:
    QHttpServerResponder m_responder;
};
#endif

}  // namespace

QByteArray ReasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 500:
        return "Internal Server Error";
    default:
        return "Unknown";
    }
}

QByteArray GalleryTcpServer::requestVersion(const QObject* socket)
{
    const QByteArray version = socket ? socket->property(kVersionProperty).toByteArray() : QByteArray();
    return version.isEmpty() ? QByteArrayLiteral("HTTP/1.1") : version;
}

void GalleryTcpServer::incomingConnection(qintptr socketDescriptor)
{
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    // Every response is handed to the socket whole (or in big pieces); waiting to merge small segments
    // would only hold back a response's last piece until the client's delayed acknowledgement.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Connected before Qt HttpServer connects its parser, so this runs first on every arrival of data.
    // A request starts where no parse is under way; its first line is still in the socket's buffer.
    connect(socket, &QTcpSocket::readyRead, socket, [socket] {
        if (socket->isTransactionStarted())
            return;
        const QByteArray head = socket->peek(8192);
        const qsizetype end = head.indexOf('\n');
        if (end >= 0)
            socket->setProperty(kVersionProperty, versionOfRequestLine(QByteArrayView(head).first(end)));
    });
    addPendingConnection(socket);
}

GalleryHttpServer::GalleryHttpServer(Handler handler, QObject* parent)
    : QAbstractHttpServer(parent)
    , m_handler(std::move(handler))
{ }

GalleryHttpServer::~GalleryHttpServer() = default;

bool GalleryHttpServer::start(const QHostAddress& address, quint16 port, QString& error)
{
    auto* listener = new GalleryTcpServer(this);
    if (!listener->listen(address, port)) {
        error = listener->errorString();
        delete listener;
        return false;
    }
    m_listener = listener;
    bind(listener);
    return true;
}

void GalleryHttpServer::stop()
{
    if (!m_listener)
        return;
    m_listener->close();
    for (QTcpSocket* socket : m_listener->findChildren<QTcpSocket*>(QString(), Qt::FindDirectChildrenOnly))
        socket->abort();
}

quint16 GalleryHttpServer::port() const { return m_listener ? m_listener->serverPort() : 0; }

#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
bool GalleryHttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    const WebRequest web = toWebRequest(request, GalleryTcpServer::requestVersion(socket));
    SocketReply reply(socket, web);
    m_handler(web, reply);
    return true;
}

void GalleryHttpServer::missingHandler(const QHttpServerRequest&, QTcpSocket*) { }
#else
bool GalleryHttpServer::handleRequest(const QHttpServerRequest& request, QHttpServerResponder& responder)
{
    // The responder gives no access to the connection, so the version noted on it cannot be found.
    const WebRequest web = toWebRequest(request, QByteArrayLiteral("HTTP/1.1"));
    ResponderReply reply(responder);
    m_handler(web, reply);
    return true;
}

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
void GalleryHttpServer::missingHandler(const QHttpServerRequest&, QHttpServerResponder&&) { }
#else
void GalleryHttpServer::missingHandler(const QHttpServerRequest&, QHttpServerResponder&) { }
#endif
#endif

}  // namespace shutterhand

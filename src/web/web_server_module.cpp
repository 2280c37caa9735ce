#include "web/web_server_module.h"

#include "actions/event_names.h"
#include "common/legacy_text.h"
#include "web/access_log.h"
#include "web/content_type.h"
#include "web/document_root.h"
#include "web/gallery_http_server.h"
#include "web/gallery_page.h"
#include "web/request_path.h"
#include "web/web_files.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLocale>
#include <QLoggingCategory>
#include <QTimeZone>

#include <optional>

Q_LOGGING_CATEGORY(lcWeb, "shutterhand.web", QtInfoMsg)

namespace shutterhand {

namespace {

const QString kSiteName = QStringLiteral("Shutterhand");

// Shows the wait cursor for the lifetime of the object.
class WaitCursor {
public:
    explicit WaitCursor(WebServerHost& host)
        : m_host(host)
    {
        m_host.setWaitCursor(true);
    }
    ~WaitCursor() { m_host.setWaitCursor(false); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    WebServerHost& m_host;
};

QString headerText(const QByteArray& value) { return decodeLegacyText(value); }

QByteArray httpDate(qint64 secondsSinceEpoch)
{
    return QLocale::c()
        .toString(QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, QTimeZone::utc()),
                  QStringLiteral("ddd, dd MMM yyyy HH:mm:ss"))
        .append(QStringLiteral(" GMT"))
        .toLatin1();
}

// Whether the client's copy (from If-Modified-Since, in the HTTP date format) is as new as the file; the
// header's time has whole seconds, so the file's time is compared without its fraction.
bool notModifiedSince(const QByteArray& ifModifiedSince, qint64 modifiedSeconds)
{
    if (ifModifiedSince.isEmpty())
        return false;
    QDateTime since = QLocale::c().toDateTime(QString::fromLatin1(ifModifiedSince).trimmed(),
                                              QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (!since.isValid())
        return false;
    since.setTimeZone(QTimeZone::utc());
    return modifiedSeconds <= since.toSecsSinceEpoch();
}

// Port text of a binding as a number; nothing for a text that is no port.
std::optional<quint16> portNumber(const QString& text)
{
    bool ok = false;
    const uint port = text.trimmed().toUInt(&ok, 10);
    if (!ok || port == 0 || port > 65535)
        return std::nullopt;
    return static_cast<quint16>(port);
}

}  // namespace

WebServerModule::WebServerModule(WebServerHost& host, QObject* parent)
    : QObject(parent)
    , m_host(host)
{
    loadWebVars();
}

WebServerModule::~WebServerModule()
{
    for (const Server& entry : std::as_const(m_servers)) {
        if (entry.server)
            entry.server->stop();
        delete entry.server;
    }
}

void WebServerModule::loadWebVars()
{
    const QString path = m_host.directory(QStringLiteral("Data")) + QStringLiteral("http.dat");
    if (QFileInfo::exists(path))
        m_webVars = ReadWebFileLines(path);
}

bool WebServerModule::StartServers()
{
    WaitCursor wait(m_host);
    loadWebVars();
    m_documentRoot = std::make_unique<DocumentRoot>(m_host.directory(QStringLiteral("WWWRoot")));

    const QString bindingsFile = m_host.directory(QStringLiteral("Data")) + QStringLiteral("httpbindings.dat");
    const QStringList bindings = QFileInfo::exists(bindingsFile) ? ReadWebFileLines(bindingsFile) : QStringList();
    for (const QString& line : bindings) {
        const WebBinding binding = ParseBinding(line);
        QHostAddress address;
        const std::optional<quint16> port = portNumber(binding.port);
        if (!address.setAddress(binding.address.trimmed()) || !port) {
            qCInfo(lcWeb) << "binding" << line << "skipped: no address and port";
            continue;
        }
        const QString portText = binding.port;
        auto* server = new GalleryHttpServer(
            [this, portText](const WebRequest& request, WebReply& reply) { httpGetDocument(request, reply, portText); },
            this);
        QString error;
        if (!server->start(address, *port, error)) {
            // A binding that cannot be opened is skipped without a message; the others run.
            qCInfo(lcWeb) << "binding" << line << "skipped:" << error;
            delete server;
            continue;
        }
        m_servers.append({server, binding.address.trimmed(), portText});
    }

    const bool started = !m_servers.isEmpty();
    if (started)
        m_host.FireEvent(events::StartWebserver);
    else
        m_host.WriteLog(LogKind::Error, QStringLiteral("Der Webserver konnte nicht gestartet werden."));
    return started;
}

void WebServerModule::StopServers()
{
    WaitCursor wait(m_host);
    // A server may be stopped from inside one of its own requests (an action that runs a modal loop), so
    // it stops listening and drops its connections now and is freed once the request has returned.
    for (const Server& entry : std::as_const(m_servers)) {
        if (entry.server) {
            entry.server->stop();
            entry.server->deleteLater();
        }
    }
    m_servers.clear();
    m_host.FireEvent(events::StopWebserver);
}

QList<WebServerModule::Listening> WebServerModule::listening() const
{
    QList<Listening> result;
    for (const Server& entry : m_servers) {
        if (entry.server)
            result.append({entry.address, entry.server->port()});
    }
    return result;
}

QByteArray WebServerModule::BuildGallery()
{
    return m_gallery.BuildGallery(m_host.directory(QStringLiteral("Images")),
                                  [this](const QString&) { m_host.FireEvent(events::CreateThumbnail); });
}

QByteArray WebServerModule::galleryPage()
{
    return ApplyWebVars(GalleryPageHead() + BuildGallery() + GalleryPageEnd(), m_webVars);
}

void WebServerModule::SendIndexPage(const WebRequest&, WebReply& reply)
{
    const QByteArray page = galleryPage();
    reply.send(200, {{"Content-Type", "text/html"}, {"Content-Length", QByteArray::number(page.size())}}, page);
}

void WebServerModule::sendNotFound(const WebRequest& request, WebReply& reply)
{
    static const QByteArray body = "<HTML><HEAD><TITLE>404 Not Found</TITLE></HEAD><BODY><H1>404 Not Found</H1>"
                                   "The requested file does not exist on this server.</BODY></HTML>\r\n";
    reply.send(404, {{"Content-Type", "text/html"}, {"Content-Length", QByteArray::number(body.size())}},
               request.method == "HEAD" ? QByteArray() : body);
}

int WebServerModule::sendDocument(const WebRequest& request, const QString& relativePath, WebReply& reply)
{
    std::optional<OpenedDocument> document = m_documentRoot ? m_documentRoot->open(relativePath) : std::nullopt;
    if (!document) {
        sendNotFound(request, reply);
        return 404;
    }
    const HeaderList headers{{"Content-Type", ContentTypeFor(relativePath)},
                             {"Last-Modified", httpDate(document->modifiedSeconds())}};
    if (notModifiedSince(request.ifModifiedSince, document->modifiedSeconds())) {
        reply.send(304, headers, {});
        return 304;
    }
    HeaderList withLength = headers;
    withLength.prepend({"Content-Length", QByteArray::number(document->size())});
    if (request.method == "HEAD") {
        reply.send(200, withLength, {});
        return 200;
    }
    // A small file goes out in one piece with its head; a big one is streamed from the open file.
    if (document->size() <= DocumentRoot::smallFileLimit) {
        if (const std::optional<QByteArray> bytes = document->readAll()) {
            reply.send(200, withLength, *bytes);
            return 200;
        }
    }
    auto file = std::make_unique<QFile>();
    if (!file->open(document->release(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        sendNotFound(request, reply);
        return 404;
    }
    reply.sendFile(200, headers, std::move(file));
    return 200;
}

void WebServerModule::httpGetDocument(const WebRequest& request, WebReply& reply, const QString& port)
{
    const bool head = request.method == "HEAD";
    if (request.method != "GET" && !head) {
        static const QByteArray body = "<HTML><BODY><H1>405 Method Not Allowed</H1></BODY></HTML>\r\n";
        reply.send(405,
                   {{"Allow", "GET, HEAD"},
                    {"Content-Type", "text/html"},
                    {"Content-Length", QByteArray::number(body.size())}},
                   body);
        return;
    }
    const RequestTarget target = ResolveRequestPath(request.path);
    int status = 404;
    if (target.refused) {
        sendNotFound(request, reply);
    } else if (target.galleryPage && head) {
        // A HEAD request learns that the page is there without having it built (no event, no thumbnails).
        reply.send(200, {{"Content-Type", "text/html"}}, {});
        return;
    } else if (target.galleryPage) {
        m_host.FireEvent(events::WebserverIndexrequest);
        SendIndexPage(request, reply);
        status = 200;
    } else {
        status = sendDocument(request, target.relativePath, reply);
    }
    if (head)
        return;  // only GET requests are logged

    AccessLogEntry entry;
    entry.siteName = kSiteName;
    entry.serverAddress = headerText(request.host);
    entry.method = QString::fromLatin1(request.method);
    entry.uriStem = target.uriStem;
    entry.uriQuery = headerText(request.query);
    entry.serverPort = port;
    entry.clientAddress = request.peerAddress;
    entry.userAgent = headerText(request.userAgent);
    entry.status = QString::number(status);
    entry.time = logTime();
    m_accessLog.WriteAccessLog(m_host.directory(QStringLiteral("LogDir")), m_host.webConfig().Version(), entry);
}

QDateTime WebServerModule::logTime()
{
    // The C library looks at the time zone file each time it turns a moment into local time; within one
    // second of the clock the local time of the log line cannot change, so it is turned once a second.
    const qint64 second = QDateTime::currentSecsSinceEpoch();
    if (second != m_logSecond) {
        m_logSecond = second;
        m_logTime = QDateTime::fromSecsSinceEpoch(second);
    }
    return m_logTime;
}

}  // namespace shutterhand

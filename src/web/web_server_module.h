#pragma once

#include "web/access_log.h"
#include "web/gallery_builder.h"
#include "web/web_request.h"
#include "web/web_server_host.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

namespace shutterhand {

class DocumentRoot;
class GalleryHttpServer;

// The web server module: the gallery's HTTP servers, one per binding of httpbindings.dat, the values of
// http.dat for the page's placeholders, and the handling of every request: the gallery page for any path
// whose last part is "index.html" (or that ends in "/"), the file below the document root for any
// other, a line in the day's access log for each GET. Everything runs on the thread that owns the
// module, between the other work of its event loop.
class WebServerModule : public QObject {
    Q_OBJECT

public:
    // Reads http.dat from the named directory Data when it is there.
    explicit WebServerModule(WebServerHost& host, QObject* parent = nullptr);
    // Closes the running servers without raising an event, as at the end of the program.
    ~WebServerModule() override;

    // Starts one server per binding, in file order; a binding that cannot be started is skipped. True
    // when at least one listens (and StartWebserver has been raised); otherwise the log has the error.
    bool StartServers();
    // Stops and frees every server, closing their connections, then raises StopWebserver.
    void StopServers();
    bool isRunning() const { return !m_servers.isEmpty(); }

    // The bindings that listen: the address as the binding names it and the port.
    struct Listening {
        QString address;
        quint16 port = 0;
    };
    QList<Listening> listening() const;

    // The lines of http.dat as last read.
    const QStringList& WebVars() const { return m_webVars; }

    // Handles one request that arrived on the binding with the port text `port`.
    void httpGetDocument(const WebRequest& request, WebReply& reply, const QString& port);
    // The cells of the gallery page (see GalleryBuilder).
    QByteArray BuildGallery();
    // The whole gallery page with its placeholders filled.
    QByteArray galleryPage();

private:
    struct Server {
        QPointer<GalleryHttpServer> server;
        QString address;
        QString port;
    };
    void loadWebVars();
    void SendIndexPage(const WebRequest& request, WebReply& reply);
    // Answers with the file below the document root; returns the status sent.
    int sendDocument(const WebRequest& request, const QString& relativePath, WebReply& reply);
    void sendNotFound(const WebRequest& request, WebReply& reply);
    // Now, local time, to the second, for the access log.
    QDateTime logTime();

    WebServerHost& m_host;
    QList<Server> m_servers;
    QStringList m_webVars;
    GalleryBuilder m_gallery;
    std::unique_ptr<DocumentRoot> m_documentRoot;  // WWWRoot when the servers started
    AccessLogFile m_accessLog;
    qint64 m_logSecond = -1;
    QDateTime m_logTime;
};

}  // namespace shutterhand

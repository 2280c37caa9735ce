#pragma once

#include "web/web_request.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QTcpServer>

#include <functional>

namespace shutterhand {

// The listening socket of one binding. It notes each request's HTTP version on its connection before Qt
// HttpServer parses the request, since the request object does not tell it and the gallery page answers
// in the version it was asked in.
class GalleryTcpServer : public QTcpServer {
    Q_OBJECT

public:
    using QTcpServer::QTcpServer;
    // The version noted for the request now being handled on `socket`.
    static QByteArray requestVersion(const QObject* socket);

protected:
    void incomingConnection(qintptr socketDescriptor) override;
};

// One HTTP server of the gallery, on one binding: Qt HttpServer parses the requests and hands each to
// the handler with a reply to answer through. Builds with Qt 6.4, which hands the handler the client's
// socket, and with later releases, which hand it a responder.
class GalleryHttpServer : public QAbstractHttpServer {
    Q_OBJECT

public:
    using Handler = std::function<void(const WebRequest& request, WebReply& reply)>;

    explicit GalleryHttpServer(Handler handler, QObject* parent = nullptr);
    ~GalleryHttpServer() override;

    // Starts listening; false, with the reason in `error`, when the address or port cannot be bound.
    bool start(const QHostAddress& address, quint16 port, QString& error);
    // Stops listening and closes every client connection.
    void stop();
    quint16 port() const;

protected:
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;
#else
    bool handleRequest(const QHttpServerRequest& request, QHttpServerResponder& responder) override;
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    void missingHandler(const QHttpServerRequest& request, QHttpServerResponder&& responder) override;
#else
    void missingHandler(const QHttpServerRequest& request, QHttpServerResponder& responder) override;
#endif
#endif

private:
    Handler m_handler;
    GalleryTcpServer* m_listener = nullptr;
};

}  // namespace shutterhand

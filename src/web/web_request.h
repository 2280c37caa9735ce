#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

namespace shutterhand {

// One HTTP request as the gallery sees it, whichever Qt HttpServer release parsed it.
struct WebRequest {
    QByteArray method;       // in capitals: "GET", "HEAD", ...
    QByteArray path;         // percent-encoded as it came in, without the query
    QByteArray query;        // the text after "?", without it
    QByteArray httpVersion;  // "HTTP/1.1"; "HTTP/1.0" when the request line names none
    QByteArray host;
    QByteArray userAgent;
    QByteArray ifModifiedSince;
    QString peerAddress;
    bool keepAlive = true;  // whether the connection stays open after the response
};

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// Where a response goes. The server hands one to the handler for each request; it sends exactly one
// response through it.
class WebReply {
public:
    virtual ~WebReply() = default;
    // A response whose whole body is at hand: the status line, the headers as given (Content-Length
    // among them, if wanted) and the body.
    virtual void send(int status, const HeaderList& headers, const QByteArray& body) = 0;
    // A file's contents as the body, read and sent in pieces while the client takes them, so that a big
    // picture is never held in memory at once. Content-Length is added from the file's size.
    virtual void sendFile(int status, const HeaderList& headers, std::unique_ptr<QFile> file) = 0;
};

// The reason phrase of the status codes the gallery sends.
QByteArray ReasonPhrase(int status);

}  // namespace shutterhand

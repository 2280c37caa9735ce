#pragma once

// Loopback HTTP peers for the update tests: a server whose answers each test sets, for the faults our own
// update server never makes, and a small forwarding proxy.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>

namespace shutterhand::test {

// A request as a peer received it.
struct ReceivedRequest {
    QByteArray method;
    QByteArray target;                      // as in the request line (an absolute address at a proxy)
    QHash<QByteArray, QByteArray> headers;  // names in lower case
};

// Answers each path as the test says; unknown paths get 404. One request per connection.
class ScriptedHttpServer : public QObject {
    Q_OBJECT

public:
    struct Answer {
        int status = 200;
        QByteArray body;
        bool announceLength = true;  // send Content-Length with GET (HEAD always does)
        qint64 cutAfter = -1;        // close the connection after this many bytes of the body
        bool never = false;          // never answer at all
        int pieces = 1;              // the body in this many pieces, 50 ms apart
    };

    ScriptedHttpServer();
    quint16 port() const { return m_server.serverPort(); }
    // http://127.0.0.1:PORT + path
    QString url(const QString& path) const;
    // The answer for a path (without the query).
    void answer(const QByteArray& path, const Answer& answer) { m_answers.insert(path, answer); }

    QList<ReceivedRequest> requests;

private:
    void serve(QTcpSocket* socket, const ReceivedRequest& request);

    QTcpServer m_server;
    QHash<QByteArray, Answer> m_answers;
};

// An HTTP proxy that forwards plain requests to their server, with or without Basic credentials required.
class ForwardingProxy : public QObject {
    Q_OBJECT

public:
    // `credentials` "user:password" makes the proxy answer 407 to every request without them.
    explicit ForwardingProxy(const QByteArray& credentials = {});
    quint16 port() const { return m_server.serverPort(); }

    QList<ReceivedRequest> forwarded;  // requests passed on
    int refused = 0;                   // requests answered with 407

private:
    void forward(QTcpSocket* client, const ReceivedRequest& request);

    QTcpServer m_server;
    QByteArray m_credentials;
};

// Reads a request head from a socket; false until it is complete.
bool takeRequestHead(QByteArray& buffer, ReceivedRequest& request);

}  // namespace shutterhand::test

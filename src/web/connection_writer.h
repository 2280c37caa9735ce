#pragma once

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>

#include <deque>
#include <memory>

namespace shutterhand {

// Sends the responses of one client connection in order. Whole responses are handed to the socket at
// once; a file body is read in pieces whenever the socket has sent most of what it holds, so memory stays
// flat however big the file. A response that asks for it closes the connection once it is sent. The
// writer is a child of its socket and goes with it.
class ConnectionWriter : public QObject {
    Q_OBJECT

public:
    // The socket's writer, made on first use.
    static ConnectionWriter* of(QTcpSocket* socket);

    void enqueue(QByteArray bytes, std::unique_ptr<QFile> body, bool closeAfter);

private:
    explicit ConnectionWriter(QTcpSocket* socket);
    void pump();
    // Hands queued responses to the socket; false when the connection was ended.
    bool fill();

    struct Pending {
        QByteArray bytes;
        std::unique_ptr<QFile> body;
        bool closeAfter = false;
    };
    QTcpSocket* m_socket;
    std::deque<Pending> m_queue;
    bool m_pumping = false;
    bool m_pumpAgain = false;
};

}  // namespace shutterhand

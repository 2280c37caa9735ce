#include "web/connection_writer.h"

namespace shutterhand {

namespace {

// A file is read in pieces of this size, and the next piece is read once the socket holds less than the
// high-water mark: enough in flight to keep a fast link busy, little enough to keep memory flat.
constexpr qint64 kChunkSize = 256 * 1024;
constexpr qint64 kHighWater = 512 * 1024;

}  // namespace

ConnectionWriter::ConnectionWriter(QTcpSocket* socket)
    : QObject(socket)
    , m_socket(socket)
{
    connect(socket, &QTcpSocket::bytesWritten, this, &ConnectionWriter::pump);
}

ConnectionWriter* ConnectionWriter::of(QTcpSocket* socket)
{
    if (auto* writer = socket->findChild<ConnectionWriter*>(QString(), Qt::FindDirectChildrenOnly))
        return writer;
    return new ConnectionWriter(socket);
}

void ConnectionWriter::enqueue(QByteArray bytes, std::unique_ptr<QFile> body, bool closeAfter)
{
    m_queue.push_back({std::move(bytes), std::move(body), closeAfter});
    pump();
}

void ConnectionWriter::pump()
{
    // Flushing emits bytesWritten at once, which calls back in here: that call only asks for one more
    // round, so that no chance to send the next piece of a file is lost.
    if (m_pumping) {
        m_pumpAgain = true;
        return;
    }
    m_pumping = true;
    do {
        m_pumpAgain = false;
        if (!fill())
            break;
        // Whole responses go to the kernel now rather than on the next turn of the event loop: the client
        // waits for them, and a small response then costs no further wake-up. A file being streamed is
        // left to the socket's own pace, whose bytesWritten asks for its next piece.
        if (m_socket->bytesToWrite() > 0 && (m_queue.empty() || !m_queue.front().body))
            m_socket->flush();
    } while (m_pumpAgain);
    m_pumping = false;
}

bool ConnectionWriter::fill()
{
    while (!m_queue.empty() && m_socket->state() == QAbstractSocket::ConnectedState) {
        Pending& front = m_queue.front();
        if (!front.bytes.isEmpty() && !front.body) {
            m_socket->write(front.bytes);
            front.bytes.clear();
        }
        if (front.body) {
            while (m_socket->bytesToWrite() < kHighWater && !front.body->atEnd()) {
                // The head goes out together with the first piece of the body: one write, one segment
                // for a small file.
                QByteArray chunk = front.bytes + front.body->read(kChunkSize);
                if (chunk.size() == front.bytes.size())
                    chunk.clear();
                front.bytes.clear();
                if (chunk.isEmpty()) {
                    // The file shrank or failed under us: the promised length cannot be kept, so the
                    // connection ends and the client sees a cut response rather than a wrong one.
                    m_queue.clear();
                    m_socket->disconnectFromHost();
                    return false;
                }
                m_socket->write(chunk);
            }
            if (!front.bytes.isEmpty()) {
                m_socket->write(front.bytes);  // an empty file: the head alone
                front.bytes.clear();
            }
            if (!front.body->atEnd())
                return true;  // the socket's bytesWritten brings us back
        }
        const bool close = front.closeAfter;
        m_queue.pop_front();
        if (close) {
            m_queue.clear();
            m_socket->disconnectFromHost();
            return true;
        }
    }
    return true;
}

}  // namespace shutterhand

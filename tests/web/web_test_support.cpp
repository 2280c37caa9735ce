/*
 * Supplies the web server tests with a fake host, a raw HTTP client and test inputs. FakeWebHost
 * maps named directories to paths below a program folder and records, in order, the log lines and
 * the events the server raises. exchange runs a blocking socket client on its own thread while the
 * calling thread spins a Qt event loop, so a server living on that thread can answer.
 * parseResponses splits the received bytes into responses. It is used both to decide when the
 * client may stop reading and to build the result. get wraps exchange for one GET, and jpegPicture
 * and freePort make a picture and a port for the tests.
 */
#include "web/web_test_support.h"

#include "imaging/jpeg_encoder.h"

#include <QEventLoop>
#include <QTcpServer>
#include <QTimer>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace shutterhand::test {

FakeWebHost::FakeWebHost(const ProgramFolder& folder)
{
    config.setVersion(QStringLiteral("1.2.3.4"));
    // WWWRoot and Images both resolve to www/, so files the tests put there are reachable under
    // either name.
    for (const auto& [name, sub] : {std::pair{"Data", "data/"},
                                    {"WWWRoot", "www/"},
                                    {"Images", "www/"},
                                    {"LogDir", "logs/"},
                                    {"Events", "Events/"}}) {
        config.Directorys().SetDirectory(QString::fromLatin1(name), folder.filePath(QString::fromLatin1(sub)));
    }
}

void FakeWebHost::WriteLog(LogKind kind, const QString& message)
{
    // The kind is stored as its integer value, so a message "Started" of a kind whose value is 2
    // is recorded as "2:Started".
    log.append(QString::number(static_cast<int>(kind)) + u':' + message);
}

void FakeWebHost::FireEvent(const QString& eventVariable)
{
    // The name is appended before the callback runs, so onEvent already sees it in events.
    events.append(eventVariable);
    if (onEvent)
        onEvent(eventVariable);
}

namespace {

// Parses as many responses as the bytes hold; HEAD responses carry no body whatever their length says.
QList<HttpResponse> parseResponses(const QByteArray& bytes, bool headRequests, bool closed)
{
    QList<HttpResponse> responses;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype end = bytes.indexOf("\r\n\r\n", at);
        // Without a blank line the header block has not fully arrived, so any partial tail is left
        // unparsed.
        if (end < 0)
            break;
        HttpResponse response;
        const QList<QByteArray> lines = bytes.mid(at, end - at).split('\n');
        response.statusLine = lines.value(0).trimmed();
        // The status is the second space-separated word, so "HTTP/1.1 404 Not Found" gives 404; a
        // line without one gives 0.
        response.status = response.statusLine.split(' ').value(1).toInt();
        // The slice keeps the final header line's CRLF, then skips the status line and its '\n'.
        // For "HTTP/1.1 200 OK\r\nA: b\r\n\r\n" this leaves "A: b\r\n".
        response.headerBlock = bytes.mid(at, end - at + 2).mid(lines.value(0).size() + 1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            // A colon at position 0 or none at all means no header name, so such lines are
            // skipped.
            if (colon > 0)
                response.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        // Skips the four bytes of the blank line, so at points to the body or the next response.
        at = end + 4;
        // HEAD responses and 304 responses carry no body, whatever Content-Length says.
        if (headRequests || response.status == 304) {
            response.complete = true;
        } else if (response.headers.contains("content-length")) {
            const qsizetype length = response.headers.value("content-length").toLongLong();
            response.body = bytes.mid(at, length);
            // A short body marks the response incomplete, which ends the loop below.
            response.complete = response.body.size() == length;
            at += response.body.size();
        } else {
            // Without Content-Length the body runs to the end of the data. It counts as complete
            // only once the server has closed.
            response.body = bytes.mid(at);
            response.complete = closed;
            at = bytes.size();
        }
        responses.append(response);
        // Stopping here keeps an incomplete response as the last element, which the caller checks.
        if (!response.complete)
            break;
    }
    return responses;
}

}  // namespace

QList<HttpResponse> exchange(quint16 port, const QByteArray& requests, int responses, bool headRequests)
{
    QByteArray received;
    // done is read by the timer on the calling thread while the client thread sets it, so it is
    // atomic. received and closed are only read after join.
    std::atomic<bool> done{false};
    bool closed = false;
    std::thread client([&] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A 20-second receive timeout makes a silent server end the read loop instead of blocking
        // the thread forever.
        timeval timeout{20, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        // MSG_NOSIGNAL turns a send to a closed peer into an error instead of SIGPIPE. If the send
        // fails or is short, nothing is read.
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
            && ::send(fd, requests.constData(), static_cast<size_t>(requests.size()), MSG_NOSIGNAL)
                == requests.size()) {
            char buffer[65536];
            while (true) {
                const QList<HttpResponse> parsed = parseResponses(received, headRequests, false);
                // Stopping once enough complete responses arrived avoids waiting for a keep-alive
                // connection to close.
                if (parsed.size() >= responses && parsed.last().complete)
                    break;
                const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
                if (got <= 0) {
                    // A return of 0 is an orderly close. A negative return is an error or the
                    // timeout, and it leaves closed false.
                    closed = got == 0;
                    break;
                }
                received.append(buffer, got);
            }
        }
        ::close(fd);
        done = true;
    });
    QEventLoop loop;
    QTimer poll;
    // Polling every millisecond keeps the loop serving the server on this thread until the client
    // thread finishes.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done)
            loop.quit();
    });
    poll.start(1);
    loop.exec();
    client.join();
    // The final parse passes closed, so a body framed only by the close counts as complete.
    return parseResponses(received, headRequests, closed);
}

HttpResponse get(quint16 port, const QByteArray& target, const QByteArray& extraHeaders)
{
    const QByteArray request
        = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders + "Connection: close\r\n\r\n";
    // When nothing was parsed, value(0) gives a default response with status 0. This is how tests
    // detect that no server answered.
    return exchange(port, request).value(0);
}

QByteArray jpegPicture(int width, int height)
{
    imaging::RgbImage image(width, height);
    // The pixels are interleaved at three bytes each, so every step of three sets one pixel to the
    // same colour.
    for (std::size_t i = 0; i < image.pixels.size(); i += 3) {
        image.pixels[i] = 40;
        image.pixels[i + 1] = 120;
        image.pixels[i + 2] = 200;
    }
    // Quality is 85; if encoding fails the caller gets an empty array.
    const auto bytes = imaging::EncodeJpeg(image, 85);
    if (!bytes)
        return {};
    return QByteArray(reinterpret_cast<const char*>(bytes.value().data()),
                      static_cast<qsizetype>(bytes.value().size()));
}

quint16 freePort()
{
    QTcpServer probe;
    // Port 0 lets the system choose a port. The probe closes on return, so the port is free but
    // not reserved.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

}  // namespace shutterhand::test

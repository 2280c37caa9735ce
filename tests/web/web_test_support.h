#pragma once

// What the web server tests share: a host that records what the server asks of the program, a raw HTTP
// client that runs beside the server's event loop, and pictures made on the spot.

#include "support/program_folder.h"
#include "support/scripted_prompter.h"
#include "web/web_server_host.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace shutterhand::test {

// Named directories below a program folder, the events raised and the log lines written, in order.
class FakeWebHost : public WebServerHost {
public:
    explicit FakeWebHost(const ProgramFolder& folder);

    const TSystemConfig& webConfig() const override { return config; }
    QString directory(const QString& name) const override { return config.Directorys().GetDirectoryByName(name); }
    void WriteLog(LogKind kind, const QString& message) override;
    void FireEvent(const QString& eventVariable) override;
    void setWaitCursor(bool on) override { waitCursorDepth += on ? 1 : -1; }
    Prompter& prompter() override { return scriptedPrompter; }

    TSystemConfig config;
    QStringList events;  // event names as raised
    QStringList log;     // "<kind>:<message>"
    int waitCursorDepth = 0;
    ScriptedPrompter scriptedPrompter;
    std::function<void(const QString&)> onEvent;
};

// A response as it came over the wire.
struct HttpResponse {
    QByteArray statusLine;
    int status = 0;
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray headerBlock;                // the header lines as sent, status line excluded
    QByteArray body;
    bool complete = false;  // the whole body (by Content-Length, or up to the close) arrived
};

// Sends raw request bytes to 127.0.0.1:port from a thread of its own while this thread's event loop
// serves, and reads responses until `responses` have arrived or the server closes. HEAD responses have
// no body; pass `headRequests` so that they are read as such.
QList<HttpResponse> exchange(quint16 port, const QByteArray& requests, int responses = 1, bool headRequests = false);

// One GET with "Connection: close" and the given extra header lines.
HttpResponse get(quint16 port, const QByteArray& target, const QByteArray& extraHeaders = {});

// A JPEG picture of one colour, width × height pixels.
QByteArray jpegPicture(int width, int height);

// A free TCP port on the loopback address, as the system hands one out.
quint16 freePort();

}  // namespace shutterhand::test

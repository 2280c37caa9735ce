#pragma once

#include "update/update_settings.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>

namespace shutterhand {

// The text of the info panel when the server reports newer updates, and the panel's action for them.
inline const QString kUpdatesAvailableText = QStringLiteral(
    "Es sind neuere Updates für Shutterhand verfügbar. Mit einem Klick können Sie nun das Update starten.");
inline const QString kStartUpdaterAction = QStringLiteral("Update:Start");

// The server's short answer reports no newer updates only with exactly this text somewhere in it; every
// other answer, an empty one included, means updates are available.
bool answerReportsNoUpdates(const QByteArray& answer);

// What the update check needs of the main program.
class UpdateCheckHost {
public:
    virtual ~UpdateCheckHost() = default;
    // UpdateURL, UpdateVer and the proxy settings, as the configuration holds them now.
    virtual UpdateSettings updateSettings() const = 0;
    // The busy cursor while a check runs (the window stays usable).
    virtual void setBusyCursor(bool on) = 0;
    // The info panel with a text and the action a click on the text carries out.
    virtual void ShowInfoPanel(const QString& text, const QString& action) = 0;
};

// The main program's update check: asks the update server whether updates newer than UpdateVer exist and
// shows the info panel when they do. The request runs while the event loop runs; the check ends after its
// time limit at the latest. Every failure is silent: no panel, no message, no log entry.
class UpdateCheck : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kTimeLimit = std::chrono::seconds(15);

    explicit UpdateCheck(UpdateCheckHost& host, QObject* parent = nullptr);
    ~UpdateCheck() override;

    // Starts a check and returns at once; does nothing while one is running or when UpdateURL is empty.
    void CheckForUpdates();
    bool isRunning() const { return m_reply != nullptr; }
    // Ends a running check without a result (the program is closing); the busy cursor goes too.
    void cancel();
    void setTimeLimit(std::chrono::milliseconds limit) { m_timeLimit.setInterval(limit); }

signals:
    // A check has ended; `updatesAvailable` when it showed the info panel.
    void checkFinished(bool updatesAvailable);

private:
    void readChunk();
    void finish();
    void end(bool updatesAvailable);

    UpdateCheckHost& m_host;
    // One client per check, as the requests of different checks share nothing.
    std::unique_ptr<QNetworkAccessManager> m_manager;
    QPointer<QNetworkReply> m_reply;
    QTimer m_timeLimit;
    bool m_timedOut = false;
    QByteArray UpdateAnswer;
};

}  // namespace shutterhand

#pragma once

#include "camera/camera_session_host.h"
#include "camera/device/device.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace shutterhand {

// What live view has shown so far, for the benchmark and the tests.
struct LiveViewStats {
    quint64 shown = 0;         // frames shown
    quint64 undecodable = 0;   // frames that could not be decoded and were left out
    double lastLatencyMs = 0;  // from the frame's arrival off the camera to the view having it
    double maxLatencyMs = 0;
    double totalLatencyMs = 0;
    qint64 lastArrivedNs = 0;  // when the frame shown last came off the camera (steady clock)
};

// Live view in the picture area: switched on and off by the user, paused by a release until its
// picture has been shown for `LiveViewPause` seconds, ended (with a log line) when the camera refuses
// it or goes away. The newest frame wins: a frame is only fetched when the view is ready for it.
class LiveView : public QObject {
    Q_OBJECT

public:
    // `restorePicture` shows the last picture again once live view is over.
    LiveView(CameraSessionHost& host, std::function<void()> restorePicture, QObject* parent = nullptr);
    ~LiveView() override;

    // The connected camera changed (null: none). Live view of the previous one ends.
    void setDevice(Device* device);
    // The camera offers live view.
    bool available() const;
    // Live view is switched on (it may be paused for a release).
    bool checked() const { return m_on; }
    bool paused() const { return m_on && m_paused; }
    // The entry "Live-Ansicht" and its button.
    void toggle();
    void start();
    void stop();

    // A release is on its way: the camera takes the picture, not frames.
    void pauseForRelease();
    // A new picture is shown: live view waits `LiveViewPause` seconds before it goes on.
    void pictureShown();
    // The release ended; without a picture, live view goes on after the pause all the same.
    void releaseEnded();

    const LiveViewStats& stats() const { return m_stats; }
    // Shows the controls as they are now (the language or the camera changed).
    void showControls();

signals:
    // A frame has been handed to the view.
    void frameShown();

private:
    void onFrameReady();
    void onEnded(const QString& reason);
    void resume();
    void end(const QString& reason);
    int pauseMs() const;

    CameraSessionHost& m_host;
    std::function<void()> m_restorePicture;
    QPointer<Device> m_device;
    bool m_on = false;
    bool m_paused = false;
    QTimer m_resume;
    LiveViewStats m_stats;
};

}  // namespace shutterhand

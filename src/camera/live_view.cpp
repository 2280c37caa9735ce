#include "camera/live_view.h"

#include "camera/camera_view.h"
#include "imaging/jpeg_decoder.h"

#include <QLoggingCategory>

#include <chrono>

Q_LOGGING_CATEGORY(lcLiveView, "shutterhand.camera.liveview", QtInfoMsg)

namespace shutterhand {

namespace {

constexpr int kDefaultPauseSeconds = 2;
// Live frames are small; a frame that claims to be larger than this is left out, so that a faulty
// camera cannot stall the UI thread with a huge decode.
constexpr qint64 kMaxFramePixels = qint64{8192} * 8192;
constexpr std::size_t kMaxFrameMemory = std::size_t{256} << 20;

// The largest size of the frame's shape that fits into `area`: the frame is letterboxed, never cut.
QSize fitInto(QSize frame, QSize area)
{
    // Rounded, as the pictures of the frame are, so that a frame and a picture of the same shape match.
    const double scale = std::min(static_cast<double>(area.width()) / frame.width(),
                                  static_cast<double>(area.height()) / frame.height());
    return QSize(std::max(1, qRound(frame.width() * scale)), std::max(1, qRound(frame.height() * scale)))
        .boundedTo(area);
}

qint64 steadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

LiveView::LiveView(CameraSessionHost& host, std::function<void()> restorePicture, QObject* parent)
    : QObject(parent)
    , m_host(host)
    , m_restorePicture(std::move(restorePicture))
{
    m_resume.setSingleShot(true);
    connect(&m_resume, &QTimer::timeout, this, &LiveView::resume);
}

LiveView::~LiveView()
{
    if (m_device)
        m_device->StopLiveView();
}

void LiveView::setDevice(Device* device)
{
    if (device == m_device)
        return;
    if (m_on)
        end(QStringLiteral("Die Verbindung zur Kamera ist abgebrochen."));
    if (m_device)
        m_device->disconnect(this);
    m_device = device;
    if (device) {
        connect(device, &Device::liveFrameReady, this, &LiveView::onFrameReady);
        connect(device, &Device::liveViewEnded, this, &LiveView::onEnded);
        // A camera that is gone offers no live view any more, whether or not it ran.
        connect(device, &Device::lost, this, &LiveView::showControls);
    }
    showControls();
}

bool LiveView::available() const { return m_device && m_device->canLiveView(); }

void LiveView::toggle()
{
    if (m_on)
        stop();
    else
        start();
}

void LiveView::start()
{
    if (m_on || !available())
        return;
    m_on = true;
    m_paused = false;
    m_host.WriteLog(LogKind::Note, QStringLiteral("Live-Ansicht eingeschaltet."));
    m_device->StartLiveView();
    showControls();
}

void LiveView::stop()
{
    if (!m_on)
        return;
    m_on = false;
    m_paused = false;
    m_resume.stop();
    if (m_device)
        m_device->StopLiveView();
    m_host.WriteLog(LogKind::Note, QStringLiteral("Live-Ansicht ausgeschaltet."));
    m_restorePicture();
    showControls();
}

void LiveView::pauseForRelease()
{
    if (!m_on)
        return;
    m_paused = true;
    m_resume.stop();
    if (m_device)
        m_device->StopLiveView();
}

void LiveView::pictureShown()
{
    if (!m_on)
        return;
    // A picture taken with the camera's own button pauses live view as a release does.
    pauseForRelease();
    m_resume.start(pauseMs());
}

void LiveView::releaseEnded()
{
    if (m_on && m_paused && !m_resume.isActive())
        m_resume.start(pauseMs());
}

void LiveView::resume()
{
    if (!m_on || !m_paused)
        return;
    if (!available()) {
        end(QStringLiteral("Die Kamera bietet keine Live-Ansicht."));
        return;
    }
    m_paused = false;
    m_device->StartLiveView();
}

int LiveView::pauseMs() const
{
    bool ok = false;
    const int seconds
        = m_host.sessionConfig().Vars().GetValueByName(QStringLiteral("LiveViewPause")).trimmed().toInt(&ok);
    return (ok && seconds >= 0 ? seconds : kDefaultPauseSeconds) * 1000;
}

void LiveView::onFrameReady()
{
    if (!m_device)
        return;
    std::optional<LiveFrame> frame = m_device->takeLiveFrame();
    CameraView* view = m_host.cameraView();
    if (!frame || !m_on || m_paused || !view)
        return;
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(frame->jpeg.constData()),
                                 static_cast<std::size_t>(frame->jpeg.size()));
    const QSize area = view->liveFrameArea();
    const auto header = imaging::ReadJpegHeader(bytes);
    if (!header || area.isEmpty() || header.value().width <= 0 || header.value().height <= 0
        || qint64{header.value().width} * header.value().height > kMaxFramePixels) {
        ++m_stats.undecodable;
        return;
    }
    // Decoded with DCT scaling straight to about the size it is shown at: a frame of a large sensor
    // costs little more than a small one.
    const QSize shown = fitInto(QSize(header.value().width, header.value().height), area);
    const auto decoded = imaging::DecodeJpeg(bytes, {shown.width(), shown.height(), kMaxFrameMemory});
    if (!decoded) {
        ++m_stats.undecodable;
        qCDebug(lcLiveView) << "frame" << frame->number << "left out:" << decoded.error().message.c_str();
        return;
    }
    view->showLiveFrame(decoded.value(), shown);
    const double latencyMs = static_cast<double>(steadyNowNs() - frame->arrivedNs) / 1e6;
    ++m_stats.shown;
    m_stats.lastArrivedNs = frame->arrivedNs;
    m_stats.lastLatencyMs = latencyMs;
    m_stats.totalLatencyMs += latencyMs;
    m_stats.maxLatencyMs = std::max(m_stats.maxLatencyMs, latencyMs);
    emit frameShown();
}

void LiveView::onEnded(const QString& reason)
{
    if (m_on && !m_paused)
        end(reason);
}

void LiveView::end(const QString& reason)
{
    m_on = false;
    m_paused = false;
    m_resume.stop();
    if (m_device)
        m_device->StopLiveView();
    QString line = QStringLiteral("Die Live-Ansicht wurde beendet.");
    if (!reason.isEmpty())
        line += QLatin1Char(' ') + reason;
    m_host.WriteLog(LogKind::Notice, line);
    m_restorePicture();
    showControls();
}

void LiveView::showControls()
{
    if (CameraView* view = m_host.cameraView())
        view->setLiveViewControls(available(), m_on);
}

}  // namespace shutterhand

#pragma once

#include <QByteArray>

#include <mutex>
#include <optional>

namespace shutterhand {

// One frame of a camera's live picture: its JPEG bytes, when it came off the camera (on the steady
// clock, in nanoseconds) and its number since live view was switched on.
struct LiveFrame {
    QByteArray jpeg;
    qint64 arrivedNs = 0;
    quint64 number = 0;
};

// Whether the bytes are a whole JPEG picture: start of image first, end of image last (a few bytes of
// padding after it are allowed, as some cameras send). Cameras do not always say what a frame is, so the
// bytes decide.
bool IsJpegFrame(const QByteArray& bytes);

// The place where the camera's worker leaves the newest frame for the UI thread. It holds one frame: a
// new one replaces a frame nobody has taken yet, so a slow display skips frames instead of falling
// behind, and nothing queues up.
class LiveFrameSlot {
public:
    // Leaves `frame`; true when the slot was empty, so that the taker has to be told.
    bool put(LiveFrame frame);
    std::optional<LiveFrame> take();
    // Frames replaced before anybody took them.
    quint64 skipped() const;

private:
    mutable std::mutex m_mutex;
    std::optional<LiveFrame> m_frame;
    quint64 m_skipped = 0;
};

}  // namespace shutterhand

/*
 * Checks JPEG framing by its markers, and keeps the newest live frame in a single mutex-guarded
 * slot that counts the frames it overwrote.
 */
#include "camera/device/live_frame.h"

namespace shutterhand {

namespace {

// Some cameras pad their frames to a block size after the end of image.
constexpr int kMaxPadding = 512;

}  // namespace

bool IsJpegFrame(const QByteArray& bytes)
{
    if (bytes.size() < 4 || static_cast<unsigned char>(bytes[0]) != 0xFF
        || static_cast<unsigned char>(bytes[1]) != 0xD8)
        return false;
    qsizetype end = bytes.size();
    // Trailing zero bytes are stripped, but at most kMaxPadding of them and never into the two
    // start-of-image bytes; for a 1000-byte frame the scan stops at 488.
    const qsizetype lowest = std::max<qsizetype>(2, end - kMaxPadding);
    while (end > lowest && bytes[end - 1] == '\0')
        --end;
    return end >= 4 && static_cast<unsigned char>(bytes[end - 2]) == 0xFF
        && static_cast<unsigned char>(bytes[end - 1]) == 0xD9;
}

bool LiveFrameSlot::put(LiveFrame frame)
{
    std::lock_guard lock(m_mutex);
    const bool wasEmpty = !m_frame.has_value();
    // Replacing a frame nobody took counts as a skip; put returns true only when the slot goes
    // from empty to full.
    if (!wasEmpty)
        ++m_skipped;
    m_frame = std::move(frame);
    return wasEmpty;
}

std::optional<LiveFrame> LiveFrameSlot::take()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_frame, std::nullopt);
}

quint64 LiveFrameSlot::skipped() const
{
    std::lock_guard lock(m_mutex);
    return m_skipped;
}

}  // namespace shutterhand

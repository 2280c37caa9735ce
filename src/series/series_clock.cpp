#include "series/series_clock.h"

#include <algorithm>
#include <limits>

namespace shutterhand {

namespace {

constexpr std::int64_t kNsPerMs = 1'000'000;

}  // namespace

SteadySeriesClock::SteadySeriesClock()
{
    m_clock.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { fire(); });
}

void SteadySeriesClock::wakeAt(std::int64_t atNs, std::function<void()> wake)
{
    m_atNs = atNs;
    m_wake = std::move(wake);
    // Rounded up, so that the timer never fires before the planned time.
    const std::int64_t remaining = atNs - nowNs();
    const std::int64_t delayMs = remaining > 0 ? (remaining + kNsPerMs - 1) / kNsPerMs : 0;
    m_timer.start(int(std::min<std::int64_t>(delayMs, std::numeric_limits<int>::max())));
}

void SteadySeriesClock::cancel()
{
    m_timer.stop();
    m_wake = nullptr;
}

void SteadySeriesClock::fire()
{
    // A wait longer than the timer can hold at once (about 24 days) is made of several.
    if (nowNs() < m_atNs) {
        wakeAt(m_atNs, std::move(m_wake));
        return;
    }
    // The wake-up may plan the next one, so it is taken out first.
    std::function<void()> wake = std::move(m_wake);
    m_wake = nullptr;
    if (wake)
        wake();
}

}  // namespace shutterhand

#pragma once

#include "series/series_clock.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace shutterhand::test {

inline constexpr std::int64_t kSecond = 1'000'000'000;

// A series clock that the test moves: time stands still until the test advances it, and a wake-up
// comes only then, so that a test of an hour-long series runs in moments.
class ManualClock : public SeriesClock {
public:
    std::int64_t nowNs() const override { return m_now; }
    void wakeAt(std::int64_t atNs, std::function<void()> wake) override
    {
        m_at = atNs;
        m_wake = std::move(wake);
    }
    void cancel() override { m_wake = nullptr; }

    bool hasWake() const { return static_cast<bool>(m_wake); }
    std::int64_t wakeTime() const { return m_at; }

    // Time runs on to `t`; every wake-up on the way comes at its own time.
    void advanceTo(std::int64_t t)
    {
        while (m_wake && m_at <= t) {
            m_now = std::max(m_now, m_at);
            fire();
        }
        m_now = std::max(m_now, t);
    }
    void advance(std::int64_t ns) { advanceTo(m_now + ns); }
    // Time jumps to `t` at once (as when the event loop was blocked): the wake-ups that fell due
    // meanwhile come late, all at `t`.
    void jumpTo(std::int64_t t)
    {
        m_now = std::max(m_now, t);
        while (m_wake && m_at <= m_now)
            fire();
    }

private:
    void fire()
    {
        std::function<void()> wake = std::move(m_wake);
        m_wake = nullptr;
        wake();
    }

    std::int64_t m_now = 1000 * kSecond;  // not zero: nothing may take the clock's zero for Start
    std::int64_t m_at = 0;
    std::function<void()> m_wake;
};

}  // namespace shutterhand::test

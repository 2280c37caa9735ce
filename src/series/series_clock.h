#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <cstdint>
#include <functional>

namespace shutterhand {

// The time base of a series: a monotonic clock in nanoseconds and one wake-up at a given time. The
// series plans every tick from its start, so a tick that comes late does not shift the ones after it.
// Tests drive a series with a clock of their own instead of waiting for real seconds.
class SeriesClock {
public:
    virtual ~SeriesClock() = default;

    // Nanoseconds on a monotonic clock; only differences mean anything.
    virtual std::int64_t nowNs() const = 0;
    // Calls `wake` once, on the thread's event loop, as soon as nowNs() has reached `atNs` (at once
    // when that time has passed). Replaces a wake-up that has not come yet.
    virtual void wakeAt(std::int64_t atNs, std::function<void()> wake) = 0;
    // Drops a wake-up that has not come yet.
    virtual void cancel() = 0;
};

// The real clock: a monotonic timer and a precise single-shot Qt timer, which never fires before its
// time, so a tick comes within a millisecond or two after its plan on an idle machine.
class SteadySeriesClock : public SeriesClock {
public:
    SteadySeriesClock();

    std::int64_t nowNs() const override { return m_clock.nsecsElapsed(); }
    void wakeAt(std::int64_t atNs, std::function<void()> wake) override;
    void cancel() override;

private:
    void fire();

    QElapsedTimer m_clock;
    QTimer m_timer;
    std::int64_t m_atNs = 0;
    std::function<void()> m_wake;
};

}  // namespace shutterhand

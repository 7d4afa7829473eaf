#pragma once

#include <functional>

namespace platform {

// Where the run loop and everything timed read the time. The program uses the
// steady clock; tests use ManualClock so that no delay needs a real sleep.
class Clock {
public:
    virtual ~Clock() = default;

    // Seconds on a monotonic scale; only differences mean anything.
    virtual double now() const = 0;

    // Seconds since 1970-01-01 UTC.
    virtual double unixTime() const = 0;
};

class SteadyClock final : public Clock {
public:
    double now() const override;
    double unixTime() const override;
};

// Time that moves only when a test says so. A run loop attached to it fires
// its due calls while advance() walks time forward.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double unixTimeAtStart = 1'700'000'000.0);

    double now() const override { return m_now; }
    double unixTime() const override { return m_unixAtZero + m_now; }

    void setUnixTime(double unixSeconds) { m_unixAtZero = unixSeconds - m_now; }

    // Moves time forward by `seconds`, firing every call that falls due in
    // that window in time order, including calls that those calls schedule.
    void advance(double seconds);

    // The run loop hands in how to fire its earliest call due at or before a
    // given time; the hook answers the time it fired at, or a negative value
    // when nothing was due.
    using FireNextHook = std::function<double(double limit)>;
    // `owner` tells the loop attached last: a loop that goes after another
    // took the clock over leaves that one attached.
    void attach(void const* owner, FireNextHook hook)
    {
        m_owner = owner;
        m_fireNext = std::move(hook);
    }
    void detach(void const* owner)
    {
        if (m_owner != owner)
            return;
        m_owner = nullptr;
        m_fireNext = nullptr;
    }

private:
    friend class RunLoop;
    void moveTo(double time)
    {
        if (time > m_now)
            m_now = time;
    }

    double m_now { 0 };
    double m_unixAtZero;
    FireNextHook m_fireNext;
    void const* m_owner { nullptr };
};

}

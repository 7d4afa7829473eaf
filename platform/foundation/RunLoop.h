#pragma once

#include "Clock.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace platform {

using TimerHandle = std::uint64_t;

class RunLoop;

// What a loop's posted work waits in; shared with the loop's handles so that
// another thread can post without holding the loop itself.
struct RunLoopInbox {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> posted;
    std::function<void()> wakeHandler;
    // Wake handlers running on posting threads, and what tells their end.
    int wakesRunning { 0 };
    std::condition_variable wakesEnded;
    bool quit { false };
    // Set as the loop goes: work posted after that is dropped.
    bool closed { false };
};

// How work on another thread answers a loop. It holds the loop weakly: once
// the loop has gone (a test's loop replaced, the program ending), what is
// posted through it is dropped on the posting thread, and nothing of the
// loop is touched. A worker keeps one of these, never a reference to a loop.
class LoopHandle {
public:
    LoopHandle() = default;

    // Safe from any thread; answers whether the loop took the work.
    bool post(std::function<void()> work) const;
    bool isAlive() const;

private:
    friend class RunLoop;
    explicit LoopHandle(std::weak_ptr<RunLoopInbox> inbox)
        : m_inbox(std::move(inbox))
    {
    }

    std::weak_ptr<RunLoopInbox> m_inbox;
};

// Whether two weak references name the same object, even after it has gone.
inline bool sameOwner(std::weak_ptr<void> const& a, std::weak_ptr<void> const& b)
{
    return !a.owner_before(b) && !b.owner_before(a);
}

// The main loop. Work posted from any thread runs here in post order; delayed
// calls and repeating timers fire in time order (ties in scheduling order).
// A delayed call holds its target weakly and is dropped when the target has
// gone, so nothing ever reaches a screen that was closed.
class RunLoop {
public:
    // The program's main loop, made on first use with the steady clock.
    static RunLoop& main();
    // Test-only: replaces the main loop by a fresh one on `clock`, owned by
    // the calling thread.
    static void resetMainForTesting(std::shared_ptr<Clock> clock);

    explicit RunLoop(std::shared_ptr<Clock> clock);
    ~RunLoop();
    RunLoop(RunLoop const&) = delete;
    RunLoop& operator=(RunLoop const&) = delete;

    Clock& clock() { return *m_clock; }
    double now() const { return m_clock->now(); }
    double unixTime() const { return m_clock->unixTime(); }
    bool isLoopThread() const { return std::this_thread::get_id() == m_thread; }
    // Tells this loop from any other, also from one made later in its place.
    std::uint64_t id() const { return m_id; }

    // Safe from any thread.
    void post(std::function<void()> work);
    // For work on another thread that answers here; see LoopHandle.
    LoopHandle handle() const { return LoopHandle(m_inbox); }

    // Calls `work` after `seconds` unless `target` has gone by then.
    TimerHandle after(double seconds, std::weak_ptr<void> target, std::function<void()> work);
    // A delayed call that belongs to nobody; only cancel() stops it.
    TimerHandle after(double seconds, std::function<void()> work);
    // Calls `work` every `interval` seconds while `target` lives.
    TimerHandle every(double interval, std::weak_ptr<void> target, std::function<void()> work);

    void cancel(TimerHandle handle);
    void cancelAll(std::weak_ptr<void> const& target);
    bool isScheduled(TimerHandle handle) const;

    // Runs the posted work and the calls due now; answers whether any ran.
    bool runPending();
    // Runs until quit(); waits for posted work and the next timer.
    void run();
    void quit();
    // Runs until `done` answers true or `realSeconds` of wall time pass;
    // answers `done()`. With a manual clock only posted work arrives.
    bool runUntil(std::function<bool()> const& done, double realSeconds);

    // For a host that sleeps somewhere else (a window waiting for its
    // events): when the next delayed call falls due, in seconds from now (0
    // when overdue), or -1 when none waits; and a call made on the posting
    // thread after each post() so the host can wake and run the work.
    // Setting another (or none) returns once no call of the one before runs
    // on any thread, so a host can take down what its handler reaches.
    double secondsUntilNextTimer() const;
    void setWakeHandler(std::function<void()> handler);

private:
    struct Timer {
        double fireTime { 0 };
        std::uint64_t order { 0 };
        double interval { 0 };
        bool hasTarget { false };
        std::weak_ptr<void> target;
        std::function<void()> work;
    };
    using Key = std::pair<double, std::uint64_t>;

    TimerHandle schedule(double seconds, double interval, bool hasTarget, std::weak_ptr<void> target, std::function<void()> work);
    bool runPosted();
    // Fires the earliest call due at or before `limit`; answers its time or -1.
    double fireNextDue(double limit, bool moveManualClock);
    double nextFireTime() const;
    void waitForWork(double realSeconds);

    std::shared_ptr<Clock> m_clock;
    ManualClock* m_manualClock { nullptr };
    std::thread::id m_thread;
    std::uint64_t m_id;

    // Also guards the timers.
    std::shared_ptr<RunLoopInbox> m_inbox { std::make_shared<RunLoopInbox>() };
    std::map<Key, TimerHandle> m_queue;
    std::unordered_map<TimerHandle, Timer> m_timers;
    std::uint64_t m_nextOrder { 1 };
    TimerHandle m_nextHandle { 1 };
};

}

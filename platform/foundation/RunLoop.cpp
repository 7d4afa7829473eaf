#include "RunLoop.h"

#include "SharedSlot.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

namespace platform {

RunLoop& RunLoop::main()
{
    return *SharedSlot<RunLoop>::instance([] {
        auto loop = std::make_shared<RunLoop>(std::make_shared<SteadyClock>());
        // Never destroyed, not even at exit: a picture or a page finishing on
        // a thread of its own as the program ends still posts its answer
        // here, and must find a loop (its work then simply never runs).
        static auto* kept = new std::vector<std::shared_ptr<RunLoop>>();
        kept->push_back(loop);
        return loop;
    });
}

void RunLoop::resetMainForTesting(std::shared_ptr<Clock> clock)
{
    // A worker thread of the test before (an HTTP answer, a picture being
    // decoded) may still post to the loop it started on: the old loops stay
    // for the life of the test program, so such work lands somewhere that
    // exists and simply never runs. They are never destroyed, not even at
    // exit, when what their work holds could outlive the singletons it
    // would reach.
    static auto* retired = new std::vector<std::shared_ptr<RunLoop>>();
    auto& slot = SharedSlot<RunLoop>::held();
    if (slot)
        retired->push_back(std::move(slot));
    slot = std::make_shared<RunLoop>(std::move(clock));
}

namespace {

std::uint64_t nextLoopID()
{
    static std::atomic<std::uint64_t> next { 1 };
    return next++;
}

}

RunLoop::RunLoop(std::shared_ptr<Clock> clock)
    : m_clock(std::move(clock))
    , m_manualClock(dynamic_cast<ManualClock*>(m_clock.get()))
    , m_thread(std::this_thread::get_id())
    , m_id(nextLoopID())
{
    if (m_manualClock)
        m_manualClock->attach([this](double limit) {
            runPosted();
            if (limit < 0)
                return -1.0;
            double fired = fireNextDue(limit, true);
            runPosted();
            return fired;
        });
}

RunLoop::~RunLoop()
{
    if (m_manualClock)
        m_manualClock->detach();
}

void RunLoop::post(std::function<void()> work)
{
    std::function<void()> wakeHandler;
    {
        std::lock_guard lock(m_mutex);
        m_posted.push_back(std::move(work));
        wakeHandler = m_wakeHandler;
    }
    m_wake.notify_all();
    if (wakeHandler)
        wakeHandler();
}

void RunLoop::setWakeHandler(std::function<void()> handler)
{
    std::lock_guard lock(m_mutex);
    m_wakeHandler = std::move(handler);
}

double RunLoop::secondsUntilNextTimer() const
{
    double next = nextFireTime();
    if (next < 0)
        return -1;
    return std::max(0.0, next - m_clock->now());
}

TimerHandle RunLoop::after(double seconds, std::weak_ptr<void> target, std::function<void()> work)
{
    return schedule(seconds, 0, true, std::move(target), std::move(work));
}

TimerHandle RunLoop::after(double seconds, std::function<void()> work)
{
    return schedule(seconds, 0, false, {}, std::move(work));
}

TimerHandle RunLoop::every(double interval, std::weak_ptr<void> target, std::function<void()> work)
{
    // A zero interval would fire for ever within one instant.
    if (interval <= 0)
        interval = 0.001;
    return schedule(interval, interval, true, std::move(target), std::move(work));
}

TimerHandle RunLoop::schedule(double seconds, double interval, bool hasTarget, std::weak_ptr<void> target, std::function<void()> work)
{
    Timer timer;
    timer.fireTime = m_clock->now() + (seconds > 0 ? seconds : 0);
    timer.interval = interval;
    timer.hasTarget = hasTarget;
    timer.target = std::move(target);
    timer.work = std::move(work);
    TimerHandle handle;
    {
        std::lock_guard lock(m_mutex);
        handle = m_nextHandle++;
        timer.order = m_nextOrder++;
        m_queue.emplace(Key { timer.fireTime, timer.order }, handle);
        m_timers.emplace(handle, std::move(timer));
    }
    m_wake.notify_all();
    return handle;
}

void RunLoop::cancel(TimerHandle handle)
{
    std::lock_guard lock(m_mutex);
    auto found = m_timers.find(handle);
    if (found == m_timers.end())
        return;
    m_queue.erase(Key { found->second.fireTime, found->second.order });
    m_timers.erase(found);
}

void RunLoop::cancelAll(std::weak_ptr<void> const& target)
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        if (it->second.hasTarget && sameOwner(it->second.target, target)) {
            m_queue.erase(Key { it->second.fireTime, it->second.order });
            it = m_timers.erase(it);
        } else {
            ++it;
        }
    }
}

bool RunLoop::isScheduled(TimerHandle handle) const
{
    std::lock_guard lock(m_mutex);
    return m_timers.count(handle) != 0;
}

bool RunLoop::runPosted()
{
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(m_mutex);
        batch.swap(m_posted);
    }
    for (auto& work : batch)
        work();
    return !batch.empty();
}

double RunLoop::fireNextDue(double limit, bool moveManualClock)
{
    Timer timer;
    TimerHandle handle;
    {
        std::lock_guard lock(m_mutex);
        if (m_queue.empty() || m_queue.begin()->first.first > limit)
            return -1;
        handle = m_queue.begin()->second;
        m_queue.erase(m_queue.begin());
        auto found = m_timers.find(handle);
        timer = found->second;
        if (timer.interval > 0) {
            // Rescheduled before it runs, so the call itself may cancel it.
            auto& again = found->second;
            again.fireTime = timer.fireTime + timer.interval;
            if (!moveManualClock && again.fireTime <= m_clock->now())
                again.fireTime = m_clock->now() + timer.interval;
            again.order = m_nextOrder++;
            m_queue.emplace(Key { again.fireTime, again.order }, handle);
        } else {
            m_timers.erase(found);
        }
    }
    if (moveManualClock && m_manualClock)
        m_manualClock->moveTo(timer.fireTime);

    std::shared_ptr<void> keepAlive;
    if (timer.hasTarget) {
        keepAlive = timer.target.lock();
        if (!keepAlive) {
            cancel(handle); // a repeating timer of a target that has gone
            return timer.fireTime;
        }
    }
    timer.work();
    return timer.fireTime;
}

double RunLoop::nextFireTime() const
{
    std::lock_guard lock(m_mutex);
    if (m_queue.empty())
        return -1;
    return m_queue.begin()->first.first;
}

bool RunLoop::runPending()
{
    bool ran = runPosted();
    if (!m_manualClock) {
        double const now = m_clock->now();
        while (fireNextDue(now, false) >= 0)
            ran = true;
    }
    return ran;
}

void RunLoop::waitForWork(double realSeconds)
{
    using namespace std::chrono;
    double wait = realSeconds;
    if (!m_manualClock) {
        double next = nextFireTime();
        if (next >= 0 && next - m_clock->now() < wait)
            wait = next - m_clock->now();
    }
    if (wait <= 0)
        return;
    std::unique_lock lock(m_mutex);
    m_wake.wait_for(lock, duration<double>(wait), [this] { return !m_posted.empty() || m_quit; });
}

void RunLoop::run()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = false;
    }
    for (;;) {
        runPending();
        {
            std::lock_guard lock(m_mutex);
            if (m_quit)
                return;
        }
        waitForWork(0.5);
    }
}

void RunLoop::quit()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
}

bool RunLoop::runUntil(std::function<bool()> const& done, double realSeconds)
{
    using namespace std::chrono;
    auto const deadline = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(realSeconds));
    for (;;) {
        runPending();
        if (done())
            return true;
        auto const left = duration<double>(deadline - steady_clock::now()).count();
        if (left <= 0)
            return false;
        waitForWork(left < 0.05 ? left : 0.05);
    }
}

}

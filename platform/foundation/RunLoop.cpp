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
    // The loop before goes here, on its own thread. Work still out on other
    // threads holds it only through a LoopHandle, so an answer that comes
    // after this is dropped where it is posted.
    auto& slot = SharedSlot<RunLoop>::held();
    auto before = std::move(slot);
    slot = std::make_shared<RunLoop>(std::move(clock));
    before.reset();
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
        m_manualClock->attach(this, [this](double limit) {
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
        m_manualClock->detach(this);
    // From now on a handle's work is dropped where it is posted; what waits
    // here goes now, on this thread, while the loop is still whole.
    std::deque<std::function<void()>> left;
    std::map<Key, TimerHandle> queue;
    std::unordered_map<TimerHandle, Timer> timers;
    {
        std::lock_guard lock(m_inbox->mutex);
        m_inbox->closed = true;
        m_inbox->wakeHandler = nullptr;
        left.swap(m_inbox->posted);
        queue.swap(m_queue);
        timers.swap(m_timers);
    }
}

namespace {

// Hands `work` to the inbox unless its loop has gone; the wake handler is
// called outside the lock, on the posting thread.
bool postTo(RunLoopInbox& inbox, std::function<void()>& work)
{
    std::function<void()> wakeHandler;
    {
        std::lock_guard lock(inbox.mutex);
        if (inbox.closed)
            return false;
        inbox.posted.push_back(std::move(work));
        wakeHandler = inbox.wakeHandler;
        if (wakeHandler)
            ++inbox.wakesRunning;
    }
    inbox.wake.notify_all();
    if (!wakeHandler)
        return true;
    wakeHandler();
    // Gone before its end is told: what it holds may go with the host.
    wakeHandler = nullptr;
    {
        std::lock_guard lock(inbox.mutex);
        --inbox.wakesRunning;
    }
    inbox.wakesEnded.notify_all();
    return true;
}

}

void RunLoop::post(std::function<void()> work)
{
    postTo(*m_inbox, work);
}

bool LoopHandle::post(std::function<void()> work) const
{
    auto inbox = m_inbox.lock();
    // Work the loop did not take is destroyed here, on the posting thread,
    // with whatever it holds.
    return inbox && postTo(*inbox, work);
}

bool LoopHandle::isAlive() const
{
    auto inbox = m_inbox.lock();
    if (!inbox)
        return false;
    std::lock_guard lock(inbox->mutex);
    return !inbox->closed;
}

void RunLoop::setWakeHandler(std::function<void()> handler)
{
    std::function<void()> replaced;
    std::unique_lock lock(m_inbox->mutex);
    replaced.swap(m_inbox->wakeHandler);
    m_inbox->wakeHandler = std::move(handler);
    // A thread that took the handler before now may still be in it: the
    // window it wakes must outlive that call, and nothing reaches it after.
    m_inbox->wakesEnded.wait(lock, [this] { return m_inbox->wakesRunning == 0; });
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
        std::lock_guard lock(m_inbox->mutex);
        handle = m_nextHandle++;
        timer.order = m_nextOrder++;
        m_queue.emplace(Key { timer.fireTime, timer.order }, handle);
        m_timers.emplace(handle, std::move(timer));
    }
    m_inbox->wake.notify_all();
    return handle;
}

void RunLoop::cancel(TimerHandle handle)
{
    std::lock_guard lock(m_inbox->mutex);
    auto found = m_timers.find(handle);
    if (found == m_timers.end())
        return;
    m_queue.erase(Key { found->second.fireTime, found->second.order });
    m_timers.erase(found);
}

void RunLoop::cancelAll(std::weak_ptr<void> const& target)
{
    std::lock_guard lock(m_inbox->mutex);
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
    std::lock_guard lock(m_inbox->mutex);
    return m_timers.count(handle) != 0;
}

bool RunLoop::runPosted()
{
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(m_inbox->mutex);
        batch.swap(m_inbox->posted);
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
        std::lock_guard lock(m_inbox->mutex);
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
    std::lock_guard lock(m_inbox->mutex);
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
    std::unique_lock lock(m_inbox->mutex);
    m_inbox->wake.wait_for(lock, duration<double>(wait), [this] { return !m_inbox->posted.empty() || m_inbox->quit; });
}

void RunLoop::run()
{
    {
        std::lock_guard lock(m_inbox->mutex);
        m_inbox->quit = false;
    }
    for (;;) {
        runPending();
        {
            std::lock_guard lock(m_inbox->mutex);
            if (m_inbox->quit)
                return;
        }
        waitForWork(0.5);
    }
}

void RunLoop::quit()
{
    {
        std::lock_guard lock(m_inbox->mutex);
        m_inbox->quit = true;
    }
    m_inbox->wake.notify_all();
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

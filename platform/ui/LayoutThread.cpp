#include "LayoutThread.h"

#include "platform/foundation/SharedResets.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

struct LayoutThread::State {
    // Under the list's lock, as is all of this but the flag.
    std::condition_variable wake;
    std::deque<std::function<void()>> work;
    bool running { false };
    std::shared_ptr<std::atomic<bool>> abandoned { std::make_shared<std::atomic<bool>>(false) };
};

namespace {

using State = LayoutThread::State;

// The engine recurses once per nesting level of the page.
constexpr std::size_t kStackBytes = 256 * 1024 * 1024;

// Every layout thread that has not yet ended. Never destroyed: a thread left
// running at the program's end still reaches it.
struct Threads {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::shared_ptr<State>> live;
};

Threads& threads()
{
    static auto* all = new Threads;
    return *all;
}

// Under the list's lock; answers the work dropped, to be let go outside it.
std::deque<std::function<void()>> abandonLocked(State& state)
{
    state.abandoned->store(true);
    state.wake.notify_all();
    return std::exchange(state.work, {});
}

// Between tests: what each thread holds has run, or been given up.
void finishAll()
{
    auto& all = threads();
    std::unique_lock lock(all.mutex);
    all.changed.wait(lock, [&] {
        return std::all_of(all.live.begin(), all.live.end(), [](auto const& state) { return !state->running && (state->work.empty() || *state->abandoned); });
    });
}

// At the program's end: every layout is told to stop, and those that do in
// time end before static destruction begins.
void stopAll()
{
    auto& all = threads();
    std::vector<std::deque<std::function<void()>>> dropped;
    std::unique_lock lock(all.mutex);
    for (auto const& state : all.live)
        dropped.push_back(abandonLocked(*state));
    all.changed.wait_for(lock, std::chrono::duration<double>(LayoutThread::kQuitWait), [&] { return all.live.empty(); });
}

void* runThread(void* given)
{
    std::shared_ptr<State> const state = std::move(*static_cast<std::shared_ptr<State>*>(given));
    delete static_cast<std::shared_ptr<State>*>(given);
    pthread_setname_np(pthread_self(), "web layout");
    auto& all = threads();
    std::unique_lock lock(all.mutex);
    for (;;) {
        state->wake.wait(lock, [&] { return *state->abandoned || !state->work.empty(); });
        if (*state->abandoned)
            break;
        auto work = std::move(state->work.front());
        state->work.pop_front();
        state->running = true;
        lock.unlock();
        work();
        // What the work held goes before it counts as done.
        work = nullptr;
        lock.lock();
        state->running = false;
        all.changed.notify_all();
    }
    std::erase(all.live, state);
    all.changed.notify_all();
    return nullptr;
}

}

LayoutThread::LayoutThread(std::shared_ptr<State> state)
    : m_state(std::move(state))
{
}

std::shared_ptr<LayoutThread> LayoutThread::start()
{
    static bool const registered = [] {
        registerWorkers("LayoutThread", finishAll, stopAll);
        return true;
    }();
    (void)registered;
    auto state = std::make_shared<State>();
    auto& all = threads();
    {
        std::lock_guard lock(all.mutex);
        all.live.push_back(state);
    }
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kStackBytes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    auto* handed = new std::shared_ptr<State>(state);
    pthread_t thread;
    int const error = pthread_create(&thread, &attributes, &runThread, handed);
    pthread_attr_destroy(&attributes);
    if (error) {
        delete handed;
        std::lock_guard lock(all.mutex);
        std::erase(all.live, state);
        return nullptr;
    }
    return std::shared_ptr<LayoutThread>(new LayoutThread(std::move(state)));
}

LayoutThread::~LayoutThread()
{
    abandon();
}

bool LayoutThread::post(std::function<void()> work)
{
    if (!work)
        return false;
    std::lock_guard lock(threads().mutex);
    if (*m_state->abandoned)
        return false;
    m_state->work.push_back(std::move(work));
    m_state->wake.notify_all();
    return true;
}

void LayoutThread::abandon()
{
    std::deque<std::function<void()>> dropped;
    std::lock_guard lock(threads().mutex);
    dropped = abandonLocked(*m_state);
}

std::shared_ptr<std::atomic<bool> const> LayoutThread::abandonment() const
{
    return m_state->abandoned;
}

int LayoutThread::alive()
{
    auto& all = threads();
    std::lock_guard lock(all.mutex);
    return int(all.live.size());
}

}

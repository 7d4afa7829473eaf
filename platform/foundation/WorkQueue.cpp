/*
 * A fixed pool of pthreads sharing one mutex-guarded deque of tasks. post appends a task and wakes
 * one thread; each worker pops from the front and counts itself running while the task runs
 * outside the lock. When the queue is empty and nothing runs, the worker signals m_idle, which
 * finish waits on. stop and the destructor both set m_stopping and join the threads, but stop
 * discards pending tasks while the destructor lets the workers drain them. makeShared registers a
 * queue's finish and stop with the shared resets.
 */
#include "WorkQueue.h"

#include "SharedResets.h"

#include <algorithm>
#include <system_error>

namespace platform {

WorkQueue* WorkQueue::makeShared(std::string const& name, char const* threadName, int threads, std::size_t stackBytes)
{
    // Never destroyed: work may still be posted while the program ends.
    auto* queue = new WorkQueue(threads, stackBytes, threadName);
    registerWorkers(
        name, [queue] { queue->finish(); }, [queue] { queue->stop(); });
    return queue;
}

WorkQueue& WorkQueue::shared()
{
    // A function-local static: made once, on the first call, with two threads.
    static auto* queue = makeShared("WorkQueue::shared", "work", 2);
    return *queue;
}

WorkQueue& WorkQueue::pictures()
{
    static auto* queue = makeShared("WorkQueue::pictures", "pictures", 2);
    return *queue;
}

WorkQueue::WorkQueue(int threads, std::size_t stackBytes, char const* threadName)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (stackBytes > 0)
        pthread_attr_setstacksize(&attributes, stackBytes);
    // At least one thread, so a count of zero or less still gives one.
    for (int index = 0; index < std::max(threads, 1); ++index) {
        pthread_t thread;
        if (int error = pthread_create(&thread, &attributes, &WorkQueue::runThread, this)) {
            pthread_attr_destroy(&attributes);
            // Joins the threads already started, so none outlive the failed construction.
            stop();
            throw std::system_error(error, std::generic_category(), "cannot start a worker thread");
        }
        if (threadName)
            pthread_setname_np(thread, threadName);
        m_threads.push_back(thread);
    }
    pthread_attr_destroy(&attributes);
}

WorkQueue::~WorkQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (auto thread : m_threads)
        pthread_join(thread, nullptr);
}

bool WorkQueue::post(std::function<void()> work)
{
    if (!work)
        return false;
    {
        std::lock_guard lock(m_mutex);
        // Once stopping, work is refused and the callback is destroyed without running.
        if (m_stopping)
            return false;
        m_work.push_back(std::move(work));
    }
    m_wake.notify_one();
    return true;
}

void WorkQueue::finish()
{
    std::unique_lock lock(m_mutex);
    // Counting m_running keeps finish waiting while a task is mid-run; anything that task posts is
    // already in m_work before the task counts as done.
    m_idle.wait(lock, [this] { return m_work.empty() && m_running == 0; });
}

void WorkQueue::stop()
{
    std::deque<std::function<void()>> dropped;
    std::vector<pthread_t> threads;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        // Pending tasks leave under the lock and are destroyed when `dropped` goes out of scope,
        // after the lock is released.
        dropped.swap(m_work);
        // Swapping leaves m_threads empty, so a second stop or the destructor joins no thread
        // twice.
        threads.swap(m_threads);
    }
    m_wake.notify_all();
    for (auto thread : threads)
        pthread_join(thread, nullptr);
}

void* WorkQueue::runThread(void* queue)
{
    static_cast<WorkQueue*>(queue)->runWorker();
    return nullptr;
}

void WorkQueue::runWorker()
{
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_work.empty(); });
            // Queued work is still taken while stopping; a thread returns only once the queue is
            // empty.
            if (m_work.empty())
                return;
            work = std::move(m_work.front());
            m_work.pop_front();
            ++m_running;
        }
        work();
        // What the work held goes before the queue counts it done.
        work = nullptr;
        bool idle;
        {
            std::lock_guard lock(m_mutex);
            --m_running;
            idle = m_running == 0 && m_work.empty();
        }
        // Notified outside the lock; every waiting finish() rechecks its condition.
        if (idle)
            m_idle.notify_all();
    }
}

}

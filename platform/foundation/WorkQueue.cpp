#include "WorkQueue.h"

namespace platform {

WorkQueue& WorkQueue::shared()
{
    // Never destroyed: work may still be posted while the program ends.
    static auto* queue = new WorkQueue(2);
    return *queue;
}

WorkQueue& WorkQueue::pictures()
{
    static auto* queue = new WorkQueue(2);
    return *queue;
}

WorkQueue::WorkQueue(int threads)
{
    for (int index = 0; index < std::max(threads, 1); ++index)
        m_threads.emplace_back([this] { runWorker(); });
}

WorkQueue::~WorkQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (auto& thread : m_threads)
        thread.join();
}

void WorkQueue::post(std::function<void()> work)
{
    if (!work)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_work.push_back(std::move(work));
    }
    m_wake.notify_one();
}

void WorkQueue::runWorker()
{
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_work.empty(); });
            if (m_work.empty())
                return;
            work = std::move(m_work.front());
            m_work.pop_front();
        }
        work();
    }
}

}

#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

// Background threads that run posted work in post order, for slow work that
// must stay off the main loop (reading and decoding local pictures). Results
// go back with RunLoop::post.
class WorkQueue {
public:
    // The program's queue, made on first use and never destroyed.
    static WorkQueue& shared();
    // The threads that decode pictures from outside, apart from the shared
    // queue and from the HTTP client's thread: a picture that takes long
    // holds up no request, no frame and no file read. Never destroyed.
    static WorkQueue& pictures();

    explicit WorkQueue(int threads = 2);
    // Runs what was already posted, then stops the threads.
    ~WorkQueue();
    WorkQueue(WorkQueue const&) = delete;
    WorkQueue& operator=(WorkQueue const&) = delete;

    // Safe from any thread.
    void post(std::function<void()> work);

private:
    void runWorker();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_work;
    bool m_stopping { false };
    std::vector<std::thread> m_threads;
};

}

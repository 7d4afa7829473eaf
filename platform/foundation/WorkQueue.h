#pragma once

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// Background threads that run posted work in post order, for slow work that
// must stay off the main loop (reading and decoding local pictures). Results
// go back through a LoopHandle, never a reference to a loop: the loop may be
// gone by the time the work ends.
class WorkQueue {
public:
    // The program's queue, made on first use and never destroyed; at the
    // program's end (stopAllWorkers) it stops and joins its threads.
    static WorkQueue& shared();
    // The threads that decode pictures from outside, apart from the shared
    // queue and from the HTTP client's thread: a picture that takes long
    // holds up no request, no frame and no file read. Never destroyed.
    static WorkQueue& pictures();
    // A queue of the program's like the two above, entered in the shared
    // resets under `name`: finished between tests, stopped at the end. Its
    // threads carry `threadName`, which a debugger, top -H and the window
    // benchmark's count of wake-ups show.
    static WorkQueue* makeShared(std::string const& name, char const* threadName, int threads, std::size_t stackBytes = 0);

    // `stackBytes` 0 gives the system's usual stack; the threads carry
    // `threadName` (at most 15 characters) when one is given.
    explicit WorkQueue(int threads = 2, std::size_t stackBytes = 0, char const* threadName = nullptr);
    // Runs what was already posted, then stops the threads.
    ~WorkQueue();
    WorkQueue(WorkQueue const&) = delete;
    WorkQueue& operator=(WorkQueue const&) = delete;

    // Safe from any thread; answers whether the queue took the work. After
    // stop() it is dropped.
    bool post(std::function<void()> work);

    // Waits until everything posted has run, also what that work posts in
    // turn; the queue goes on taking work. Not from one of its own threads.
    void finish();
    // Takes no more work, drops what has not begun and joins the threads.
    void stop();
    // True from the moment the queue stops: long work watches it to end
    // between two steps rather than hold the program's end.
    std::atomic<bool> const& stopping() const { return m_stopping; }

private:
    static void* runThread(void* queue);
    void runWorker();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_work;
    int m_running { 0 };
    std::atomic<bool> m_stopping { false };
    std::vector<pthread_t> m_threads;
};

}

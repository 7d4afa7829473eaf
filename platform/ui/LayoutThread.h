#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace platform {

// A thread for one page's layouts, which it runs in post order on a deep
// stack (the layout engine recurses once per nesting level). It is never
// joined. A page given up, or left for another page, abandons its thread:
// the work not yet begun is dropped, the layout under way is told to stop
// (abandonment() turns true, which the layout looks at as it looks at its
// clock), and the thread ends on its own. The next page gets a thread of its
// own, so no page waits behind one given up. Between tests the threads
// finish what they hold; at the program's end (stopAllWorkers) they are all
// abandoned and given kQuitWait to end, and any still running is left: each
// holds what it uses by shared pointer.
class LayoutThread {
public:
    static constexpr double kQuitWait = 0.5;

    // Null when no thread can be started.
    static std::shared_ptr<LayoutThread> start();
    // Abandons the thread.
    ~LayoutThread();
    LayoutThread(LayoutThread const&) = delete;
    LayoutThread& operator=(LayoutThread const&) = delete;

    // Any thread; answers whether the work was taken (never once abandoned).
    bool post(std::function<void()> work);
    void abandon();
    // Turns true once the thread is abandoned; the work it runs may hold it.
    std::shared_ptr<std::atomic<bool> const> abandonment() const;

    // How many layout threads have not yet ended: at the program's end, one
    // still inside the web engine after its wait must not meet static
    // destruction.
    static int alive();

    struct State;

private:
    explicit LayoutThread(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
};

}

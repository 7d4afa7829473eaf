#pragma once

#include "DownloadQueueDelegate.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

namespace platform {

class HttpRequest;
class HttpTransport;

// Requests that wait their turn: added before go() they wait; once the queue
// goes (and from then on) they start in the order added, a few at a time, and
// report to the queue's one delegate (after each request's own callbacks).
// A request cancelled on its own is dropped from the queue when the queue
// next looks (an add, a go, or another answer).
class DownloadQueue {
public:
    // Starts its requests on `transport`, which must outlive the queue.
    explicit DownloadQueue(HttpTransport& transport);
    DownloadQueue(); // on the shared client
    ~DownloadQueue(); // cancels what it holds
    DownloadQueue(DownloadQueue const&) = delete;
    DownloadQueue& operator=(DownloadQueue const&) = delete;

    void setDelegate(std::weak_ptr<DownloadQueueDelegate> delegate);
    void setMaxConcurrent(std::size_t count);

    void add(std::shared_ptr<HttpRequest> request);
    void go();
    // Cancels every waiting and running request; none of them reports.
    void cancelAll();

    // Waiting and running requests.
    std::size_t count() const;
    bool isGoing() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

}

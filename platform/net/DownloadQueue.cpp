/*
 * Keeps a queue's requests in a shared State that each request's chained callbacks reach through a
 * weak pointer, so an answer after the queue is gone only runs the request's own callback. add
 * wraps the callbacks and queues the request. startWaiting moves requests from waiting to running
 * up to maxConcurrent once go has been called. answered drops the request, tells the delegate, and
 * then either reports the queue finished or starts more.
 */
#include "DownloadQueue.h"

#include "HttpClient.h"
#include "HttpRequest.h"

#include <algorithm>

namespace platform {

struct DownloadQueue::State : std::enable_shared_from_this<State> {
    HttpTransport* transport { nullptr };
    std::weak_ptr<DownloadQueueDelegate> delegate;
    std::size_t maxConcurrent { 4 };
    bool going { false };
    std::deque<std::shared_ptr<HttpRequest>> waiting;
    std::vector<std::shared_ptr<HttpRequest>> running;

    // Requests cancelled on their own leave the lists here, which is why startWaiting, answered
    // and count call it first.
    void prune()
    {
        auto const cancelled = [](std::shared_ptr<HttpRequest> const& request) { return request->isCancelled(); };
        std::erase_if(waiting, cancelled);
        std::erase_if(running, cancelled);
    }

    void startWaiting()
    {
        prune();
        while (going && running.size() < maxConcurrent && !waiting.empty()) {
            auto request = waiting.front();
            waiting.pop_front();
            running.push_back(request);
            transport->start(request);
        }
    }

    void answered(std::shared_ptr<HttpRequest> const& request, bool finished)
    {
        std::erase(running, request);
        // The delegate may destroy the queue; this reference keeps State alive until answered
        // returns.
        auto keep = shared_from_this();
        if (auto listener = delegate.lock()) {
            if (finished)
                listener->requestFinished(request);
            else
                listener->requestFailed(request);
        }
        prune();
        // Sent only when nothing waits or runs: with a limit of 4 and 6 requests added before go,
        // it follows the sixth answer.
        if (running.empty() && waiting.empty()) {
            if (auto listener = delegate.lock())
                listener->queueFinished();
            return;
        }
        startWaiting();
    }
};

DownloadQueue::DownloadQueue(HttpTransport& transport)
    : m_state(std::make_shared<State>())
{
    m_state->transport = &transport;
}

DownloadQueue::DownloadQueue()
    : DownloadQueue(HttpClient::shared())
{
}

DownloadQueue::~DownloadQueue()
{
    cancelAll();
}

void DownloadQueue::setDelegate(std::weak_ptr<DownloadQueueDelegate> delegate)
{
    m_state->delegate = std::move(delegate);
}

void DownloadQueue::setMaxConcurrent(std::size_t count)
{
    // A limit of zero is raised to one so the queue still moves. A larger limit starts waiting
    // requests at once.
    m_state->maxConcurrent = std::max<std::size_t>(1, count);
    m_state->startWaiting();
}

void DownloadQueue::add(std::shared_ptr<HttpRequest> request)
{
    // Null, already started or cancelled requests are ignored without a report.
    if (!request || request->isStarted() || request->isCancelled())
        return;
    std::weak_ptr<State> state = m_state;
    auto chain = [state](HttpRequest::Callback own, bool finished) {
        return [state, own = std::move(own), finished](std::shared_ptr<HttpRequest> const& request) {
            if (own)
                own(request);
            if (auto queue = state.lock())
                queue->answered(request, finished);
        };
    };
    request->onFinished = chain(std::move(request->onFinished), true);
    request->onFailed = chain(std::move(request->onFailed), false);
    m_state->waiting.push_back(std::move(request));
    m_state->startWaiting();
}

void DownloadQueue::go()
{
    m_state->going = true;
    m_state->startWaiting();
}

void DownloadQueue::cancelAll()
{
    // Both lists are emptied before anything is cancelled, so the queue holds nothing if a cancel
    // reaches back into it.
    auto waiting = std::move(m_state->waiting);
    auto running = std::move(m_state->running);
    m_state->waiting.clear();
    m_state->running.clear();
    for (auto& request : running)
        request->cancel();
    for (auto& request : waiting)
        request->cancel();
}

std::size_t DownloadQueue::count() const
{
    m_state->prune();
    return m_state->waiting.size() + m_state->running.size();
}

bool DownloadQueue::isGoing() const
{
    return m_state->going;
}

}

#include "HttpClient.h"

#include "HttpClientThread.h"
#include "HttpRequest.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedResets.h"

namespace platform {

HttpClient& HttpClient::shared()
{
    // The main loop is made first so that it outlives the client at exit,
    // when the client's thread may still hand it answers.
    RunLoop::main();
    static HttpClient client;
    static bool const entered = [] {
        // Its thread stops (cancelling what is under way) between tests and
        // at the program's end; the next request starts a new one.
        registerWorkers(
            "HttpClient", [] { client.stop(); }, [] { client.stop(); });
        return true;
    }();
    (void)entered;
    return client;
}

void HttpClient::resetSharedForTesting()
{
    shared().stop();
}

HttpClient::HttpClient() = default;

HttpClient::~HttpClient()
{
    stop();
}

void HttpClient::start(std::shared_ptr<HttpRequest> const& request)
{
    if (!request || request->m_started || request->isCancelled())
        return;
    request->m_started = true;

    std::optional<HttpResponse> cached;
    if (request->m_diskCache && !request->m_isPost && request->m_downloadDestination.empty())
        cached = request->m_diskCache->cachedResponse(request->url());

    if (!m_thread)
        m_thread = std::make_shared<HttpClientThread>();
    std::weak_ptr<HttpClientThread> thread = m_thread;
    HttpRequest* target = request.get();
    request->m_cancelTransfer = [thread, target] {
        if (auto running = thread.lock())
            running->cancel(target);
    };
    m_thread->add(request, RunLoop::main().handle(), std::move(cached));
    hasUnansweredRequests(); // forgets the answered ones
    m_started.push_back(request);
}

bool HttpClient::hasUnansweredRequests()
{
    std::erase_if(m_started, [](std::weak_ptr<HttpRequest> const& started) {
        auto request = started.lock();
        return !request || request->isDone() || request->isCancelled();
    });
    return !m_started.empty();
}

void HttpClient::stop()
{
    m_thread.reset();
    m_started.clear();
}

}

/*
 * Sets up a request and, on the main loop, turns the client's reports into callbacks. Each deliver
 * step checks the cancel flag and m_done, and the finish and failure paths set m_done before
 * calling out, so at most one of onFinished and onFailed runs; letGo then drops every callback and
 * the context's sender.
 */
#include "HttpRequest.h"

#include "HttpClient.h"

namespace platform {

std::shared_ptr<HttpRequest> HttpRequest::create(std::string url)
{
    return std::make_shared<HttpRequest>(std::move(url));
}

HttpRequest::HttpRequest(std::string url)
    : m_url(std::move(url))
{
}

void HttpRequest::setFormBody(FormBody body)
{
    m_body = std::move(body);
    m_isPost = true;
}

void HttpRequest::setHeader(std::string name, std::string value)
{
    m_headers.emplace_back(std::move(name), std::move(value));
}

void HttpRequest::setDiskCache(std::shared_ptr<HttpDiskCache> cache, HttpDiskCache::StoragePolicy policy, double maxAge)
{
    m_diskCache = std::move(cache);
    m_cachePolicy = policy;
    m_cacheMaxAge = maxAge;
}

void HttpRequest::start()
{
    HttpClient::shared().start(shared_from_this());
}

void HttpRequest::cancel()
{
    // exchange lets only the first cancel act, and a request already done ignores it.
    if (m_done || m_cancelled.exchange(true))
        return;
    if (m_cancelTransfer)
        m_cancelTransfer();
    m_cancelTransfer = nullptr;
    letGo();
}

void HttpRequest::letGo()
{
    onStarted = nullptr;
    onFinished = nullptr;
    onFailed = nullptr;
    m_context.releaseSender();
}

void HttpRequest::deliverStarted()
{
    if (isCancelled() || m_done || !onStarted)
        return;
    auto self = shared_from_this();
    // Copied first, so the callback may clear onStarted or cancel without destroying the running
    // function; self keeps the request alive meanwhile.
    auto callback = onStarted;
    callback(self);
}

void HttpRequest::deliverProgress(bool upload, double fraction)
{
    if (isCancelled() || m_done)
        return;
    if (auto receiver = (upload ? m_uploadReceiver : m_downloadReceiver).lock())
        receiver->setProgress(fraction);
}

void HttpRequest::deliverFinished()
{
    if (isCancelled() || m_done)
        return;
    m_done = true;
    m_cancelTransfer = nullptr;
    // Only a GET answered by the network into memory is stored; store itself discards statuses
    // outside 2xx.
    if (m_diskCache && !m_isPost && !m_answeredFromCache && m_downloadDestination.empty())
        m_diskCache->store(m_response, m_cachePolicy, m_cacheMaxAge);
    auto self = shared_from_this();
    auto callback = std::move(onFinished);
    if (callback)
        callback(self);
    letGo();
}

void HttpRequest::deliverFailed(HttpError error)
{
    if (isCancelled() || m_done)
        return;
    m_done = true;
    m_cancelTransfer = nullptr;
    m_error = std::move(error);
    auto self = shared_from_this();
    auto callback = std::move(onFailed);
    if (callback)
        callback(self);
    letGo();
}

}

/*
 * Implements a test transport that stands in for the network. `start` marks a request as started
 * and keeps it. A test later calls `finish` or `fail` to deliver a scripted answer through the
 * request's own delivery methods. This runs on the caller's loop, just as the client would deliver
 * it.
 */
#include "RecordingTransport.h"

#include "HttpRequest.h"

#include "platform/foundation/Files.h"

namespace platform {

void RecordingTransport::start(std::shared_ptr<HttpRequest> const& request)
{
    // Null, already started or cancelled requests are ignored, which keeps the rule that a request
    // runs once.
    if (!request || request->m_started || request->isCancelled())
        return;
    request->m_started = true;
    m_started.push_back(request);
}

std::vector<std::string> RecordingTransport::waitingAddresses() const
{
    std::vector<std::string> addresses;
    for (auto const& request : m_started) {
        if (!request->isDone() && !request->isCancelled())
            addresses.push_back(request->url());
    }
    return addresses;
}

void RecordingTransport::finish(std::shared_ptr<HttpRequest> const& request, int status, std::string body)
{
    // A cancelled request hears nothing, and a second `finish` on the same request delivers
    // nothing.
    if (request->isCancelled() || request->isDone())
        return;
    request->m_response.statusCode = status;
    request->m_response.finalUrl = request->url();
    // For a download the body goes to the file and the response body is left empty; a failed write
    // turns into a `FileError` failure instead.
    if (!request->downloadDestination().empty()) {
        if (!files::writeAtomically(request->downloadDestination(), body)) {
            request->deliverFailed({ HttpError::Kind::FileError, "The download could not be saved." });
            return;
        }
        body.clear();
    }
    request->m_response.body = std::move(body);
    request->deliverFinished();
}

void RecordingTransport::fail(std::shared_ptr<HttpRequest> const& request, HttpError error)
{
    request->deliverFailed(std::move(error));
}

}

#pragma once

#include "HttpError.h"
#include "HttpTransport.h"

#include <string>
#include <vector>

namespace platform {

// Records the requests it is asked to start and answers them only when told,
// on the calling loop, as the client would: a download's body goes to its
// file, and a cancelled request hears nothing.
class RecordingTransport final : public HttpTransport {
public:
    void start(std::shared_ptr<HttpRequest> const& request) override;

    // Every request started so far, in order.
    std::vector<std::shared_ptr<HttpRequest>> const& started() const { return m_started; }
    // The addresses of the started requests that have not answered yet.
    std::vector<std::string> waitingAddresses() const;

    void finish(std::shared_ptr<HttpRequest> const& request, int status, std::string body);
    void fail(std::shared_ptr<HttpRequest> const& request, HttpError error);

private:
    std::vector<std::shared_ptr<HttpRequest>> m_started;
};

}

#pragma once

#include <memory>

namespace platform {

class HttpRequest;

// Hears the answers of a DownloadQueue's requests on the main loop. Cancelled
// requests report nothing.
class DownloadQueueDelegate {
public:
    virtual ~DownloadQueueDelegate() = default;
    virtual void requestFinished(std::shared_ptr<HttpRequest> const&) { }
    virtual void requestFailed(std::shared_ptr<HttpRequest> const&) { }
    // The last request of the queue has answered.
    virtual void queueFinished() { }
};

}

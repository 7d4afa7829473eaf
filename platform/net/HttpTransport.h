#pragma once

#include <memory>

namespace platform {

class HttpRequest;

// Whatever carries requests: the HTTP client, or in tests a stand-in that
// records what it was asked and answers as the test says.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    // From the main loop. A request runs once: starting it again, or
    // starting a cancelled one, does nothing.
    virtual void start(std::shared_ptr<HttpRequest> const& request) = 0;
};

}

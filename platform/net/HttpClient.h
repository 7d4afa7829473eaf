#pragma once

#include "HttpTransport.h"

#include <memory>
#include <vector>

namespace platform {

class HttpRequest;
class HttpClientThread;

// Runs requests on a thread of its own (one curl multi handle) and reports
// back on the main loop: nothing a caller sees ever runs on that thread,
// except a request's own `processResponse`. Only http and https are spoken,
// redirects included; redirects are followed; gzip answers are unpacked.
class HttpClient final : public HttpTransport {
public:
    // The program's client, made on first use and never destroyed.
    static HttpClient& shared();
    // Test-only: cancels everything the shared client runs, silently, and
    // stops its thread; the next request starts a fresh one. Call it before
    // the main loop is replaced.
    static void resetSharedForTesting();

    HttpClient();
    // Cancels whatever still runs, silently.
    ~HttpClient() override;
    HttpClient(HttpClient const&) = delete;
    HttpClient& operator=(HttpClient const&) = delete;

    // From the main loop. A request runs once: starting it again, or
    // starting a cancelled one, does nothing.
    void start(std::shared_ptr<HttpRequest> const& request) override;
    // Whether a request started here still waits for its answer (cancelled
    // ones do not count): the program gives its last reports a moment to go
    // out before it ends.
    bool hasUnansweredRequests();

    // Cancels every running request silently and stops the thread; a later
    // start brings up a new one.
    void stop();

private:
    std::shared_ptr<HttpClientThread> m_thread;
    std::vector<std::weak_ptr<HttpRequest>> m_started;
};

}

#pragma once

#include <httplib.h>

#include <atomic>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support {

// A real HTTP server on 127.0.0.1 and a free port, run on threads of its own
// for one test. Routes are added to server() before start().
class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(LoopbackServer const&) = delete;
    LoopbackServer& operator=(LoopbackServer const&) = delete;

    httplib::Server& server() { return m_server; }
    void start();
    // Stops listening and waits for the server's threads, so that no route
    // runs any more. A fixture whose routes use its own members calls this in
    // TearDown: members are destroyed before a base class's server would be.
    void stop();

    int port() const { return m_port; }
    std::string url(std::string_view path) const;

    using FormFields = std::vector<std::pair<std::string, std::string>>;
    // The fields of a URL-encoded body, decoded, in their posted order.
    static FormFields decodeUrlEncoded(std::string const& body);
    // The parts of a multipart body in their posted order (httplib's own maps
    // sort them by name), each with its content.
    static std::vector<httplib::MultipartFormData> readMultipart(httplib::ContentReader const& reader);
    // A body that is not multipart, read whole.
    static std::string readBody(httplib::ContentReader const& reader);

    // Sleeps up to `seconds` in small steps; answers false as soon as the
    // server is stopping, so slow routes never hold up a test's end.
    bool pause(double seconds) const;

private:
    httplib::Server m_server;
    int m_port { -1 };
    std::thread m_thread;
    std::atomic<bool> m_stopping { false };
    std::atomic<bool> m_listenEnded { false };
};

}

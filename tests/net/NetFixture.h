#pragma once

#include "tests/support/LoopbackServer.h"

#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <mutex>
#include <thread>
#include <vector>

namespace testing_support {

// What a request reported, and on which threads.
struct Outcome {
    int started { 0 };
    int finished { 0 };
    int failed { 0 };
    std::vector<std::thread::id> threads;

    bool answered() const { return finished + failed > 0; }
    int reports() const { return started + finished + failed; }

    static std::shared_ptr<Outcome> watch(platform::HttpRequest& request)
    {
        auto outcome = std::make_shared<Outcome>();
        request.onStarted = [outcome](auto const&) {
            ++outcome->started;
            outcome->threads.push_back(std::this_thread::get_id());
        };
        request.onFinished = [outcome](auto const&) {
            ++outcome->finished;
            outcome->threads.push_back(std::this_thread::get_id());
        };
        request.onFailed = [outcome](auto const&) {
            ++outcome->failed;
            outcome->threads.push_back(std::this_thread::get_id());
        };
        return outcome;
    }
};

// Collects progress fractions on the main loop.
class ProgressLog final : public platform::HttpProgressReceiver {
public:
    void setProgress(double fraction) override
    {
        fractions.push_back(fraction);
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<double> fractions;
    std::vector<std::thread::id> threads;
};

// A temporary handset, a loopback server whose routes the test adds before
// calling loopback.start(), and a client of the test's own. The client and
// then the server stop before any member goes, since routes use the
// subclasses' members.
class NetFixture : public ::testing::Test {
protected:
    HandsetFixture handset;
    LoopbackServer loopback;
    platform::HttpClient client;

    void TearDown() override
    {
        client.stop();
        loopback.stop();
    }

    // Runs the main loop until the request has answered, for a few seconds
    // at most.
    bool waitForAnswer(std::shared_ptr<platform::HttpRequest> const& request, double seconds = 5)
    {
        return platform::RunLoop::main().runUntil([&] { return request->isDone(); }, seconds);
    }

    void runLoopFor(double seconds)
    {
        platform::RunLoop::main().runUntil([] { return false; }, seconds);
    }

    std::shared_ptr<platform::HttpRequest> startGet(std::string const& path)
    {
        auto request = platform::HttpRequest::create(loopback.url(path));
        client.start(request);
        return request;
    }
};

// A loopback port on which nothing listens: bound for a moment, then closed.
inline int closedLoopbackPort()
{
    int const socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(socket);
    return ntohs(address.sin_port);
}

// Hands over data between a server thread and the test.
template <typename T>
class Shared {
public:
    void set(T value)
    {
        std::lock_guard lock(m_mutex);
        m_value = std::move(value);
    }
    T get() const
    {
        std::lock_guard lock(m_mutex);
        return m_value;
    }
    template <typename F>
    void update(F&& change)
    {
        std::lock_guard lock(m_mutex);
        change(m_value);
    }

private:
    mutable std::mutex m_mutex;
    T m_value {};
};

}

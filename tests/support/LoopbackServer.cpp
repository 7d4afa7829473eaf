/*
 * Wraps an httplib server bound in the constructor, so the port is known before routes are added.
 * The listen loop runs on one thread between start() and stop(). stop() sets a flag that pause()
 * watches, then stops the server and joins the thread. The destructor calls stop(), and a second
 * call finds nothing to join.
 */
#include "LoopbackServer.h"

#include <chrono>
#include <stdexcept>

namespace testing_support {

LoopbackServer::LoopbackServer()
{
    m_port = m_server.bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("cannot bind a loopback port");
}

LoopbackServer::~LoopbackServer()
{
    stop();
}

void LoopbackServer::start()
{
    m_listenEnded = false;
    // The thread also flags when listening returns, so the wait below ends even when listening
    // fails and is_running never turns true.
    m_thread = std::thread([this] {
        m_server.listen_after_bind();
        m_listenEnded = true;
    });
    // stop() only reaches a server that is already listening, so wait for it
    // however long a loaded machine takes to start the thread.
    while (!m_server.is_running() && !m_listenEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void LoopbackServer::stop()
{
    m_stopping = true;
    m_server.stop();
    // httplib's stop() returns before the worker threads end; listen returns
    // only once every route has finished.
    if (m_thread.joinable())
        m_thread.join();
}

std::string LoopbackServer::url(std::string_view path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}

bool LoopbackServer::pause(double seconds) const
{
    using namespace std::chrono;
    auto const end = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(seconds));
    while (steady_clock::now() < end) {
        if (m_stopping)
            return false;
        std::this_thread::sleep_for(milliseconds(10));
    }
    return !m_stopping;
}

LoopbackServer::FormFields LoopbackServer::decodeUrlEncoded(std::string const& body)
{
    FormFields fields;
    std::size_t start = 0;
    // Splits on '&' and on the first '=' in each pair. The "<=" makes an empty body give one empty
    // field, and "a=1&b" gives ("a","1") and ("b",""). Passing true turns '+' into a space.
    while (start <= body.size()) {
        auto end = body.find('&', start);
        if (end == std::string::npos)
            end = body.size();
        auto const pair = body.substr(start, end - start);
        auto const equals = pair.find('=');
        fields.emplace_back(httplib::detail::decode_url(pair.substr(0, equals), true),
            equals == std::string::npos ? "" : httplib::detail::decode_url(pair.substr(equals + 1), true));
        start = end + 1;
    }
    return fields;
}

std::vector<httplib::MultipartFormData> LoopbackServer::readMultipart(httplib::ContentReader const& reader)
{
    std::vector<httplib::MultipartFormData> parts;
    reader(
        [&](httplib::MultipartFormData const& part) {
            parts.push_back(part);
            return true;
        },
        [&](char const* data, std::size_t length) {
            // Content arrives after the header that opened its part, so it is appended to the last
            // part pushed.
            parts.back().content.append(data, length);
            return true;
        });
    return parts;
}

std::string LoopbackServer::readBody(httplib::ContentReader const& reader)
{
    std::string body;
    reader([&](char const* data, std::size_t length) {
        body.append(data, length);
        return true;
    });
    return body;
}

}

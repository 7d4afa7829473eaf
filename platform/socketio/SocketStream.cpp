/*
 * A byte stream over a non-blocking TCP socket with optional TLS through OpenSSL. One thread
 * drives it while another can wake or stop it through a shared SocketWaker. Every step that would
 * block goes through wait, which polls the socket together with the waker's eventfd until the
 * deadline. Each call therefore ends as Ok, Closed, Failed with a stored problem, TimedOut,
 * Interrupted or Woken. open closes any earlier connection, connects to the first address that
 * answers and, when asked, runs the TLS handshake; readSome, writeAll and waitReadable then work
 * on it until close releases it.
 */
#include "SocketStream.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

// poll is given at most a minute: with 90 s left it waits 60000 ms, and wait's loop then waits the
// remaining 30 s. A deadline already past gives 0, so poll only checks.
int millisecondsUntil(SocketStream::Deadline deadline)
{
    auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0)
        return 0;
    return left > 60'000 ? 60'000 : static_cast<int>(left);
}

// OpenSSL writes to the socket itself, without MSG_NOSIGNAL, so a TLS host
// that closes while we write would end the whole process with SIGPIPE. A
// broken pipe is already an error answer here, so the signal is ignored for
// the process unless whoever runs us has set a handler of its own.
void ignoreBrokenPipeSignals()
{
    static std::once_flag once;
    // call_once makes the check run once per process, even with several connection threads.
    std::call_once(once, [] {
        struct sigaction current { };
        if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            std::signal(SIGPIPE, SIG_IGN);
    });
}

std::string sslProblem(char const* what)
{
    // Only the earliest queued error is reported; the rest of the queue is cleared, so a later
    // call does not pick up stale errors.
    unsigned long const code = ERR_get_error();
    ERR_clear_error();
    if (!code)
        return what;
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return std::string(what) + ": " + text;
}

}

// The eventfd is a counter: each wake adds one and a drain reads and resets it, so several wakes
// before a drain read as one.
SocketWaker::SocketWaker()
    : m_descriptor(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

SocketWaker::~SocketWaker()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

void SocketWaker::wake()
{
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(m_descriptor, &one, sizeof one);
}

void SocketWaker::stop()
{
    m_stopping = true;
    wake();
}

bool SocketWaker::drain()
{
    std::uint64_t count = 0;
    // True only when at least one wake was pending; an empty counter makes the non-blocking read
    // fail.
    return ::read(m_descriptor, &count, sizeof count) == static_cast<ssize_t>(sizeof count) && count > 0;
}

SocketStream::SocketStream(SocketWaker& waker)
    : m_waker(waker)
{
}

SocketStream::~SocketStream() { close(); }

SocketStream::Status SocketStream::failWith(std::string problem)
{
    m_problem = std::move(problem);
    return Status::Failed;
}

SocketStream::Status SocketStream::wait(Direction direction, Deadline deadline, bool returnWhenWoken)
{
    for (;;) {
        // A stop asked before the call ends it at once, without polling.
        if (m_waker.isStopping() && !m_ignoreStop)
            return Status::Interrupted;
        pollfd watched[2] {};
        watched[0].fd = m_socket;
        watched[0].events = direction == Direction::Read ? POLLIN : POLLOUT;
        watched[1].fd = m_waker.descriptor();
        watched[1].events = POLLIN;
        int const ready = ::poll(watched, 2, millisecondsUntil(deadline));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return failWith(std::string("poll: ") + std::strerror(errno));
        }
        // Any event on the socket, including an error or hang-up, counts as ready; the next read
        // or write then reports what happened.
        if (watched[0].revents)
            return Status::Ok;
        if (watched[1].revents & POLLIN) {
            bool const stopping = m_waker.isStopping();
            if (stopping && !m_ignoreStop)
                return Status::Interrupted;
            // Woken returns without draining the waker.
            if (returnWhenWoken && !stopping)
                return Status::Woken;
            // A wake-up in the middle of a write is kept for the next wait
            // for something to read, where the queued work is looked at.
            m_waker.drain();
            if (!stopping)
                m_wokenMeanwhile = true;
            continue;
        }
        // poll returning zero only means its capped time-out ran out, so the deadline itself is
        // checked before looping.
        if (std::chrono::steady_clock::now() >= deadline)
            return Status::TimedOut;
    }
}

SocketStream::Status SocketStream::waitReadable(Deadline deadline)
{
    // OpenSSL may already hold decrypted bytes while the socket itself is unreadable, and polling
    // would then wait for data that has already arrived.
    if (m_ssl && SSL_pending(m_ssl) > 0)
        return Status::Ok;
    // A wake drained during a write is answered here, once.
    if (m_wokenMeanwhile) {
        m_wokenMeanwhile = false;
        return Status::Woken;
    }
    return wait(Direction::Read, deadline, true);
}

SocketStream::Status SocketStream::connectTCP(std::string const& host, int port, Deadline deadline)
{
    ignoreBrokenPipeSignals();
    addrinfo hints {};
    hints.ai_family = 0; // IPv4 or IPv6, whichever the name gives
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::string const service = std::to_string(port);
    if (int error = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); error != 0)
        return failWith("cannot find " + host + ": " + ::gai_strerror(error));

    // The failure is preset, so a name with no addresses, or one whose every socket() call fails,
    // ends with this message.
    Status status = failWith("no address of " + host + " answered");
    for (addrinfo* address = found; address; address = address->ai_next) {
        m_socket = ::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address->ai_protocol);
        if (m_socket < 0)
            continue;
        if (::connect(m_socket, address->ai_addr, address->ai_addrlen) == 0) {
            status = Status::Ok;
            break;
        }
        // A non-blocking connect finishes later: the socket becomes writable, and SO_ERROR then
        // holds the outcome.
        if (errno == EINPROGRESS) {
            status = wait(Direction::Write, deadline);
            if (status == Status::Ok) {
                int error = 0;
                socklen_t length = sizeof error;
                ::getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &length);
                if (error == 0)
                    break;
                status = failWith("cannot connect to " + host + ": " + std::strerror(error));
            }
        } else {
            status = failWith("cannot connect to " + host + ": " + std::strerror(errno));
        }
        ::close(m_socket);
        m_socket = -1;
        // Other addresses share the same deadline and stop request, so they are not tried.
        if (status == Status::Interrupted || status == Status::TimedOut)
            break;
    }
    ::freeaddrinfo(found);
    return status;
}

SocketStream::Status SocketStream::startTLS(std::string const& host, TLSOptions const& tls, Deadline deadline)
{
    m_context = SSL_CTX_new(TLS_client_method());
    if (!m_context)
        return failWith(sslProblem("cannot make a TLS context"));
    SSL_CTX_set_min_proto_version(m_context, TLS1_2_VERSION);
#ifdef SSL_OP_IGNORE_UNEXPECTED_EOF
    // Servers often end the handshake answer by closing without a TLS
    // goodbye; the answer's own framing tells a cut-off answer apart.
    SSL_CTX_set_options(m_context, SSL_OP_IGNORE_UNEXPECTED_EOF);
#endif
    // With no callback, a certificate that fails verification makes SSL_connect fail.
    SSL_CTX_set_verify(m_context, SSL_VERIFY_PEER, nullptr);
    bool const trusted = tls.certificateAuthorityFile.empty()
        ? SSL_CTX_set_default_verify_paths(m_context) == 1
        : SSL_CTX_load_verify_locations(m_context, tls.certificateAuthorityFile.c_str(), nullptr) == 1;
    if (!trusted)
        return failWith(sslProblem("cannot load the trusted certificates"));

    m_ssl = SSL_new(m_context);
    if (!m_ssl || SSL_set_fd(m_ssl, m_socket) != 1)
        return failWith(sslProblem("cannot start TLS"));
    SSL_set_tlsext_host_name(m_ssl, host.c_str());
    // The certificate must name the host we asked for, as a name or an address.
    X509_VERIFY_PARAM* parameters = SSL_get0_param(m_ssl);
    in6_addr address6;
    in_addr address4;
    bool const isAddress = ::inet_pton(AF_INET, host.c_str(), &address4) == 1 || ::inet_pton(AF_INET6, host.c_str(), &address6) == 1;
    if (isAddress ? X509_VERIFY_PARAM_set1_ip_asc(parameters, host.c_str()) != 1 : SSL_set1_host(m_ssl, host.c_str()) != 1)
        return failWith(sslProblem("cannot set the expected host name"));

    for (;;) {
        int const result = SSL_connect(m_ssl);
        if (result == 1)
            return Status::Ok;
        int const error = SSL_get_error(m_ssl, result);
        Status status;
        // On a non-blocking socket the handshake stops whenever it needs the socket, and it is
        // retried once wait says the socket is ready.
        if (error == SSL_ERROR_WANT_READ)
            status = wait(Direction::Read, deadline);
        else if (error == SSL_ERROR_WANT_WRITE)
            status = wait(Direction::Write, deadline);
        else {
            // A refused certificate is reported by its own verification error rather than by the
            // generic error queue.
            long const verification = SSL_get_verify_result(m_ssl);
            if (verification != X509_V_OK)
                return failWith(std::string("the certificate was refused: ") + X509_verify_cert_error_string(verification));
            return failWith(sslProblem("the TLS handshake failed"));
        }
        if (status != Status::Ok)
            return status;
    }
}

SocketStream::Status SocketStream::open(std::string const& host, int port, TLSOptions const& tls, Deadline deadline)
{
    // Closing first frees any earlier TLS objects and socket, so open may be called again on the
    // same stream.
    close();
    if (host.empty() || port <= 0 || port > 65535)
        return failWith("no host and port to connect to");
    Status status = connectTCP(host, port, deadline);
    if (status != Status::Ok)
        return status;
    int on = 1;
    ::setsockopt(m_socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    if (tls.enabled)
        return startTLS(host, tls, deadline);
    return Status::Ok;
}

SocketStream::Status SocketStream::readSome(std::string& buffer, std::size_t maximum, Deadline deadline)
{
    if (m_socket < 0)
        return failWith("not connected");
    // At most `maximum` bytes are read per call and appended to `buffer`. The call returns after
    // the first read that yields bytes; for example, 100 bytes ready with maximum 4096 adds 100.
    std::string chunk(maximum, '\0');
    for (;;) {
        if (m_ssl) {
            int const result = SSL_read(m_ssl, chunk.data(), static_cast<int>(maximum));
            if (result > 0) {
                buffer.append(chunk.data(), static_cast<std::size_t>(result));
                return Status::Ok;
            }
            int const error = SSL_get_error(m_ssl, result);
            if (error == SSL_ERROR_ZERO_RETURN)
                return Status::Closed;
            // SSL_ERROR_SYSCALL with an empty error queue is an end of stream without a TLS
            // goodbye, and it is taken as a close.
            if (error == SSL_ERROR_SYSCALL && ERR_peek_error() == 0)
                return Status::Closed;
            if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)
                return failWith(sslProblem("cannot read"));
            // SSL_read may need to write the socket as well as read it, so this waits for
            // whichever direction OpenSSL asks for.
            Status status = wait(error == SSL_ERROR_WANT_READ ? Direction::Read : Direction::Write, deadline);
            if (status != Status::Ok)
                return status;
            continue;
        }
        ssize_t const result = ::recv(m_socket, chunk.data(), maximum, 0);
        if (result > 0) {
            buffer.append(chunk.data(), static_cast<std::size_t>(result));
            return Status::Ok;
        }
        if (result == 0)
            return Status::Closed;
        if (errno == EINTR)
            continue;
        // A reset by the peer counts as a close, not a failure.
        if (errno == ECONNRESET)
            return Status::Closed;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return failWith(std::string("cannot read: ") + std::strerror(errno));
        Status status = wait(Direction::Read, deadline);
        if (status != Status::Ok)
            return status;
    }
}

SocketStream::Status SocketStream::writeAll(std::string_view bytes, Deadline deadline)
{
    if (m_socket < 0)
        return failWith("not connected");
    // The loop ends only when every byte has gone out, however much each SSL_write or send took.
    while (!bytes.empty()) {
        if (m_ssl) {
            int const result = SSL_write(m_ssl, bytes.data(), static_cast<int>(bytes.size()));
            if (result > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(result));
                continue;
            }
            int const error = SSL_get_error(m_ssl, result);
            if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)
                return failWith(sslProblem("cannot write"));
            Status status = wait(error == SSL_ERROR_WANT_READ ? Direction::Read : Direction::Write, deadline);
            if (status != Status::Ok)
                return status;
            continue;
        }
        // MSG_NOSIGNAL turns a closed peer into EPIPE instead of SIGPIPE on the plain socket path.
        ssize_t const result = ::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (result >= 0) {
            bytes.remove_prefix(static_cast<std::size_t>(result));
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno == EPIPE || errno == ECONNRESET)
            return Status::Closed;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return failWith(std::string("cannot write: ") + std::strerror(errno));
        Status status = wait(Direction::Write, deadline);
        if (status != Status::Ok)
            return status;
    }
    return Status::Ok;
}

SocketStream::Status SocketStream::writeAllIgnoringStop(std::string_view bytes, Deadline deadline)
{
    // Lets bytes go out after the waker has been stopped, so only the deadline then ends the wait;
    // the flag is cleared again whatever the result.
    m_ignoreStop = true;
    Status status = writeAll(bytes, deadline);
    m_ignoreStop = false;
    return status;
}

void SocketStream::close()
{
    // The SSL object is freed before its context, and both before the descriptor they use. Each
    // member is reset, so close may run again, as the destructor does.
    if (m_ssl) {
        SSL_free(m_ssl);
        m_ssl = nullptr;
    }
    if (m_context) {
        SSL_CTX_free(m_context);
        m_context = nullptr;
    }
    if (m_socket >= 0) {
        ::close(m_socket);
        m_socket = -1;
    }
}

}

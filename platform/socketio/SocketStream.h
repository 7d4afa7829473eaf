#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

namespace platform {

// Lets another thread reach a thread that waits on a SocketStream: wake()
// cuts a wait for something to read short, so queued work can go out;
// stop() also ends every other wait.
class SocketWaker {
public:
    SocketWaker();
    ~SocketWaker();
    SocketWaker(SocketWaker const&) = delete;
    SocketWaker& operator=(SocketWaker const&) = delete;

    int descriptor() const { return m_descriptor; }
    void wake();
    void stop();
    bool isStopping() const { return m_stopping.load(); }
    // Takes the pending wake-ups; answers whether there were any.
    bool drain();

private:
    int m_descriptor { -1 };
    std::atomic<bool> m_stopping { false };
};

// One TCP connection, plain or TLS, used from one thread. The socket never
// blocks: every wait is bounded by a deadline and also watches the waker, so
// another thread can stop it at once.
class SocketStream {
public:
    using Deadline = std::chrono::steady_clock::time_point;

    enum class Status {
        Ok,
        Closed, // the peer closed the connection
        TimedOut,
        Interrupted, // the waker was stopped
        Woken, // only from waitReadable: the waker was woken
        Failed,
    };

    struct TLSOptions {
        bool enabled { false };
        // Trusted authorities in PEM; empty uses the system's.
        std::string certificateAuthorityFile;
    };

    explicit SocketStream(SocketWaker& waker);
    ~SocketStream();
    SocketStream(SocketStream const&) = delete;
    SocketStream& operator=(SocketStream const&) = delete;

    // Connects and, with TLS, verifies the peer's certificate and name.
    Status open(std::string const& host, int port, TLSOptions const& tls, Deadline deadline);
    // Reads what is there (at least one byte) into `buffer`.
    Status readSome(std::string& buffer, std::size_t maximum, Deadline deadline);
    Status writeAll(std::string_view bytes, Deadline deadline);
    // For the last words after the waker was stopped.
    Status writeAllIgnoringStop(std::string_view bytes, Deadline deadline);
    // Waits until there is something to read, or the waker is woken.
    Status waitReadable(Deadline deadline);
    void close();

    std::string const& problem() const { return m_problem; }

private:
    enum class Direction { Read,
        Write };
    Status wait(Direction direction, Deadline deadline, bool returnWhenWoken = false);
    Status connectTCP(std::string const& host, int port, Deadline deadline);
    Status startTLS(std::string const& host, TLSOptions const& tls, Deadline deadline);
    Status failWith(std::string problem);

    SocketWaker& m_waker;
    int m_socket { -1 };
    SSL_CTX* m_context { nullptr };
    SSL* m_ssl { nullptr };
    std::string m_problem;
    bool m_wokenMeanwhile { false };
    bool m_ignoreStop { false };
};

}

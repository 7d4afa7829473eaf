/*
 * Runs a Socket.IO client whose network work happens on a thread of its own. `SocketIO` lives on
 * the main loop, and each `connectToHost` makes a `Connection` with a new serial. That thread does
 * an HTTP handshake, then a WebSocket upgrade, and then loops: it decodes frames, answers
 * heartbeats and flushes the outgoing queue. Results come back as closures posted to the main
 * loop, and each is dropped unless the client still lives and the serial is still current. The
 * main side sends by queuing encoded frames and waking the thread. `disconnect` and destruction
 * stop the waker and join the thread, which then sends whatever is queued as a farewell.
 */
#include "SocketIO.h"

#include "SocketIOFrameAction.h"
#include "SocketIOHandshake.h"
#include "SocketStream.h"
#include "WebSocketFrameDecoder.h"

#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <thread>

namespace platform {

namespace {

using SteadyTime = std::chrono::steady_clock;
using Status = SocketStream::Status;

constexpr std::size_t kMaximumHeaderBytes = 16 * 1024;
constexpr std::size_t kReadChunkBytes = 64 * 1024;
// The farewell packet gets this long to leave before the socket closes.
constexpr auto kFarewellTime = std::chrono::milliseconds(200);

SteadyTime::time_point afterSeconds(double seconds)
{
    // Fractions of a millisecond are cut off: 2.5 seconds is 2500 ms.
    return SteadyTime::now() + std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

}

// One connection and its thread. The thread owns the socket; the main loop
// talks to it only through the outgoing queue and the waker.
class SocketIO::Connection {
public:
    using Report = std::function<void(SocketIO&)>;

    // `m_stream` is built from `m_waker`, which works only because `m_waker` is declared before
    // it; reordering the fields would hand the stream an unbuilt waker.
    Connection(std::weak_ptr<SocketIO> owner, std::uint64_t serial, std::string host, int port, Options options)
        : m_owner(std::move(owner))
        , m_serial(serial)
        , m_host(std::move(host))
        , m_port(port)
        , m_options(std::move(options))
        , m_mainLoop(RunLoop::main().handle())
        , m_stream(m_waker)
    {
    }

    // Blocks until `run` has returned, so the thread never outlives the object it captured.
    ~Connection() { stopAndJoin(); }

    void start()
    {
        // The thread uses `this` directly; the destructor's join is what keeps that pointer valid.
        m_thread = std::thread([this] { run(); });
        pthread_setname_np(m_thread.native_handle(), "socket.io");
    }

    void send(std::string text)
    {
        {
            std::lock_guard lock(m_mutex);
            // Frames are encoded on the caller's thread; the wake makes the thread's wait return
            // `Woken` so it flushes them.
            m_outgoing.push_back(WebSocketFrameDecoder::encode(text));
        }
        m_waker.wake();
    }

    void stopAndJoin()
    {
        // Stopping first makes blocking waits and writes return, so the join cannot hang on a
        // silent server.
        m_waker.stop();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    // Hands `report` to the main loop; it runs only while the client still
    // lives and this connection is still its current one.
    void post(std::function<void(SocketIO&, std::uint64_t)> report)
    {
        // A connection that is being stopped reports nothing more.
        if (m_waker.isStopping())
            return;
        m_mainLoop.post([owner = m_owner, serial = m_serial, report = std::move(report)] {
            auto client = owner.lock();
            // The serial check drops reports from a connection that has since been replaced or
            // closed.
            if (client && client->isCurrent(serial))
                report(*client, serial);
        });
    }

    void end(std::string reason)
    {
        // The socket is closed before the report, and the caller returns right after, so `run`
        // ends with it.
        m_stream.close();
        post([reason = std::move(reason)](SocketIO& client, std::uint64_t serial) { client.connectionDidEnd(serial, reason); });
    }

    std::string hostHeader() const { return m_host + ":" + std::to_string(m_port); }

    SocketStream::TLSOptions tls() const { return { m_options.secure, m_options.certificateAuthorityFile }; }

    std::string describe(Status status, SocketStream const& stream) const
    {
        // Too-large answers are reported as `Failed`, so this flag is checked before the status.
        if (m_answerTooLarge)
            return "the answer was larger than " + std::to_string(kMaximumHeaderBytes) + " bytes";
        switch (status) {
        case Status::Closed:
            return "the server closed the connection";
        case Status::TimedOut:
            return "the server did not answer in time";
        case Status::Failed:
            return stream.problem();
        default:
            return "stopped";
        }
    }

    // Reads until `complete` says the bytes hold a whole answer or the peer
    // closes; answers the status that ended the reading.
    Status readUntil(std::string& bytes, std::function<bool(std::string const&)> const& complete, SteadyTime::time_point deadline)
    {
        // The predicate is tried before each read, so bytes left over from earlier reads can
        // already count as complete.
        while (!complete(bytes)) {
            if (bytes.size() > kMaximumHeaderBytes) {
                m_answerTooLarge = true;
                return Status::Failed;
            }
            Status status = m_stream.readSome(bytes, 4096, deadline);
            if (status != Status::Ok)
                return status;
        }
        return Status::Ok;
    }

    std::optional<SocketIOHandshake> handshake(SteadyTime::time_point deadline)
    {
        Status status = m_stream.open(m_host, m_port, tls(), deadline);
        if (status != Status::Ok) {
            end("cannot reach the push host: " + describe(status, m_stream));
            return std::nullopt;
        }
        // The query carries the current time in milliseconds since the epoch.
        auto const milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
        // HTTP/1.0 keeps the answer unchunked and ends it by closing.
        std::string const request = "GET /socket.io/1/?t=" + std::to_string(milliseconds) + " HTTP/1.0\r\nHost: " + hostHeader()
            + "\r\nConnection: close\r\n\r\n";
        status = m_stream.writeAll(request, deadline);
        std::string bytes;
        // The predicate never holds, so reading goes on until the peer closes or the deadline
        // passes.
        if (status == Status::Ok)
            status = readUntil(
                bytes, [](std::string const&) { return false; }, deadline);
        m_stream.close();
        // The answer ends by closing, so only `Closed` means a whole answer arrived.
        if (status != Status::Closed) {
            end("the handshake failed: " + describe(status, m_stream));
            return std::nullopt;
        }
        auto answer = readSocketIOHttpAnswer(bytes);
        if (!answer || answer->status != 200) {
            end("the handshake was refused" + (answer ? " with status " + std::to_string(answer->status) : std::string()));
            return std::nullopt;
        }
        // An unreadable body still ends the connection, and the empty result tells `run` to stop.
        auto handshake = readSocketIOHandshake(answer->body);
        if (!handshake)
            end("the handshake answer could not be read");
        return handshake;
    }

    // Opens the WebSocket; answers the bytes that came after the upgrade.
    std::optional<std::string> upgrade(SocketIOHandshake const& handshake, SteadyTime::time_point deadline)
    {
        // The handshake connection is already closed, so the upgrade opens a fresh socket.
        Status status = m_stream.open(m_host, m_port, tls(), deadline);
        if (status != Status::Ok) {
            end("cannot reach the push host: " + describe(status, m_stream));
            return std::nullopt;
        }
        std::string const request = "GET /socket.io/1/websocket/" + handshake.sessionID + " HTTP/1.1\r\n"
                                                                                          "Upgrade: WebSocket\r\n"
                                                                                          "Connection: Upgrade\r\n"
                                                                                          "Host: "
            + hostHeader() + "\r\n"
                             "Origin: "
            + (m_options.secure ? "https://" : "http://") + hostHeader() + "\r\n\r\n";
        status = m_stream.writeAll(request, deadline);
        std::string bytes;
        if (status == Status::Ok)
            status = readUntil(
                bytes, [](std::string const& b) { return b.find("\r\n\r\n") != std::string::npos; }, deadline);
        if (status != Status::Ok) {
            end("the WebSocket upgrade failed: " + describe(status, m_stream));
            return std::nullopt;
        }
        // Anything after the blank line may already be WebSocket frames; it is returned so `run`
        // feeds it to the decoder first.
        auto const headEnd = bytes.find("\r\n\r\n");
        auto head = readSocketIOHttpHead(std::string_view(bytes).substr(0, headEnd));
        // Only 101, switching protocols, is accepted.
        if (!head || head->status != 101) {
            end("the WebSocket upgrade was refused");
            return std::nullopt;
        }
        return bytes.substr(headEnd + 4);
    }

    bool flushOutgoing(SteadyTime::time_point deadline)
    {
        // The queue is taken under the lock and written without it, so the main thread can keep
        // queuing while this write blocks.
        std::deque<std::string> frames;
        {
            std::lock_guard lock(m_mutex);
            frames.swap(m_outgoing);
        }
        for (auto const& frame : frames) {
            Status status = m_stream.writeAll(frame, deadline);
            // A stop interrupts the write without an `end`, so no disconnect is reported; `run`
            // then breaks out to the farewell.
            if (status == Status::Interrupted)
                return false;
            if (status != Status::Ok) {
                end("cannot send: " + describe(status, m_stream));
                return false;
            }
        }
        return true;
    }

    // Answers false when the connection must end.
    bool handleFrame(std::string const& frame)
    {
        using Kind = SocketIOFrameAction::Kind;
        auto action = actionForSocketIOFrame(frame);
        switch (action.kind) {
        case Kind::Drop:
            logLine("Socket.IO: dropped a packet that could not be read");
            return true;
        case Kind::AnswerHeartbeat:
            // The heartbeat answer goes onto the queue and wakes the loop; it leaves on the next
            // flush.
            send(encodeSocketIOHeartbeat());
            return true;
        case Kind::Connect:
            // The connect packet is reported once, however often it arrives.
            if (!m_connected) {
                m_connected = true;
                post([](SocketIO& client, std::uint64_t serial) { client.connectionDidConnect(serial); });
            }
            return true;
        case Kind::Close:
            end("the server closed the channel");
            return false;
        case Kind::DeliverEvent:
            post([packet = std::move(action.packet)](SocketIO& client, std::uint64_t serial) { client.connectionDidReceiveEvent(serial, packet); });
            return true;
        case Kind::Ignore:
            return true;
        }
        return true;
    }

    void run()
    {
        auto const connectDeadline = afterSeconds(m_options.connectTimeout);
        auto handshake = this->handshake(connectDeadline);
        if (!handshake)
            return;
        auto rest = upgrade(*handshake, connectDeadline);
        if (!rest)
            return;

        WebSocketFrameDecoder decoder;
        std::string bytes = std::move(*rest);
        // Before connecting, the fixed connect deadline applies. After it, with a heartbeat
        // time-out of 25 the limit is 25 seconds from now; with neither time-out set there is no
        // limit.
        auto silenceLimit = [&] {
            if (!m_connected)
                return connectDeadline;
            // The server promises a heartbeat within its heartbeat time-out;
            // one that names none still closes after its close time-out.
            double const limit = handshake->heartbeatTimeout > 0 ? handshake->heartbeatTimeout : handshake->closeTimeout;
            return limit > 0 ? afterSeconds(limit) : SteadyTime::time_point::max();
        };
        auto deadline = silenceLimit();
        // Each pass decodes what arrived, flushes the queue, then waits for data, a wake or the
        // deadline.
        for (;;) {
            if (!bytes.empty()) {
                decoder.feed(bytes);
                bytes.clear();
                while (decoder.hasFrame()) {
                    if (!handleFrame(decoder.takeFrame()))
                        return;
                }
                // The state is checked only after every whole frame has been handled, so frames
                // that came before a close are still delivered.
                if (decoder.state() == WebSocketFrameDecoder::State::Closed) {
                    end("the server closed the WebSocket");
                    return;
                }
                if (decoder.state() == WebSocketFrameDecoder::State::Broken) {
                    end("the server sent " + decoder.problem());
                    return;
                }
                // Counted from what was last received, and after the
                // connect packet from the server's heartbeat time-out.
                deadline = silenceLimit();
            }
            // Each flush gets its own deadline, one connect time-out long.
            if (!flushOutgoing(afterSeconds(m_options.connectTimeout)))
                break;
            Status status = m_stream.waitReadable(deadline);
            // A wake only means there is something to send, so the loop goes round to flush
            // without reading.
            if (status == Status::Woken) {
                m_waker.drain();
                continue;
            }
            if (status == Status::TimedOut) {
                end(m_connected ? "the server has been silent for longer than its heartbeat time-out" : "the server did not connect in time");
                return;
            }
            if (status == Status::Ok)
                status = m_stream.readSome(bytes, kReadChunkBytes, deadline);
            if (status == Status::Ok)
                continue;
            // `Interrupted` comes from a stop, which the main side already knows about, so no
            // `end`.
            if (status == Status::Interrupted)
                break;
            end(describe(status, m_stream));
            return;
        }
        // Only a stop asked for by the main side gets a farewell; every other way out has already
        // closed the socket.
        if (m_waker.isStopping())
            sayFarewell();
    }

    // On a disconnect from our side the queue ends with the disconnect
    // packet; it goes out if the socket takes it at once.
    void sayFarewell()
    {
        std::deque<std::string> frames;
        {
            std::lock_guard lock(m_mutex);
            frames.swap(m_outgoing);
        }
        std::string all;
        // All queued frames are joined into one write so they leave together within the 200 ms.
        for (auto const& frame : frames)
            all += frame;
        m_stream.writeAllIgnoringStop(all, SteadyTime::now() + kFarewellTime);
        m_stream.close();
    }

    // Weak, so a running connection does not keep its client alive.
    std::weak_ptr<SocketIO> m_owner;
    std::uint64_t m_serial;
    std::string m_host;
    int m_port;
    Options m_options;
    // Taken on the main thread when the connection is made: this thread
    // never reads which loop is the main one, which a test may change.
    // Weakly: a report after the loop has gone is dropped.
    LoopHandle m_mainLoop;
    SocketWaker m_waker;
    SocketStream m_stream;
    std::mutex m_mutex;
    // Guarded by `m_mutex`; filled by `send` on any thread and emptied only by this thread.
    std::deque<std::string> m_outgoing;
    bool m_connected { false }; // thread side
    // Set by `readUntil` and read by `describe` on the same thread.
    bool m_answerTooLarge { false };
    std::thread m_thread;
};

// The client must be owned by a `shared_ptr`, because `connectToHost` hands the connection
// `weak_from_this()`.
std::shared_ptr<SocketIO> SocketIO::create(std::weak_ptr<SocketIODelegate> delegate)
{
    return std::make_shared<SocketIO>(std::move(delegate));
}

SocketIO::SocketIO(std::weak_ptr<SocketIODelegate> delegate)
    : m_delegate(std::move(delegate))
{
}

SocketIO::~SocketIO()
{
    // The disconnect packet is queued before the stop, so the farewell carries it; the delegate is
    // not told.
    if (m_connection && m_state == State::Connected)
        m_connection->send(encodeSocketIODisconnect());
    closeConnection();
}

void SocketIO::connectToHost(std::string const& host, int port)
{
    connectToHost(host, port, Options {});
}

void SocketIO::connectToHost(std::string const& host, int port, Options const& options)
{
    // Ignored while connecting or connected; a second connect needs a `disconnect` or an ended
    // connection first.
    if (m_state != State::Disconnected)
        return;
    closeConnection();
    m_state = State::Connecting;
    ++m_connectionsOpened;
    // After making serial n, `m_nextSerial` is n+1, so `isCurrent(n)` holds only until the next
    // connect.
    m_connection = std::make_unique<Connection>(weak_from_this(), m_nextSerial++, host, port, options);
    m_connection->start();
}

void SocketIO::disconnect()
{
    // With no connection there is nothing to stop and nothing to report.
    if (!m_connection)
        return;
    bool const wasConnected = m_state == State::Connected;
    // Queued before the stop so the farewell sends it.
    if (wasConnected)
        m_connection->send(encodeSocketIODisconnect());
    closeConnection();
    m_state = State::Disconnected;
    // Cancelling an attempt that never connected reports nothing, and reports from the old thread
    // are dropped because it is no longer current.
    if (!wasConnected)
        return;
    if (auto delegate = m_delegate.lock())
        delegate->socketIODidDisconnect(*this, "disconnected by the handset");
}

void SocketIO::closeConnection()
{
    if (!m_connection)
        return;
    m_connection->stopAndJoin();
    m_connection.reset();
}

bool SocketIO::sendPacket(std::string const& text)
{
    // Packets are refused while connecting, since the channel is not open yet.
    if (m_state != State::Connected || !m_connection)
        return false;
    m_connection->send(text);
    return true;
}

bool SocketIO::sendEvent(std::string const& name, Json const& data)
{
    return sendPacket(encodeSocketIOEvent(name, data));
}

bool SocketIO::sendAcknowledgement(std::string const& packetID, Json const& arguments)
{
    return sendPacket(encodeSocketIOAck(packetID, arguments));
}

bool SocketIO::isCurrent(std::uint64_t serial) const
{
    // Also requires a live connection, so after `closeConnection` every report still queued on the
    // main loop is dropped.
    return m_connection && m_nextSerial - 1 == serial;
}

void SocketIO::connectionDidConnect(std::uint64_t serial)
{
    // A connect report counts only while connecting.
    if (!isCurrent(serial) || m_state != State::Connecting)
        return;
    m_state = State::Connected;
    if (auto delegate = m_delegate.lock())
        delegate->socketIODidConnect(*this);
}

void SocketIO::connectionDidEnd(std::uint64_t serial, std::string const& reason)
{
    if (!isCurrent(serial))
        return;
    // The reporting thread returns right after `end`, so this join waits only for that.
    closeConnection();
    m_state = State::Disconnected;
    if (auto delegate = m_delegate.lock())
        delegate->socketIODidDisconnect(*this, reason);
}

void SocketIO::connectionDidReceiveEvent(std::uint64_t serial, SocketIOPacket const& packet)
{
    // Events are delivered only while connected.
    if (!isCurrent(serial) || m_state != State::Connected)
        return;
    if (auto delegate = m_delegate.lock())
        delegate->socketIODidReceiveEvent(*this, packet);
}

}

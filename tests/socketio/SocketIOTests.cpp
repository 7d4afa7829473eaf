/*
 * Tests the SocketIO client end to end against a PushHostProcess, a hand-written ScriptedServer
 * and bare loopback sockets. Each test starts a server, has the fixture's client connect, and then
 * polls with waitUntil until the RecordingDelegate's log of callbacks or the host's recorded
 * events show the expected result. The delegate's onEvent hook lets a test answer events as they
 * arrive; identifyAs uses it to acknowledge "getId" so that the host lists the device.
 * ScriptedServer plays back fixed handshake and frame bytes over plain TCP or, given an SSL_CTX,
 * over TLS, and TLSTest supplies that context from a certificate generated for each test.
 */
#include "tests/support/PushHostProcess.h"

#include "platform/foundation/Crypto.h"
#include "platform/foundation/RunLoop.h"
#include "platform/socketio/SocketIO.h"
#include "platform/socketio/SocketStream.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <openssl/ssl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using platform::Json;
using platform::SocketIO;
using testing_support::PushHostProcess;

namespace {

// The one device token used by identifyAs and named in the host's push and disconnect control
// requests.
constexpr char const* kToken = "token-5f2a";

// Writes down what the client tells it, as "connect", "disconnect" and
// "event:<name>|<args>|<id>|<raw>".
class RecordingDelegate : public platform::SocketIODelegate {
public:
    // Every callback in the order it came; tests compare whole lines or count them by prefix.
    std::vector<std::string> heard;
    // One entry per disconnect, printed when a TLS test fails so the client's stated reason is
    // visible.
    std::vector<std::string> reasons;
    // Called after the event is recorded, so the line is already in `heard` when the handler runs;
    // left empty, events are only recorded.
    std::function<void(SocketIO&, platform::SocketIOPacket const&)> onEvent;

    void socketIODidConnect(SocketIO&) override { heard.push_back("connect"); }
    void socketIODidDisconnect(SocketIO&, std::string const& reason) override
    {
        heard.push_back("disconnect");
        reasons.push_back(reason);
    }
    void socketIODidReceiveEvent(SocketIO& client, platform::SocketIOPacket const& packet) override
    {
        // The id field is empty for an event that wants no acknowledgement, as the pushed event
        // shows, while getId arrives with "1".
        heard.push_back("event:" + packet.name + "|" + packet.args.dump() + "|" + packet.id + "|" + packet.raw);
        if (onEvent)
            onEvent(client, packet);
    }

    // Counts lines that start with `prefix`, so "event:" counts every event, and "connect" never
    // matches a "disconnect" line.
    int count(std::string const& prefix) const
    {
        int found = 0;
        for (auto const& line : heard)
            found += line.starts_with(prefix) ? 1 : 0;
        return found;
    }
};

// Members are built in declaration order, so the delegate exists before SocketIO::create receives
// it.
class SocketIOTest : public ::testing::Test {
protected:
    testing_support::HandsetFixture handset;
    PushHostProcess host;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<SocketIO> client = SocketIO::create(delegate);

    // Releases the client before the fixture's members, the host among them, are destroyed;
    // TLSTest relies on this to drop the client before it frees its SSL context.
    void TearDown() override { client.reset(); }

    // A failed ASSERT ends only this helper, not the calling test, and prints the error text that
    // start reported.
    void startHost(std::vector<std::string> const& arguments = {})
    {
        std::string error;
        ASSERT_TRUE(host.start(arguments, &error)) << error;
    }

    // Answers "getId" the way the handset does.
    void identifyAs(std::string const& token)
    {
        // Replaces any earlier handler and ignores every event but getId; the token is captured by
        // value so the handler outlives the argument. The identity goes back as a one-element
        // array whose signature is the MD5 of the host's prefix followed by the token.
        delegate->onEvent = [token](SocketIO& client, platform::SocketIOPacket const& packet) {
            if (packet.name != "getId")
                return;
            Json identity = { { "device", "1" }, { "token", token }, { "sig", platform::MD5Encode(std::string(PushHostProcess::kPrefix) + token) } };
            client.sendAcknowledgement(packet.id, Json::array({ identity }));
        };
    }

    // Returns false when `seconds` pass without `accept` holding; tests pair short waits with
    // EXPECT_FALSE to show that nothing happened within the window.
    bool waitUntil(std::function<bool()> const& accept, double seconds = 30) { return PushHostProcess::eventually(accept, seconds); }

    // Done only once the host lists exactly one device; the host's events are printed otherwise.
    void connectIdentified()
    {
        identifyAs(kToken);
        client->connectToHost("127.0.0.1", host.port());
        ASSERT_TRUE(waitUntil([&] { return host.devices().size() == 1; })) << host.events().dump();
    }
};

// isConnecting is already true when connectToHost returns, so the connection proceeds in the
// background. The delegate hears the connect before the getId event, which carries empty
// arguments, id "1" and its raw packet text.
TEST_F(SocketIOTest, ConnectsHearsGetIdAndIdentifiesWithItsAcknowledgement)
{
    startHost();
    identifyAs(kToken);
    client->connectToHost("127.0.0.1", host.port());
    EXPECT_TRUE(client->isConnecting());

    ASSERT_TRUE(waitUntil([&] { return !host.eventsNamed("identified").empty(); })) << host.events().dump();
    EXPECT_TRUE(client->isConnected());
    ASSERT_GE(delegate->heard.size(), 2u);
    EXPECT_EQ(delegate->heard[0], "connect");
    EXPECT_EQ(delegate->heard[1], R"(event:getId|[]|1|5:1+::{"name":"getId"})");
    EXPECT_EQ(host.eventsNamed("identified")[0]["token"], kToken);
    EXPECT_EQ(host.devices(), Json::array({ kToken }));
}

// Every event is acknowledged with a bad signature; the host records one refusal and closes, and
// the client reports exactly one disconnect.
TEST_F(SocketIOTest, AWrongSignatureIsRefusedAndTheServerClosesTheChannel)
{
    startHost();
    delegate->onEvent = [](SocketIO& client, platform::SocketIOPacket const& packet) {
        client.sendAcknowledgement(packet.id, Json::array({ Json { { "device", "1" }, { "token", kToken }, { "sig", "0123" } } }));
    };
    client->connectToHost("127.0.0.1", host.port());
    ASSERT_TRUE(waitUntil([&] { return delegate->count("disconnect") == 1; })) << host.events().dump();
    EXPECT_FALSE(client->isConnected());
    EXPECT_EQ(host.eventsNamed("refused").size(), 1u);
}

// The control request returns how many devices received the push. The event's single argument is
// the push body without its token, and it comes with no id.
TEST_F(SocketIOTest, PushedEventsArriveWithTheirArgumentsAndEventsGoOut)
{
    startHost();
    connectIdentified();
    Json push = { { "token", kToken }, { "apply", "1" }, { "theme", { { "id", "42" }, { "title", "Glass" }, { "thumb", "http://t/42.png" } } } };
    ASSERT_EQ(host.post("/control/push", push).value_or(Json())["delivered"], 1);
    ASSERT_TRUE(waitUntil([&] { return delegate->count("event:toDevice beginTransfer") == 1; }));
    EXPECT_EQ(delegate->heard.back(),
        R"(event:toDevice beginTransfer|[{"apply":"1","theme":{"id":"42","title":"Glass","thumb":"http://t/42.png"}}]||)"
        R"(5:::{"name":"toDevice beginTransfer","args":[{"apply":"1","theme":{"id":"42","title":"Glass","thumb":"http://t/42.png"}}]})");

    // sendEvent returns true while connected; the host records the event's object under "data".
    EXPECT_TRUE(client->sendEvent("fromDevice cancelTransfer", Json { { "theme", "42" } }));
    ASSERT_TRUE(waitUntil([&] { return host.eventsNamed("fromDevice cancelTransfer").size() == 1; }));
    EXPECT_EQ(host.eventsNamed("fromDevice cancelTransfer")[0]["data"], (Json { { "theme", "42" } }));
}

// Two calls before the first connection completes and one after must leave connectionsOpened at 1,
// and no second device may appear within half a second.
TEST_F(SocketIOTest, ConnectingAgainWhileConnectingOrConnectedMakesNoSecondConnection)
{
    startHost();
    identifyAs(kToken);
    client->connectToHost("127.0.0.1", host.port());
    client->connectToHost("127.0.0.1", host.port());
    ASSERT_TRUE(waitUntil([&] { return client->isConnected() && host.devices().size() == 1; }));
    client->connectToHost("127.0.0.1", host.port());
    EXPECT_FALSE(waitUntil([&] { return host.devices().size() > 1; }, 0.5));
    EXPECT_EQ(client->connectionsOpened(), 1);
}

// disconnect acts at once: the client is no longer connected and the delegate has been told before
// the call returns.
TEST_F(SocketIOTest, DisconnectingTellsTheServerAndThenNothingMoreArrives)
{
    startHost();
    connectIdentified();
    client->disconnect();
    EXPECT_FALSE(client->isConnected());
    EXPECT_EQ(delegate->count("disconnect"), 1);
    ASSERT_TRUE(waitUntil([&] { return host.eventsNamed("disconnected").size() == 1; }));
    // socket.io says "booted" when the client's disconnect packet arrived,
    // and names the transport's end when the socket merely closed.
    EXPECT_EQ(host.eventsNamed("disconnected")[0]["data"]["reason"], "booted");

    host.post("/control/push", Json { { "token", kToken }, { "theme", { { "id", "1" } } } });
    // After connect, getId and disconnect, `heard` holds three lines; a fourth would be the push
    // arriving after the disconnect.
    EXPECT_FALSE(waitUntil([&] { return delegate->heard.size() > 3; }, 0.3));
    // sendEvent returns false once the client is disconnected.
    EXPECT_FALSE(client->sendEvent("fromDevice cancelTransfer", Json { { "theme", "1" } }));
}

// Covers two ends of a connection, a close the host asks for and the host process stopping, each
// giving one disconnect.
TEST_F(SocketIOTest, TheServerClosingTheChannelOrGoingAwayIsNoticed)
{
    startHost();
    connectIdentified();
    host.post("/control/disconnect", Json { { "token", kToken } });
    ASSERT_TRUE(waitUntil([&] { return delegate->count("disconnect") == 1; }));
    EXPECT_FALSE(client->isConnected());

    // Cleared so the second count starts from zero; the same client connects again after its first
    // disconnect.
    delegate->heard.clear();
    connectIdentified();
    host.stop();
    ASSERT_TRUE(waitUntil([&] { return delegate->count("disconnect") == 1; }));
    EXPECT_FALSE(client->isConnected());
}

TEST_F(SocketIOTest, HeartbeatsKeepTheChannelOpenAndASilentServerIsGivenUp)
{
    // The host is started with a one-second interval and a two-second time-out.
    startHost({ "--heartbeat-interval", "1", "--heartbeat-timeout", "2" });
    connectIdentified();
    // Two heartbeat rounds: a client that did not answer would be dropped.
    EXPECT_FALSE(waitUntil([&] { return delegate->count("disconnect") > 0; }, 2.5));
    EXPECT_TRUE(host.eventsNamed("disconnected").empty());
    EXPECT_EQ(host.devices().size(), 1u);

    // A paused host stops sending, so the client must give up on its own within the default
    // 30-second wait.
    host.pause();
    EXPECT_TRUE(waitUntil([&] { return delegate->count("disconnect") == 1; }));
    host.resume();
}

TEST_F(SocketIOTest, AQuietServerIsGivenItsHeartbeatTimeOutNotTheConnectTimeOut)
{
    // The host's heartbeat comes every 25 seconds; the connection must
    // outlast the one second it had to open.
    startHost();
    identifyAs(kToken);
    // Only the connect time-out changes; every other option keeps its default.
    SocketIO::Options options;
    options.connectTimeout = 1;
    client->connectToHost("127.0.0.1", host.port(), options);
    ASSERT_TRUE(waitUntil([&] { return client->isConnected(); }));
    EXPECT_FALSE(waitUntil([&] { return delegate->count("disconnect") > 0; }, 1.5));
    EXPECT_TRUE(client->isConnected());
}

// A socket bound to a free loopback port, and the port; -1 when none is.
std::pair<int, int> bindFreePort()
{
    // The address is value-initialised, so sin_port is 0 and the kernel picks a free port, which
    // getsockname then reads back in host byte order.
    int const listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(listener);
        return { -1, 0 };
    }
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    return { listener, ntohs(address.sin_port) };
}

// Nothing listens on the port once the listener is closed, so the connection is refused: the
// delegate hears a single disconnect and never a connect, and the client is left neither connected
// nor connecting.
TEST_F(SocketIOTest, AFailedConnectionIsReportedOnceAndNeverConnects)
{
    // A port that was free a moment ago.
    auto const [listener, port] = bindFreePort();
    ASSERT_GE(listener, 0);
    ::close(listener);

    client->connectToHost("127.0.0.1", port);
    ASSERT_TRUE(waitUntil([&] { return delegate->count("disconnect") == 1; }));
    EXPECT_EQ(delegate->heard, std::vector<std::string> { "disconnect" });
    EXPECT_FALSE(client->isConnected());
    EXPECT_FALSE(client->isConnecting());
}

TEST_F(SocketIOTest, AConnectionReportsToTheLoopItWasOpenedFrom)
{
    // A port that takes the connection and never answers.
    auto const [listener, port] = bindFreePort();
    ASSERT_GE(listener, 0);
    // The kernel accepts the connection into the backlog, but nothing ever reads or answers it.
    ASSERT_EQ(::listen(listener, 4), 0);

    SocketIO::Options options;
    options.connectTimeout = 0.3;
    client->connectToHost("127.0.0.1", port, options);
    // The main run loop is replaced right after connectToHost, and the new loop runs on a manual
    // clock.
    platform::RunLoop::resetMainForTesting(std::make_shared<platform::ManualClock>());

    // The client's 0.3-second time-out must be delivered through the loop that was current at
    // connectToHost, so it must not reach the delegate through the new one within 1.5 seconds.
    EXPECT_FALSE(waitUntil([&] { return delegate->count("disconnect") > 0; }, 1.5)) << "the time-out reached the new loop";
    ::close(listener);
}

// The client speaks TLS to a host that does not: one disconnect, no connect and no device.
TEST_F(SocketIOTest, TLSToAServerThatSpeaksNoTLSFailsCleanly)
{
    startHost();
    SocketIO::Options options;
    options.secure = true;
    options.connectTimeout = 2;
    client->connectToHost("127.0.0.1", host.port(), options);
    ASSERT_TRUE(waitUntil([&] { return delegate->count("disconnect") == 1; }));
    EXPECT_EQ(delegate->count("connect"), 0);
    EXPECT_TRUE(host.devices().empty());
}

// A server of our own for what the real one never sends: it answers the
// handshake, accepts the upgrade, says "1::" and then sends `script`; with a
// TLS context it speaks TLS on both connections.
class ScriptedServer {
public:
    // Binds to port 0 so the kernel picks a free loopback port, then serves one session on its own
    // thread. The default handshake is the well-formed answer; `tls` is not owned and must outlive
    // the server.
    explicit ScriptedServer(std::string script, std::string handshake = "77:2:2:websocket", SSL_CTX* tls = nullptr)
        : m_tls(tls)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        ::listen(m_listener, 4);
        m_thread = std::thread([this, script = std::move(script), handshake = std::move(handshake)] { serve(script, handshake); });
    }

    // shutdown wakes the thread if it is blocked in accept, for example when the client never
    // opened the upgrade connection, so that join can return.
    ~ScriptedServer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_thread.join();
    }

    int port() const { return m_port; }

private:
    // One accepted connection, plain or TLS.
    struct Peer {
        // A Peer owns its socket and SSL object, so returning nullptr from accept after a failure
        // still closes both.
        int socket { -1 };
        SSL* ssl { nullptr };

        ~Peer()
        {
            if (ssl)
                SSL_free(ssl);
            if (socket >= 0)
                ::close(socket);
        }
        // Reads one byte; 1 means a byte arrived, and 0 or less means the end of the stream or an
        // error.
        int read(char* byte) { return ssl ? SSL_read(ssl, byte, 1) : static_cast<int>(::recv(socket, byte, 1, 0)); }
        // MSG_NOSIGNAL keeps a client that has already gone from raising SIGPIPE in the test
        // program.
        void write(std::string const& bytes)
        {
            if (ssl)
                SSL_write(ssl, bytes.data(), static_cast<int>(bytes.size()));
            else
                ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        }
        // Reads byte by byte so that nothing after the blank line ending the HTTP head is taken;
        // if the peer closes early, whatever arrived is returned.
        std::string readHead()
        {
            std::string head;
            char byte;
            while (head.find("\r\n\r\n") == std::string::npos && read(&byte) == 1)
                head.push_back(byte);
            return head;
        }
    };

    // With a TLS context the server side of the handshake runs here, before any HTTP is read.
    std::unique_ptr<Peer> accept()
    {
        auto peer = std::make_unique<Peer>();
        peer->socket = ::accept(m_listener, nullptr, nullptr);
        if (peer->socket < 0)
            return nullptr;
        if (m_tls) {
            peer->ssl = SSL_new(m_tls);
            SSL_set_fd(peer->ssl, peer->socket);
            if (SSL_accept(peer->ssl) != 1)
                return nullptr;
        }
        return peer;
    }

    // Two connections are served in turn: the first receives the handshake answer and is closed,
    // and the second is upgraded and then handed the script.
    void serve(std::string const& script, std::string const& handshake)
    {
        auto first = accept();
        if (!first)
            return;
        first->readHead();
        std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n";
        char size[16];
        // The chunk size is written in hex, so the 16-byte default handshake gets a size line of
        // "10".
        std::snprintf(size, sizeof size, "%zx\r\n", handshake.size());
        answer += size + handshake + "\r\n0\r\n\r\n";
        first->write(answer);
        first.reset();

        auto second = accept();
        if (!second)
            return;
        second->readHead();
        std::string upgrade = "HTTP/1.1 101 Web Socket Protocol Handshake\r\nUpgrade: WebSocket\r\nConnection: Upgrade\r\n\r\n";
        // The NUL is built with an explicit length so the literal is not cut short; the script is
        // appended unframed, so a test can send broken framing as it stands.
        upgrade += std::string("\x00", 1) + "1::" + "\xFF" + script;
        second->write(upgrade);
        // Keep the connection open until the client goes.
        char byte;
        // Holds the connection until the client closes it, leaving the client's side to decide
        // when a session ends.
        while (second->read(&byte) > 0) { }
    }

    SSL_CTX* m_tls { nullptr };
    int m_listener { -1 };
    int m_port { 0 };
    std::thread m_thread;
};

// Wraps text in the 0x00 … 0xFF framing that the scripted server writes as it stands.
std::string frame(std::string_view text) { return std::string("\x00", 1) + std::string(text) + "\xFF"; }

TEST_F(SocketIOTest, GarbledPacketsAreDroppedAndBrokenFramingClosesTheConnection)
{
    struct Case {
        std::string name;
        std::string script;
        int events;
        bool closes;
    };
    // `events` is the number of events that must be delivered, and `closes` says whether the
    // client must drop the connection; no case may deliver the frame named "never".
    Case const cases[] = {
        { "garbled packets between good ones",
            frame("not a packet") + frame("5:::{broken") + frame(R"(5:::{"name":7})") + frame(R"(5:::{"name":"fine"})"), 1, false },
        { "an event nested 100,000 deep on the connection's thread",
            frame(R"(5:::{"name":"toDevice beginTransfer","args":)" + std::string(100000, '[') + std::string(100000, ']') + "}")
                + frame(R"(5:::{"name":"fine"})"),
            1, false },
        { "bytes outside any frame", frame(R"(5:::{"name":"fine"})") + "junk" + frame(R"(5:::{"name":"never"})"), 1, true },
        { "a frame that is not UTF-8", std::string("\x00\xC3\x28\xFF", 4) + frame(R"(5:::{"name":"never"})"), 0, true },
        { "a length-prefixed frame", std::string("\x80\x05hello", 7), 0, true },
        { "the disconnect packet", frame("0::") + frame(R"(5:::{"name":"never"})"), 0, true },
    };
    for (auto const& c : cases) {
        // Labels any failure in this iteration with the case's name.
        SCOPED_TRACE(c.name);
        delegate->heard.clear();
        // A fresh server for each case, destroyed at the end of the iteration.
        ScriptedServer server(c.script);
        client->connectToHost("127.0.0.1", server.port());
        if (c.closes) {
            ASSERT_TRUE(waitUntil([&] { return delegate->count("disconnect") == 1; }));
        } else {
            ASSERT_TRUE(waitUntil([&] { return delegate->count("event:") == c.events; }));
            // In the cases that do not close, the connection must stay up for a further 0.3
            // seconds after the last event.
            EXPECT_FALSE(waitUntil([&] { return delegate->count("disconnect") > 0; }, 0.3));
        }
        EXPECT_EQ(delegate->count("event:"), c.events);
        EXPECT_EQ(delegate->count("event:never"), 0);
        // Ends the session so that the next case's connectToHost is not ignored as a second
        // connection.
        client->disconnect();
    }
}

TEST_F(SocketIOTest, AHandshakeThatCannotBeReadEndsTheAttempt)
{
    // Answers tried: an empty body, a path-like first field, a transport list without websocket, a
    // non-numeric second field, and only three fields.
    std::string const answers[] = { "", "../../etc:1:1:websocket", "77:1:1:xhr-polling", "77:x:1:websocket", "only:three:fields" };
    for (auto const& answer : answers) {
        SCOPED_TRACE(answer);
        delegate->heard.clear();
        ScriptedServer server("", answer);
        client->connectToHost("127.0.0.1", server.port());
        ASSERT_TRUE(waitUntil([&] { return delegate->count("disconnect") == 1; }));
        // None of these attempts reaches the upgrade connection; the server's destructor ends its
        // pending accept.
        EXPECT_EQ(delegate->count("connect"), 0);
    }
}

// A certificate of our own for 127.0.0.1, made for the test.
class TLSTest : public SocketIOTest {
protected:
    // A throwaway folder that holds the key and certificate generated for each test.
    testing_support::TemporaryFolder folder;
    SSL_CTX* context { nullptr };

    void SetUp() override
    {
        std::string const command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -subj /CN=127.0.0.1"
                                    " -addext subjectAltName=IP:127.0.0.1 -keyout '"
            + (folder / "key.pem").string() + "' -out '" + (folder / "certificate.pem").string() + "' 2>/dev/null";
        // A failure here stops the test before its body runs.
        ASSERT_EQ(testing_support::runShell(command), 0);
        context = SSL_CTX_new(TLS_server_method());
        ASSERT_EQ(SSL_CTX_use_certificate_file(context, (folder / "certificate.pem").c_str(), SSL_FILETYPE_PEM), 1);
        ASSERT_EQ(SSL_CTX_use_PrivateKey_file(context, (folder / "key.pem").c_str(), SSL_FILETYPE_PEM), 1);
    }

    void TearDown() override
    {
        // The client goes first, so it can no longer be using the connection when the context is
        // freed.
        SocketIOTest::TearDown();
        SSL_CTX_free(context);
    }

    // Without a certificate authority file, the client has nothing that vouches for the
    // self-signed certificate.
    SocketIO::Options options(bool trustOurCertificate) const
    {
        SocketIO::Options options;
        options.secure = true;
        options.connectTimeout = 3;
        if (trustOurCertificate)
            options.certificateAuthorityFile = (folder / "certificate.pem").string();
        return options;
    }
};

// The scripted server uses the context, so both of its connections speak TLS.
TEST_F(TLSTest, ATrustedCertificateCarriesTheChannelOverTLS)
{
    ScriptedServer server(frame(R"(5:::{"name":"over tls"})"), "77:2:2:websocket", context);
    client->connectToHost("127.0.0.1", server.port(), options(true));
    // On failure, the reasons the client gave for its disconnects are printed.
    ASSERT_TRUE(waitUntil([&] { return delegate->count("event:over tls") == 1; })) << ::testing::PrintToString(delegate->reasons);
    EXPECT_TRUE(client->isConnected());
    client->disconnect();
}

TEST_F(TLSTest, AHostThatClosesWhileWeWriteEndsTheConnectionNotTheProgram)
{
    // A host that completes the TLS handshake and hangs up at once. OpenSSL
    // writes to the socket itself, so the writes that follow meet a broken
    // pipe; with SIGPIPE at its default this whole test program would die.
    int const listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    ::listen(listener, 1);
    // The host thread completes the TLS handshake and then frees the session and closes the socket
    // straight away.
    std::thread host([&] {
        int const peer = ::accept(listener, nullptr, nullptr);
        if (peer < 0)
            return;
        SSL* ssl = SSL_new(context);
        SSL_set_fd(ssl, peer);
        SSL_accept(ssl);
        SSL_free(ssl);
        ::close(peer);
    });

    platform::SocketWaker waker;
    platform::SocketStream stream(waker);
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The brace pair is the stream's connection settings, here TLS on and the test's certificate
    // as authority; one 60-second deadline bounds both the open and the writes.
    auto const opened = stream.open("127.0.0.1", ntohs(address.sin_port), { true, (folder / "certificate.pem").string() }, deadline);
    // Joining before any write means the host has already hung up by the time the first chunk goes
    // out.
    host.join();
    ::close(listener);
    ASSERT_EQ(opened, platform::SocketStream::Status::Ok) << stream.problem();

    std::string const chunk(16 * 1024, 'x');
    auto status = platform::SocketStream::Status::Ok;
    // The first writes may still succeed while the kernel buffers them, so writing goes on in 16
    // KiB chunks until a status other than Ok or the deadline.
    while (status == platform::SocketStream::Status::Ok && std::chrono::steady_clock::now() < deadline)
        status = stream.writeAll(chunk, deadline);
    EXPECT_NE(status, platform::SocketStream::Status::Ok) << "writing to a closed host fails";
    // The failure must come from the closed connection, not from running out of time.
    EXPECT_NE(status, platform::SocketStream::Status::TimedOut);
}

TEST_F(TLSTest, AnUntrustedCertificateOrAnotherNameIsRefused)
{
    struct Case {
        std::string what;
        std::string host;
        bool trusted;
    };
    Case const cases[] = {
        { "a certificate no authority we trust signed", "127.0.0.1", false },
        { "a trusted certificate for another name", "localhost", true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        delegate->heard.clear();
        ScriptedServer server(frame(R"(5:::{"name":"never"})"), "77:2:2:websocket", context);
        client->connectToHost(c.host, server.port(), options(c.trusted));
        ASSERT_TRUE(waitUntil([&] { return delegate->count("disconnect") == 1; }));
        // A refused certificate ends the attempt before any connect is reported.
        EXPECT_EQ(delegate->heard, std::vector<std::string> { "disconnect" });
    }
}

}

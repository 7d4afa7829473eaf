/*
 * Checks the three readers behind the socket.io handshake: the handshake body, the whole HTTP
 * answer that carries it, and the head of the WebSocket upgrade answer. Each reader gives an empty
 * optional for any shape it does not accept, and the tables list refused shapes next to the
 * accepted ones.
 */
#include "platform/socketio/SocketIOHandshake.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(SocketIOHandshake, ReadsTheHandshakeLineAndRefusesEveryOtherShape)
{
    struct Case {
        std::string body;
        bool readable;
        std::string sessionID;
        double heartbeat;
        double close;
    } const cases[] = {
        { "AbC-12_x:60:60:websocket,xhr-polling", true, "AbC-12_x", 60, 60 },
        { "sid::25:flashsocket,websocket", true, "sid", 0, 25 },
        { "sid:15::websocket", true, "sid", 15, 0 },
        { "", false, "", 0, 0 },
        { "sid:60:60", false, "", 0, 0 },
        { "sid:60:60:websocket:extra", false, "", 0, 0 },
        { ":60:60:websocket", false, "", 0, 0 },
        { "../../etc:60:60:websocket", false, "", 0, 0 },
        { "sid 1:60:60:websocket", false, "", 0, 0 },
        { std::string(129, 'a') + ":60:60:websocket", false, "", 0, 0 },
        { "sid:60:60:xhr-polling", false, "", 0, 0 },
        { "sid:60:60:websockets", false, "", 0, 0 },
        { "sid:-1:60:websocket", false, "", 0, 0 },
        { "sid:1e9:60:websocket", false, "", 0, 0 },
        { "sid:9999999999999999999999:60:websocket", false, "", 0, 0 },
        { "sid:60:0x10:websocket", false, "", 0, 0 },
        { std::string("sid\0x:60:60:websocket", 21), false, "", 0, 0 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.body);
        auto handshake = readSocketIOHandshake(c.body);
        // A failed ASSERT ends the whole test, so later cases are not run.
        ASSERT_EQ(handshake.has_value(), c.readable);
        if (!handshake)
            continue;
        EXPECT_EQ(handshake->sessionID, c.sessionID);
        EXPECT_EQ(handshake->heartbeatTimeout, c.heartbeat);
        EXPECT_EQ(handshake->closeTimeout, c.close);
    }
}

TEST(SocketIOHandshake, ReadsAnswersWholeOrNotAtAll)
{
    struct Case {
        char const* name;
        std::string bytes;
        bool readable;
        int status;
        std::string body;
    } const cases[] = {
        { "plain", "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nsid:60:60:websocket", true, 200, "sid:60:60:websocket" },
        { "refused", "HTTP/1.1 403 Forbidden\r\n\r\n", true, 403, "" },
        { "chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nsid:\r\nF\r\n60:60:websocket\r\n0\r\n\r\n", true, 200,
            "sid:60:60:websocket" },
        { "no blank line", "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n", false, 0, "" },
        { "not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", false, 0, "" },
        { "no status", "HTTP/1.0\r\n\r\n", false, 0, "" },
        { "a status of letters", "HTTP/1.0 2x0 OK\r\n\r\n", false, 0, "" },
        { "a chunk cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nsid\r\n", false, 0, "" },
        { "a huge chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nffffffff\r\nsid\r\n0\r\n\r\n", false, 0, "" },
        { "a chunk size past eight digits", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n100000000\r\nsid\r\n0\r\n\r\n", false, 0, "" },
        { "a chunk without a size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n\r\nsid\r\n0\r\n\r\n", false, 0, "" },
        { "chunks without an end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nsid\r\n", false, 0, "" },
        { "empty", "", false, 0, "" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto answer = readSocketIOHttpAnswer(c.bytes);
        ASSERT_EQ(answer.has_value(), c.readable);
        if (!answer)
            continue;
        EXPECT_EQ(answer->status, c.status);
        EXPECT_EQ(answer->body, c.body);
    }
}

TEST(SocketIOHandshake, TheUpgradeHeadIsReadWithoutItsBody)
{
    // The head needs no blank line after it. Finding "upgrade: websocket" in the headers shows
    // they are kept lower-cased.
    auto head = readSocketIOHttpHead("HTTP/1.1 101 Web Socket Protocol Handshake\r\nUpgrade: WebSocket\r\nConnection: Upgrade");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 101);
    EXPECT_NE(head->headers.find("upgrade: websocket"), std::string::npos);
    // Refused: empty text, a cut-off status, HTTP/2, and a lower-case protocol name.
    for (std::string_view bad : { "", "HTTP/1.1 10", "HTTP/2 101 Switching", "http/1.1 101 x" })
        EXPECT_FALSE(readSocketIOHttpHead(bad)) << bad;
}

}

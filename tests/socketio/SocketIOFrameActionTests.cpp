/*
 * Checks actionForSocketIOFrame, which turns each raw socket.io frame into one action kind.
 * Heartbeats are answered, connect and disconnect on the default endpoint open and close, and
 * named events are delivered. Frames that parse but are for another endpoint, or are of another
 * type, are ignored. Frames that are empty, cut short, not text, oversized, too deeply nested or
 * badly formed are dropped.
 */
#include "platform/socketio/SocketIOFrameAction.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

using Kind = SocketIOFrameAction::Kind;

TEST(SocketIOFrameAction, EachFrameLeadsToOneActionAndGarbleIsDropped)
{
    auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    struct Case {
        char const* name;
        std::string frame;
        Kind kind;
    } const cases[] = {
        { "a heartbeat", "2::", Kind::AnswerHeartbeat },
        { "the connect packet", "1::", Kind::Connect },
        { "a disconnect", "0::", Kind::Close },
        { "an event", R"(5:::{"name":"toDevice beginTransfer","args":[{"theme":{"id":"7"}}]})", Kind::DeliverEvent },
        { "an event for another endpoint", R"(5::/chat:{"name":"x"})", Kind::Ignore },
        { "a disconnect for another endpoint", "0::/chat", Kind::Ignore },
        { "a message", "3:::hello", Kind::Ignore },
        { "a noop", "8::", Kind::Ignore },
        { "empty", "", Kind::Drop },
        { "a type alone", "5", Kind::Drop },
        { "an unknown type", "9::", Kind::Drop },
        { "an event cut short", R"(5:::{"name":"toDevice beginTr)", Kind::Drop },
        { "an event without a name", R"(5:::{"args":[]})", Kind::Drop },
        { "arguments that are no list", R"(5:::{"name":"x","args":{"a":1}})", Kind::Drop },
        { "arguments nested 100,000 deep", R"(5:::{"name":"toDevice beginTransfer","args":)" + nested(100000) + "}", Kind::Drop },
        { "an event over the size limit",
            R"(5:::{"name":"x","args":[")" + std::string(kMaximumSocketIOPacketBytes, 'a') + R"("]})", Kind::Drop },
        { "bytes that are no text", std::string("5:::\xff\xfe", 6), Kind::Drop },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto action = actionForSocketIOFrame(c.frame);
        EXPECT_EQ(action.kind, c.kind);
        // Only a delivered event carries a packet worth checking: its name and the theme id in its
        // first argument.
        if (c.kind != Kind::DeliverEvent)
            continue;
        EXPECT_EQ(action.packet.name, "toDevice beginTransfer");
        EXPECT_EQ(action.packet.args[0]["theme"]["id"], "7");
    }
}

}

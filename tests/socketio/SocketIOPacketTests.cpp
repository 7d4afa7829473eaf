/*
 * Tests parseSocketIOPacket and the encoders for socket.io's "type:id:endpoint:data" text packets.
 * Parsing fills in the type, the message id (a trailing "+" marks that an acknowledgement with
 * data is wanted), the endpoint and the data; events also get a name and argument list, and
 * acknowledgements split "id+args". Malformed, oversized and too deeply nested packets give no
 * packet, and an encoded event parses back to what was written.
 */
#include "platform/socketio/SocketIOPacket.h"

#include <gtest/gtest.h>

using platform::Json;
using platform::SocketIOPacket;

namespace {

using Type = SocketIOPacket::Type;

TEST(SocketIOPacket, ReadsEveryPacketTheServerSends)
{
    struct Case {
        std::string text;
        Type type;
        std::string id;
        bool wantsDataAck;
        std::string endpoint;
        std::string data;
        std::string name;
        std::string args;
    };
    // Args read as "[]" when there are none, and raw keeps the exact text. Only the first three
    // colons split fields, so "hello: world" stays whole as data.
    Case const cases[] = {
        { "0::", Type::Disconnect, "", false, "", "", "", "[]" },
        { "1::", Type::Connect, "", false, "", "", "", "[]" },
        { "2::", Type::Heartbeat, "", false, "", "", "", "[]" },
        { "8::", Type::Noop, "", false, "", "", "", "[]" },
        { "3:::hello: world", Type::Message, "", false, "", "hello: world", "", "[]" },
        // socket.io leaves out an empty argument list
        { R"(5:1+::{"name":"getId"})", Type::Event, "1", true, "", R"({"name":"getId"})", "getId", "[]" },
        { R"(5:::{"name":"toDevice beginTransfer","args":[{"apply":"1","theme":{"id":"7"}}]})", Type::Event, "", false, "",
            R"({"name":"toDevice beginTransfer","args":[{"apply":"1","theme":{"id":"7"}}]})", "toDevice beginTransfer",
            R"([{"apply":"1","theme":{"id":"7"}}])" },
        { R"(5:12::{"name":"x","args":["a:b",2]})", Type::Event, "12", false, "", R"({"name":"x","args":["a:b",2]})", "x", R"(["a:b",2])" },
        { R"(5::/chat:{"name":"x"})", Type::Event, "", false, "/chat", R"({"name":"x"})", "x", "[]" },
        { R"(5:::{"name":"héllo ✓"})", Type::Event, "", false, "", R"({"name":"héllo ✓"})", "héllo ✓", "[]" },
        { "7:::2+0", Type::Error, "", false, "", "2+0", "", "[]" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        auto packet = platform::parseSocketIOPacket(c.text);
        ASSERT_TRUE(packet);
        EXPECT_EQ(packet->type, c.type);
        EXPECT_EQ(packet->id, c.id);
        EXPECT_EQ(packet->wantsDataAck, c.wantsDataAck);
        EXPECT_EQ(packet->endpoint, c.endpoint);
        EXPECT_EQ(packet->data, c.data);
        EXPECT_EQ(packet->name, c.name);
        EXPECT_EQ(packet->args.dump(), c.args);
        EXPECT_EQ(packet->raw, c.text);
    }
}

TEST(SocketIOPacket, ReadsAcknowledgementsWithAndWithoutData)
{
    struct Case {
        std::string text;
        std::string ackId;
        bool hasData;
        std::string args;
    };
    // A bare id means no data; "id+list" carries the list as args.
    Case const cases[] = {
        { "6:::4", "4", false, "[]" },
        { R"(6:::1+[{"device":"1"}])", "1", true, R"([{"device":"1"}])" },
        { "6:::22+[]", "22", true, "[]" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        auto packet = platform::parseSocketIOPacket(c.text);
        ASSERT_TRUE(packet);
        EXPECT_EQ(packet->type, Type::Ack);
        EXPECT_EQ(packet->ackId, c.ackId);
        EXPECT_EQ(packet->ackHasData, c.hasData);
        EXPECT_EQ(packet->args.dump(), c.args);
    }
}

TEST(SocketIOPacket, DropsMalformedPackets)
{
    // Each text breaks one rule: a type out of range or not a digit, an event with missing, empty
    // or non-JSON data, data that is no object, a missing or non-text name, arguments that are no
    // list, a bad id, or an acknowledgement with no id, a bad id or data that is no list.
    std::string const cases[] = {
        "",
        "5",
        "5:",
        "9::", // no such type
        "x::",
        "55::",
        "5::", // an event without data
        "5:::", // ... or with empty data
        "5:::not json",
        "5:::[\"name\",\"x\"]", // data that is no object
        R"(5:::{"args":[]})", // no name
        R"(5:::{"name":7})", // a name that is no text
        R"(5:::{"name":"x","args":{"a":1}})", // arguments that are no list
        R"(5:::{"name":"x","args":"a"})",
        R"(5:+::{"name":"x"})", // "+" without an id
        "5:1a::{}",
        "6:::", // an acknowledgement of nothing
        "6:::x+[]",
        "6:::1+{\"a\":1}", // acknowledgement data that is no list
        "6:::1+[",
    };
    for (auto const& text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(platform::parseSocketIOPacket(text));
    }
}

TEST(SocketIOPacket, DropsAPacketOverTheSizeLimit)
{
    // The argument alone is as long as the limit, so with the wrapper added the packet is over it.
    std::string big = R"(5:::{"name":"x","args":[")" + std::string(platform::kMaximumSocketIOPacketBytes, 'a') + R"("]})";
    EXPECT_FALSE(platform::parseSocketIOPacket(big));
}

TEST(SocketIOPacket, DropsEventsAndAcknowledgementsNestedTooDeep)
{
    // 100,000 levels are refused in both events and acknowledgements while 20 are read, so the
    // nesting limit lies somewhere between.
    auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    std::string const cases[] = {
        R"(5:::{"name":"toDevice beginTransfer","args":)" + nested(100000) + "}",
        "6:::4+" + nested(100000),
    };
    for (auto const& text : cases)
        EXPECT_FALSE(platform::parseSocketIOPacket(text));

    auto shallow = platform::parseSocketIOPacket(R"(5:::{"name":"toDevice beginTransfer","args":)" + nested(20) + "}");
    ASSERT_TRUE(shallow);
    EXPECT_EQ(shallow->name, "toDevice beginTransfer");
}

TEST(SocketIOPacket, WritesEventsAcknowledgementsAndControlPackets)
{
    Json status = { { "theme", "7" }, { "status", "2" }, { "progress", "0.250000" } };
    // The arguments are wrapped in a one-item list, and the expected text keeps the keys in the
    // order they were written.
    EXPECT_EQ(platform::encodeSocketIOEvent("fromDevice transferStatus", status),
        R"(5:::{"name":"fromDevice transferStatus","args":[{"theme":"7","status":"2","progress":"0.250000"}]})");
    // A list is written as the acknowledgement data as it is; an object is first wrapped in a
    // one-item list.
    EXPECT_EQ(platform::encodeSocketIOAck("1", Json::array({ Json { { "device", "1" } } })), R"(6:::1+[{"device":"1"}])");
    EXPECT_EQ(platform::encodeSocketIOAck("3", Json { { "a", "b" } }), R"(6:::3+[{"a":"b"}])");
    EXPECT_EQ(platform::encodeSocketIOHeartbeat(), "2::");
    EXPECT_EQ(platform::encodeSocketIODisconnect(), "0::");

    // Quotes and a colon inside an argument survive encoding and parsing.
    auto again = platform::parseSocketIOPacket(platform::encodeSocketIOEvent("say", Json { { "text", "a \"quoted\" : word" } }));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->name, "say");
    EXPECT_EQ(again->args[0]["text"], "a \"quoted\" : word");
}

}

/*
 * Tests WebSocketFrameDecoder, which takes bytes through feed in pieces of any size, reports a
 * State after each piece, and queues whole frames to be read back with hasFrame and takeFrame.
 * Test frames are built with the decoder's own encode. The tests cover arbitrary splits, a frame
 * waiting for its end, framing errors that end the stream as Broken or Closed, and the frame size
 * limit given to the constructor.
 */
#include "platform/socketio/WebSocketFrameDecoder.h"

#include <gtest/gtest.h>

#include <vector>

using platform::WebSocketFrameDecoder;
using State = WebSocketFrameDecoder::State;

namespace {

std::string frame(std::string_view text) { return WebSocketFrameDecoder::encode(text); }

// Drains every frame that is queued, in arrival order.
std::vector<std::string> framesOf(WebSocketFrameDecoder& decoder)
{
    std::vector<std::string> frames;
    while (decoder.hasFrame())
        frames.push_back(decoder.takeFrame());
    return frames;
}

TEST(WebSocketFrameDecoder, FramesComeOutWholeWhateverPiecesTheBytesArriveIn)
{
    // The stream includes an empty frame and a non-ASCII frame, so some cuts fall inside a
    // multi-byte character.
    std::string const stream = frame("1::") + frame(R"(5:1+::{"name":"getId"})") + frame("") + frame("2::") + frame("héllo");
    std::vector<std::string> const expected { "1::", R"(5:1+::{"name":"getId"})", "", "2::", "héllo" };

    // Every way of cutting the stream in two, then byte by byte, then whole.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        WebSocketFrameDecoder decoder;
        // A cut at 0 or at the end makes one of the two feeds empty, and an empty feed must still
        // leave the stream Open.
        EXPECT_EQ(decoder.feed(std::string_view(stream).substr(0, cut)), State::Open);
        EXPECT_EQ(decoder.feed(std::string_view(stream).substr(cut)), State::Open);
        EXPECT_EQ(framesOf(decoder), expected) << "cut at " << cut;
    }
    WebSocketFrameDecoder bytewise;
    std::vector<std::string> seen;
    for (char byte : stream) {
        bytewise.feed(std::string_view(&byte, 1));
        for (auto& text : framesOf(bytewise))
            seen.push_back(text);
    }
    EXPECT_EQ(seen, expected);
}

TEST(WebSocketFrameDecoder, AFrameWaitsForItsEnd)
{
    WebSocketFrameDecoder decoder;
    // The frame's start and part of its text arrive, but not its 0xFF end.
    decoder.feed(std::string("\x00", 1) + "2:");
    EXPECT_FALSE(decoder.hasFrame());
    decoder.feed(":\xFF");
    EXPECT_EQ(framesOf(decoder), std::vector<std::string> { "2::" });
}

TEST(WebSocketFrameDecoder, BrokenFramingEndsTheStream)
{
    struct Case {
        std::string name;
        std::string bytes;
        State state;
    };
    // Each case breaks the framing in a different way, except the last: 0xFF followed by 0x00
    // after a frame ends the stream as Closed rather than Broken.
    Case const cases[] = {
        { "text outside a frame", "2::", State::Broken },
        { "a length-prefixed frame", std::string("\xFF\x05hello", 7), State::Broken },
        { "a frame that is not UTF-8", std::string("\x00\xC3\x28\xFF", 4), State::Broken },
        { "a stray byte between frames", frame("1::") + "x" + frame("2::"), State::Broken },
        { "the closing frame", frame("1::") + std::string("\xFF\x00", 2), State::Closed },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        WebSocketFrameDecoder decoder;
        EXPECT_EQ(decoder.feed(c.bytes), c.state);
        // Nothing is taken after the end.
        EXPECT_EQ(decoder.feed(frame("2::")), c.state);
        for (auto const& text : framesOf(decoder))
            EXPECT_NE(text, "2::");
    }
}

TEST(WebSocketFrameDecoder, AFrameOverTheLimitBreaksTheStreamWithoutGrowing)
{
    // The decoder is given a frame limit of 16 bytes.
    WebSocketFrameDecoder decoder(16);
    // A frame of exactly 16 bytes is within the limit.
    EXPECT_EQ(decoder.feed(frame(std::string(16, 'a'))), State::Open);
    // The 17th byte of an unfinished frame breaks the stream at once, without waiting for the
    // frame's end.
    EXPECT_EQ(decoder.feed(std::string("\x00", 1) + std::string(17, 'b')), State::Broken);
    EXPECT_NE(decoder.problem().find("larger"), std::string::npos);
    // The frame decoded before the break can still be taken.
    EXPECT_EQ(framesOf(decoder), std::vector<std::string> { std::string(16, 'a') });
}

}

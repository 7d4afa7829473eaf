// The push channel's byte stream after the upgrade: hixie-75 frames cut into
// whatever pieces the network gives, each frame read as a Socket.IO packet
// and turned into what the connection does with it.
#include "fuzz/FuzzHandset.h"

#include "platform/socketio/SocketIOFrameAction.h"
#include "platform/socketio/WebSocketFrameDecoder.h"

#include <string>
#include <vector>

using fuzzing::require;
using platform::WebSocketFrameDecoder;

namespace {

struct Outcome {
    std::vector<std::string> frames;
    WebSocketFrameDecoder::State state;
};

// Feeds the stream in pieces whose lengths come from `cuts`, one byte each.
Outcome decode(std::string_view stream, std::string_view cuts)
{
    WebSocketFrameDecoder decoder(4096);
    Outcome outcome;
    std::size_t cut = 0;
    while (!stream.empty()) {
        std::size_t length = cuts.empty() ? stream.size() : 1 + static_cast<unsigned char>(cuts[cut++ % cuts.size()]) % 64;
        length = std::min(length, stream.size());
        decoder.feed(stream.substr(0, length));
        stream.remove_prefix(length);
        while (decoder.hasFrame())
            outcome.frames.push_back(decoder.takeFrame());
    }
    outcome.state = decoder.state();
    return outcome;
}

void act(std::string const& frame)
{
    using Kind = platform::SocketIOFrameAction::Kind;
    auto const action = platform::actionForSocketIOFrame(frame);
    if (action.kind != Kind::DeliverEvent)
        return;
    auto const& packet = action.packet;
    require(packet.type == platform::SocketIOPacket::Type::Event, "an event action for a packet of another type");
    require(packet.args.is_array(), "event arguments that are not a list");
    require(packet.endpoint.empty(), "an event for another endpoint delivered");
    require(packet.raw.size() <= platform::kMaximumSocketIOPacketBytes, "a packet over the limit delivered");
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    fuzzing::InputReader input(data, size);
    auto const cuts = input.field();
    auto const stream = input.rest();

    auto const whole = decode(stream, {});
    auto const pieces = decode(stream, cuts);
    // What the stream says cannot depend on how the network cut it.
    require(whole.frames == pieces.frames, "frames that depend on how the bytes were cut");
    require(whole.state == pieces.state, "a state that depends on how the bytes were cut");

    for (auto const& frame : whole.frames)
        act(frame);
    // A frame on its own, too: the packet reader sees any text that way.
    act(std::string(stream));
    return 0;
}

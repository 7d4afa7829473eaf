/*
 * Maps one received frame to one step for the connection: unreadable text is dropped, any packet
 * with an endpoint is ignored whatever its type, and the rest are chosen by packet type.
 */
#include "SocketIOFrameAction.h"

namespace platform {

SocketIOFrameAction actionForSocketIOFrame(std::string_view frame)
{
    using Kind = SocketIOFrameAction::Kind;
    auto packet = parseSocketIOPacket(frame);
    if (!packet)
        return { Kind::Drop, {} };
    if (!packet->endpoint.empty())
        return { Kind::Ignore, {} };
    switch (packet->type) {
    case SocketIOPacket::Type::Heartbeat:
        return { Kind::AnswerHeartbeat, {} };
    case SocketIOPacket::Type::Connect:
        return { Kind::Connect, {} };
    case SocketIOPacket::Type::Disconnect:
        return { Kind::Close, {} };
    case SocketIOPacket::Type::Event:
        return { Kind::DeliverEvent, std::move(*packet) };
    // Messages, JSON messages, acknowledgements, errors and noops are all ignored.
    default:
        return { Kind::Ignore, {} };
    }
}

}

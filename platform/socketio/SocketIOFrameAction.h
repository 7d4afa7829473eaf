#pragma once

#include "SocketIOPacket.h"

#include <string_view>

namespace platform {

// What a connection does with one frame the server sent, decided apart from
// the socket so that any text can be tried against it.
struct SocketIOFrameAction {
    enum class Kind {
        Drop, // no packet we can read; logged and forgotten
        Ignore, // a packet for another endpoint or of no interest
        AnswerHeartbeat, // answer with a heartbeat of our own
        Connect, // the server's connect packet
        Close, // the server ends the channel
        DeliverEvent, // hand `packet` to the delegate
    };

    Kind kind { Kind::Ignore };
    // The event, for DeliverEvent.
    SocketIOPacket packet;
};

SocketIOFrameAction actionForSocketIOFrame(std::string_view frame);

}

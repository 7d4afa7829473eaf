#pragma once

#include "platform/foundation/Json.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// One packet of Socket.IO protocol revision 1, "type:id[+]:endpoint[:data]".
struct SocketIOPacket {
    enum class Type { Disconnect = 0,
        Connect,
        Heartbeat,
        Message,
        JsonMessage,
        Event,
        Ack,
        Error,
        Noop };

    Type type { Type::Noop };
    // The packet id, decimal digits, empty when the sender wants no answer.
    std::string id;
    // "+": the sender wants its acknowledgement to carry data.
    bool wantsDataAck { false };
    std::string endpoint;
    // The text after the third colon, as received.
    std::string data;

    // Events: the name and the argument list (an empty list when the sender
    // left it out, as socket.io does for an event without arguments).
    std::string name;
    Json args = Json::array();

    // Acknowledgements: the id acknowledged and, after "+", the argument list.
    std::string ackId;
    bool ackHasData { false };

    // The packet as it came, for logs.
    std::string raw;
};

// Packets larger than this are dropped unread.
inline constexpr std::size_t kMaximumSocketIOPacketBytes = 1024 * 1024;

// Absent for a packet that does not follow the grammar, an unknown type, an
// event without a text name or with arguments that are not a list, an
// acknowledgement that names no id, and anything larger than the limit.
std::optional<SocketIOPacket> parseSocketIOPacket(std::string_view text);

// "5:::{"name":...,"args":[data]}"; no id, so no acknowledgement is asked.
std::string encodeSocketIOEvent(std::string_view name, Json const& data);
// "6:::<id>+<arguments>"; `arguments` is sent as a list (a single value is
// wrapped in one).
std::string encodeSocketIOAck(std::string_view packetID, Json const& arguments);
std::string encodeSocketIOHeartbeat();
std::string encodeSocketIODisconnect();

}

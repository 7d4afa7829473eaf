#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// What the push host says before the WebSocket opens, read from the raw
// bytes of its answers. Every reader is absent for input it cannot read
// whole, so a garbled or hostile answer only ends the attempt.

struct SocketIOHttpAnswer {
    int status { 0 };
    std::string headers; // lower case
    std::string body;
};

// The status and the head of an answer; absent when it is no HTTP answer.
std::optional<SocketIOHttpAnswer> readSocketIOHttpHead(std::string_view head);
// A whole answer: head, blank line and body, the body unchunked when the
// head says it is chunked.
std::optional<SocketIOHttpAnswer> readSocketIOHttpAnswer(std::string const& bytes);
// A chunked body put back together; absent when a chunk is cut short or a
// size is missing or longer than eight hex digits.
std::optional<std::string> decodeChunkedBody(std::string_view body);

struct SocketIOHandshake {
    std::string sessionID;
    double heartbeatTimeout { 0 };
    double closeTimeout { 0 };
};

// "sid:heartbeat:close:transports"; the session id goes into a path, so it
// may hold only letters, digits, "-" and "_", and the transports must offer
// websocket.
std::optional<SocketIOHandshake> readSocketIOHandshake(std::string const& body);

}

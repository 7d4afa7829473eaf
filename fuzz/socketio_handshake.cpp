// The push host's answers before the WebSocket opens: the handshake answer
// (head, maybe chunked body, "sid:heartbeat:close:transports") and the
// upgrade answer, read as the connection's thread reads them.
#include "fuzz/FuzzHandset.h"

#include "platform/socketio/SocketIOHandshake.h"

#include <algorithm>
#include <cctype>
#include <string>

using fuzzing::require;

namespace {

// The session id goes into the upgrade's path: nothing that could end the
// path or the request line may pass.
bool isPathSafe(std::string const& id)
{
    return !id.empty() && std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; });
}

void readHandshakeAnswer(std::string const& bytes)
{
    auto const answer = platform::readSocketIOHttpAnswer(bytes);
    if (!answer || answer->status != 200)
        return;
    auto const handshake = platform::readSocketIOHandshake(answer->body);
    if (!handshake)
        return;
    require(isPathSafe(handshake->sessionID), "a session id that is unsafe in a path");
    require(handshake->heartbeatTimeout >= 0 && handshake->closeTimeout >= 0, "a negative time-out");
}

void readUpgradeAnswer(std::string const& bytes)
{
    auto const headEnd = bytes.find("\r\n\r\n");
    if (headEnd == std::string::npos)
        return;
    auto const head = platform::readSocketIOHttpHead(std::string_view(bytes).substr(0, headEnd));
    if (head)
        require(head->status >= 0 && head->status <= 999, "a status of more than three digits");
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string const bytes(reinterpret_cast<char const*>(data), size);
    readHandshakeAnswer(bytes);
    readUpgradeAnswer(bytes);
    platform::readSocketIOHandshake(bytes);
    platform::decodeChunkedBody(bytes);
    return 0;
}

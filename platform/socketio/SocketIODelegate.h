#pragma once

#include <string>

namespace platform {

class SocketIO;
// A packet carries JSON; who reads one includes SocketIOPacket.h.
struct SocketIOPacket;

// What a Socket.IO client tells its owner, always on the main loop.
class SocketIODelegate {
public:
    virtual ~SocketIODelegate() = default;
    virtual void socketIODidConnect(SocketIO&) { }
    // The connection ended or could not be made; `reason` says why, in
    // words for the log (never a packet's content).
    virtual void socketIODidDisconnect(SocketIO&, std::string const& /*reason*/) { }
    // An event packet: its name, argument list, id and raw text.
    virtual void socketIODidReceiveEvent(SocketIO&, SocketIOPacket const&) { }
};

}

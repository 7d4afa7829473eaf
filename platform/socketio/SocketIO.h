#pragma once

#include "SocketIODelegate.h"
#include "SocketIOPacket.h"

#include "platform/foundation/Json.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// A client of Socket.IO protocol revision 1 over WebSocket in its early form
// (hixie-75), as a socket.io 0.9 server speaks it: the handshake GET
// "/socket.io/1/" answers "sid:heartbeat:close:transports", then a WebSocket
// opens at "/socket.io/1/websocket/<sid>" and carries one packet per frame.
//
// Threads: the network work (resolving, connecting, TLS, reading, writing,
// answering heartbeats) runs on a thread of the connection's own with a
// socket that never blocks; everything the delegate hears is posted to the
// main loop. The client itself is used from the main loop only.
//
// The connection counts as connected once the server's connect packet
// ("1::") has arrived. A server silent for longer than the heartbeat time-out
// of its handshake is taken to be gone. Frames or packets that cannot be
// read are dropped when they are single packets and close the connection
// when the framing itself is broken; neither ever reaches the delegate.
class SocketIO : public std::enable_shared_from_this<SocketIO> {
public:
    struct Options {
        // An https handshake and a TLS WebSocket, with the server's
        // certificate and name verified.
        bool secure { false };
        // Trusted authorities in PEM for TLS; empty uses the system's.
        std::string certificateAuthorityFile;
        // Seconds for the handshake, the upgrade and the connect packet.
        double connectTimeout { 10 };
    };

    static std::shared_ptr<SocketIO> create(std::weak_ptr<SocketIODelegate> delegate);
    explicit SocketIO(std::weak_ptr<SocketIODelegate> delegate);
    // Disconnects without telling the delegate.
    ~SocketIO();
    SocketIO(SocketIO const&) = delete;
    SocketIO& operator=(SocketIO const&) = delete;

    void setDelegate(std::weak_ptr<SocketIODelegate> delegate) { m_delegate = std::move(delegate); }

    // Starts connecting unless a connection is already being made or open.
    void connectToHost(std::string const& host, int port);
    void connectToHost(std::string const& host, int port, Options const& options);
    bool isConnected() const { return m_state == State::Connected; }
    bool isConnecting() const { return m_state == State::Connecting; }

    // Sends the disconnect packet and closes. A connection that was open is
    // reported to the delegate as disconnected before this returns; after
    // that the delegate hears nothing more from this connection.
    void disconnect();

    // Both send only while connected and answer whether the packet was queued.
    bool sendEvent(std::string const& name, Json const& data);
    bool sendAcknowledgement(std::string const& packetID, Json const& arguments);
    // Any packet text; for tests of the server side.
    bool sendPacket(std::string const& text);

    // How many connections this client has opened so far.
    int connectionsOpened() const { return m_connectionsOpened; }

private:
    class Connection;
    enum class State { Disconnected,
        Connecting,
        Connected };

    // Main-loop side of what the connection's thread reports.
    // Each connection has a serial number, so that what an ended connection
    // posted late never passes for news of the current one.
    bool isCurrent(std::uint64_t serial) const;
    void connectionDidConnect(std::uint64_t serial);
    void connectionDidEnd(std::uint64_t serial, std::string const& reason);
    void connectionDidReceiveEvent(std::uint64_t serial, SocketIOPacket const& packet);
    // Stops and joins the connection's thread.
    void closeConnection();

    std::weak_ptr<SocketIODelegate> m_delegate;
    std::unique_ptr<Connection> m_connection;
    State m_state { State::Disconnected };
    int m_connectionsOpened { 0 };
    std::uint64_t m_nextSerial { 1 };
};

}

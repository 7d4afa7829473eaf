#pragma once

#include "platform/socketio/SocketIO.h"

#include <functional>
#include <memory>
#include <string>

enum class TransferStatus : int;

// The handset's push channel to the service's desktop web site: it
// identifies the handset by its session token, takes the themes that the web
// site pushes, and reports how their transfers go.
class SocketClient final : public platform::SocketIODelegate {
public:
    static SocketClient& sharedInstance();
    // Test-only: disconnects the client (joining its network thread) and
    // makes the next sharedInstance() a new one.
    static void resetForTesting();

    SocketClient();
    ~SocketClient() override;

    // Connects to the push host unless already connected.
    void connect();
    void disconnect();
    bool isConnected() const;

    // Reports go out only while connected; a report made meanwhile is lost.
    void transfer(std::string const& themeID, TransferStatus status, float progress);
    void cancelTransfer(std::string const& themeID);

    // Where a pushed theme goes: the transfer queue, unless a test watches.
    using TransferHandler = std::function<void(std::string const& themeID, std::string const& title, std::string const& thumbnail, bool apply)>;
    void setTransferHandlerForTesting(TransferHandler handler) { m_transferHandler = std::move(handler); }

    platform::SocketIO& socketIO() { return *m_socketIO; }

    // "%f": six decimals and a full stop whatever the locale.
    static std::string progressText(double progress);
    // The identification signature: MD5 of the push prefix and the token.
    static std::string identificationSignature(std::string const& token);

    void socketIODidConnect(platform::SocketIO&) override;
    void socketIODidDisconnect(platform::SocketIO&, std::string const& reason) override;
    void socketIODidReceiveEvent(platform::SocketIO&, platform::SocketIOPacket const& packet) override;

private:
    static std::shared_ptr<SocketClient>& instance();
    void answerGetId(platform::SocketIOPacket const& packet);
    void beginTransfer(platform::SocketIOPacket const& packet);

    std::shared_ptr<platform::SocketIO> m_socketIO;
    TransferHandler m_transferHandler;
};

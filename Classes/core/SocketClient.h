#pragma once

#include "TransferEvents.h"

#include "platform/foundation/RunLoop.h"
#include "platform/socketio/SocketIODelegate.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// The handset's push channel to the service's desktop web site: it
// identifies the handset by its session token, takes the themes that the web
// site pushes, and reports how their transfers go.
//
// Once asked to connect, the channel comes back by itself after any drop or
// failed attempt (a host restarting, a frame it cannot read), waiting 1 s,
// then twice as long each time up to a minute, with some jitter so that
// handsets do not return in step; it stops trying on disconnect(), when the
// session ends, or while the application is not active. The wait starts
// again from 1 s only once a connection has stayed up for a while: a host
// that drops every connection at once is dialled at the longest wait.
//
// It hears the transfer queue's steps through TransferEvents and hands the
// pushed themes to the handler the app sets, so it needs no queue of its own.
class SocketClient final
    : public platform::SocketIODelegate,
      public TransferEventListener,
      public std::enable_shared_from_this<SocketClient> {
public:
    static SocketClient& sharedInstance();
    // Test-only: disconnects the client (joining its network thread) and
    // makes the next sharedInstance() a new one.
    static void resetForTesting();
    // Closes the shared client's channel and joins its thread; the next
    // use makes a new client. At the program's end and between tests.
    static void endShared();

    SocketClient();
    ~SocketClient() override;

    // Connects to the push host unless already connected.
    void connect();
    void disconnect();
    bool isConnected() const;

    // Retries wait only while the application is active.
    void setApplicationActive(bool active);
    static constexpr double kFirstRetryDelay = 1;
    static constexpr double kLongestRetryDelay = 60;
    // How long a connection stays up before the wait starts again from the
    // first.
    static constexpr double kConnectionKeptLongEnough = 30;
    // The delay before the next retry, jitter included, while one waits.
    std::optional<double> pendingRetryDelay() const;

    // Reports go out only while connected; a report made meanwhile is lost.
    void transfer(std::string const& themeID, TransferStatus status, float progress);
    void cancelTransfer(std::string const& themeID);

    // Where a pushed theme goes: the handler the app sets at launch (the
    // transfer queue), for every client; a test may watch one client instead.
    using TransferHandler = std::function<void(std::string const& themeID, std::string const& title, std::string const& thumbnail, bool apply)>;
    static void setPushedThemeHandler(TransferHandler handler);
    void setTransferHandlerForTesting(TransferHandler handler) { m_transferHandler = std::move(handler); }

    platform::SocketIO& socketIO() { return *m_socketIO; }

    // "%f": six decimals and a full stop whatever the locale.
    static std::string progressText(double progress);
    // The identification signature: MD5 of the push prefix and the token.
    static std::string identificationSignature(std::string const& token);

    void socketIODidConnect(platform::SocketIO&) override;
    void socketIODidDisconnect(platform::SocketIO&, std::string const& reason) override;
    void socketIODidReceiveEvent(platform::SocketIO&, platform::SocketIOPacket const& packet) override;

    // The transfer queue's steps, reported to the desktop web site.
    void transferStatusChanged(std::string const& themeID, TransferStatus status, double progress) override;
    void transferCancelled(std::string const& themeID) override { cancelTransfer(themeID); }

private:
    static std::shared_ptr<SocketClient>& instance();
    static TransferHandler& pushedThemeHandler();
    void answerGetId(platform::SocketIOPacket const& packet);
    void beginTransfer(platform::SocketIOPacket const& packet);
    void openConnection();
    void scheduleRetry();
    void cancelRetry();

    std::shared_ptr<platform::SocketIO> m_socketIO;
    TransferHandler m_transferHandler;
    bool m_wanted { false };
    bool m_applicationActive { true };
    double m_nextRetryDelay { kFirstRetryDelay };
    platform::TimerHandle m_retryTimer { 0 };
    // When the channel last came up, while it is up.
    std::optional<double> m_connectedAt;
    double m_retryWait { 0 };
};

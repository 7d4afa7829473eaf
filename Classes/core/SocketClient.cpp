/*
 * Keeps one shared push client whose SocketIO connection goes to the host in Settings.
 * sharedInstance() creates it, makes it the connection's delegate and a TransferEvents listener,
 * and endShared() undoes that. Incoming events either answer the host's request for the handset's
 * identity or hand a pushed theme to a handler. The transfer queue's steps go back out only while
 * connected. connect() and disconnect() set whether the channel is wanted, and every drop asks
 * scheduleRetry() for a delayed reconnect on the main run loop.
 */
#include "SocketClient.h"

#include "DataSource.h"
#include "ThemeFolders.h"

#include "platform/foundation/Crypto.h"
#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/DisplayText.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/SharedSlot.h"
#include "platform/foundation/Text.h"
#include "platform/socketio/SocketIO.h"

namespace {

// Incoming event names; socketIODidReceiveEvent compares packets against them.
constexpr char const* kGetId = "getId";
constexpr char const* kBeginTransfer = "toDevice beginTransfer";
// Outgoing event names for the transfer reports.
constexpr char const* kTransferStatus = "fromDevice transferStatus";
constexpr char const* kCancelTransfer = "fromDevice cancelTransfer";

}

std::shared_ptr<SocketClient>& SocketClient::instance()
{
    return platform::SharedSlot<SocketClient>::held();
}

SocketClient& SocketClient::sharedInstance()
{
    auto& client = instance();
    // The delegate and listener take the shared pointer, which exists only once make_shared has
    // returned, so they are set here rather than in the constructor.
    if (!client) {
        client = std::make_shared<SocketClient>();
        // Its connection's thread stops with it: between tests, and at the
        // program's end before static objects go.
        platform::registerWorkers("SocketClient", &SocketClient::endShared, &SocketClient::endShared);
        client->m_socketIO->setDelegate(client);
        TransferEvents::addListener(client);
    }
    return *client;
}

SocketClient::TransferHandler& SocketClient::pushedThemeHandler()
{
    static TransferHandler handler;
    // Registered on the first call only; a State reset clears the handler between tests.
    [[maybe_unused]] static bool const entered = (platform::registerReset(platform::ResetStage::State, "SocketClient pushed-theme handler", [] { pushedThemeHandler() = nullptr; }), true);
    return handler;
}

void SocketClient::setPushedThemeHandler(TransferHandler handler)
{
    pushedThemeHandler() = std::move(handler);
}

void SocketClient::resetForTesting()
{
    endShared();
}

void SocketClient::endShared()
{
    auto& client = instance();
    // The delegate is cleared before the client is released, so the connection stops calling back
    // into it.
    if (client)
        client->m_socketIO->setDelegate({});
    client.reset();
}

SocketClient::SocketClient()
    : m_socketIO(platform::SocketIO::create({}))
{
}

SocketClient::~SocketClient()
{
    // Cancelling first keeps a waiting retry from reopening the connection that is being closed.
    cancelRetry();
    m_socketIO->disconnect();
}

void SocketClient::connect()
{
    // Set before the connected check, so a later drop of an existing connection is still retried.
    m_wanted = true;
    cancelRetry();
    if (m_socketIO->isConnected())
        return;
    openConnection();
}

void SocketClient::openConnection()
{
    auto const& settings = platform::Settings::shared();
    // With no host, nothing is opened and no retry is scheduled; connect() then leaves the channel
    // closed.
    if (settings.pushHost.empty()) {
        platform::logLine("No push host is set; the push channel stays closed");
        return;
    }
    platform::SocketIO::Options options;
    options.secure = settings.pushSecure;
    // A private authority for a push host of our own; the system's otherwise.
    if (!settings.text("push_ca_file").empty())
        options.certificateAuthorityFile = settings.path("push_ca_file").string();
    m_socketIO->connectToHost(settings.pushHost, settings.pushPort, options);
}

void SocketClient::disconnect()
{
    m_wanted = false;
    cancelRetry();
    // The next connect() starts its backoff from the first delay again.
    m_nextRetryDelay = kFirstRetryDelay;
    m_socketIO->disconnect();
}

void SocketClient::setApplicationActive(bool active)
{
    m_applicationActive = active;
    // Going inactive drops a waiting retry. Becoming active again only sets the flag and does not
    // reconnect.
    if (!active)
        cancelRetry();
}

std::optional<double> SocketClient::pendingRetryDelay() const
{
    // The timer must still be scheduled: m_retryWait keeps its value after the timer has fired.
    if (!m_retryTimer || !platform::RunLoop::main().isScheduled(m_retryTimer))
        return std::nullopt;
    return m_retryWait;
}

void SocketClient::scheduleRetry()
{
    // A retry needs all three: wanted, active and signed in.
    if (!m_wanted || !m_applicationActive || !DataSource::sharedDataSource().isLoggedIn())
        return;
    cancelRetry();
    // Between half and all of the current delay, so that many handsets
    // dropped by one restart of the host do not all return at once.
    double const jitter = (platform::RandomSource::shared().next32() % 1001) / 1000.0;
    m_retryWait = m_nextRetryDelay * (0.5 + 0.5 * jitter);
    m_nextRetryDelay = std::min(m_nextRetryDelay * 2, kLongestRetryDelay);
    m_retryTimer = platform::RunLoop::main().after(m_retryWait, weak_from_this(), [this] {
        // The handle is cleared so pendingRetryDelay() reports none. The conditions are checked
        // again because they may have changed during the wait.
        m_retryTimer = 0;
        if (!m_wanted || !m_applicationActive || !DataSource::sharedDataSource().isLoggedIn())
            return;
        if (!m_socketIO->isConnected() && !m_socketIO->isConnecting())
            openConnection();
    });
}

void SocketClient::cancelRetry()
{
    if (m_retryTimer)
        platform::RunLoop::main().cancel(m_retryTimer);
    // 0 stands for no timer, which the checks above rely on.
    m_retryTimer = 0;
}

bool SocketClient::isConnected() const { return m_socketIO->isConnected(); }

// 0.5 gives "0.500000".
std::string SocketClient::progressText(double progress) { return platform::sixDecimalText(progress); }

std::string SocketClient::identificationSignature(std::string const& token)
{
    return platform::MD5Encode(platform::Settings::shared().pushPrefix + token);
}

void SocketClient::transfer(std::string const& themeID, TransferStatus status, float progress)
{
    // A report made while disconnected is lost, not queued.
    if (!m_socketIO->isConnected())
        return;
    platform::Json data = platform::Json::object();
    data["theme"] = themeID;
    // The status goes out as its enum's integer, written as text.
    data["status"] = std::to_string(static_cast<int>(status));
    data["progress"] = progressText(progress);
    m_socketIO->sendEvent(kTransferStatus, data);
}

void SocketClient::transferStatusChanged(std::string const& themeID, TransferStatus status, double progress)
{
    // The site has always been sent single precision, six decimals of it.
    transfer(themeID, status, static_cast<float>(progress));
}

void SocketClient::cancelTransfer(std::string const& themeID)
{
    if (!m_socketIO->isConnected())
        return;
    platform::Json data = platform::Json::object();
    data["theme"] = themeID;
    m_socketIO->sendEvent(kCancelTransfer, data);
}

void SocketClient::socketIODidConnect(platform::SocketIO&)
{
    platform::logLine("Connected");
    // How long it stayed up is looked at when it drops, not by a timer: a
    // still app with its push channel open sleeps.
    m_connectedAt = platform::RunLoop::main().now();
}

void SocketClient::socketIODidDisconnect(platform::SocketIO&, std::string const&)
{
    platform::logLine("Did disconnect");
    // Connected at 100 and dropped at 140: 40 ≥ 30, so the delay returns to 1. Dropped at 110, it
    // keeps growing. A failed attempt never set m_connectedAt, so it keeps growing too.
    if (m_connectedAt && platform::RunLoop::main().now() - *m_connectedAt >= kConnectionKeptLongEnough)
        m_nextRetryDelay = kFirstRetryDelay;
    m_connectedAt.reset();
    // After disconnect() this does nothing, since m_wanted is false.
    scheduleRetry();
}

void SocketClient::socketIODidReceiveEvent(platform::SocketIO&, platform::SocketIOPacket const& packet)
{
    if (packet.name == kGetId)
        answerGetId(packet);
    else if (packet.name == kBeginTransfer)
        beginTransfer(packet);
    // Every packet is logged, including names that match neither event.
    platform::logLine("Packet: " + packet.name + ", ", packet.data);
}

void SocketClient::answerGetId(platform::SocketIOPacket const& packet)
{
    // Without an acknowledgement id there is nothing to answer.
    if (packet.id.empty()) {
        platform::logLine("Dropped a \"getId\" that asks for no answer");
        return;
    }
    // Signed out, the token is empty and the signature covers the push prefix alone.
    std::string const token = DataSource::sharedDataSource().successToken().value_or("");
    platform::Json identity = platform::Json::object();
    identity["device"] = "1";
    identity["token"] = token;
    identity["sig"] = identificationSignature(token);
    m_socketIO->sendAcknowledgement(packet.id, platform::Json::array({ identity }));
}

void SocketClient::beginTransfer(platform::SocketIOPacket const& packet)
{
    // Each missing or malformed level drops the push with its own log line before any handler is
    // reached.
    if (packet.args.empty() || !packet.args[0].is_object()) {
        platform::logLine("Dropped a pushed theme: its data is not an object");
        return;
    }
    auto const& data = packet.args[0];
    auto const* theme = platform::jsonMember(data, "theme");
    if (!theme || !theme->is_object()) {
        platform::logLine("Dropped a pushed theme: it names no theme");
        return;
    }
    auto const themeID = platform::jsonText(*theme, "id");
    if (!themeID || !ThemeFolders::isAcceptableThemeID(*themeID)) {
        platform::logLine("Dropped a pushed theme: its id is missing or not one the queue takes");
        return;
    }
    // Cut on arrival: the title goes on to the Transfers list, a folder's
    // name and alerts, and a push of a 100 KB title must not make each of
    // them carry it.
    std::string const title = platform::shownText(platform::jsonTextOr(*theme, "title"), platform::kLongestLine);
    std::string const thumbnail = platform::jsonTextOr(*theme, "thumb");
    // The web site may send the flag as a number as well as text.
    bool const apply = platform::jsonText(data, "apply") == "1";
    // A handler set on this client for a test takes precedence over the shared one.
    auto const& handler = m_transferHandler ? m_transferHandler : pushedThemeHandler();
    if (!handler) {
        platform::logLine("Dropped a pushed theme: nothing takes pushed themes");
        return;
    }
    handler(*themeID, title, thumbnail, apply);
}

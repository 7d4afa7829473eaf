/*
 * Implements the shared DataSource's session, sending and sign-in paths. Every sign-in, whether
 * from the stored token, a name and password, or a user id and token, goes through sendLogin,
 * which marks a sign-in as under way and tags the request Route::Login. Every request goes out
 * through m_client and comes back to requestFinished or requestFailed through weak references, so
 * answers that arrive after the source is gone are dropped. Sign-out sends the logout, clears the
 * session, shows the sign-in screen and schedules the tabs' start-over a second later.
 */
#include "DataSource.h"
#include "InstalledThemeRegistry.h"

#include "Prompts.h"
#include "SignOutHook.h"
#include "SocketClient.h"

#include "platform/foundation/Crypto.h"
#include "platform/foundation/DeviceFacts.h"
#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/SharedSlot.h"
#include "platform/net/HttpRequest.h"

using platform::HttpRequest;
using platform::Json;
using Route = DataSourceRequestTag::Route;

namespace {

// Each tab back to its first screen, which forgets the last account's lists.
void startTabsOver()
{
    if (auto prompts = Prompts::current())
        prompts->resetTabs();
}

platform::Settings const& settings()
{
    return platform::Settings::shared();
}

}

DataSource& DataSource::sharedDataSource()
{
    return *sharedPointer();
}

std::shared_ptr<DataSource> DataSource::sharedPointer()
{
    return platform::SharedSlot<DataSource>::instance();
}

void DataSource::resetForTesting()
{
    platform::SharedSlot<DataSource>::reset();
}

// Screen scale above 1.0 counts as retina, so 2.0 gives true and 1.0 false.
DataSource::DataSource()
    : m_installedThemes(std::make_unique<InstalledThemeRegistry>())
    , m_isRetinaScreen(settings().screenScale > 1.0)
{
    auto& log = platform::DeviceLog::shared();
    // Each of the four settings secrets is registered with the device log as soon as the source
    // exists.
    for (auto const* secret : { &settings().clientKey, &settings().signingSecret, &settings().verifySalt1, &settings().verifySalt2 })
        log.registerSecret(*secret);
}

DataSource::~DataSource() = default;

std::string DataSource::MD5Encode(std::string_view text)
{
    return platform::MD5Encode(text);
}

// --- Stored session ---

void DataSource::loginFromSender(std::shared_ptr<DataSourceDelegate> const& sender)
{
    // Every screen that asks while a sign-in is out hears of it the same way;
    // a second sign-in would only race the first.
    if (m_session.token() || m_session.isSigningIn())
        return;
    // restoreStored answers only when the stored copy verifies, and it loads the user id into the
    // session first, so userID() is filled in for the token sign-in.
    if (auto token = m_session.restoreStored()) {
        loginWithUser(m_session.userID(), *token);
        return;
    }
    askForSignIn(sender, SignInReason::RequestWhileSignedOut);
}

void DataSource::resumeStoredSession()
{
    // A stored session is needed, so this path never falls through to the sign-in screen.
    if (m_session.token() || m_session.isSigningIn() || !hasStoredSession())
        return;
    if (auto token = m_session.restoreStored())
        loginWithUser(m_session.userID(), *token);
}

void DataSource::signOut()
{
    // The logout is sent before the session is cleared, and its answer is ignored.
    sendRequest({ { "action", "logout" } }, { .route = Route::Ignore });
    SignOutHook::run();
    SocketClient::sharedInstance().disconnect();
    m_session.clear();

    askForSignIn(nullptr, SignInReason::SignedOut);
    // A later sign-out waits a whole second of its own.
    auto& loop = platform::RunLoop::main();
    // Cancelling first leaves only the latest sign-out's timer pending.
    loop.cancel(m_tabsStartOver);
    m_tabsStartOver = loop.after(1.0, weak_from_this(), startTabsOver);
}

// A person quick enough signs in again within that second: the last
// account's screens go before anyone hears of the new sign-in, not under the
// lists it has just brought.
void DataSource::startTabsOverIfDue()
{
    auto& loop = platform::RunLoop::main();
    // Runs only while a sign-out's timer still waits; cancelling it keeps the start-over from
    // running twice.
    if (!loop.isScheduled(m_tabsStartOver))
        return;
    loop.cancel(m_tabsStartOver);
    startTabsOver();
}

void DataSource::signOutLater()
{
    // If the source is gone within the second, the callback finds nothing to lock and does
    // nothing.
    std::weak_ptr<DataSource> weakSelf = weak_from_this();
    platform::RunLoop::main().after(1.0, weakSelf, [weakSelf] {
        if (auto self = weakSelf.lock())
            self->signOut();
    });
}

void DataSource::askForSignIn(std::shared_ptr<DataSourceDelegate> const& caller, SignInReason reason)
{
    // Marked even when there is no screen to show, so hasAskedForSignIn becomes true either way.
    m_askedForSignIn = true;
    auto prompts = Prompts::current();
    if (!prompts) {
        platform::logLine("No sign-in screen to show");
        return;
    }
    prompts->showSignIn(caller, reason);
}

// --- Sending ---

void DataSource::sendRequest(Pairs const& pairs, DataSourceRequestTag tag)
{
    routeAndStart(m_client.request(pairs), std::move(tag));
}

void DataSource::routeAndStart(std::shared_ptr<HttpRequest> const& request, DataSourceRequestTag tag)
{
    // The tag rides in the request's context, where requestTag reads it back when the router
    // handles the answer.
    request->context().setPayload(std::move(tag));
    std::weak_ptr<DataSource> weakSelf = weak_from_this();
    m_client.start(
        request,
        [weakSelf](std::shared_ptr<HttpRequest> const& finished) {
            if (auto self = weakSelf.lock())
                self->requestFinished(finished);
        },
        [weakSelf](std::shared_ptr<HttpRequest> const& failed) {
            if (auto self = weakSelf.lock())
                self->requestFailed(failed);
        });
}

DataSourceRequestTag const* DataSource::requestTag(HttpRequest const& request)
{
    return request.context().payload<DataSourceRequestTag>();
}

// --- Account requests ---

bool DataSource::loginWithUsername(std::string const& name, std::string const& password)
{
    return loginWithUsername(name, password, std::nullopt);
}

DataSource::Pairs DataSource::deviceLoginPairs()
{
    auto const& facts = platform::DeviceFacts::current();
    return {
        { "action", "login" },
        { "dev_identifier", DataSource::deviceUniqueIdentifier() },
        { "dev_model", DataSource::deviceModel() },
        { "dev_name", facts.name },
        { "dev_version", facts.osVersion },
        { "dev_modified", "1" },
    };
}

// Refuses only while a token is held; a sign-in already under way is not checked. The login is
// sent with tokenLogin false even when a token replaces the password, and whichever credential is
// sent is registered with the log first.
bool DataSource::loginWithUsername(std::string const& name, std::string const& password, std::optional<std::string> const& token)
{
    if (m_session.token())
        return false;
    auto pairs = deviceLoginPairs();
    pairs.emplace_back("u", name);
    if (token) {
        platform::DeviceLog::shared().registerSecret(*token);
        pairs.emplace_back("t", *token);
    } else {
        platform::DeviceLog::shared().registerPassword(password);
        pairs.emplace_back("p", password);
    }
    sendLogin(pairs, false);
    return true;
}

bool DataSource::loginWithUser(std::string const& userID, std::string const& token)
{
    if (m_session.token())
        return false;
    platform::DeviceLog::shared().registerSecret(token);
    auto pairs = deviceLoginPairs();
    pairs.emplace_back("u", userID);
    pairs.emplace_back("t", token);
    // Unlike the name sign-in, this path sends the user id and marks the login as a token login.
    sendLogin(pairs, true);
    return true;
}

void DataSource::sendLogin(Pairs const& pairs, bool tokenLogin)
{
    // Both flags are set before sending, so a loginFromSender call made while the answer is out
    // returns at once.
    m_askedForSignIn = true;
    m_session.setSigningIn(true);
    sendRequest(pairs, { .route = Route::Login, .tokenLogin = tokenLogin });
}

void DataSource::signUpWithUsername(std::string const& name, std::string const& password, std::string const& email)
{
    platform::DeviceLog::shared().registerPassword(password);
    // The password is kept in memory in case the sign-up's answer is lost; sendSaveIfNew carries
    // the name as the saved text.
    m_signUpPassword = password;
    sendSaveIfNew({ { "action", "register" }, { "u", name }, { "p", password }, { "email", email } }, { .route = Route::Signup, .savedText = name });
}

void DataSource::sendConnectedStatus(bool connected)
{
    // Connected goes out as "1" and disconnected as "2"; the answer is ignored.
    sendRequest({ { "action", "updateDeviceStatus" }, { "status", connected ? "1" : "2" } }, { .route = Route::Ignore });
}

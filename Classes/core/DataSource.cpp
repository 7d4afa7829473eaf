#include "DataSource.h"

#include "Prompts.h"
#include "SocketClient.h"

#include "platform/foundation/Crypto.h"
#include "platform/foundation/DeviceFacts.h"
#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SecureStore.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/SharedSlot.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/net/HttpRequest.h"
#include "platform/social/FacebookClient.h"

using platform::HttpContext;
using platform::HttpRequest;

namespace {

// The five values of the stored session, in the secure store and, in an
// earlier installation, in the user preferences.
constexpr char const* kSessionItems[] = { "token", "userID", "username", "userIcon", "verify" };

// Stands in for the user id in the nonce while nobody is signed in.
constexpr char const* kSignedOutNoncePrefix = "guest";

constexpr double kRequestTimeout = 10;
constexpr double kImageUploadTimeout = 30;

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

DataSource::DataSource()
    : m_isRetinaScreen(settings().screenScale > 1.0)
{
    auto& log = platform::DeviceLog::shared();
    for (auto const* secret : { &settings().clientKey, &settings().signingSecret, &settings().verifySalt1, &settings().verifySalt2 })
        log.registerSecret(*secret);
}

// --- Stored session ---

void DataSource::loginFromSender(std::shared_ptr<DataSourceDelegate> const& sender)
{
    // Every screen that asks while a sign-in is out hears of it the same way;
    // a second sign-in would only race the first.
    if (m_successToken || m_signingIn)
        return;
    moveSessionFromPreferences();

    auto& store = platform::SecureStore::shared();
    auto token = store.get("token");
    if (token && !token->empty()) {
        platform::DeviceLog::shared().registerSecret(*token);
        m_userID = store.get("userID").value_or("");
        m_userName = store.get("username").value_or("");
        m_userIcon = store.get("userIcon").value_or("");
        auto stored = store.get("verify").value_or("");
        platform::NotificationCenter::shared().post("QVAccount_AvatarUpdated", m_userIcon);
        if (verificationValue(*token, m_userID, m_userName) == stored) {
            loginWithUser(m_userID, *token);
            return;
        }
    }
    askForSignIn(sender, SignInReason::RequestWhileSignedOut);
}

void DataSource::moveSessionFromPreferences()
{
    auto& store = platform::SecureStore::shared();
    auto token = store.get("token");
    if (token && !token->empty())
        return;
    auto& preferences = platform::UserDefaults::standard();
    bool moved = false;
    for (auto const* name : kSessionItems) {
        auto value = preferences.string(name);
        if (!value)
            continue;
        store.set(name, *value);
        preferences.remove(name);
        moved = true;
    }
    if (moved)
        preferences.synchronize();
}

std::string DataSource::loginStoreSignature(std::string const& data, std::string const& key)
{
    return platform::hmacSha1Base64(key, data);
}

std::string DataSource::verificationValue(std::string const& token, std::string const& userID, std::string const& userName) const
{
    auto const& secret = settings().signingSecret;
    std::string key = MD5Encode(secret + "-" + settings().verifySalt1);
    std::string data = MD5Encode(token + secret + userID + userName + "-" + settings().verifySalt2);
    return loginStoreSignature(data, key);
}

void DataSource::setUserIcon(std::string icon)
{
    m_userIcon = std::move(icon);
    if (isLoggedIn())
        platform::SecureStore::shared().set("userIcon", m_userIcon);
}

void DataSource::storeSession()
{
    platform::SecureStore::shared().set("userIcon", m_userIcon);
    storeAccount();
}

void DataSource::adoptUserName(std::string const& name)
{
    m_userName = name;
    storeAccount();
}

// The token goes last, so that a session is never stored without the value
// that vouches for it.
void DataSource::storeAccount()
{
    auto& store = platform::SecureStore::shared();
    std::string const token = m_successToken.value_or("");
    store.set("userID", m_userID);
    store.set("username", m_userName);
    store.set("verify", verificationValue(token, m_userID, m_userName));
    store.set("token", token);
}

void DataSource::signOut()
{
    sendRequest({ { "action", "logout" } }, [] {
        HttpContext context;
        context.setText("ignoreResult", "1");
        return context;
    }());
    platform::FacebookClient::shared().closeAndClearTokenInformation();
    SocketClient::sharedInstance().disconnect();

    m_successToken.reset();
    m_userID.clear();
    m_userName.clear();
    m_syncApps = false;

    auto& store = platform::SecureStore::shared();
    for (auto const* name : { "userID", "username", "token", "verify" })
        store.set(name, "");

    askForSignIn(nullptr, SignInReason::SignedOut);
    platform::RunLoop::main().after(1.0, [] {
        if (auto prompts = Prompts::current())
            prompts->resetTabs();
    });
}

void DataSource::signOutLater()
{
    std::weak_ptr<DataSource> weakSelf = weak_from_this();
    platform::RunLoop::main().after(1.0, weakSelf, [weakSelf] {
        if (auto self = weakSelf.lock())
            self->signOut();
    });
}

void DataSource::askForSignIn(std::shared_ptr<DataSourceDelegate> const& caller, SignInReason reason)
{
    auto prompts = Prompts::current();
    if (!prompts) {
        platform::logLine("No sign-in screen to show");
        return;
    }
    prompts->showSignIn(caller, reason);
}

// --- Device facts and signing ---

std::string DataSource::deviceModel()
{
    return platform::DeviceFacts::current().machine;
}

std::string DataSource::deviceUniqueIdentifier()
{
    auto& preferences = platform::UserDefaults::standard();
    if (auto identifier = preferences.string("uuid"); identifier && !identifier->empty())
        return *identifier;
    std::string identifier = platform::makeUUID();
    preferences.set("uuid", identifier);
    preferences.synchronize();
    return identifier;
}

std::string DataSource::MD5Encode(std::string_view text)
{
    return platform::MD5Encode(text);
}

std::string DataSource::generateNonce() const
{
    return platform::makeNonce(m_userID.empty() ? kSignedOutNoncePrefix : m_userID);
}

std::shared_ptr<HttpRequest> DataSource::createRequest(Pairs const& pairs) const
{
    Pairs all = pairs;
    all.emplace_back("key", settings().clientKey);
    all.emplace_back("version", kClientVersion);
    all.emplace_back("nonce", generateNonce());
    if (m_successToken)
        all.emplace_back("t", *m_successToken);

    // The service recomputes the signature from the posted order, so every
    // field goes on the wire in the order it is signed.
    platform::FormBody body;
    for (auto const& [key, value] : all)
        body.addField(key, value);
    body.addField("sig", platform::hmacSha256Hex(settings().signingSecret, platform::joinedPairs(all)));

    auto request = HttpRequest::create(settings().apiBaseURL);
    request->setFormBody(std::move(body));
    request->setPersistentConnection(false);
    return request;
}

void DataSource::start(std::shared_ptr<HttpRequest> const& request)
{
    if (m_transport)
        m_transport(request);
    else
        request->start();
}

void DataSource::sendRequest(Pairs const& pairs, HttpContext context)
{
    auto request = createRequest(pairs);
    request->context() = std::move(context);
    request->setTimeout(kRequestTimeout);
    routeAndStart(request);
}

void DataSource::routeAndStart(std::shared_ptr<HttpRequest> const& request)
{
    std::weak_ptr<DataSource> weakSelf = weak_from_this();
    request->onFinished = [weakSelf](std::shared_ptr<HttpRequest> const& finished) {
        if (auto self = weakSelf.lock())
            self->requestFinished(finished);
    };
    request->onFailed = [weakSelf](std::shared_ptr<HttpRequest> const& failed) {
        if (auto self = weakSelf.lock())
            self->requestFailed(failed);
    };
    start(request);
}

std::shared_ptr<HttpRequest> DataSource::createUpload(Pairs const& pairs, UploadPicture const& picture) const
{
    auto request = createRequest(pairs);
    // The file part comes after the signature and is not signed.
    request->formBody().addFile("icon", picture.fileName, picture.contentType, picture.bytes);
    request->setTimeout(kImageUploadTimeout);
    request->allowLongTransfer();
    return request;
}

// --- Account requests ---

bool DataSource::loginWithUsername(std::string const& name, std::string const& password)
{
    return loginWithUsername(name, password, std::nullopt);
}

namespace {

DataSource::Pairs deviceLoginPairs()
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

HttpContext typeContext(std::string const& type)
{
    HttpContext context;
    context.setText("type", type);
    return context;
}

}

bool DataSource::loginWithUsername(std::string const& name, std::string const& password, std::optional<std::string> const& token)
{
    if (m_successToken)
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
    sendLogin(pairs, typeContext("Login"));
    return true;
}

bool DataSource::loginWithUser(std::string const& userID, std::string const& token)
{
    if (m_successToken)
        return false;
    platform::DeviceLog::shared().registerSecret(token);
    auto pairs = deviceLoginPairs();
    pairs.emplace_back("u", userID);
    pairs.emplace_back("t", token);
    auto context = typeContext("Login");
    context.setText("tokenLogin", "1");
    sendLogin(pairs, std::move(context));
    return true;
}

void DataSource::sendLogin(Pairs const& pairs, HttpContext context)
{
    m_signingIn = true;
    sendRequest(pairs, std::move(context));
}

void DataSource::signUpWithUsername(std::string const& name, std::string const& password, std::string const& email)
{
    platform::DeviceLog::shared().registerPassword(password);
    sendRequest({ { "action", "register" }, { "u", name }, { "p", password }, { "email", email } }, typeContext("Signup"));
}

void DataSource::sendConnectedStatus(bool connected)
{
    HttpContext context;
    context.setText("ignoreResult", "1");
    sendRequest({ { "action", "updateDeviceStatus" }, { "status", connected ? "1" : "2" } }, std::move(context));
}

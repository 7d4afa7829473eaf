/*
 * Keeps the account's token, user ID, name and icon in the secure store, and on launch checks a
 * stored verification value against one computed afresh from the token, ID and name. A session
 * still kept in user preferences is moved into the secure store first. Sign-in and name changes
 * rewrite the fields together with the verification value.
 */
#include "AccountSession.h"
#include "ServiceAnswer.h"

#include "platform/foundation/Crypto.h"
#include "platform/foundation/DeviceFacts.h"
#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SecureStore.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"

using platform::jsonText;
using platform::jsonTextOr;

std::optional<std::string> AccountSession::restoreStored()
{
    // Runs before any read, so a session still in preferences is found in the secure store.
    moveSessionFromPreferences();
    auto& store = platform::SecureStore::shared();
    auto token = store.get("token");
    if (!token || token->empty())
        return std::nullopt;
    // The token is registered as a secret with the device log before the check, so this happens
    // even when the session is then rejected.
    platform::DeviceLog::shared().registerSecret(*token);
    m_userID = store.get("userID").value_or("");
    m_userName = store.get("username").value_or("");
    m_userIcon = store.get("userIcon").value_or("");
    platform::NotificationCenter::shared().post("QVAccount_AvatarUpdated", m_userIcon);
    // A mismatch, for example after the stored name changed on its own, rejects the session, but
    // the fields read above stay loaded.
    if (verificationValue(*token, m_userID, m_userName) != store.get("verify").value_or(""))
        return std::nullopt;
    return token;
}

bool AccountSession::hasStoredSession()
{
    auto token = platform::SecureStore::shared().get("token");
    return token && !token->empty();
}

void AccountSession::moveSessionFromPreferences()
{
    auto& store = platform::SecureStore::shared();
    auto token = store.get("token");
    // Nothing moves once the secure store holds a non-empty token, so preferences never overwrite
    // a current session.
    if (token && !token->empty())
        return;
    auto& preferences = platform::UserDefaults::standard();
    bool moved = false;
    for (auto const* name : kStoredItems) {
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

std::string AccountSession::loginStoreSignature(std::string const& data, std::string const& key)
{
    return platform::hmacSha1Base64(key, data);
}

std::string AccountSession::verificationValue(std::string const& token, std::string const& userID, std::string const& userName)
{
    auto const& settings = platform::Settings::shared();
    auto const& secret = settings.signingSecret;
    // The key and the data are both MD5 digests built with the settings' secret and salts, and the
    // data also binds the token, ID and name, so a change to any one of them changes the value.
    std::string key = platform::MD5Encode(secret + "-" + settings.verifySalt1);
    std::string data = platform::MD5Encode(token + secret + userID + userName + "-" + settings.verifySalt2);
    return loginStoreSignature(data, key);
}

void AccountSession::setUserIcon(std::string icon)
{
    m_userIcon = std::move(icon);
    // While signed out, the icon is kept only in memory.
    if (isLoggedIn())
        platform::SecureStore::shared().set("userIcon", m_userIcon);
}

void AccountSession::adoptSignIn(std::string token, ServiceAnswer const& signIn)
{
    auto const& answer = signIn.json;
    platform::DeviceLog::shared().registerSecret(token);
    m_token = std::move(token);
    m_userID = jsonTextOr(answer, "userID");
    m_userName = jsonTextOr(answer, "username");
    m_userIcon = jsonTextOr(answer, "usericon");
    // Only the text "1" counts as true; a missing or different value reads as false.
    m_syncApps = jsonText(answer, "syncapps") == "1";
    m_syncAppsAsked = jsonText(answer, "syncapps_asked") == "1";
    storeSession();
}

void AccountSession::storeSession()
{
    platform::SecureStore::shared().set("userIcon", m_userIcon);
    storeAccount();
}

void AccountSession::adoptUserName(std::string const& name)
{
    m_userName = name;
    storeAccount();
}

// The token goes last, so that a session is never stored without the value
// that vouches for it.
void AccountSession::storeAccount()
{
    auto& store = platform::SecureStore::shared();
    std::string const token = m_token.value_or("");
    store.set("userID", m_userID);
    store.set("username", m_userName);
    store.set("verify", verificationValue(token, m_userID, m_userName));
    store.set("token", token);
}

void AccountSession::clear()
{
    m_token.reset();
    m_userID.clear();
    m_userName.clear();
    m_syncApps = false;
    auto& store = platform::SecureStore::shared();
    // The fields are overwritten with empty text rather than removed, and hasStoredSession and
    // restoreStored treat an empty token as no session.
    for (auto const* name : { "userID", "username", "token", "verify" })
        store.set(name, "");
}

std::string AccountSession::deviceModel()
{
    return platform::DeviceFacts::current().machine;
}

std::string AccountSession::deviceUniqueIdentifier()
{
    auto& preferences = platform::UserDefaults::standard();
    // An empty stored identifier counts as missing; a new UUID replaces it and is synchronized, so
    // later calls return the same value.
    if (auto identifier = preferences.string("uuid"); identifier && !identifier->empty())
        return *identifier;
    std::string identifier = platform::makeUUID();
    preferences.set("uuid", identifier);
    preferences.synchronize();
    return identifier;
}

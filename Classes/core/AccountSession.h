#pragma once

#include <optional>
#include <string>
#include <string_view>

struct ServiceAnswer;

// The account the app is signed in with: its token, who it is, and the copy
// of it kept in the secure store between starts, with the value that shows
// the copy was stored by us. It also names the handset to the service.
class AccountSession {
public:
    // The five values of the stored session, in the secure store and, in an
    // earlier installation, in the user preferences.
    static constexpr char const* kStoredItems[] = { "token", "userID", "username", "userIcon", "verify" };

    std::optional<std::string> const& token() const { return m_token; }
    std::string const& userID() const { return m_userID; }
    std::string const& userName() const { return m_userName; }
    std::string const& userIcon() const { return m_userIcon; }
    // The avatar's address, kept with the session, so that the next start
    // shows what the service holds.
    void setUserIcon(std::string icon);
    bool syncApps() const { return m_syncApps; }
    void setSyncApps(bool on) { m_syncApps = on; }
    bool syncAppsAsked() const { return m_syncAppsAsked; }
    void setSyncAppsAsked(bool asked) { m_syncAppsAsked = asked; }

    bool isLoggedIn() const { return m_token && !m_token->empty(); }
    // A sign-in request has been sent and not yet answered.
    bool isSigningIn() const { return m_signingIn; }
    void setSigningIn(bool signingIn) { m_signingIn = signingIn; }

    // Takes in the stored session's user (and tells of its avatar) and
    // answers its token when the stored copy is ours; nothing when there is
    // none or it was changed.
    std::optional<std::string> restoreStored();
    // Whether a session is kept in the store, ours or not.
    static bool hasStoredSession();
    // The session the service granted with a sign-in answer, kept at once.
    void adoptSignIn(std::string token, ServiceAnswer const& answer);
    // The user name the service now holds.
    void adoptUserName(std::string const& name);
    // Forgets the session here and in the store; the avatar stays for the
    // next sign-in's screen.
    void clear();

    static std::string loginStoreSignature(std::string const& data, std::string const& key);
    // The value stored beside the session that shows it was stored by us.
    static std::string verificationValue(std::string const& token, std::string const& userID, std::string const& userName);

    static std::string deviceModel();
    static std::string deviceUniqueIdentifier();

private:
    static void moveSessionFromPreferences();
    void storeSession();
    // The user id, name, verification value and token, without the avatar.
    void storeAccount();

    std::optional<std::string> m_token;
    std::string m_userID;
    std::string m_userName;
    std::string m_userIcon;
    bool m_syncApps { false };
    bool m_syncAppsAsked { false };
    bool m_signingIn { false };
};

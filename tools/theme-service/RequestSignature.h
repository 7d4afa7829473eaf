#pragma once

#include "PostedForm.h"

#include <optional>
#include <string>

namespace theme_service {

// Checks the signatures that the app puts on its posts, computed exactly as
// the app computes them, with the client key and signing secret of the shared
// settings file.
class RequestSignature {
public:
    static constexpr char const* kClientVersion = "2.1.1";
    // The smaller second client signs the older way: its own key and secret,
    // version "2.1", and the fields sorted by name before signing.
    static constexpr char const* kSortedClientVersion = "2.1";

    RequestSignature(std::string clientKey, std::string signingSecret, std::string sortedClientKey = {}, std::string sortedSigningSecret = {})
        : m_clientKey(std::move(clientKey))
        , m_signingSecret(std::move(signingSecret))
        , m_sortedClientKey(std::move(sortedClientKey))
        , m_sortedSigningSecret(std::move(sortedSigningSecret))
    {
    }

    // The text an action post is signed over: every plain field before `sig`
    // as "name=value" in posted order, joined by "&", values unescaped.
    static std::string actionSignedText(PostedForm const& form);
    // The same, with the fields sorted by name (bytewise), as the second client signs.
    static std::string sortedSignedText(PostedForm const& form);
    std::string actionSignature(PostedForm const& form) const;

    // The text a sync post is signed over: key, t, on or h and nonce in that
    // fixed order, followed by the signing secret.
    std::string syncSignature(PostedForm const& form) const;

    // The message of the error answer when the post must be refused.
    std::optional<std::string> refuseAction(PostedForm const& form) const;
    std::optional<std::string> refuseSync(PostedForm const& form) const;

private:
    std::optional<std::string> refuseKeyAndVersion(PostedForm const& form) const;
    std::optional<std::string> refuseSortedAction(PostedForm const& form) const;

    std::string m_clientKey;
    std::string m_signingSecret;
    std::string m_sortedClientKey;
    std::string m_sortedSigningSecret;
};

}

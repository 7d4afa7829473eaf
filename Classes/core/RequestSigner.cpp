#include "RequestSigner.h"

#include "AccountSession.h"

#include "platform/foundation/Crypto.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/Text.h"
#include "platform/net/HttpRequest.h"

namespace {

// Stands in for the user id in the nonce while nobody is signed in.
constexpr char const* kSignedOutNoncePrefix = "guest";

}

std::string RequestSigner::generateNonce() const
{
    auto const& userID = m_session.userID();
    return platform::makeNonce(userID.empty() ? kSignedOutNoncePrefix : userID);
}

std::shared_ptr<platform::HttpRequest> RequestSigner::createRequest(Pairs const& pairs) const
{
    auto const& settings = platform::Settings::shared();
    Pairs all = pairs;
    all.emplace_back("key", settings.clientKey);
    all.emplace_back("version", kClientVersion);
    all.emplace_back("nonce", generateNonce());
    if (auto const& token = m_session.token())
        all.emplace_back("t", *token);

    // The service recomputes the signature from the posted order, so every
    // field goes on the wire in the order it is signed.
    platform::FormBody body;
    for (auto const& [key, value] : all)
        body.addField(key, value);
    body.addField("sig", platform::hmacSha256Hex(settings.signingSecret, platform::joinedPairs(all)));

    auto request = platform::HttpRequest::create(settings.apiBaseURL);
    request->setFormBody(std::move(body));
    request->setPersistentConnection(false);
    return request;
}

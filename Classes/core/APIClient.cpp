/*
 * Posts to the theme service. Each request carries the client key, the version, a fresh nonce and,
 * when signed in, the session token; the parameters are sorted by name and signed with HMAC-SHA256
 * over their joined text.
 */
#include "APIClient.h"

#include "platform/foundation/Crypto.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/Text.h"

#include <map>

APIClient& APIClient::sharedClient()
{
    static APIClient client(platform::Settings::shared().text("api2_base_url"));
    return client;
}

APIClient::APIClient(std::string baseURL, TokenProvider token)
    : platform::JsonClient(std::move(baseURL))
    , m_token(std::move(token))
{
}

std::string APIClient::signedText(Parameters const& sortedParameters)
{
    return platform::joinedPairs(sortedParameters);
}

std::shared_ptr<platform::HttpRequest> APIClient::post(std::string_view path, Parameters const& parameters, std::weak_ptr<void> receiver, Success success, Failure failure)
{
    auto const& settings = platform::Settings::shared();
    // A name given twice keeps its last value, as a dictionary would.
    std::map<std::string, std::string> all;
    for (auto const& [name, value] : parameters)
        all.insert_or_assign(name, value);
    all.insert_or_assign("key", settings.text("api2_client_key"));
    all.insert_or_assign("version", kClientVersion);
    all.insert_or_assign("nonce", platform::makeNonce(""));
    // The token is asked for anew on every post, and an empty provider or a nullopt leaves "t" out
    // of both the request and the signed text.
    if (auto token = m_token ? m_token() : std::nullopt)
        all.insert_or_assign("t", *token);

    Parameters sorted(all.begin(), all.end());
    // The signature is appended after sorting, so it is not part of the text it signs and always
    // comes last in the posted list.
    sorted.emplace_back("sig", platform::hmacSha256Hex(settings.text("api2_signing_secret"), signedText(sorted)));
    return platform::JsonClient::post(path, sorted, std::move(receiver), std::move(success), std::move(failure));
}

#pragma once

#include "platform/net/JsonClient.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// The second, block-based client of the theme service. Its requests are signed
// over their parameters sorted by name, with the second client key. It is the
// transport of DataSourceNew and of nothing else: the app's screens go
// through DataSource and ServiceClient. Only DataSourceNew and its tests call
// it; a new caller should go through DataSourceNew rather than post here.
class APIClient : public platform::JsonClient {
public:
    static constexpr char const* kClientVersion = "2.1";

    // The session's token, when somebody is signed in; the client signs
    // every request with it and keeps no session of its own.
    using TokenProvider = std::function<std::optional<std::string>()>;

    static APIClient& sharedClient();

    explicit APIClient(std::string baseURL, TokenProvider token = {});

    // Adds the key, version, nonce and token, signs, and posts.
    std::shared_ptr<platform::HttpRequest> post(std::string_view path, Parameters const& parameters, std::weak_ptr<void> receiver, Success success, Failure failure);

    // The text that is signed: "name=value" pairs sorted by name, joined by
    // "&"; exposed for tests.
    static std::string signedText(Parameters const& sortedParameters);

private:
    TokenProvider m_token;
};

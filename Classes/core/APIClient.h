#pragma once

#include "platform/net/JsonClient.h"

#include <memory>
#include <string>

// The second, block-based client of the theme service. Its requests are signed
// over their parameters sorted by name, with the second client key.
class APIClient : public platform::JsonClient {
public:
    static constexpr char const* kClientVersion = "2.1";

    static APIClient& sharedClient();

    explicit APIClient(std::string baseURL);

    // Adds the key, version, nonce and token, signs, and posts.
    std::shared_ptr<platform::HttpRequest> post(std::string_view path, Parameters const& parameters, std::weak_ptr<void> receiver, Success success, Failure failure);

    // The text that is signed: "name=value" pairs sorted by name, joined by
    // "&"; exposed for tests.
    static std::string signedText(Parameters const& sortedParameters);
};

#pragma once

#include "tests/support/ThemeServiceProcess.h"

#include "platform/foundation/Json.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace service_tests {

using Pair = std::pair<std::string, std::string>;
using Pairs = std::vector<Pair>;

struct FilePart {
    std::string name;
    std::string fileName;
    std::string contentType;
    std::string bytes;
};

// Talks to the local service the way the app does: ordered pairs, the client
// key, version, nonce and token appended, an HMAC-SHA256 over the unescaped
// "name=value" text, `sig` last.
class SignedServiceClient {
public:
    explicit SignedServiceClient(testing_support::ThemeServiceProcess const& service);

    // The pairs as the app posts them: `pairs`, then key, version, nonce and,
    // when a token is given, t; then sig.
    Pairs signedPairs(Pairs pairs, std::optional<std::string> const& token) const;
    std::string signatureOver(Pairs const& pairs) const;
    static std::string urlEncode(Pairs const& fields);

    // Posts fields exactly as given; the answer as JSON (null when it is no JSON).
    platform::Json postFields(Pairs const& fields, std::string const& path = {});
    platform::Json postMultipart(Pairs const& fields, std::vector<FilePart> const& files, std::string const& path = {});
    // A signed action with the held token.
    platform::Json action(Pairs pairs);
    platform::Json upload(Pairs pairs, FilePart const& file);

    // Signs in by password; answers the token and holds it and the user id.
    std::string signIn(std::string const& name = "demo", std::string const& password = "themes");

    // Test endpoints.
    platform::Json control(std::string const& path, platform::Json const& body = platform::Json::object());
    platform::Json journal();
    // A plain GET of a path or of an address of this service.
    httplib::Result get(std::string const& address);

    std::string token;
    std::string userID;
    std::string clientKey;
    std::string signingSecret;

    static constexpr char const* kDeviceName = "Test iPhone";

private:
    testing_support::ThemeServiceProcess const& m_service;
    httplib::Client m_http;
    mutable unsigned m_nonce { 0 };
};

// A small valid PNG (one pixel).
std::string onePixelPng();

}

namespace service_tests {

// A fresh service for each test, with a client that is not yet signed in.
class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(service.start(&error)) << error;
        client = std::make_unique<SignedServiceClient>(service);
    }

    testing_support::ThemeServiceProcess service;
    std::unique_ptr<SignedServiceClient> client;
};

}

/*
 * Builds and sends the requests the service tests make. signedPairs appends the client key, a
 * fixed version, a per-client nonce and an optional token, then signs them with signatureOver;
 * action, upload and signIn pass the result to postFields or postMultipart. The constructor reads
 * the key and secret from the service's settings file, and signIn stores the token that action and
 * upload then send. control, journal and get reach test endpoints and plain pages over the same
 * HTTP client.
 */
#include "SignedServiceClient.h"

#include "platform/foundation/Crypto.h"
#include "platform/foundation/Settings.h"

#include <gtest/gtest.h>

namespace service_tests {

SignedServiceClient::SignedServiceClient(testing_support::ThemeServiceProcess const& service)
    : m_service(service)
    , m_http("127.0.0.1", service.port())
{
    // When the settings cannot be loaded, clientKey and signingSecret keep their default values.
    auto settings = platform::Settings::load(service.settingsFile());
    if (settings) {
        clientKey = settings->clientKey;
        signingSecret = settings->signingSecret;
    }
    // Bounds for a loaded machine under the sanitizers: a control that
    // builds a 24 MB archive took longer than 15 s there.
    m_http.set_connection_timeout(30);
    m_http.set_read_timeout(120);
}

std::string SignedServiceClient::signatureOver(Pairs const& pairs) const
{
    // The pairs are joined in their given order and left unescaped, so the server must rebuild the
    // same text. For example, {action=login},{u=demo} gives "action=login&u=demo&", and the
    // trailing '&' is then dropped.
    std::string text;
    for (auto const& [name, value] : pairs)
        text += name + "=" + value + "&";
    while (!text.empty() && text.back() == '&')
        text.pop_back();
    return platform::hmacSha256Hex(signingSecret, text);
}

Pairs SignedServiceClient::signedPairs(Pairs pairs, std::optional<std::string> const& token) const
{
    pairs.push_back({ "key", clientKey });
    pairs.push_back({ "version", "2.1.1" });
    // m_nonce belongs to each client, so the nonces are the MD5 of "nonce-0", "nonce-1" and so on,
    // and two clients repeat the same sequence. The counter is mutable because this method is
    // const.
    pairs.push_back({ "nonce", platform::MD5Encode("nonce-" + std::to_string(m_nonce++)) });
    // An empty token is left out, as if none were given.
    if (token && !token->empty())
        pairs.push_back({ "t", *token });
    // The signature covers every pair pushed so far, the token included. sig goes last so that it
    // is not part of its own input.
    std::string signature = signatureOver(pairs);
    pairs.push_back({ "sig", signature });
    return pairs;
}

std::string SignedServiceClient::urlEncode(Pairs const& fields)
{
    auto escape = [](std::string const& text) {
        static char const* const digits = "0123456789ABCDEF";
        std::string out;
        for (unsigned char character : text) {
            // Letters, digits and "-_.~" stay as they are. Every other byte, space included,
            // becomes '%' and two upper-case hex digits, so "a &b" encodes as "a%20%26b".
            if (std::isalnum(character) || character == '-' || character == '_' || character == '.' || character == '~') {
                out += static_cast<char>(character);
            } else {
                out += '%';
                out += digits[character >> 4];
                out += digits[character & 15];
            }
        }
        return out;
    };
    std::string body;
    for (auto const& [name, value] : fields) {
        if (!body.empty())
            body += '&';
        body += escape(name) + "=" + escape(value);
    }
    return body;
}

platform::Json SignedServiceClient::postFields(Pairs const& fields, std::string const& path)
{
    // An empty path means the service's API path. A failed connection and a body that does not
    // parse both give a null Json.
    auto result = m_http.Post(path.empty() ? testing_support::ThemeServiceProcess::kApiPath : path, urlEncode(fields),
        "application/x-www-form-urlencoded");
    if (!result)
        return nullptr;
    return platform::parseJson(result->body).value_or(nullptr);
}

platform::Json SignedServiceClient::postMultipart(Pairs const& fields, std::vector<FilePart> const& files, std::string const& path)
{
    httplib::MultipartFormDataItems items;
    for (auto const& [name, value] : fields)
        items.push_back({ name, value, "", "" });
    for (auto const& file : files)
        items.push_back({ file.name, file.bytes, file.fileName, file.contentType });
    auto result = m_http.Post(path.empty() ? testing_support::ThemeServiceProcess::kApiPath : path, items);
    if (!result)
        return nullptr;
    return platform::parseJson(result->body).value_or(nullptr);
}

platform::Json SignedServiceClient::action(Pairs pairs)
{
    return postFields(signedPairs(std::move(pairs), token));
}

platform::Json SignedServiceClient::upload(Pairs pairs, FilePart const& file)
{
    return postMultipart(signedPairs(std::move(pairs), token), { file });
}

std::string SignedServiceClient::signIn(std::string const& name, std::string const& password)
{
    auto answer = postFields(signedPairs({ { "action", "login" }, { "dev_identifier", "6F1C1D57-7E0B-4C2A-9F51-0D0E5B3C2A11" },
                                             { "dev_model", "iPhone5,2" }, { "dev_name", kDeviceName }, { "dev_version", "6.1.2" },
                                             { "dev_modified", "1" }, { "u", name }, { "p", password } },
        std::nullopt));
    // The token is the text of the answer's "success" field. On a refused sign-in the token is
    // empty, and the EXPECT records a failure without stopping the test.
    token = platform::jsonTextOr(answer, "success");
    userID = platform::jsonTextOr(answer, "userID");
    EXPECT_FALSE(token.empty()) << answer.dump();
    return token;
}

platform::Json SignedServiceClient::control(std::string const& path, platform::Json const& body)
{
    auto result = m_http.Post(path, platform::writeJson(body), "application/json");
    if (!result)
        return nullptr;
    return platform::parseJson(result->body).value_or(nullptr);
}

platform::Json SignedServiceClient::journal()
{
    auto result = m_http.Get("/test/journal");
    if (!result)
        return nullptr;
    return platform::parseJson(result->body).value_or(nullptr);
}

httplib::Result SignedServiceClient::get(std::string const& address)
{
    std::string origin = m_service.address();
    // Addresses the service hands out in full, such as thumbnail URLs, start with its origin.
    // Stripping the origin leaves the path this client, already bound to that host and port,
    // needs: origin + "/catalogue/x.png" becomes "/catalogue/x.png".
    return m_http.Get(address.starts_with(origin) ? address.substr(origin.size()) : address);
}

std::string onePixelPng()
{
    static unsigned char const bytes[] = {
        0x89,
        0x50,
        0x4e,
        0x47,
        0x0d,
        0x0a,
        0x1a,
        0x0a,
        0x00,
        0x00,
        0x00,
        0x0d,
        0x49,
        0x48,
        0x44,
        0x52,
        0x00,
        0x00,
        0x00,
        0x01,
        0x00,
        0x00,
        0x00,
        0x01,
        0x08,
        0x06,
        0x00,
        0x00,
        0x00,
        0x1f,
        0x15,
        0xc4,
        0x89,
        0x00,
        0x00,
        0x00,
        0x0d,
        0x49,
        0x44,
        0x41,
        0x54,
        0x78,
        0x9c,
        0x63,
        0xf8,
        0xcf,
        0xc0,
        0xf0,
        0x1f,
        0x00,
        0x05,
        0x00,
        0x01,
        0xff,
        0x89,
        0x99,
        0x3d,
        0x1d,
        0x00,
        0x00,
        0x00,
        0x00,
        0x49,
        0x45,
        0x4e,
        0x44,
        0xae,
        0x42,
        0x60,
        0x82,
    };
    // The length comes from sizeof, so zero bytes in the table are kept rather than ending the
    // string.
    return std::string(reinterpret_cast<char const*>(bytes), sizeof bytes);
}

}

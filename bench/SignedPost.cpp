/*
 * Builds and sends a signed form post to the service and parses its JSON reply. `post` adds key,
 * version and a random nonce to the caller's fields. It then joins them twice: unescaped text for
 * the HMAC-SHA256 signature, escaped text for the body. It sends the body over a connection from
 * `freshRequest`, and `collect` gathers the reply.
 */
#include "SignedPost.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

namespace {

// Two lowercase digits per byte, high nibble first: byte 0xA7 gives "a7".
std::string hex(unsigned char const* bytes, std::size_t count)
{
    static char const digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t index = 0; index < count; ++index) {
        text += digits[bytes[index] >> 4];
        text += digits[bytes[index] & 15];
    }
    return text;
}

}

std::size_t collect(char* data, std::size_t size, std::size_t count, void* into)
{
    static_cast<std::string*>(into)->append(data, size * count);
    // Returning less than size * count would make libcurl abort the transfer.
    return size * count;
}

CURL* freshRequest(std::string const& address, std::string* body, curl_slist* headers)
{
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, address.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Forbidding reuse and forcing a fresh connect means each request opens and closes its own
    // connection. The caller owns the returned handle and must keep `headers` alive until the
    // transfer ends.
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, body);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    return easy;
}

nlohmann::json post(Service const& service, std::vector<std::pair<std::string, std::string>> fields)
{
    unsigned char random[16];
    RAND_bytes(random, sizeof random);
    fields.emplace_back("key", service.clientKey);
    fields.emplace_back("version", "2.1.1");
    fields.emplace_back("nonce", hex(random, sizeof random));
    std::string signedText;
    std::string body;
    CURL* escaper = curl_easy_init();
    for (auto const& [name, value] : fields) {
        // The signature covers the raw values, the body the escaped ones, in the same field order.
        signedText += (signedText.empty() ? "" : "&") + name + "=" + value;
        char* escaped = curl_easy_escape(escaper, value.c_str(), int(value.size()));
        body += (body.empty() ? "" : "&") + name + "=" + escaped;
        curl_free(escaped);
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), service.secret.data(), int(service.secret.size()), reinterpret_cast<unsigned char const*>(signedText.data()), signedText.size(),
        digest, &length);
    // SHA-256 sets `length` to 32, so "sig" is 64 hex characters.
    body += "&sig=" + hex(digest, length);
    curl_easy_cleanup(escaper);

    std::string answer;
    // An empty "Expect:" keeps libcurl from sending Expect: 100-continue.
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    headers = curl_slist_append(headers, "Connection: close");
    CURL* easy = freshRequest(service.apiAddress, &answer, headers);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
    CURLcode const result = curl_easy_perform(easy);
    curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
    if (result != CURLE_OK)
        return nullptr;
    // A reply that fails to parse yields a discarded value rather than an exception.
    return nlohmann::json::parse(answer, nullptr, false);
}

/*
 * Wraps OpenSSL digests, HMAC and Base64, libuuid, and a replaceable random source. Digests and
 * MACs are written into fixed EVP_MAX_MD_SIZE buffers and then turned into lower-case hex or
 * Base64. makeNonce reads both the main run loop's clock and RandomSource::shared(), so tests that
 * replace both get repeatable nonces.
 */
#include "Crypto.h"

#include "RunLoop.h"
#include "SharedSlot.h"

#include <cmath>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/md5.h>
#include <openssl/rand.h>
#include <uuid/uuid.h>

namespace platform {

namespace {

std::string hex(unsigned char const* bytes, std::size_t length)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        // Each byte becomes two digits, high nibble first, so 0xA7 gives "a7".
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0x0f]);
    }
    return text;
}

std::string digest(EVP_MD const* kind, std::string_view data)
{
    unsigned char output[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // OpenSSL reports the digest's length: 16 bytes for MD5, which gives 32 hex digits.
    EVP_Digest(data.data(), data.size(), output, &length, kind, nullptr);
    return hex(output, length);
}

// The MAC lives in the caller's buffer, and the returned view is valid only as long as that buffer
// is.
std::string_view hmac(EVP_MD const* kind, std::string_view key, std::string_view data, unsigned char (&output)[EVP_MAX_MD_SIZE])
{
    unsigned int length = 0;
    HMAC(kind, key.data(), static_cast<int>(key.size()), reinterpret_cast<unsigned char const*>(data.data()), data.size(), output, &length);
    return std::string_view(reinterpret_cast<char const*>(output), length);
}

}

std::string MD5Encode(std::string_view text)
{
    return digest(EVP_md5(), text);
}

std::string MD5Encode(std::span<std::uint8_t const> bytes)
{
    return digest(EVP_md5(), std::string_view(reinterpret_cast<char const*>(bytes.data()), bytes.size()));
}

std::string makeNonce(std::string_view prefix)
{
    auto const seconds = static_cast<long long>(std::floor(RunLoop::main().unixTime()));
    auto const random = RandomSource::shared().next32() % 1000;
    // For prefix "x" at time 1700000000.7 with a draw of 42, the hashed text is "x170000000042".
    return MD5Encode(std::string(prefix) + std::to_string(seconds) + std::to_string(random));
}

std::string hmacSha1Base64(std::string_view key, std::string_view data)
{
    unsigned char output[EVP_MAX_MD_SIZE];
    return base64Encode(hmac(EVP_sha1(), key, data, output));
}

std::string hmacSha256Hex(std::string_view key, std::string_view data)
{
    unsigned char output[EVP_MAX_MD_SIZE];
    auto const mac = hmac(EVP_sha256(), key, data, output);
    return hex(reinterpret_cast<unsigned char const*>(mac.data()), mac.size());
}

std::string base64Encode(std::string_view bytes)
{
    // Four characters for each started group of three bytes, so 5 bytes give 4 * ((5 + 2) / 3) = 8
    // characters with padding; the resize trims to what OpenSSL wrote.
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), reinterpret_cast<unsigned char const*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::optional<std::string> base64Decode(std::string_view text)
{
    // Only padded Base64 in whole four-character groups is accepted, so "QQ" without "==" is
    // refused.
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::string bytes(3 * text.size() / 4, '\0');
    int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()), reinterpret_cast<unsigned char const*>(text.data()), static_cast<int>(text.size()));
    if (length < 0)
        return std::nullopt;
    // EVP_DecodeBlock counts the padding as zero bytes.
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=')
        ++padding;
    if (text.size() > 1 && text[text.size() - 2] == '=')
        ++padding;
    // "QQ==" decodes to three bytes by count, and two of them are padding, so one byte remains.
    bytes.resize(static_cast<std::size_t>(length) - padding);
    return bytes;
}

RandomSource& RandomSource::shared()
{
    return *SharedSlot<RandomSource>::instance([] { return std::make_shared<SystemRandom>(); });
}

void RandomSource::replaceForTesting(std::shared_ptr<RandomSource> source)
{
    registerReset(ResetStage::State, "RandomSource", [] { SharedSlot<RandomSource>::reset(); });
    SharedSlot<RandomSource>::held() = std::move(source);
}

std::uint32_t SystemRandom::next32()
{
    std::uint32_t value = 0;
    // When OpenSSL cannot supply bytes, the standard random_device is used instead; it is made
    // once and reused.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&value), sizeof value) != 1) {
        static std::random_device fallback;
        value = fallback();
    }
    return value;
}

std::string makeUUID()
{
    uuid_t bytes;
    uuid_generate_random(bytes);
    // 36 characters plus the terminating null that uuid_unparse_upper writes.
    char text[37];
    uuid_unparse_upper(bytes, text);
    return text;
}

}

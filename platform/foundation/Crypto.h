#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// 32 lower-case hexadecimal digits of the MD5 digest of a text's UTF-8 bytes
// or of raw bytes.
std::string MD5Encode(std::string_view text);
std::string MD5Encode(std::span<std::uint8_t const> bytes);

// A request's nonce: the MD5 of `prefix`, the current Unix time in whole
// seconds on the main run loop's clock and a uniform random number below
// 1000, joined as decimal text.
std::string makeNonce(std::string_view prefix);

// HMAC-SHA1 as standard Base64 (28 characters).
std::string hmacSha1Base64(std::string_view key, std::string_view data);
// HMAC-SHA256 as 64 lower-case hexadecimal digits.
std::string hmacSha256Hex(std::string_view key, std::string_view data);

std::string base64Encode(std::string_view bytes);
std::optional<std::string> base64Decode(std::string_view text);

// Uniform 32-bit random numbers: nonces, cache-busting numbers. Tests seed it
// or put their own in its place.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual std::uint32_t next32() = 0;

    static RandomSource& shared();
    static void replaceForTesting(std::shared_ptr<RandomSource> source);
};

// The system's cryptographic generator.
class SystemRandom final : public RandomSource {
public:
    std::uint32_t next32() override;
};

// A repeatable sequence for tests.
class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(std::uint32_t seed)
        : m_engine(seed)
    {
    }
    std::uint32_t next32() override { return static_cast<std::uint32_t>(m_engine()); }

private:
    std::mt19937 m_engine;
};

// A new random UUID in its standard 36-character text form, upper case as the
// handset writes it.
std::string makeUUID();

}

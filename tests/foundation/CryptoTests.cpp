/*
 * Checks the crypto helpers against fixed expected outputs. It covers MD5 digests of text and of
 * raw bytes, HMAC-SHA1 in base64 and HMAC-SHA256 in hex, base64 round trips and the refusal of
 * malformed text, a seeded random source standing in for the shared one, and the form of generated
 * UUIDs.
 */
#include "platform/foundation/Crypto.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <vector>

using namespace platform;

namespace {

TEST(Crypto, MD5OfTextAndBytesMatchKnownDigests)
{
    struct Case {
        std::string text;
        char const* digest;
    } const cases[] = {
        { "", "d41d8cd98f00b204e9800998ecf8427e" },
        { "The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6" },
        { "é🎨", "fd40fcc549e5ceddcafa252ba149112c" }, // over the UTF-8 bytes
    };
    for (auto const& c : cases)
        EXPECT_EQ(MD5Encode(c.text), c.digest) << c.text;

    // The byte form is given the values 0 and 255, so both ends of the byte range reach the
    // digest.
    std::vector<std::uint8_t> const bytes { 0, 1, 2, 255 };
    EXPECT_EQ(MD5Encode(bytes), "0416dab819887333af831f8c765ac2ae");
}

TEST(Crypto, HmacsMatchKnownVectors)
{
    struct Case {
        std::string key;
        std::string data;
        char const* sha1Base64;
        char const* sha256Hex;
    } const cases[] = {
        { "key", "The quick brown fox jumps over the lazy dog", "3nybhbi3iqa8ino29wqQcBydtNk=", "f7bc83f430538424b13298e6aa6fb143ef4d59a14946175997479dbc2d1a3cd8" },
        { "Jefe", "what do ya want for nothing?", "7/zfauXrL6LSdBbV8YTfnCWafHk=", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843" },
        { "", "", "+9sdGxiqbAgyS31ktx+3Y3BpDh0=", "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad" },
        { std::string(100, 'x'), "long key", "Ga0oZSu333QiDPP7/81pJfaArYg=", "dbba33ec73d9bbf8081439398dd2e059f977d92e49329eee188d0ffe55d3bfbb" },
    };
    for (auto const& c : cases) {
        // Only the key's first eight characters label a failure, so the 100-character key does not
        // flood the output.
        SCOPED_TRACE(c.key.substr(0, 8));
        EXPECT_EQ(hmacSha1Base64(c.key, c.data), c.sha1Base64);
        EXPECT_EQ(hmacSha256Hex(c.key, c.data), c.sha256Hex);
    }
}

TEST(Crypto, Base64RoundTripsAndRefusesBrokenText)
{
    // Lengths 0 to 3 cover each base64 padding case: no padding, two '=' and one '='. The last
    // string holds a NUL and a high byte, and is built with an explicit length so that the NUL is
    // kept.
    for (std::string bytes : { std::string(), std::string("f"), std::string("fo"), std::string("foo"), std::string("\0\xff\x10", 3) }) {
        auto back = base64Decode(base64Encode(bytes));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, bytes);
    }
    EXPECT_EQ(base64Encode("fo"), "Zm8=");
    // Text whose length is not a multiple of four is refused, as is a character outside the
    // alphabet on the next line.
    EXPECT_FALSE(base64Decode("Zm8"));
    EXPECT_FALSE(base64Decode("Z!8="));
}

TEST(Crypto, SeededRandomRepeatsAndCanStandInForTheShared)
{
    auto first = std::make_shared<SeededRandom>(42);
    SeededRandom second(42);
    // While the seeded source stands in, the shared source must yield the same sequence as a
    // second source built with the same seed.
    RandomSource::replaceForTesting(first);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(RandomSource::shared().next32(), second.next32());
    RandomSource::replaceForTesting(nullptr);

    // After replaceForTesting(nullptr), the shared source is expected to give varied values again
    // rather than the seed-42 sequence.
    std::set<std::uint32_t> seen;
    for (int i = 0; i < 50; ++i)
        seen.insert(RandomSource::shared().next32());
    // Fifty draws must give more than 45 distinct values, which allows a few chance repeats but
    // not a fixed or stuck source.
    EXPECT_GT(seen.size(), 45u);
}

TEST(Crypto, UUIDsHaveTheStandardFormAndDiffer)
{
    // The pattern requires upper-case hex digits, a 4 as the version digit and 8, 9, A or B as the
    // variant digit.
    std::regex const form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    auto const a = makeUUID();
    auto const b = makeUUID();
    EXPECT_TRUE(std::regex_match(a, form)) << a;
    EXPECT_EQ(a.size(), 36u);
    EXPECT_NE(a, b);
}

}

#include "CoreFixture.h"

#include "platform/foundation/Crypto.h"

using namespace core_testing;

namespace {

// The expected digests below were computed once with the shell's tools from
// the test settings (the key, the secret and the salts in CoreFixture.h), the
// clock at 1700000000 and the random number 1234567, whose last three digits
// (567) go into the nonce:
//   nonce:      printf '%s' guest1700000000567 | md5sum
//   signature:  printf '%s' "$signedText" | openssl dgst -sha256 -hmac "$secret"
//   verify:     printf '%s' "$data" | openssl dgst -sha1 -hmac "$key" -binary | base64
class DataSourceSigning : public DataSourceFixture {
protected:
    void SetUp() override
    {
        DataSourceFixture::SetUp();
        platform::RandomSource::replaceForTesting(std::make_shared<FixedRandom>());
    }
};

// md5 of "guest1700000000567": signed out, at the start.
constexpr char const* kSignedOutNonce = "ef2404ed3b48e19de407d41e3f487610";
// md5 of "421700000000567": user 42 signed in, at the start.
constexpr char const* kSignedInNonce = "699ff235721fc20ead6a9e5a6601f465";

TEST_F(DataSourceSigning, SignsThePairsInTheirOrderUnescapedWithSigLast)
{
    struct Case {
        char const* name;
        bool signedIn;
        Pairs pairs;
        char const* nonce;
        char const* signature; // over the pairs, key, version, nonce and t joined by "&", unescaped
    } const cases[] = {
        { "signed out", false, { { "action", "login" }, { "u", "kim" } }, kSignedOutNonce,
            "8ef1b12c9ef769ccaed935e35da9fa813c900519a4041f27e54ab7a7bbdb9655" },
        { "signed in", true, { { "action", "charts.search" }, { "search", "a&b=c été" }, { "start", "1" }, { "max", "20" } }, kSignedInNonce,
            "d93660f601a1b6652282ef7dc5d5f4212a4c2cd56e53e1583af183c04f2c8d92" },
        { "unsorted keys", true, { { "action", "z.last" }, { "zeta", "1" }, { "alpha", "2" } }, kSignedInNonce,
            "d5545481ef5b73edf6ff66f93dbbd4eed7ae1e9a6a0ab61b3a93ef74e4796eae" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.signedIn && !source().isLoggedIn())
            signIn("TOK&EN");
        auto request = source().createRequest(c.pairs);
        auto const fields = fieldsOf(*request);

        Pairs expected = c.pairs;
        expected.emplace_back("key", testSettings().clientKey);
        expected.emplace_back("version", "2.1.1");
        expected.emplace_back("nonce", c.nonce);
        if (c.signedIn)
            expected.emplace_back("t", "TOK&EN");
        ASSERT_EQ(fields.size(), expected.size() + 1);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), fields.begin()));
        EXPECT_EQ(fields.back().first, "sig");
        EXPECT_EQ(fields.back().second, c.signature);
        EXPECT_EQ(request->url(), testSettings().apiBaseURL);
        EXPECT_TRUE(request->isPost());
    }
}

TEST_F(DataSourceSigning, TheSignatureIsHmacSha256OverTheRawTextWhileTheBodyIsEncoded)
{
    auto request = source().createRequest({ { "action", "charts.search" }, { "search", "a&b=c" } });
    // The HMAC of "action=charts.search&search=a&b=c&key=<key>&version=2.1.1&nonce=<signed-out nonce>".
    EXPECT_EQ(field(*request, "nonce"), kSignedOutNonce);
    EXPECT_EQ(field(*request, "sig"), "0ec04f45a465cf438cb15d0df9a7c1ee4efe6f4476bdaee370f6e85cc6db18c1");
    // A known vector for that construction, so a change of hash is noticed.
    EXPECT_EQ(platform::hmacSha256Hex(testSettings().signingSecret, "action=charts.search&search=a&b=c&key=k&version=2.1.1&nonce=n"),
        "8763d1fc96bd46bc90ae3a3e991551c247ef1a062c62c2040422687828239ebb");
    auto const body = request->formBody().urlEncoded();
    EXPECT_NE(body.find("search=a%26b%3Dc&"), std::string::npos) << body;
}

TEST_F(DataSourceSigning, TheNonceHashesTheUserTheSecondAndARandomNumberBelowAThousand)
{
    EXPECT_EQ(source().generateNonce(), kSignedOutNonce);

    signIn();
    EXPECT_EQ(source().generateNonce(), kSignedInNonce);
    // Whole seconds only: md5 of "421700000002567".
    handset.clock().advance(2.6);
    EXPECT_EQ(source().generateNonce(), "1e9da89d10ae5988eaa93e9fa64e8afb");
}

TEST_F(DataSourceSigning, TheVerificationValueIsTheKeyedHashOfTheSessionUnderTheSaltedSecret)
{
    // key:  md5 of "<secret>-saltsalt1" = 767203232bfdf5d4c61a0164b6cb00b2
    // data: md5 of "TOKEN<secret>42kim-saltsal2" = 56de184f9e962be7deddf82d85ac5239
    auto const value = source().verificationValue("TOKEN", "42", "kim");
    EXPECT_EQ(value, "u/uu4+WCQ9M0Mia7D8jWh13qL4I=");
    EXPECT_EQ(value.size(), 28u);
    EXPECT_EQ(source().verificationValue("TOKEN", "42", "kim2"), "gLgVV8ibMlYaspsmPXvOJIRuCII=");
}

}

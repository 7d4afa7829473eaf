#include "CoreFixture.h"

#include "platform/foundation/Crypto.h"

using namespace core_testing;

namespace {

class DataSourceSigning : public DataSourceFixture { };

std::string signedTextOf(Pairs const& fields)
{
    std::string text;
    for (auto const& [name, value] : fields) {
        if (name == "sig")
            continue;
        if (!text.empty())
            text += "&";
        text += name + "=" + value;
    }
    return text;
}

TEST_F(DataSourceSigning, SignsThePairsInTheirOrderUnescapedWithSigLast)
{
    struct Case {
        char const* name;
        bool signedIn;
        Pairs pairs;
    } const cases[] = {
        { "signed out", false, { { "action", "login" }, { "u", "kim" } } },
        { "signed in", true, { { "action", "charts.search" }, { "search", "a&b=c été" }, { "start", "1" }, { "max", "20" } } },
        { "unsorted keys", true, { { "action", "z.last" }, { "zeta", "1" }, { "alpha", "2" } } },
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
        expected.emplace_back("nonce", field(*request, "nonce"));
        if (c.signedIn)
            expected.emplace_back("t", "TOK&EN");
        ASSERT_EQ(fields.size(), expected.size() + 1);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), fields.begin()));
        EXPECT_EQ(fields.back().first, "sig");
        EXPECT_EQ(fields.back().second, platform::hmacSha256Hex(testSettings().signingSecret, signedTextOf(fields)));
        EXPECT_EQ(request->url(), testSettings().apiBaseURL);
        EXPECT_TRUE(request->isPost());
    }
}

TEST_F(DataSourceSigning, TheSignatureIsHmacSha256OverTheRawTextWhileTheBodyIsEncoded)
{
    auto request = source().createRequest({ { "action", "charts.search" }, { "search", "a&b=c" } });
    std::string const text = "action=charts.search&search=a&b=c&key=" + testSettings().clientKey + "&version=2.1.1&nonce=" + field(*request, "nonce");
    EXPECT_EQ(field(*request, "sig"), platform::hmacSha256Hex(testSettings().signingSecret, text));
    // A known vector for that construction, so a change of hash is noticed.
    EXPECT_EQ(platform::hmacSha256Hex(testSettings().signingSecret, "action=charts.search&search=a&b=c&key=k&version=2.1.1&nonce=n"),
        "8763d1fc96bd46bc90ae3a3e991551c247ef1a062c62c2040422687828239ebb");
    auto const body = request->formBody().urlEncoded();
    EXPECT_NE(body.find("search=a%26b%3Dc&"), std::string::npos) << body;
}

TEST_F(DataSourceSigning, TheNonceHashesTheUserTheSecondAndARandomNumberBelowAThousand)
{
    platform::SeededRandom same(7);
    auto const signedOut = source().generateNonce();
    EXPECT_EQ(signedOut, platform::MD5Encode("guest1700000000" + std::to_string(same.next32() % 1000)));

    signIn();
    platform::RandomSource::replaceForTesting(std::make_shared<platform::SeededRandom>(9));
    platform::SeededRandom again(9);
    handset.clock().advance(2.6);
    EXPECT_EQ(source().generateNonce(), platform::MD5Encode("421700000002" + std::to_string(again.next32() % 1000)));
}

TEST_F(DataSourceSigning, TheVerificationValueIsTheKeyedHashOfTheSessionUnderTheSaltedSecret)
{
    auto const& s = testSettings();
    std::string const key = platform::MD5Encode(s.signingSecret + "-" + s.verifySalt1);
    std::string const data = platform::MD5Encode("TOKEN" + s.signingSecret + "42" + "kim" + "-" + s.verifySalt2);
    auto const value = source().verificationValue("TOKEN", "42", "kim");
    EXPECT_EQ(value, platform::hmacSha1Base64(key, data));
    EXPECT_EQ(value.size(), 28u);
    EXPECT_NE(value, source().verificationValue("TOKEN", "42", "kim2"));
}

}

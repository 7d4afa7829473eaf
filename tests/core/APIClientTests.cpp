/*
 * Tests the second, block-based API client through DataSourceNew. One fixture runs it against a
 * loopback server that records each urlencoded post and answers every one with the same token. The
 * other runs it against a local theme service process that verifies signatures and journals
 * requests. SecondClientHandset pins the device facts, stored identifier and random source, and
 * resets the data source, so that fields and nonces are the same on every run. Tests check field
 * order (sorted by name, with sig last), the known signature of one sign-in, token handling, and
 * that answers to a reset data source are dropped.
 */
#include "CoreFixture.h"

#include "Classes/core/APIClient.h"
#include "Classes/core/DataSourceNew.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/DeviceFacts.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ThemeServiceProcess.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <optional>

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// A handset whose second client starts afresh on the settings installed.
class SecondClientHandset : public ::testing::Test {
protected:
    testing_support::HandsetFixture handset;

    // Must run after Settings::install, as every SetUp and the refusal test do, so the reset data
    // source starts on the settings just installed. Replacing the random source makes the nonce
    // repeatable.
    void startFresh()
    {
        platform::DeviceFacts::setForTesting(platform::DeviceFacts { "iPhone4,1", "Kim's iPhone", "5.1.1" });
        platform::UserDefaults::standard().set("uuid", "0C5E8B2A-3F7D-4E51-9A6B-2D4C8E1F7A90");
        platform::RandomSource::replaceForTesting(std::make_shared<core_testing::FixedRandom>());
        DataSourceNew::resetForTesting();
    }
};

class BlockBasedClient : public SecondClientHandset {
protected:
    testing_support::LoopbackServer server;
    std::mutex mutex;
    std::vector<Fields> posted;

    void SetUp() override
    {
        // The handler runs on the server's thread, so posted is guarded by the mutex. Every post
        // gets the same answer: success NEWTOKEN and an empty themes list.
        server.server().Post("/api/v3/", [this](httplib::Request const& request, httplib::Response& response) {
            std::lock_guard lock(mutex);
            posted.push_back(testing_support::LoopbackServer::decodeUrlEncoded(request.body));
            response.set_content(R"({"success":"NEWTOKEN","result":{"themes":[]}})", "application/json");
        });
        server.start();
        platform::Settings settings;
        settings.handsetRoot = handset.root();
        settings.values = {
            { "api2_base_url", server.url("/api/v3/") },
            { "api2_client_key", "K2" },
            { "api2_signing_secret", "S2" },
        };
        platform::Settings::install(settings);
        startFresh();
    }

    void TearDown() override
    {
        server.stop();
    }

    // Runs the main loop for up to 5 seconds until count posts have arrived, then returns the
    // count-th one (count starts at 1). On a timeout it returns empty Fields, which callers check
    // before reading.
    Fields waitForPost(std::size_t count)
    {
        platform::RunLoop::main().runUntil([&] {
            std::lock_guard lock(mutex);
            return posted.size() >= count;
        },
            5);
        std::lock_guard lock(mutex);
        return posted.size() >= count ? posted[count - 1] : Fields {};
    }
};

TEST_F(BlockBasedClient, SignsTheParametersSortedByNameAndKeepsTheTokenOfATokenSignIn)
{
    auto& source = DataSourceNew::sharedDataSource();
    bool answered = false;
    source.loginWithUserID(
        "42", "OLD", [&](auto const&, platform::Json const&) { answered = true; }, [](auto const&, auto const&) {});
    auto fields = waitForPost(1);
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return answered; }, 5));

    ASSERT_FALSE(fields.empty());
    EXPECT_EQ(fields.back().first, "sig");
    // Every field except the trailing sig, which must be in ascending name order.
    Fields sorted(fields.begin(), fields.end() - 1);
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(), [](auto const& a, auto const& b) { return a.first < b.first; }));
    // Computed once in the shell with the clock at 1700000000 and the random
    // number 1234567; the nonce is printf '%s' 1700000000567 | md5sum, and the
    // signature printf '%s' "$text" | openssl dgst -sha256 -hmac S2 over
    //   action=login&dev_identifier=0C5E8B2A-3F7D-4E51-9A6B-2D4C8E1F7A90&dev_model=iPhone4,1&dev_modified=2
    //   &dev_name=Kim's iPhone&dev_version=5.1.1&key=K2&nonce=<nonce>&t=OLD&u=42&version=2.1
    // (one line, unescaped).
    EXPECT_EQ(fields.back().second, "a1d60d55e829f23b5c8caf1f855fde1fae49641f39942c6a05abef0806e156bd");
    // A missing field reads as "(absent)", so a failed check names what was missing rather than
    // comparing against an empty value.
    auto value = [&](std::string const& name) {
        for (auto const& [key, text] : fields)
            if (key == name)
                return text;
        return std::string("(absent)");
    };
    EXPECT_EQ(value("version"), "2.1");
    EXPECT_EQ(value("key"), "K2");
    EXPECT_EQ(value("dev_modified"), "2");
    EXPECT_EQ(value("u"), "42");
    EXPECT_EQ(value("t"), "OLD");
    EXPECT_EQ(value("nonce").size(), 32u);
    EXPECT_EQ(value("nonce"), "dcb987a4738a354ddba410649c7e9eef");
    EXPECT_EQ(value("dev_identifier"), "0C5E8B2A-3F7D-4E51-9A6B-2D4C8E1F7A90");
    EXPECT_EQ(value("dev_name"), "Kim's iPhone");
    EXPECT_EQ(value("dev_version"), "5.1.1");
    EXPECT_EQ(source.authToken(), "NEWTOKEN");

    // The follow-up request carries none of the device or user fields. It still has t, and its
    // names stay sorted with sig last.
    source.getFeaturedThemesOnPage(
        "1", "20", [](auto const&, auto const&) {}, [](auto const&, auto const&) {});
    auto second = waitForPost(2);
    std::vector<std::string> names;
    for (auto const& field : second)
        names.push_back(field.first);
    EXPECT_EQ(names, (std::vector<std::string> { "action", "key", "max", "nonce", "start", "t", "version", "sig" }));
}

TEST_F(BlockBasedClient, ASignInAnsweredAfterTheDataSourceWasResetReachesNobody)
{
    bool answered = false;
    DataSourceNew::sharedDataSource().loginWithUserID(
        "42", "OLD", [&](auto const&, platform::Json const&) { answered = true; },
        [&](auto const&, auto const&) { answered = true; });
    // The reset comes straight after sending. waitForPost then shows the post still went out, so
    // only the answer is lost.
    DataSourceNew::resetForTesting();
    ASSERT_FALSE(waitForPost(1).empty());
    // Long enough for the answer to come back; the data source it was meant
    // for is gone, so neither it nor the caller hears of it.
    platform::RunLoop::main().runUntil([] { return false; }, 0.5);
    EXPECT_FALSE(answered);
    // The fresh data source has no token either, so NEWTOKEN was not stored anywhere.
    EXPECT_FALSE(DataSourceNew::sharedDataSource().authToken());
}

TEST(BlockBasedSigning, TheSignedTextJoinsPairsWithoutEncoding)
{
    // Pairs are joined as name=value with &, and values are not percent-encoded, so "a&b=c" goes
    // in raw. An empty list gives empty text.
    EXPECT_EQ(APIClient::signedText({ { "Zeta", "1" }, { "alpha", "a&b=c" } }), "Zeta=1&alpha=a&b=c");
    EXPECT_EQ(APIClient::signedText({}), "");
}

// The second client against the real local theme service, which checks its
// sorted signature with the second key and secret.
class BlockBasedClientAgainstService : public SecondClientHandset {
protected:
    testing_support::ThemeServiceProcess service;

    // The service must be running before installAppSettings writes its settings under the handset
    // root. startFresh comes last so the reset data source uses them.
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(service.start(&error)) << error;
        ASSERT_TRUE(service.installAppSettings(handset.root(), &error)) << error;
        startFresh();
    }

    // Runs one request of the client and answers what its success callback got.
    platform::Json answerTo(std::function<void(DataSourceNew::Success, DataSourceNew::Failure)> const& send)
    {
        std::optional<platform::Json> answer;
        send([&](auto const&, platform::Json const& json) { answer = json; },
            [&](auto const&, auto const&) { answer = platform::Json("transfer failed"); });
        EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return answer.has_value(); }, 60));
        return answer.value_or(platform::Json());
    }

    // Fetches the service's record of requests. Null Json comes back if the fetch or the parse
    // fails.
    platform::Json journal()
    {
        httplib::Client client(service.host(), service.port());
        auto result = client.Get("/test/journal");
        return result ? platform::parseJson(result->body).value_or(platform::Json()) : platform::Json();
    }
};

TEST_F(BlockBasedClientAgainstService, SignsInTwoWaysAndReadsTheFeaturedThemes)
{
    auto& source = DataSourceNew::sharedDataSource();
    auto const signedIn = answerTo([&](auto success, auto failure) { source.loginWithUsername("demo", "themes", success, failure); });
    std::string const token = platform::jsonTextOr(signedIn, "success");
    std::string const userID = platform::jsonTextOr(signedIn, "userID");
    // The username sign-in answers with a 40-character token and the user ID but leaves the data
    // source signed out. The second sign-in, by user ID and that token, is what stores it.
    ASSERT_EQ(token.size(), 40u) << signedIn.dump();
    EXPECT_FALSE(source.isLoggedIn());

    auto const again = answerTo([&](auto success, auto failure) { source.loginWithUserID(userID, token, success, failure); });
    EXPECT_EQ(platform::jsonTextOr(again, "success"), token) << again.dump();
    EXPECT_EQ(source.authToken(), token);

    auto const featured = answerTo([&](auto success, auto failure) { source.getFeaturedThemesOnPage("1", "20", success, failure); });
    ASSERT_TRUE(featured.contains("result")) << featured.dump();
    EXPECT_FALSE(featured["result"]["themes"].empty());

    // Every post carried the second client's key and version, its fields
    // sorted by name and the signature last.
    auto const requests = journal()["requests"];
    // Three posts: the two sign-ins and the featured request.
    ASSERT_EQ(requests.size(), 3u) << requests.dump(1);
    for (auto const& request : requests) {
        SCOPED_TRACE(request.dump());
        EXPECT_EQ(request["path"], "/api/v3/");
        EXPECT_EQ(request["form"], "urlencoded");
        std::vector<std::string> names;
        std::map<std::string, std::string> values;
        for (auto const& field : request["fields"]) {
            names.push_back(field["name"]);
            values[field["name"]] = field["value"];
        }
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names.back(), "sig");
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end() - 1));
        // Compared with the installed setting, which installAppSettings put in place for this
        // service.
        EXPECT_EQ(values["key"], platform::Settings::shared().text("api2_client_key"));
        EXPECT_EQ(values["version"], "2.1");
    }
}

TEST_F(BlockBasedClientAgainstService, TheServiceRefusesWhatTheFirstClientsSecretSigned)
{
    // The two clients' secrets are not interchangeable: signed with the
    // first one, the same sign-in is refused.
    auto settings = platform::Settings::shared();
    // Copies the first client's signing secret into the second client's slot. startFresh then
    // rebuilds the data source on these settings.
    settings.values["api2_signing_secret"] = settings.signingSecret;
    platform::Settings::install(settings);
    startFresh();
    auto const refused = answerTo([&](auto success, auto failure) { DataSourceNew::sharedDataSource().loginWithUsername("demo", "themes", success, failure); });
    EXPECT_EQ(platform::jsonTextOr(refused, "error_code"), "100") << refused.dump();
    EXPECT_FALSE(refused.contains("success"));
}

}

#include "Classes/core/APIClient.h"
#include "Classes/core/DataSourceNew.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/DeviceFacts.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/net/HttpClient.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

class BlockBasedClient : public ::testing::Test {
protected:
    testing_support::HandsetFixture handset;
    testing_support::LoopbackServer server;
    std::mutex mutex;
    std::vector<Fields> posted;

    void SetUp() override
    {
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
        platform::DeviceFacts::setForTesting(platform::DeviceFacts { "iPhone4,1", "Kim's iPhone", "5.1.1" });
        DataSourceNew::resetForTesting();
    }

    void TearDown() override
    {
        platform::HttpClient::resetSharedForTesting();
        DataSourceNew::resetForTesting();
        platform::DeviceFacts::setForTesting(std::nullopt);
    }

    Fields waitForPost(std::size_t count)
    {
        platform::RunLoop::main().runUntil([&] {
            std::lock_guard lock(mutex);
            return posted.size() >= count;
        }, 5);
        std::lock_guard lock(mutex);
        return posted.size() >= count ? posted[count - 1] : Fields {};
    }
};

TEST_F(BlockBasedClient, SignsTheParametersSortedByNameAndKeepsTheTokenOfATokenSignIn)
{
    auto& source = DataSourceNew::sharedDataSource();
    bool answered = false;
    source.loginWithUserID("42", "OLD", [&](auto const&, platform::Json const&) { answered = true; }, [](auto const&, auto const&) { });
    auto fields = waitForPost(1);
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return answered; }, 5));

    ASSERT_FALSE(fields.empty());
    EXPECT_EQ(fields.back().first, "sig");
    Fields sorted(fields.begin(), fields.end() - 1);
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(), [](auto const& a, auto const& b) { return a.first < b.first; }));
    EXPECT_EQ(fields.back().second, platform::hmacSha256Hex("S2", APIClient::signedText(sorted)));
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
    EXPECT_EQ(source.authToken(), "NEWTOKEN");

    source.getFeaturedThemesOnPage("1", "20", [](auto const&, auto const&) { }, [](auto const&, auto const&) { });
    auto second = waitForPost(2);
    std::vector<std::string> names;
    for (auto const& field : second)
        names.push_back(field.first);
    EXPECT_EQ(names, (std::vector<std::string> { "action", "key", "max", "nonce", "start", "t", "version", "sig" }));
}

TEST_F(BlockBasedClient, ASignInAnsweredAfterTheDataSourceWasResetReachesNobody)
{
    bool answered = false;
    DataSourceNew::sharedDataSource().loginWithUserID("42", "OLD", [&](auto const&, platform::Json const&) { answered = true; },
        [&](auto const&, auto const&) { answered = true; });
    DataSourceNew::resetForTesting();
    ASSERT_FALSE(waitForPost(1).empty());
    // Long enough for the answer to come back; the data source it was meant
    // for is gone, so neither it nor the caller hears of it.
    platform::RunLoop::main().runUntil([] { return false; }, 0.5);
    EXPECT_FALSE(answered);
    EXPECT_FALSE(DataSourceNew::sharedDataSource().authToken());
}

TEST(BlockBasedSigning, TheSignedTextJoinsPairsWithoutEncoding)
{
    EXPECT_EQ(APIClient::signedText({ { "Zeta", "1" }, { "alpha", "a&b=c" } }), "Zeta=1&alpha=a&b=c");
    EXPECT_EQ(APIClient::signedText({}), "");
}

}

// The service client against the real local theme service on loopback.
#include "CoreFixture.h"

#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SecureStore.h"
#include "platform/net/HttpClient.h"
#include "tests/support/ThemeServiceProcess.h"

#include <httplib.h>

using namespace core_testing;

namespace {

class DataSourceAgainstService : public ::testing::Test {
protected:
    testing_support::HandsetFixture handset;
    testing_support::ThemeServiceProcess service;
    std::shared_ptr<RecordingScreen> screen = std::make_shared<RecordingScreen>();
    int signInScreens = 0;

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(service.start(&error)) << error;
        auto settings = platform::Settings::load(service.settingsFile(), &error);
        ASSERT_TRUE(settings) << error;
        settings->handsetRoot = handset.root();
        platform::Settings::install(*settings);
        platform::ButtonPanel::resetForTesting();
        freshDataSource();
    }

    void TearDown() override
    {
        platform::HttpClient::resetSharedForTesting();
        DataSource::resetForTesting();
        platform::ButtonPanel::resetForTesting();
    }

    void freshDataSource()
    {
        DataSource::resetForTesting();
        DataSource::setSignInScreenFactory([this](bool, std::shared_ptr<DataSourceDelegate> const&) {
            ++signInScreens;
            return std::make_shared<platform::ViewController>();
        });
        source().setDelegate(screen);
    }

    static DataSource& source() { return DataSource::sharedDataSource(); }

    bool waitUntilHeard(std::size_t count, double seconds = 10)
    {
        return platform::RunLoop::main().runUntil([&] { return screen->heard.size() >= count; }, seconds);
    }

    platform::Json control(std::string const& path, platform::Json const& body)
    {
        httplib::Client client(service.host(), service.port());
        auto result = client.Post(path.c_str(), platform::writeJson(body), "application/json");
        return result ? platform::parseJson(result->body).value_or(platform::Json()) : platform::Json();
    }

    void signInAsDemo()
    {
        ASSERT_TRUE(source().loginWithUsername("demo", "themes"));
        ASSERT_TRUE(waitUntilHeard(1));
        ASSERT_EQ(screen->heard.back(), "didGetLoginResponse:yes,(none)");
        screen->heard.clear();
    }
};

TEST_F(DataSourceAgainstService, TheDemoAccountSignsInAndTheFeaturedListArrives)
{
    signInAsDemo();
    EXPECT_EQ(source().userName(), "demo");
    EXPECT_FALSE(source().userID().empty());

    ASSERT_TRUE(source().getBrowseFeatured(screen, "1", "20"));
    ASSERT_TRUE(waitUntilHeard(1));
    auto const& heard = screen->heard.back();
    ASSERT_EQ(heard.rfind("didGetBrowseFeatured:", 0), 0u) << heard;
    auto answer = platform::parseJsonObject(heard.substr(heard.find(':') + 1));
    ASSERT_TRUE(answer);
    EXPECT_FALSE((*answer)["result"]["themes"].empty());
    EXPECT_EQ(platform::jsonText((*answer)["result"], "page"), "1");
    EXPECT_TRUE(alertTexts().empty());
}

TEST_F(DataSourceAgainstService, ARestartSignsInAgainWithTheStoredToken)
{
    signInAsDemo();
    auto const token = *source().successToken();

    platform::SecureStore::resetForTesting(); // read back from its file
    freshDataSource();
    EXPECT_FALSE(source().getBrowseFeatured(screen, "1", "20"));
    ASSERT_TRUE(waitUntilHeard(1));
    EXPECT_EQ(screen->heard.back(), "didGetLoginResponse:yes,(none)");
    EXPECT_EQ(source().successToken(), token);
    EXPECT_EQ(signInScreens, 0);
}

TEST_F(DataSourceAgainstService, AnEndedSessionSignsOutASecondLater)
{
    signInAsDemo();
    control("/test/expire", { { "user", "demo" } });

    ASSERT_TRUE(source().getThemeInfo(screen, "101"));
    // The "102" answer is written to the log, shows nothing and leaves the
    // session for a second.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([] {
        for (auto const& line : platform::DeviceLog::shared().recentLines())
            if (line.find("\"102\"") != std::string::npos)
                return true;
        return false;
    }, 10));
    EXPECT_TRUE(source().isLoggedIn());
    EXPECT_TRUE(screen->heard.empty());
    EXPECT_TRUE(alertTexts().empty());

    handset.clock().advance(1.0);
    EXPECT_FALSE(source().isLoggedIn());
    EXPECT_EQ(platform::SecureStore::shared().get("token"), "");
}

TEST_F(DataSourceAgainstService, ARefusedPasswordShowsTheServicesOwnText)
{
    ASSERT_TRUE(source().loginWithUsername("demo", "not the password"));
    ASSERT_TRUE(waitUntilHeard(1));
    auto const& heard = screen->heard.back();
    ASSERT_EQ(heard.rfind("didGetLoginResponse:no,", 0), 0u) << heard;
    std::string const message = heard.substr(std::string("didGetLoginResponse:no,").size());
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(alertTexts(), std::vector<std::string> { "Error|" + message + "|[OK]" });
    EXPECT_FALSE(source().isLoggedIn());
}

TEST_F(DataSourceAgainstService, TheServiceAcceptsEverySignatureTheClientMakes)
{
    signInAsDemo();
    std::size_t expected = 0;
    auto ask = [&](bool sent) {
        ASSERT_TRUE(sent);
        ASSERT_TRUE(waitUntilHeard(++expected));
    };
    ask(source().getBrowseSearch(screen, "a&b=c été +%", "1", "20"));
    ask(source().getThemeInfo(screen, "101"));
    ask(source().setLiked(true, "101", screen));
    ask(source().postThemeComment("Lovely & bright 🎨 = yes", "101", screen));
    ask(source().getThemeComments(screen, "101", "1", "50"));
    ask(source().getMyProfile(screen));
    ask(source().getBuilderSchemesList(screen));

    for (auto const& line : screen->heard)
        EXPECT_EQ(line.find("didFail"), std::string::npos) << line;
    EXPECT_TRUE(alertTexts().empty());
}

// Every fault the service can be told to make, against requests whose screens
// wait for an answer: each ends on the screen's failure path within the
// request's time-out, and only a connection that failed shows the
// connection alert.
TEST_F(DataSourceAgainstService, EveryFaultOfTheServiceEndsOnTheScreensFailurePath)
{
    using Send = std::function<bool(DataSource&, DataSource::Sender const&)>;
    Send const like = [](DataSource& d, DataSource::Sender const& s) { return d.setLiked(true, "101", s); };
    Send const comment = [](DataSource& d, DataSource::Sender const& s) { return d.postThemeComment("Lovely", "101", s); };
    Send const edits = [](DataSource& d, DataSource::Sender const& s) { return d.getThemeJSON(s, "101"); };
    Send const download = [](DataSource& d, DataSource::Sender const& s) { return d.downloadTheme("101", s); };
    std::string const connectionAlert = std::string("Error|") + DataSource::kConnectionFailedMessage + "|[OK]";
    struct Case {
        char const* name;
        char const* control;
        platform::Json body;
        Send send;
        std::string heard;
        std::vector<std::string> alerts;
    };
    platform::Json const closed = { { "count", 1 }, { "mode", "close" } };
    platform::Json const serverError = { { "count", 1 }, { "mode", "500" } };
    platform::Json const once = { { "count", 1 } };
    platform::Json const demo = { { "user", "demo" } };
    Case const cases[] = {
        { "a like, the connection dropped", "/test/fail", closed, like, "didFailSettingLike", { connectionAlert } },
        { "a like, status 500", "/test/fail", serverError, like, "didFailSettingLike", {} },
        { "a like, no JSON", "/test/malformed", once, like, "didFailSettingLike", {} },
        { "a like, the session ended", "/test/expire", demo, like, "didFailSettingLike", {} },
        { "a comment, the connection dropped", "/test/fail", closed, comment, "didFailPostingComment", { connectionAlert } },
        { "a comment, status 500", "/test/fail", serverError, comment, "didFailPostingComment", {} },
        { "a comment, no JSON", "/test/malformed", once, comment, "didFailPostingComment", {} },
        { "a theme's edits, the connection dropped", "/test/fail", closed, edits, std::string("didFailGettingThemeJSON:") + DataSource::kConnectionFailedMessage, {} },
        { "download information, the connection dropped", "/test/fail", closed, download, "didFailGettingDownloadInfo:101", {} },
        { "download information, the session ended", "/test/expire", demo, download, "didFailGettingDownloadInfo:101", {} },
        { "a like, an answer later than the time-out", "/test/delay", { { "seconds", 12 } }, like, "didFailSettingLike", { connectionAlert } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        control("/test/delay", { { "seconds", 0 } });
        platform::ButtonPanel::resetForTesting();
        handset.clock().advance(2.0); // a sign-out put off by the last case happens
        screen->heard.clear();
        if (!source().isLoggedIn())
            signInAsDemo();
        control(c.control, c.body);

        ASSERT_TRUE(c.send(source(), screen));
        // Past the request's time-out of ten seconds: no fault may leave it waiting.
        ASSERT_TRUE(waitUntilHeard(1, 15)) << "no answer reached the screen";
        EXPECT_EQ(screen->heard, std::vector<std::string> { c.heard });
        EXPECT_EQ(alertTexts(), c.alerts);
    }
    control("/test/delay", { { "seconds", 0 } });
}

}

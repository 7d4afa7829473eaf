// The service client against the real local theme service on loopback.
#include "CoreFixture.h"

#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SecureStore.h"
#include "platform/graphics/Image.h"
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


// The avatar upload answers its own delegate, not the reply router.
struct RecordingUpload : UploadRequestDelegate {
    std::vector<std::string>& heard;
    explicit RecordingUpload(std::vector<std::string>& into)
        : heard(into)
    {
    }
    void uploadRequestFinished(std::shared_ptr<platform::HttpRequest> const& request) override
    {
        heard.push_back("uploadRequestFinished:" + std::to_string(request->response().statusCode));
    }
    void uploadRequestFailed(std::shared_ptr<platform::HttpRequest> const&) override { heard.push_back("uploadRequestFailed"); }
};

// Every request the app makes, against every fault the service can be told
// to make: each ends within its time-out, and ends somewhere a person or the
// screen that asked learns of it (an answer or failure to the screen, an
// alert, or the session ending a second later), never in silence.
TEST_F(DataSourceAgainstService, EveryRequestEndsWithinItsTimeOutAndIsHeardWhateverTheFault)
{
    using Send = std::function<bool()>;
    auto const picture = platform::Image::blank(8, 8);
    auto const upload = std::make_shared<RecordingUpload>(screen->heard);
    platform::Json const edits = { { "meta", { { "title", "Faulty" }, { "category", "Abstract" } } } };
    struct Request {
        char const* name;
        Send send;
        // Sign-in and sign-up need no session, so an ended one changes nothing.
        bool needsSession { true };
        // A follow and a theme's edits wait on, as designed, when an answer
        // says neither success nor error.
        bool waitsOnUnreadableAnswer { false };
    };
    auto const& s = screen;
    Request const requests[] = {
        { "featured", [&] { return source().getBrowseFeatured(s, "1", "20"); } },
        { "popular", [&] { return source().getBrowsePopular(s, "1", "20"); } },
        { "categories", [&] { return source().getBrowseCategories(s); } },
        { "a category", [&] { return source().getBrowseCategory(s, "1", "1", "20"); } },
        { "a search", [&] { return source().getBrowseSearch(s, "a", "1", "20"); } },
        { "a theme's comments", [&] { return source().getThemeComments(s, "101", "1", "20"); } },
        { "posting a comment", [&] { return source().postThemeComment("Nice", "101", s); } },
        { "a profile", [&] { return source().getUserProfile(s, "2"); } },
        { "one's own profile", [&] { return source().getMyProfile(s); } },
        { "a profile's comments", [&] { return source().getProfileComments(s, "2", "1", "20"); } },
        { "posting a profile comment", [&] { return source().postProfileComment("Hello", "2", s); } },
        { "following", [&] { return source().setFollowing(true, "2", s); }, true, true },
        { "followers", [&] { return source().getFollowersOfUser("2", "followers", "1", "20", s); } },
        { "a user's themes", [&] { return source().getThemesOfUser("2", "both", "1", "20", s); } },
        { "my themes", [&] { return source().getMyThemes(s, "1", "20", 0); } },
        { "a theme's edits", [&] { return source().getThemeJSON(s, "101"); }, true, true },
        { "builder presets", [&] { return source().getBuilderPresets("icons", "1", "20", s); } },
        { "builder uploads", [&] { return source().getBuilderUploads("icons", "1", "20", s); } },
        { "a builder upload", [&] { return source().uploadBuilderImage(*picture, 0, s); } },
        { "a builder upload's removal", [&] { return source().deleteBuilderImage("http://127.0.0.1:1/uploads/1.png", 0, 0, s); } },
        { "builder.save", [&] { return source().saveThemeWithData(edits, s); } },
        { "the profile edit", [&] { return source().updateProfile(s, "demo", "Demo User", "", "", "", false); } },
        { "the avatar upload", [&] { return source().updateProfileIcon(s, *picture, upload, {}) != nullptr; } },
        { "sign-in", [&] { return source().loginWithUsername("demo", "themes"); }, false },
        { "sign-up", [&] { source().signUpWithUsername("newcomer", "secret", "new@example.com"); return true; }, false },
    };
    struct Fault {
        char const* name;
        char const* control;
        platform::Json body;
        bool endsSession { false };
        bool unreadable { false };
    };
    Fault const faults[] = {
        { "the connection dropped", "/test/fail", { { "count", 1 }, { "mode", "close" } } },
        { "status 500", "/test/fail", { { "count", 1 }, { "mode", "500" } }, false, true },
        { "no JSON", "/test/malformed", { { "count", 1 } }, false, true },
        { "the session ended", "/test/expire", { { "user", "demo" } }, true },
    };
    for (auto const& fault : faults) {
        for (auto const& request : requests) {
            if (fault.endsSession && !request.needsSession)
                continue;
            SCOPED_TRACE(std::string(request.name) + ", " + fault.name);
            platform::ButtonPanel::resetForTesting();
            handset.clock().advance(2.0); // a sign-out put off by the last case happens
            screen->heard.clear();
            if (!source().isLoggedIn())
                signInAsDemo();
            // A signed-in handset asks for no sign-in.
            if (!request.needsSession)
                source().signOut();
            // Sign-in and sign-up answer whoever is the delegate.
            source().setDelegate(screen);
            control(fault.control, fault.body);

            ASSERT_TRUE(request.send());
            ASSERT_TRUE(platform::RunLoop::main().runUntil([] { return !platform::HttpClient::shared().hasUnansweredRequests(); }, 15))
                << "the request was still waiting past its time-out";
            platform::RunLoop::main().runUntil([] { return false; }, 0.05);
            bool const signsOut = fault.endsSession && source().isLoggedIn() && [&] {
                handset.clock().advance(1.0);
                return !source().isLoggedIn();
            }();
            if (fault.unreadable && request.waitsOnUnreadableAnswer)
                continue;
            EXPECT_TRUE(!screen->heard.empty() || !alertTexts().empty() || signsOut) << "nobody heard how the request ended";
        }
    }
}

}

// The service client against the real local theme service on loopback.
#include "CoreFixture.h"

#include "Classes/core/PendingBuilderSave.h"
#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SecureStore.h"
#include "platform/graphics/Image.h"
#include "platform/net/HttpClient.h"
#include "tests/support/ThemeServiceProcess.h"

#include <httplib.h>

#include <algorithm>
#include <functional>
#include <map>

using namespace core_testing;

namespace {

class DataSourceAgainstService : public ::testing::Test {
protected:
    testing_support::HandsetFixture handset;
    core_testing::ConnectedPrompts prompts;
    testing_support::ThemeServiceProcess service;
    std::shared_ptr<RecordingScreen> screen = std::make_shared<RecordingScreen>();

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(service.start(&error)) << error;
        ASSERT_TRUE(service.installAppSettings(handset.root(), &error)) << error;
        core_testing::closeAllPrompts();
        freshDataSource();
    }

    void TearDown() override
    {
        core_testing::closeAllPrompts();
    }

    void freshDataSource()
    {
        DataSource::resetForTesting();
        forgetSignInAsks();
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

    // The requests the service saw, in order.
    platform::Json journal()
    {
        httplib::Client client(service.host(), service.port());
        auto result = client.Get("/test/journal");
        return platform::parseJson(result ? result->body : "").value_or(platform::Json::object());
    }

    // How many posts of `action` the service saw.
    int sentActions(std::string const& action)
    {
        int count = 0;
        for (auto const& request : journal().value("requests", platform::Json::array())) {
            for (auto const& field : request["fields"])
                count += field.value("name", "") == "action" && field.value("value", "") == action ? 1 : 0;
        }
        return count;
    }

    // Saves a new theme the service keeps while its answer, and the look
    // that follows, are cut: the screen hears that it may have landed.
    void saveUnsettledTheme(std::string const& title, std::string const& wallpaper);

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
    // Whole answers in the log, to see what the password masking left.
    platform::DeviceLog::shared().setVerbose(true);
    struct Brief {
        ~Brief() { platform::DeviceLog::shared().setVerbose(false); }
    } const brief;
    signInAsDemo();
    EXPECT_EQ(source().userName(), "demo");
    EXPECT_FALSE(source().userID().empty());

    ASSERT_TRUE(source().getBrowseFeatured(screen, "1", "20"));
    ASSERT_TRUE(waitUntilHeard(1));
    auto const& heard = screen->heard.back();
    ASSERT_EQ(heard.rfind("didGetBrowseFeatured:page 1 ", 0), 0u) << heard;
    EXPECT_NE(heard[heard.find('[') + 1], ']') << "the first page has themes: " << heard;
    EXPECT_TRUE(alertTexts().empty());

    // The demo password is a common word: the answer's log line keeps it
    // where it is no password.
    auto const lines = platform::DeviceLog::shared().recentLines();
    auto logged = std::find_if(lines.rbegin(), lines.rend(), [](std::string const& line) { return line.starts_with("Answer to BrowseThemesFeatured: "); });
    ASSERT_NE(logged, lines.rend());
    EXPECT_NE(logged->find(R"("themes":)"), std::string::npos) << *logged;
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
    EXPECT_TRUE(signInAsks().empty());
}

TEST_F(DataSourceAgainstService, AnEndedSessionSignsOutASecondLater)
{
    signInAsDemo();
    control("/test/expire", { { "user", "demo" } });

    ASSERT_TRUE(source().getThemeInfo(screen, "101"));
    // The "102" answer is written to the log, shows nothing but the page's
    // own failure and leaves the session for a second.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([] {
        for (auto const& line : platform::DeviceLog::shared().recentLines())
            if (line.find("\"102\"") != std::string::npos)
                return true;
        return false;
    },
        10));
    EXPECT_TRUE(source().isLoggedIn());
    EXPECT_EQ(screen->heard, std::vector<std::string> { "didFailGettingThemeInfo" });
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

// An answer later than the request's time-out ends on the screen's failure
// path like a dropped connection.
TEST_F(DataSourceAgainstService, AnAnswerLaterThanTheTimeOutEndsOnTheScreensFailurePath)
{
    signInAsDemo();
    control("/test/delay", { { "seconds", 12 } });
    ASSERT_TRUE(source().setLiked(true, "101", screen));
    // Past the request's time-out of ten seconds: no fault may leave it waiting.
    ASSERT_TRUE(waitUntilHeard(1, 15)) << "no answer reached the screen";
    EXPECT_EQ(screen->heard, std::vector<std::string> { "didFailSettingLike" });
    EXPECT_EQ(alertTexts(), std::vector<std::string> { std::string("Error|Could not connect to the server. Please be sure you're connected to the Internet or try again later.|[OK]") });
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
// to make: whatever comes back that is not the service's answer goes down the
// request's failure path (its alert, its failure callback) and never its
// success path; an ended session signs out a second later and tells the
// screens that wait.
// The service keeps a save but its answer is cut: sent again, the save is
// first looked for in what the service answers, and found, so it lands once.
TEST_F(DataSourceAgainstService, ASaveWhoseAnswerWasCutLandsOnceWhenSentAgain)
{
    using S = DataSource::Sender;
    struct Save {
        char const* name;
        char const* action;
        std::function<void(DataSource&, S const&)> send;
        // What the screen hears the second time, before the id.
        std::string landed;
        bool signedOut { false };
    };
    Save const saves[] = {
        { "a theme comment", "user.theme.comments.post", [](DataSource& d, S const& s) { d.postThemeComment("Only once, please", "101", s); },
            "didPostComment:" },
        { "a profile comment", "user.profile.comments.post", [](DataSource& d, S const& s) { d.postProfileComment("Only once, please", "2", s); },
            "didPostComment:" },
        { "a sign-up", "register", [](DataSource& d, S const&) { d.signUpWithUsername("once_only", "secret1", "once@example.org"); },
            "didGetSignUpResponse:yes,Your account has been created.", true },
    };
    for (auto const& save : saves) {
        SCOPED_TRACE(save.name);
        core_testing::closeAllPrompts();
        source().setDelegate(screen);
        if (!source().isLoggedIn())
            signInAsDemo();
        if (save.signedOut)
            source().signOut();
        source().setDelegate(screen);
        screen->heard.clear();
        control("/test/fail", { { "count", 1 }, { "mode", "cut-after-saving" }, { "action", save.action } });

        save.send(source(), screen);
        ASSERT_TRUE(waitUntilHeard(1, 15));
        EXPECT_TRUE(screen->heard[0].find(":no,") != std::string::npos || screen->heard[0].starts_with("didFail")) << screen->heard[0];
        core_testing::closeAllPrompts();
        screen->heard.clear();

        int const logoutsBefore = sentActions("logout");
        save.send(source(), screen);
        ASSERT_TRUE(waitUntilHeard(1, 15));
        EXPECT_TRUE(screen->heard[0].starts_with(save.landed)) << screen->heard[0];
        if (save.signedOut) {
            // The look signs in as the form does, and ends that session.
            EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return sentActions("logout") == logoutsBefore + 1; }, 15));
            for (auto const& request : journal().value("requests", platform::Json::array())) {
                std::map<std::string, std::string> fields;
                for (auto const& field : request["fields"])
                    fields[field.value("name", "")] = field.value("value", "");
                if (fields["action"] == "login" && fields["u"] == "once_only") {
                    EXPECT_FALSE(fields["dev_identifier"].empty()) << "the look signs in without the device's fields";
                }
            }
        }
        EXPECT_EQ(sentActions(save.action), 1) << "sent once, found the second time\n"
                                               << ::testing::PrintToString(platform::DeviceLog::shared().recentLines());
        EXPECT_TRUE(alertTexts().empty());
    }
}

TEST_F(DataSourceAgainstService, NoFailedAnswerReachesARequestsSuccessPath)
{
    using S = DataSource::Sender;
    std::string const builderOffline = "You must be connected to the Internet to use the Theme Builder. Please connect and try again.";
    std::string const expired = "Your session has expired. Please sign in again.";
    auto const picture = platform::Image::blank(8, 8);
    auto const upload = std::make_shared<RecordingUpload>(screen->heard);
    int uploads = 0;
    struct Request {
        char const* name;
        std::function<void(DataSource&, S const&)> send;
        // The failure callback the screen hears, with MESSAGE standing for the
        // failure's text; empty when the alert is all.
        std::string failure;
        bool alerts { true };
        // What an ended session gives: the callback heard (empty for none),
        // whether the service's own text shows in the alert, and whether
        // the session is left alone (the builder's requests and the avatar
        // upload).
        std::string sessionEnded {};
        bool sessionAlert { false };
        bool keepsSession { false };
        // Sign-in and sign-up are sent signed out.
        bool signedOut { false };
        std::string offlineMessage {};
        // What the screen hears, by its start, when the service carried a
        // save out and only its answer was spoilt: the save is found.
        std::string landedWhenKept {};
    };
    Request const requests[] = {
        { "featured", [](DataSource& d, S const& s) { d.getBrowseFeatured(s, "1", "20"); }, "didFailGettingBrowseFeatured", true, "didFailGettingBrowseFeatured" },
        { "popular", [](DataSource& d, S const& s) { d.getBrowsePopular(s, "1", "20"); }, "didFailGettingBrowsePopular", true, "didFailGettingBrowsePopular" },
        { "categories", [](DataSource& d, S const& s) { d.getBrowseCategories(s); }, "didFailGettingBrowseCategories", true, "didFailGettingBrowseCategories" },
        { "a category", [](DataSource& d, S const& s) { d.getBrowseCategory(s, "1", "1", "20"); }, "didFailGettingThemeList", true, "didFailGettingThemeList" },
        { "a search", [](DataSource& d, S const& s) { d.getBrowseSearch(s, "a", "1", "20"); }, "didFailGettingThemeList", true, "didFailGettingThemeList" },
        { "my themes", [](DataSource& d, S const& s) { d.getMyThemes(s, "1", "20", 0); }, "didFailGettingThemeList", true, "didFailGettingThemeList" },
        { "a deletion", [](DataSource& d, S const& s) { d.deleteTheme("101", s); }, "" },
        { "a user's themes", [](DataSource& d, S const& s) { d.getThemesOfUser("2", "both", "1", "20", s); }, "didFailGettingThemeList", true, "didFailGettingThemeList" },
        { "a theme", [](DataSource& d, S const& s) { d.getThemeInfo(s, "101"); }, "didFailGettingThemeInfo", true, "didFailGettingThemeInfo" },
        { "a like", [](DataSource& d, S const& s) { d.setLiked(true, "101", s); }, "didFailSettingLike", true, "didFailSettingLike" },
        { "a row's like", [](DataSource& d, S const& s) { d.setLiked(true, "101", s, 3, 0); }, "didFailSettingLike:3,0" },
        { "a theme's edits", [](DataSource& d, S const& s) { d.getThemeJSON(s, "101"); }, "didFailGettingThemeJSON:MESSAGE", false, "didFailGettingThemeJSON:" + expired },
        { "a theme's comments", [](DataSource& d, S const& s) { d.getThemeComments(s, "101", "1", "50"); }, "didFailGettingComments", true, "didFailGettingComments" },
        { "a theme comment", [](DataSource& d, S const& s) { d.postThemeComment("Hi", "101", s); }, "didFailPostingComment", true, "didFailPostingComment" },
        { "my profile", [](DataSource& d, S const& s) { d.getMyProfile(s); }, "didFailGettingProfileInfo", true, "didFailGettingProfileInfo" },
        { "a profile", [](DataSource& d, S const& s) { d.getUserProfile(s, "2"); }, "didFailGettingProfileInfo", true, "didFailGettingProfileInfo" },
        { "followers", [](DataSource& d, S const& s) { d.getFollowersOfUser("2", "1", "1", "20", s); }, "didFailGettingFollowers", true, "didFailGettingFollowers" },
        { "a profile's comments", [](DataSource& d, S const& s) { d.getProfileComments(s, "2", "1", "50"); }, "didFailGettingComments", true, "didFailGettingComments" },
        { "a profile comment", [](DataSource& d, S const& s) { d.postProfileComment("Hi", "2", s); }, "didFailPostingComment", true, "didFailPostingComment" },
        { "a follow", [](DataSource& d, S const& s) { d.setFollowing(true, "2", s); }, "didFailSettingFollow" },
        { "a profile save", [](DataSource& d, S const& s) { d.updateProfile(s, "demo", "Demo", "", "", "", false); }, "" },
        { "the avatar upload", [&](DataSource& d, S const& s) { d.updateProfileIcon(s, *picture, upload, {}); }, "uploadRequestSTATUS", false, "uploadRequestFinished:200", false,
            true },
        { "download information", [](DataSource& d, S const& s) { d.downloadTheme("101", s); }, "didFailGettingDownloadInfo:101", false, "didLoseSessionGettingDownloadInfo:101" },
        { "the schemes", [](DataSource& d, S const& s) { d.getBuilderSchemesList(s); }, "didFailGettingBuilderSchemes:MESSAGE", false,
            "didFailGettingBuilderSchemes:" + expired, false, true, false, builderOffline },
        { "an application's icons", [](DataSource& d, S const& s) { d.getBuilderIconsForAppIdentifier("1", "1", "20", s); }, "didFailGettingBuilderPresets", true,
            "didFailGettingBuilderPresets", true, true },
        { "a bundle's icons", [](DataSource& d, S const& s) { d.getBuilderIconsForBundleIdentifier("com.apple.mobilesafari", "1", "20", s); }, "didFailGettingBuilderPresets",
            true, "didFailGettingBuilderPresets", true, true },
        { "presets", [](DataSource& d, S const& s) { d.getBuilderPresets("wallpapers", "1", "20", s); }, "didFailGettingBuilderPresets", true, "didFailGettingBuilderPresets",
            true, true },
        { "uploads", [](DataSource& d, S const& s) { d.getBuilderUploads("wallpapers", "1", "20", s); }, "didFailGettingBuilderUploads", true, "didFailGettingBuilderUploads",
            true, true },
        // A picture of its own each time: one the service holds already is
        // found there when an answer is spoilt.
        { "a builder upload", [&](DataSource& d, S const& s) { d.uploadBuilderImage(*platform::Image::blank(8 + ++uploads, 8), 1, s); }, "didFailUploadingBuilderImage",
            true, "didFailUploadingBuilderImage", true, true,
            false, "", "didUploadBuilderImage:http://" },
        { "a builder upload removed", [](DataSource& d, S const& s) { d.deleteBuilderImage("http://127.0.0.1:1/uploads/1.png", 1, 2, s); }, "", true, "", true, true },
        { "a save", [](DataSource& d, S const& s) { d.saveThemeWithData(ThemeEdits { platform::Json::object() }, s); }, "didFailSavingTheme", true, "didFailSavingTheme", true, true },
        { "the application list", [](DataSource& d, S const&) { d.syncAppData(ApplicationLibrary { platform::Json::array() }); }, "", true, "", true, true },
        { "a sign-in", [](DataSource& d, S const&) { d.loginWithUsername("demo", "themes"); }, "didGetLoginResponse:no,MESSAGE", true, "", false, false, true },
        { "a sign-up", [](DataSource& d, S const&) { d.signUpWithUsername("newcomer", "secret", "new@example.com"); }, "didGetSignUpResponse:no,MESSAGE", false, "", false,
            false, true },
    };
    struct Fault {
        char const* name;
        char const* control;
        platform::Json body;
        bool connectionFails { false };
        bool endsSession { false };
        int status { 200 };
        // The service carries the action out before it spoils the answer.
        bool kept { false };
    };
    Fault const faults[] = {
        { "the connection dropped", "/test/fail", { { "count", 1 }, { "mode", "close" } }, true },
        { "status 500", "/test/fail", { { "count", 1 }, { "mode", "500" } }, false, false, 500 },
        { "cut-off JSON", "/test/malformed", { { "count", 1 } }, false, false, 200, true },
        { "JSON that is no object", "/test/fail", { { "count", 1 }, { "mode", "list" } } },
        { "the session ended", "/test/expire", { { "user", "demo" } }, false, true },
    };
    for (auto const& fault : faults) {
        for (auto const& request : requests) {
            if (fault.endsSession && request.signedOut)
                continue;
            SCOPED_TRACE(std::string(request.name) + ", " + fault.name);
            core_testing::closeAllPrompts();
            handset.clock().advance(2.0); // a sign-out put off by the last case happens
            screen->heard.clear();
            source().setDelegate(screen);
            if (!source().isLoggedIn())
                signInAsDemo();
            if (request.signedOut)
                source().signOut();
            // Sign-in and sign-up answer whoever is the delegate.
            source().setDelegate(screen);
            ASSERT_TRUE(platform::RunLoop::main().runUntil([] { return !platform::HttpClient::shared().hasUnansweredRequests(); }, 15));
            screen->heard.clear();
            control(fault.control, fault.body);

            request.send(source(), screen);
            ASSERT_TRUE(platform::RunLoop::main().runUntil([] { return !platform::HttpClient::shared().hasUnansweredRequests(); }, 15))
                << "the request was still waiting past its time-out";
            platform::RunLoop::main().runPending();
            // A save that holds content is first looked for, when its answer
            // was spoilt, before the screen hears of it.
            if (!request.landedWhenKept.empty())
                waitUntilHeard(1, 15);

            if (fault.kept && !request.landedWhenKept.empty()) {
                ASSERT_EQ(screen->heard.size(), 1u);
                EXPECT_TRUE(screen->heard[0].starts_with(request.landedWhenKept)) << screen->heard[0];
                EXPECT_TRUE(alertTexts().empty());
                continue;
            }
            std::vector<std::string> expected;
            std::vector<std::string> alerts;
            if (fault.endsSession) {
                if (!request.sessionEnded.empty())
                    expected.push_back(request.sessionEnded);
                if (request.sessionAlert)
                    alerts.push_back("Error|" + expired + "|[OK]");
            } else {
                std::string message = fault.connectionFails ? DataSource::kConnectionFailedMessage : DataSource::kUnreadableAnswerMessage;
                if (fault.connectionFails && !request.offlineMessage.empty())
                    message = request.offlineMessage;
                if (fault.connectionFails && request.failure.starts_with("didGetLoginResponse"))
                    message = "Connection Failed";
                std::string heard = request.failure;
                if (auto at = heard.find("MESSAGE"); at != std::string::npos)
                    heard.replace(at, 7, message);
                if (heard == "uploadRequestSTATUS")
                    heard = fault.connectionFails ? "uploadRequestFailed" : "uploadRequestFinished:" + std::to_string(fault.status);
                if (!heard.empty())
                    expected.push_back(heard);
                if (request.alerts)
                    alerts.push_back(std::string("Error|") + (fault.connectionFails ? DataSource::kConnectionFailedMessage : DataSource::kUnreadableAnswerMessage) + "|[OK]");
            }
            EXPECT_EQ(screen->heard, expected);
            EXPECT_EQ(alertTexts(), alerts);
            if (fault.endsSession) {
                handset.clock().advance(1.0);
                EXPECT_EQ(source().isLoggedIn(), request.keepsSession);
            }
        }
    }
}

// What the service holds for the account signed in, asked with its session.
class ServiceHoldings {
public:
    // The demo account's created themes of this title, each with its data.
    std::vector<platform::Json> themesTitled(std::string const& title)
    {
        std::vector<platform::Json> found;
        auto const answer = ask({ { "action", "my.themes" }, { "list", "created" }, { "start", "1" }, { "max", "100" } });
        for (auto const& theme : answer["created"]["themes"]) {
            if (platform::jsonTextOr(theme, "name") != title)
                continue;
            auto held = theme;
            held["data"] = ask({ { "action", "user.theme.json" }, { "theme", platform::jsonTextOr(theme, "id") } })["data"];
            found.push_back(held);
        }
        return found;
    }

    std::size_t uploads(std::string const& kind)
    {
        auto const answer = ask({ { "action", "builder.uploads" }, { "type", kind }, { "start", "1" }, { "max", "100" } });
        return answer["result"]["list"].size();
    }

private:
    static platform::Json ask(DataSource::Pairs const& pairs)
    {
        auto request = DataSource::sharedDataSource().createRequest(pairs);
        auto const done = std::make_shared<bool>(false);
        request->onFinished = [done](std::shared_ptr<platform::HttpRequest> const&) { *done = true; };
        request->onFailed = [done](std::shared_ptr<platform::HttpRequest> const&) { *done = true; };
        DataSource::sharedDataSource().start(request);
        EXPECT_TRUE(platform::RunLoop::main().runUntil([done] { return *done; }, 15));
        return platform::parseJson(request->response().body).value_or(platform::Json::object());
    }
};

platform::Json themeDocument(std::string const& title, std::string const& wallpaper)
{
    return { { "homescreen", { { "background", wallpaper } } },
        { "meta", { { "title", title }, { "description", "Built here" }, { "category", "Nature" }, { "public", "1" } } } };
}

constexpr char const* kMayHaveLandedTheme = "Error|The theme may have reached the server, but its answer was lost. It will be checked before it is sent again.|[OK]";
constexpr char const* kMayHaveLandedPicture = "Error|The picture may have reached the server, but its answer was lost. It will be checked before it is sent again.|[OK]";

void DataSourceAgainstService::saveUnsettledTheme(std::string const& title, std::string const& wallpaper)
{
    core_testing::closeAllPrompts();
    screen->heard.clear();
    control("/test/fail", { { "count", 2 }, { "mode", "cut-after-saving" } });
    source().saveThemeWithData(ThemeEdits { themeDocument(title, wallpaper) }, screen);
    ASSERT_TRUE(waitUntilHeard(1, 30));
    ASSERT_EQ(screen->heard, std::vector<std::string> { "didFailSavingTheme" });
    ASSERT_EQ(alertTexts(), std::vector<std::string> { kMayHaveLandedTheme });
    core_testing::closeAllPrompts();
    screen->heard.clear();
    control("/test/fail", { { "count", 0 } });
}

// A new builder theme or a builder upload whose answer is lost is looked for
// at once in what the service answers, before the screen hears anything: kept
// there, it is a success as if the answer had come; not kept, the failure it
// always was.
TEST_F(DataSourceAgainstService, ABuilderSaveOrUploadWhoseAnswerWasLostIsSettledAtOnce)
{
    signInAsDemo();
    ServiceHoldings holdings;
    std::string const wallpaper = "http://127.0.0.1:1/catalogue/builder/wallpapers/3.png";
    struct Case {
        char const* name;
        char const* action;
        char const* mode;
        // What the screen hears, by its start; the alert, if any.
        std::string heard;
        std::string alert;
        // Themes of the case's title, or uploads, the service ends with.
        std::size_t held;
    };
    std::string const noConnection = std::string("Error|") + DataSource::kConnectionFailedMessage + "|[OK]";
    Case const cases[] = {
        { "a theme, its answer cut after the service kept it", "builder.save", "cut-after-saving", "didSaveThemeWithID:", "", 1 },
        { "a theme, the connection dropped before the service kept it", "builder.save", "close", "didFailSavingTheme", noConnection, 0 },
        { "an upload, its answer cut after the service kept it", "builder.upload", "cut-after-saving", "didUploadBuilderImage:http://", "", 1 },
        { "an upload, the connection dropped before the service kept it", "builder.upload", "close", "didFailUploadingBuilderImage", noConnection, 0 },
    };
    int round = 0;
    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        core_testing::closeAllPrompts();
        screen->heard.clear();
        std::string const title = "Settled At Once " + std::to_string(++round);
        bool const theme = std::string(test.action) == "builder.save";
        std::size_t const uploadsBefore = holdings.uploads("wallpapers");
        control("/test/fail", { { "count", 1 }, { "mode", test.mode }, { "action", test.action } });
        if (theme)
            source().saveThemeWithData(ThemeEdits { themeDocument(title, wallpaper) }, screen);
        else
            source().uploadBuilderImage(*platform::Image::blank(12, round), 1, screen);
        ASSERT_TRUE(waitUntilHeard(1, 30));
        EXPECT_TRUE(screen->heard[0].starts_with(test.heard)) << screen->heard[0];
        EXPECT_EQ(alertTexts(), test.alert.empty() ? std::vector<std::string> {} : std::vector<std::string> { test.alert });
        if (theme) {
            auto const held = holdings.themesTitled(title);
            ASSERT_EQ(held.size(), test.held);
            if (!held.empty()) {
                EXPECT_EQ(screen->heard[0], "didSaveThemeWithID:" + platform::jsonTextOr(held[0], "id"));
                EXPECT_EQ(held[0]["data"]["homescreen"]["background"], wallpaper);
            }
            EXPECT_FALSE(PendingBuilderSave::isPending());
        } else {
            EXPECT_EQ(holdings.uploads("wallpapers"), uploadsBefore + test.held);
        }
    }
}

// The answer is lost and so is the look that follows: the person hears that
// the save may have landed, never that nothing connected. The next save
// looks again, and the service ends with one theme holding what was saved
// last, or with one upload.
TEST_F(DataSourceAgainstService, ASaveAfterAnUnsettledLossLeavesOneThemeHoldingTheLastSave)
{
    signInAsDemo();
    ServiceHoldings holdings;
    std::string const first = "http://127.0.0.1:1/catalogue/builder/wallpapers/1.png";
    std::string const second = "http://127.0.0.1:1/catalogue/builder/wallpapers/2.png";
    struct Case {
        char const* name;
        std::string firstTitle;
        // The save after the loss, the title it holds, and the wallpaper.
        std::string title;
        std::string wallpaper;
        bool builderClosed { false };
        // Themes of the last title the service ends with.
        std::size_t held { 1 };
    };
    Case const cases[] = {
        { "the same save again", "Kept Once A", "Kept Once A", first },
        { "another home wallpaper, the same title", "Kept Once B", "Kept Once B", second },
        { "the same wallpaper, a changed title", "Kept Once C", "Kept Once C, Renamed", first },
        { "a different theme of the same title after the builder closed", "Kept Once D", "Kept Once D", second, true, 2 },
    };
    // The save is kept and its answer cut; the look after it drops. The
    // screen hears of a failure that may have landed.
    auto sendUnsettled = [&](std::function<void()> const& send, std::string const& failure, std::string const& alert) {
        core_testing::closeAllPrompts();
        screen->heard.clear();
        control("/test/fail", { { "count", 2 }, { "mode", "cut-after-saving" } });
        send();
        bool const heard = waitUntilHeard(1, 30);
        EXPECT_EQ(screen->heard, std::vector<std::string> { failure });
        EXPECT_EQ(alertTexts(), std::vector<std::string> { alert });
        core_testing::closeAllPrompts();
        screen->heard.clear();
        control("/test/fail", { { "count", 0 } });
        return heard;
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(sendUnsettled([&] { source().saveThemeWithData(ThemeEdits { themeDocument(test.firstTitle, first) }, screen); }, "didFailSavingTheme",
            kMayHaveLandedTheme));

        if (test.builderClosed)
            source().forgetUnsureBuilderSaves();
        source().saveThemeWithData(ThemeEdits { themeDocument(test.title, test.wallpaper) }, screen);
        ASSERT_TRUE(waitUntilHeard(1, 30));
        ASSERT_TRUE(screen->heard[0].starts_with("didSaveThemeWithID:")) << screen->heard[0];
        EXPECT_TRUE(alertTexts().empty());
        auto const held = holdings.themesTitled(test.title);
        ASSERT_EQ(held.size(), test.held);
        EXPECT_EQ(screen->heard[0], "didSaveThemeWithID:" + platform::jsonTextOr(held[0], "id"));
        EXPECT_EQ(held[0]["data"]["homescreen"]["background"], test.wallpaper);
        if (test.title != test.firstTitle) {
            EXPECT_TRUE(holdings.themesTitled(test.firstTitle).empty()) << "the theme kept under the first title was renamed";
        }
        EXPECT_FALSE(PendingBuilderSave::isPending());
    }

    // An upload: the same picture sent again is found, not stored twice.
    auto const picture = platform::Image::blank(14, 9);
    std::size_t const before = holdings.uploads("docks");
    ASSERT_TRUE(sendUnsettled([&] { source().uploadBuilderImage(*picture, 3, screen); }, "didFailUploadingBuilderImage", kMayHaveLandedPicture));
    source().uploadBuilderImage(*picture, 3, screen);
    ASSERT_TRUE(waitUntilHeard(1, 30));
    EXPECT_TRUE(screen->heard[0].starts_with("didUploadBuilderImage:http://")) << screen->heard[0];
    EXPECT_EQ(holdings.uploads("docks"), before + 1);
}

// The theme the builder saves while an earlier loss is still unknown is held
// back, and held back it stays: the next start finishes the earlier save,
// never the one held back.
TEST_F(DataSourceAgainstService, AThemeHeldBackWhileAnEarlierLossIsUnknownIsNotSentAtTheNextStart)
{
    signInAsDemo();
    ServiceHoldings holdings;
    std::string const wallpaper = "http://127.0.0.1:1/catalogue/builder/wallpapers/5.png";
    ASSERT_NO_FATAL_FAILURE(saveUnsettledTheme("Held Back Earlier", wallpaper));

    control("/test/fail", { { "count", 1 }, { "mode", "close" }, { "action", "my.themes" } });
    source().saveThemeWithData(ThemeEdits { themeDocument("Held Back Later", wallpaper) }, screen);
    ASSERT_TRUE(waitUntilHeard(1, 30));
    EXPECT_EQ(screen->heard, std::vector<std::string> { "didFailSavingTheme" });
    core_testing::closeAllPrompts();
    screen->heard.clear();

    freshDataSource();
    signInAsDemo();
    ASSERT_TRUE(platform::RunLoop::main().runUntil([] { return !PendingBuilderSave::isPending(); }, 30));
    ASSERT_TRUE(platform::RunLoop::main().runUntil([] { return !platform::HttpClient::shared().hasUnansweredRequests(); }, 15));
    EXPECT_TRUE(holdings.themesTitled("Held Back Later").empty()) << "the save held back was sent";
    EXPECT_EQ(holdings.themesTitled("Held Back Earlier").size(), 1u);
}

// The next start cannot tell whether an earlier run's theme landed: it stays
// written down, and a builder's new theme is a theme of its own, not an edit
// of the earlier one.
TEST_F(DataSourceAgainstService, AnEarlierRunsUnsettledThemeIsNotContinuedByANewBuilder)
{
    signInAsDemo();
    ServiceHoldings holdings;
    std::string const wallpaper = "http://127.0.0.1:1/catalogue/builder/wallpapers/6.png";
    ASSERT_NO_FATAL_FAILURE(saveUnsettledTheme("Earlier Run", wallpaper));

    control("/test/fail", { { "count", 1 }, { "mode", "close" }, { "action", "my.themes" } });
    freshDataSource();
    signInAsDemo();
    ASSERT_TRUE(platform::RunLoop::main().runUntil([] { return !platform::HttpClient::shared().hasUnansweredRequests(); }, 15));
    EXPECT_TRUE(PendingBuilderSave::isPending()) << "kept for the next sign-in";

    source().saveThemeWithData(ThemeEdits { themeDocument("New Builder", wallpaper) }, screen);
    ASSERT_TRUE(waitUntilHeard(1, 30));
    EXPECT_TRUE(screen->heard[0].starts_with("didSaveThemeWithID:")) << screen->heard[0];
    EXPECT_EQ(holdings.themesTitled("New Builder").size(), 1u);
    EXPECT_EQ(holdings.themesTitled("Earlier Run").size(), 1u) << "the earlier run's theme was edited into the new one";
}

// The earlier save had landed, so the next goes as an edit of it; that edit
// fails. Saving again still edits the one theme rather than making another.
TEST_F(DataSourceAgainstService, AFailedEditOfALandedUnsureSaveLeavesItTheOneTheNextSaveEdits)
{
    signInAsDemo();
    ServiceHoldings holdings;
    std::string const first = "http://127.0.0.1:1/catalogue/builder/wallpapers/7.png";
    std::string const second = "http://127.0.0.1:1/catalogue/builder/wallpapers/8.png";
    ASSERT_NO_FATAL_FAILURE(saveUnsettledTheme("Edited Once", first));

    control("/test/fail", { { "count", 1 }, { "mode", "close" }, { "action", "builder.save" } });
    source().saveThemeWithData(ThemeEdits { themeDocument("Edited Once", second) }, screen);
    ASSERT_TRUE(waitUntilHeard(1, 30));
    EXPECT_EQ(screen->heard, std::vector<std::string> { "didFailSavingTheme" });
    core_testing::closeAllPrompts();
    screen->heard.clear();

    source().saveThemeWithData(ThemeEdits { themeDocument("Edited Once", second) }, screen);
    ASSERT_TRUE(waitUntilHeard(1, 30));
    EXPECT_TRUE(screen->heard[0].starts_with("didSaveThemeWithID:")) << screen->heard[0];
    auto const held = holdings.themesTitled("Edited Once");
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0]["data"]["homescreen"]["background"], second);
    EXPECT_FALSE(PendingBuilderSave::isPending());
}

// A builder save is sent and the app ends before the service answers. The
// next start finishes it: a save the service kept meanwhile is found and not
// sent again; one that never reached it is sent. Either way the service ends
// with one theme.
TEST_F(DataSourceAgainstService, ABuilderSaveTheAppEndedBeforeItsAnswerIsFinishedOnceAtTheNextStart)
{
    ServiceHoldings holdings;
    std::string const wallpaper = "http://127.0.0.1:1/catalogue/builder/wallpapers/4.png";
    auto sentSaves = [&] { return sentActions("builder.save"); };
    struct Case {
        char const* name;
        std::function<void()> fault;
        // builder.save requests the service saw in all.
        int saves;
    };
    Case const cases[] = {
        // Every request waits, the held save ahead of the next start's.
        { "held by the service past the end", [&] { control("/test/delay", { { "seconds", 2 } }); }, 1 },
        { "dropped before the service kept it",
            [&] { control("/test/fail", { { "count", 1 }, { "mode", "hang" }, { "seconds", 3 }, { "action", "builder.save" } }); }, 2 },
    };
    int round = 0;
    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        control("/test/journal/clear", platform::Json::object());
        std::string const title = "Finished Later " + std::to_string(++round);
        freshDataSource();
        signInAsDemo();
        test.fault();
        source().saveThemeWithData(ThemeEdits { themeDocument(title, wallpaper) }, screen);
        ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return sentSaves() == 1; }, 15));
        ASSERT_TRUE(PendingBuilderSave::isPending());

        // The app ends; a new start signs in with the stored session.
        freshDataSource();
        signInAsDemo();
        ASSERT_TRUE(platform::RunLoop::main().runUntil([] { return !PendingBuilderSave::isPending(); }, 30));
        control("/test/delay", { { "seconds", 0 } });
        ASSERT_TRUE(platform::RunLoop::main().runUntil([] { return !platform::HttpClient::shared().hasUnansweredRequests(); }, 15));
        auto const held = holdings.themesTitled(title);
        ASSERT_EQ(held.size(), 1u);
        EXPECT_EQ(held[0]["data"]["homescreen"]["background"], wallpaper);
        EXPECT_EQ(sentSaves(), test.saves);
    }
}

}

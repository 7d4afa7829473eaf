// The category and search lists against the real local theme service, told
// to fail: each fault ends with the list shown and saying so, and a pull
// asks again.
#include "ThemeListScreensFixture.h"

#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "tests/support/ThemeServiceProcess.h"

#include <httplib.h>

#include <gtest/gtest.h>

using namespace platform;
using namespace store_testing;
using core_testing::alertTexts;

namespace {

class ThemeListsAgainstService : public ThemeListScreensFixture {
protected:
    testing_support::ThemeServiceProcess service;

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(service.start(&error)) << error;
        ThemeListScreensFixture::SetUp();
        auto settings = Settings::load(service.settingsFile(), &error);
        ASSERT_TRUE(settings) << error;
        settings->handsetRoot = handset.root();
        Settings::install(*settings);
        // From here on the requests go to the service.
        DataSource::resetForTesting();
        DataSource::setSignInScreenFactory([](bool, std::shared_ptr<DataSourceDelegate> const&) { return std::make_shared<ViewController>(); });
        signInAsDemo();
    }

    void TearDown() override
    {
        control("/test/delay", { { "seconds", 0 } });
        ThemeListScreensFixture::TearDown();
    }

    void signInAsDemo()
    {
        ASSERT_TRUE(source().loginWithUsername("demo", "themes"));
        ASSERT_TRUE(RunLoop::main().runUntil([] { return source().isLoggedIn(); }, 10));
        ButtonPanel::resetForTesting();
    }

    Json control(std::string const& path, Json const& body)
    {
        httplib::Client client(service.host(), service.port());
        auto result = client.Post(path.c_str(), writeJson(body), "application/json");
        return result ? parseJson(result->body).value_or(Json()) : Json();
    }

    // The service's faults fall on the next requests it gets, whatever they
    // are: the avatar and the pictures come in first.
    static void settle()
    {
        RunLoop::main().runUntil([] { return !HttpClient::shared().hasUnansweredRequests(); }, 10);
    }

    std::shared_ptr<BrowseByCategory> pushCategory()
    {
        auto screen = std::make_shared<BrowseByCategory>();
        screen->setCategoryID("1");
        screen->setCategoryName("Abstract");
        tabs->tab2()->pushViewController(screen, false);
        TouchDriver::wait(0.5);
        return screen;
    }

    // Past the request's time-out of ten seconds: no fault may leave the
    // list waiting.
    static bool waitForList(RefreshableThemeList& screen)
    {
        return RunLoop::main().runUntil([&] { return !screen.infoTableView()->isHidden() && !screen.reloading(); }, 15);
    }
};

}

TEST_F(ThemeListsAgainstService, EveryFaultOfACategoryEndsWithAListThatCanBePulledAgain)
{
    std::string const connectionAlert = std::string("Error|") + DataSource::kConnectionFailedMessage + "|[OK]";
    struct Case {
        char const* name;
        char const* control;
        Json body;
        std::vector<std::string> alerts;
    };
    Case const cases[] = {
        { "the connection dropped", "/test/fail", { { "count", 1 }, { "mode", "close" } }, { connectionAlert } },
        { "status 500", "/test/fail", { { "count", 1 }, { "mode", "500" } }, {} },
        { "no JSON", "/test/malformed", { { "count", 1 } }, {} },
        { "the session ended", "/test/expire", { { "user", "demo" } }, {} },
        { "an answer later than the time-out", "/test/delay", { { "seconds", 12 } }, { connectionAlert } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        tabs->tab2()->popToRootViewController(false);
        TouchDriver::wait(1.5); // a sign-out put off by the last case happens
        if (!source().isLoggedIn())
            signInAsDemo();
        settle();
        ButtonPanel::resetForTesting();
        control(c.control, c.body);

        auto screen = pushCategory();
        ASSERT_TRUE(waitForList(*screen)) << "the list stayed on \"Loading...\"";
        TouchDriver::wait(0.5);
        EXPECT_EQ(alertTexts(), c.alerts);
        EXPECT_FALSE(screen->isLoading()->isAnimating());
        ASSERT_EQ(rows(*screen), 1);
        EXPECT_EQ(emptyRowText(*screen), RefreshableThemeList::kLoadFailedText);

        control("/test/delay", { { "seconds", 0 } });
        TouchDriver::wait(1.1); // an ended session signs out a second later
        ButtonPanel::resetForTesting();
        if (!source().isLoggedIn())
            signInAsDemo();
        pullTo(*screen, -70);
        TouchDriver::wait(0.6);
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return screen->resultThemes().hasThemes(); }, 10)) << "a pull did not bring the themes";
        TouchDriver::wait(0.5);
        EXPECT_FALSE(screen->reloading());
        EXPECT_GT(rows(*screen), 1);
        EXPECT_TRUE(alertTexts().empty());
    }
}

TEST_F(ThemeListsAgainstService, ASearchThatFailsSaysSoAndAPullSearchesAgain)
{
    auto screen = openSearch();
    ASSERT_TRUE(screen);
    settle();
    control("/test/fail", { { "count", 1 }, { "mode", "500" } });
    search(*screen, "a");
    ASSERT_TRUE(waitForList(*screen));
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !screen->isLoading()->isAnimating(); }, 15));
    EXPECT_EQ(emptyRowText(*screen), RefreshableThemeList::kLoadFailedText);

    pullTo(*screen, -70);
    TouchDriver::wait(0.6);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return screen->resultThemes().hasThemes(); }, 10));
    EXPECT_TRUE(alertTexts().empty());
}

// The store's lists and pages against the real local theme service, told to
// fail: each fault ends with the screen saying so, and a pull or a tap asks
// again once the service is back, or a new sign-in does.
#include "ThemeListScreensFixture.h"

#include "Classes/core/ServiceClient.h"
#include "Classes/store/CommentsViewController.h"
#include "Classes/shell/lists/ThemeRow.h"
#include "Classes/store/ThemeViewerController.h"

#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Renderer.h"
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
        ASSERT_TRUE(service.installAppSettings(handset.root(), &error)) << error;
        // From here on the requests go to the service.
        DataSource::resetForTesting();
        signInAsDemo();
    }

    void TearDown() override
    {
        control("/test/delay", { { "seconds", 0 } });
        ServiceClient::setRequestTimeoutForTesting(ServiceClient::kRequestTimeout);
        ThemeListScreensFixture::TearDown();
    }

    void signInAsDemo()
    {
        ASSERT_TRUE(source().loginWithUsername("demo", "themes"));
        ASSERT_TRUE(RunLoop::main().runUntil([] { return source().isLoggedIn(); }, 60));
        ButtonPanel::resetForTesting();
    }

    Json control(std::string const& path, Json const& body)
    {
        httplib::Client client(service.host(), service.port());
        auto result = client.Post(path.c_str(), writeJson(body), "application/json");
        return result ? parseJson(result->body).value_or(Json()) : Json();
    }

    // The service's faults fall on the next requests it gets, whatever they
    // are: the avatar and the pictures come in first. Rows ask for their
    // pictures only as they are laid out and drawn, which a loaded machine
    // may not have done yet, so the window is drawn unseen and the wait
    // repeated until a drawing asks for nothing more.
    void settle()
    {
        for (int round = 0; round < 10; ++round) {
            RunLoop::main().runUntil([] { return !HttpClient::shared().hasUnansweredRequests(); }, 60);
            if (auto window = driver->window())
                Renderer::render(*window, 1);
            TouchDriver::wait(0);
            if (!HttpClient::shared().hasUnansweredRequests())
                return;
        }
    }

    std::shared_ptr<BrowseByCategory> pushCategory()
    {
        auto screen = std::make_shared<BrowseByCategory>();
        screen->setCategoryID("1");
        screen->setCategoryName("Abstract");
        navigation()->pushViewController(screen, false);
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
    std::string const unreadableAlert = std::string("Error|") + DataSource::kUnreadableAnswerMessage + "|[OK]";
    struct Case {
        char const* name;
        char const* control;
        Json body;
        std::vector<std::string> alerts;
    };
    Case const cases[] = {
        { "the connection dropped", "/test/fail", { { "count", 1 }, { "mode", "close" } }, { connectionAlert } },
        { "status 500", "/test/fail", { { "count", 1 }, { "mode", "500" } }, { unreadableAlert } },
        { "no JSON", "/test/malformed", { { "count", 1 } }, { unreadableAlert } },
        { "JSON that is no object", "/test/fail", { { "count", 1 }, { "mode", "list" } }, { unreadableAlert } },
        { "the session ended", "/test/expire", { { "user", "demo" } }, {} },
        { "an answer later than the time-out", "/test/delay", { { "seconds", 12 } }, { connectionAlert } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        navigation()->popToRootViewController(false);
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
        EXPECT_EQ(emptyRowText(*screen), "Loading failed. Pull down to retry.");

        control("/test/delay", { { "seconds", 0 } });
        TouchDriver::wait(1.1); // an ended session signs out a second later
        ButtonPanel::resetForTesting();
        if (!source().isLoggedIn())
            signInAsDemo();
        pullTo(*screen, -70);
        TouchDriver::wait(0.6);
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return screen->resultThemes().hasThemes(); }, 60)) << "a pull did not bring the themes";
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
    EXPECT_EQ(emptyRowText(*screen), "Loading failed. Pull down to retry.");
    TouchDriver::pressAlertButton("OK");

    pullTo(*screen, -70);
    TouchDriver::wait(0.6);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return screen->resultThemes().hasThemes(); }, 60));
    EXPECT_TRUE(alertTexts().empty());
}

namespace {

// The faults that end a request at once, as a table.
struct ServiceFault {
    char const* name;
    char const* control;
    Json body;
    bool endsTheSession;
};

std::vector<ServiceFault> const& serviceFaults()
{
    static std::vector<ServiceFault> const all {
        { "the connection dropped", "/test/fail", { { "count", 1 }, { "mode", "close" } }, false },
        { "status 500", "/test/fail", { { "count", 1 }, { "mode", "500" } }, false },
        { "cut-off JSON", "/test/malformed", { { "count", 1 } }, false },
        { "JSON that is no object", "/test/fail", { { "count", 1 }, { "mode", "list" } }, false },
        { "the session ended", "/test/expire", { { "user", "demo" } }, true },
    };
    return all;
}

}

// After a failure the screen says so; with the service back, a tap asks
// again, and after an ended session the next sign-in does by itself.
TEST_F(ThemeListsAgainstService, HomeThePageAndTheCommentsSayTheyFailedAndComeBack)
{
    // Well past the requests' ten-second time-out, for a loaded machine.
    auto waitFor = [](std::function<bool()> const& done) { return RunLoop::main().runUntil(done, 60); };
    auto home = std::dynamic_pointer_cast<BrowseViewController>(navigation()->viewControllers().front());
    ASSERT_TRUE(home);
    // What comes back after the fault: a tap while signed in, or the
    // sign-in that an ended session asks for.
    auto comeBack = [&](ServiceFault const& fault, std::function<void()> const& tap) {
        TouchDriver::pressAlertButton("OK");
        if (fault.endsTheSession) {
            TouchDriver::wait(2.5);
            EXPECT_FALSE(source().isLoggedIn());
            signInAsDemo();
            // The stand-in sign-in screen does not close itself.
            if (presented())
                navigator->tabs()->dismiss(false);
            TouchDriver::wait(0.5);
            return;
        }
        settle();
        tap();
    };
    auto startHomeAfresh = [&] {
        navigation()->popToRootViewController(false);
        home->didGetLoginResponse(true, std::nullopt);
        ASSERT_TRUE(waitFor([&] { return home->featured().hasThemes(); }));
        settle();
        ButtonPanel::resetForTesting();
    };

    for (auto const& fault : serviceFaults()) {
        SCOPED_TRACE(fault.name);
        if (!source().isLoggedIn())
            signInAsDemo();

        // Home's Popular list.
        startHomeAfresh();
        control(fault.control, fault.body);
        ASSERT_TRUE(driver->tapText("Popular"));
        ASSERT_TRUE(waitFor([&] { return home->loadFailed(BrowseViewController::Popular); })) << "Popular stayed loading";
        EXPECT_FALSE(home->isLoading()->isAnimating());
        EXPECT_TRUE(driver->isTextVisible("Loading failed. Tap to retry.")) << driver->describeScreen();
        comeBack(fault, [&] { EXPECT_TRUE(driver->tapText("Loading failed. Tap to retry.")); });
        if (fault.endsTheSession && !home->popular().hasThemes()) {
            EXPECT_TRUE(driver->tapText("Popular")) << driver->describeScreen(); // the sign-in put Home back on Featured
        }
        ASSERT_TRUE(waitFor([&] { return home->popular().count() == 20; })) << driver->describeScreen();

        // Its next page.
        if (!source().isLoggedIn())
            signInAsDemo();
        // The rows scrolled into view fetch their pictures first.
        home->infoTableView()->setContentOffset({ 0, home->infoTableView()->contentSize().height - home->infoTableView()->frame().height() }, false);
        TouchDriver::wait(0.2);
        settle();
        ButtonPanel::resetForTesting();
        control(fault.control, fault.body);
        ASSERT_TRUE(driver->tapText("Show more..."));
        ASSERT_TRUE(waitFor([&] { return home->loadFailed(BrowseViewController::Popular); })) << "Show more... kept turning";
        EXPECT_TRUE(driver->isTextVisible("Loading failed. Tap to retry.")) << driver->describeScreen();
        if (!fault.endsTheSession) {
            comeBack(fault, [&] { EXPECT_TRUE(driver->tapText("Loading failed. Tap to retry.")); });
            ASSERT_TRUE(waitFor([&] { return home->popular().count() > 20; }));
        }

        // A theme's page, and its comments.
        for (bool comments : { false, true }) {
            SCOPED_TRACE(comments ? "the comments" : "the theme page");
            if (!source().isLoggedIn())
                signInAsDemo();
            navigation()->popToRootViewController(false);
            settle();
            ButtonPanel::resetForTesting();
            control(fault.control, fault.body);
            auto page = std::dynamic_pointer_cast<QVViewController>(storePage(comments ? "comments 101" : "theme 101"));
            navigation()->pushViewController(page, false);
            auto label = comments ? std::static_pointer_cast<CommentsViewController>(page)->isLoading2()
                                  : std::static_pointer_cast<ThemeViewerController>(page)->isLoading2();
            ASSERT_TRUE(waitFor([&] { return label->text() == "Loading failed. Tap to retry."; })) << "the page stayed loading";
            EXPECT_FALSE(label->isHidden());
            comeBack(fault, [&] { EXPECT_TRUE(driver->tapText("Loading failed. Tap to retry.")); });
            auto loaded = [&] {
                return comments ? std::static_pointer_cast<CommentsViewController>(page)->infoLoaded() : std::static_pointer_cast<ThemeViewerController>(page)->infoLoaded();
            };
            ASSERT_TRUE(waitFor(loaded)) << driver->describeScreen();
            EXPECT_TRUE(label->isHidden());
        }
    }
}

// A list answer padded with empty records, as a hostile service could send
// it. Within the bound on a text's values the list keeps no more than a list
// answer holds, the page's own themes first, and the screen stays usable;
// past it (two hundred thousand records make 400,000 values, and millions
// go the same way) the answer is refused before it is parsed, as any answer
// that cannot be read.
TEST_F(ThemeListsAgainstService, AListAnswerOfEmptyRecordsIsCutBeforeItsRecordsAreMadeAndRefusedPastTheBound)
{
    struct Case {
        char const* name;
        int records;
        bool refused;
    };
    Case const cases[] = {
        { "one hundred thousand records", 100'000, false },
        { "two hundred thousand records", 200'000, true },
    };
    // The service takes its time over so many records on a busy machine;
    // what is tested is what the app makes of the answer, not how soon it
    // comes.
    ServiceClient::setRequestTimeoutForTesting(120);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        navigation()->popToRootViewController(false);
        settle();
        ButtonPanel::resetForTesting();
        control("/test/flood", { { "count", 1 }, { "items", c.records } });
        auto screen = pushCategory();
        ASSERT_TRUE(waitForList(*screen));
        if (c.refused) {
            TouchDriver::wait(0.5);
            EXPECT_EQ(alertTexts(), std::vector<std::string> { std::string("Error|") + DataSource::kUnreadableAnswerMessage + "|[OK]" });
            ASSERT_EQ(rows(*screen), 1);
            EXPECT_EQ(emptyRowText(*screen), "Loading failed. Pull down to retry.");
            continue;
        }
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return screen->resultThemes().hasThemes(); }, 60));
        EXPECT_LE(screen->resultThemes().count(), 1000u);
        EXPECT_FALSE(screen->resultThemes().themeAt(0)->id.empty()) << "the service's own themes come first";
        EXPECT_TRUE(alertTexts().empty());
    }
}

/*
 * Tests the in-app browser screen: its nine-slot bottom toolbar, the spinner shown in the refresh
 * slot while a page loads, back and forward buttons that follow the web view's history, and how
 * each given address is opened, handed to another program or refused. Each test opens a browser on
 * the fixture's local service with openBrowser and waits for the load with waitForPage. It then
 * reads the toolbar, the title, the web view's text or the status bar's network spinner. The
 * helpers read the same toolbar items the tests check, so the refresh slot's kind shows whether
 * the spinner or the refresh button is up.
 */
#include "WebPageFixture.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/URLOpener.h"
#include "platform/foundation/RunLoop.h"

#include <filesystem>

using namespace platform;
using store_testing::WebPageFixture;

namespace {

class InternetViewControllerTest : public WebPageFixture {
protected:
    // A theme page on the fixture's local service. The tests that open it expect the title "Aurora
    // Glass - Quorvalent" once it has loaded.
    std::string themePage() const { return service.address() + "/themes/101"; }

    static ToolbarItem::Kind slotKind(InternetViewController const& browser, int slot)
    {
        // at() throws on a slot past the toolbar's items rather than reading beyond them.
        return browser.bottomToolbar()->items().at(slot)->kind();
    }
    static bool spinnerTurning(InternetViewController const& browser)
    {
        // While loading, the refresh slot holds an activity indicator as its view. Once it holds
        // the plain refresh button, the cast gives null and this returns false instead of
        // dereferencing it.
        auto spinner = std::dynamic_pointer_cast<ActivityIndicatorView>(browser.bottomToolbar()->items().at(InternetViewController::RefreshSlot)->view());
        return spinner && spinner->isAnimating();
    }
    // This is the application-wide indicator rather than one browser's, so a load still out on any
    // screen keeps it on.
    static bool networkSpinnerTurns() { return Application::shared().isNetworkActivityIndicatorVisible(); }
    // The status bar's spinner stops a moment after the load ends: its
    // request's token is let go on the main loop.
    static bool networkSpinnerStops()
    {
        // This returns false if the indicator is still on when the limit of 30 runs out, so a
        // stuck spinner fails the test instead of hanging it.
        return RunLoop::main().runUntil([] { return !networkSpinnerTurns(); }, 30);
    }
    static void expectHistoryButtons(InternetViewController const& browser, bool back, bool forward)
    {
        // These are EXPECTs rather than ASSERTs, so a wrong back button still lets the forward
        // button be checked.
        EXPECT_EQ(browser.backButton()->isEnabled(), back);
        EXPECT_EQ(browser.forwardButton()->isEnabled(), forward);
    }
};

TEST_F(InternetViewControllerTest, TheToolbarHasItsNineSlotsAndTheSpinnerUntilThePageIsIn)
{
    auto browser = openBrowser(themePage());
    using Kind = ToolbarItem::Kind;
    std::vector<Kind> const opening { Kind::FixedSpace, Kind::Back, Kind::FixedSpace, Kind::Forward, Kind::FlexibleSpace, Kind::Custom,
        Kind::FixedSpace, Kind::Action, Kind::FixedSpace };
    auto const& items = browser->bottomToolbar()->items();
    ASSERT_EQ(items.size(), opening.size());
    for (std::size_t slot = 0; slot < opening.size(); ++slot)
        EXPECT_EQ(items[slot]->kind(), opening[slot]) << "slot " << slot;
    // The fixed spaces at slots 0, 2, 6 and 8 have widths 8, 42, 42 and 10, so the outer margins
    // differ from the gaps between the buttons.
    EXPECT_EQ(items[0]->width(), 8);
    EXPECT_EQ(items[2]->width(), 42);
    EXPECT_EQ(items[6]->width(), 42);
    EXPECT_EQ(items[8]->width(), 10);
    EXPECT_EQ(browser->bottomToolbar()->barStyle(), BarStyle::Black);
    // This is checked before waitForPage, while the first load is still out.
    EXPECT_TRUE(spinnerTurning(*browser));
    EXPECT_TRUE(networkSpinnerTurns()) << "the status bar's spinner turns while the page loads, as for pictures";
    // Nothing has loaded yet, so there is no history either way.
    expectHistoryButtons(*browser, false, false);

    ASSERT_TRUE(waitForPage(*browser));
    EXPECT_TRUE(networkSpinnerStops());
    // After the load the spinner gives way to the refresh button, and the item count stays nine:
    // the slot is replaced, not added to.
    EXPECT_EQ(slotKind(*browser, InternetViewController::RefreshSlot), Kind::Refresh);
    EXPECT_EQ(browser->title(), "Aurora Glass - Quorvalent");
    EXPECT_EQ(browser->bottomToolbar()->items().size(), 9u);
    expectHistoryButtons(*browser, false, false);
    EXPECT_NE(browser->webView()->documentView()->text().find("Frosted glass icons"), std::string::npos);
}

TEST_F(InternetViewControllerTest, FollowingALinkEnablesBackAndGoingBackEnablesForward)
{
    auto browser = openBrowser(themePage());
    ASSERT_TRUE(waitForPage(*browser));
    ASSERT_TRUE(tapLink(*browser, "Terms of Service"));
    // Checked before waiting, so the linked page's load is still under way.
    EXPECT_TRUE(spinnerTurning(*browser)) << "a followed link loads under the spinner";
    ASSERT_TRUE(waitForPage(*browser));
    EXPECT_EQ(browser->title(), "Terms of Service");
    EXPECT_EQ(browser->webView()->currentAddress(), service.address() + "/terms/");
    expectHistoryButtons(*browser, true, false);

    ASSERT_TRUE(driver->tap(*browser->backButton()->view()));
    ASSERT_TRUE(waitForPage(*browser));
    EXPECT_EQ(browser->title(), "Aurora Glass - Quorvalent");
    // Going back leaves the linked page ahead in history, so only forward is enabled.
    expectHistoryButtons(*browser, false, true);

    ASSERT_TRUE(driver->tap(*browser->forwardButton()->view()));
    ASSERT_TRUE(waitForPage(*browser));
    EXPECT_EQ(browser->title(), "Terms of Service");
    expectHistoryButtons(*browser, true, false);
}

TEST_F(InternetViewControllerTest, APageWithoutATitleLeavesTheTitleEmpty)
{
    auto browser = openBrowser(service.address() + "/terms/");
    ASSERT_TRUE(waitForPage(*browser));
    ASSERT_TRUE(tapLink(*browser, "Quorvalent local theme service"));
    ASSERT_TRUE(waitForPage(*browser));
    // The service's root address is reached through a link on the terms page.
    EXPECT_EQ(browser->webView()->currentAddress(), service.address() + "/");
    // The title comes from each new page, so "Terms of Service" from the page before is not kept.
    EXPECT_EQ(browser->title(), "");
}

TEST_F(InternetViewControllerTest, ReloadFetchesThePageShownNotTheOneGivenAtOpening)
{
    auto browser = openBrowser(themePage());
    ASSERT_TRUE(waitForPage(*browser));
    ASSERT_TRUE(tapLink(*browser, "Terms of Service"));
    ASSERT_TRUE(waitForPage(*browser));
    ASSERT_TRUE(driver->tap(*browser->refreshButton()->view()));
    EXPECT_TRUE(spinnerTurning(*browser));
    ASSERT_TRUE(waitForPage(*browser));
    EXPECT_EQ(browser->webView()->currentAddress(), service.address() + "/terms/");
    EXPECT_EQ(browser->title(), "Terms of Service");
    // Reloading fetches the current entry again and adds none: the two entries are the theme page
    // and the terms page.
    EXPECT_EQ(browser->webView()->history().size(), 2u);
}

// The web opens here; a mail address goes to the mail program and one of
// the app's own links to the app, as a deep link does; a file, a script or
// inline data is refused with a word to the person, never a blank page.
TEST_F(InternetViewControllerTest, OnlyWebAddressesAreOpenedAndTheOthersSayWhereTheyWent)
{
    enum class Outcome { Opened,
        Mailed,
        AppLink,
        Refused };
    struct Case {
        std::string given;
        Outcome outcome;
    };
    // Both "javascript" and "JavaScript" are refused while "HTTP" is opened, so the scheme is
    // compared without regard to case. The last case has no scheme and is opened as a web address,
    // as addressFor makes it.
    std::vector<Case> const cases {
        { "file:///etc/passwd", Outcome::Refused },
        { "", Outcome::Refused },
        { "javascript:alert(1)", Outcome::Refused },
        { "JavaScript:alert(1)", Outcome::Refused },
        { "data:text/html,<b>x</b>", Outcome::Refused },
        { "quorvalent://theme/101", Outcome::AppLink },
        { "mailto:someone@example.com", Outcome::Mailed },
        { service.address() + "/terms/", Outcome::Opened },
        { "HTTP://127.0.0.1:" + std::to_string(service.port()) + "/terms/", Outcome::Opened },
        { "127.0.0.1:" + std::to_string(service.port()) + "/terms/", Outcome::Opened },
    };
    for (auto const& testCase : cases) {
        SCOPED_TRACE(testCase.given);
        // The opener keeps the URLs handed to it, so it is cleared per case for openedURLs to hold
        // only this case's.
        URLOpener::resetForTesting();
        auto browser = openBrowser(testCase.given);
        // For a refused or handed-off address, waitForPage returns once the note page is shown, as
        // it does for a real page.
        ASSERT_TRUE(waitForPage(*browser));
        bool const opened = testCase.outcome == Outcome::Opened;
        // Only an opened web address leaves an entry in the web view's history.
        EXPECT_EQ(!browser->webView()->history().empty(), opened);
        EXPECT_EQ(slotKind(*browser, InternetViewController::RefreshSlot), ToolbarItem::Kind::Refresh) << "no spinner is left turning";
        auto const mailed = URLOpener::shared().openedURLs();
        // Only the mail address reaches URLOpener, exactly as given; the app's own link is
        // expected not to appear there.
        EXPECT_EQ(mailed == std::vector<std::string> { testCase.given }, testCase.outcome == Outcome::Mailed);
        std::string const text = browser->webView()->documentView()->text();
        switch (testCase.outcome) {
        case Outcome::Opened:
            EXPECT_EQ(browser->title(), "Terms of Service");
            break;
        case Outcome::Mailed:
        case Outcome::AppLink:
            EXPECT_EQ(browser->title(), "Opened Elsewhere");
            EXPECT_NE(text.find("opens outside the browser"), std::string::npos) << text;
            break;
        case Outcome::Refused:
            EXPECT_EQ(browser->title(), "Cannot Open Link");
            EXPECT_NE(text.find("cannot be opened here"), std::string::npos) << text;
            EXPECT_TRUE(AlertView::visibleAlerts().empty()) << "the page says so once; no alert says it again";
            break;
        }
        // The browser is popped so the next case opens on a fresh screen.
        navigation()->popViewController(false);
    }
}

// A link on a page that cannot be followed leaves the page as it is, so an
// alert says why nothing happened.
TEST_F(InternetViewControllerTest, ALinkOnAPageThatCannotBeOpenedIsAnsweredWithOneAlert)
{
    auto browser = openBrowser(themePage());
    ASSERT_TRUE(waitForPage(*browser));
    std::string const title = browser->title();
    // The delegate is called directly as for a clicked link; returning false keeps the shown page
    // from being replaced.
    EXPECT_FALSE(browser->shouldStartLoadWithRequest(*browser->webView(), "javascript:alert(1)", WebNavigationType::LinkClicked));
    ASSERT_EQ(AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(AlertView::visibleAlerts().front()->message(), "This link cannot be opened here.");
    // The alert is dismissed so it is not left on screen.
    AlertView::visibleAlerts().front()->pressButtonWithTitle("OK");
    EXPECT_EQ(browser->title(), title);
    EXPECT_EQ(browser->webView()->currentAddress(), themePage());
}

TEST_F(InternetViewControllerTest, AnAddressWithoutASchemeIsTakenForTheWeb)
{
    struct Case {
        char const* given;
        char const* asked;
    };
    Case const cases[] = {
        { "example.com/page", "http://example.com/page" },
        { "localhost:8080/x", "http://localhost:8080/x" },
        { "https://example.com", "https://example.com" },
        { "HTTPS://example.com", "HTTPS://example.com" },
        { "javascript:void(0)", "javascript:void(0)" },
        { "", "" },
    };
    for (auto const& testCase : cases)
        EXPECT_EQ(InternetViewController::addressFor(testCase.given), testCase.asked) << testCase.given;
}

TEST_F(InternetViewControllerTest, APageThatFailsShowsANoteAndStopsTheSpinner)
{
    // The service answers this theme number with a 404, and the browser shows its own failure page
    // quoting the status.
    auto browser = openBrowser(service.address() + "/themes/999999");
    ASSERT_TRUE(waitForPage(*browser));
    EXPECT_EQ(slotKind(*browser, InternetViewController::RefreshSlot), ToolbarItem::Kind::Refresh);
    EXPECT_NE(browser->webView()->documentView()->text().find("status 404"), std::string::npos);
    EXPECT_EQ(browser->title(), "Cannot Open Page") << "the failure page's own title";
    EXPECT_TRUE(networkSpinnerStops()) << "a failed load stops the status bar's spinner too";

    // A connection that never succeeds, unlike an error status, gets the "could not be opened"
    // note.
    auto unreachable = openBrowser("http://127.0.0.1:1/");
    ASSERT_TRUE(waitForPage(*unreachable));
    EXPECT_EQ(slotKind(*unreachable, InternetViewController::RefreshSlot), ToolbarItem::Kind::Refresh);
    EXPECT_NE(unreachable->webView()->documentView()->text().find("could not be opened"), std::string::npos);
}

TEST_F(InternetViewControllerTest, ShareBeforeAnyPageSharesTheAddressGivenAtOpening)
{
    // The app link never loads a page, so no waitForPage is needed before sharing.
    auto refused = openBrowser("quorvalent://theme/101");
    ASSERT_TRUE(driver->tap(*refused->actionButton()->view()));
    // With no page shown, the share target falls back to the address given at opening.
    EXPECT_EQ(QVShareController::shareController().targetURL(), "quorvalent://theme/101");
    EXPECT_TRUE(driver->isTextVisible("Copy Link")) << driver->describeScreen();
}

TEST_F(InternetViewControllerTest, ShareSharesThePageShown)
{
    auto browser = openBrowser(themePage());
    ASSERT_TRUE(waitForPage(*browser));
    ASSERT_TRUE(tapLink(*browser, "Terms of Service"));
    ASSERT_TRUE(waitForPage(*browser));
    // goAction is called directly; it runs the same code as a tap on the action button.
    browser->goAction();
    EXPECT_EQ(QVShareController::shareController().targetURL(), service.address() + "/terms/");
}

TEST_F(InternetViewControllerTest, AfterLeavingLaterLoadsNoLongerTouchTheScreen)
{
    auto browser = openBrowser(themePage());
    ASSERT_TRUE(waitForPage(*browser));
    navigation()->popViewController(false);
    // The wait lets the pop take effect before the web view is driven on its own.
    TouchDriver::wait(0.5);
    // The web view still loads, but the left screen keeps its old title and disabled back button.
    browser->webView()->loadRequest(service.address() + "/terms/");
    ASSERT_TRUE(waitForPage(*browser));
    EXPECT_EQ(browser->title(), "Aurora Glass - Quorvalent");
    EXPECT_FALSE(browser->backButton()->isEnabled());
    EXPECT_TRUE(networkSpinnerStops());

    // Left while its page still loads, the screen no longer turns the status
    // bar's spinner.
    auto leftLoading = openBrowser(themePage());
    ASSERT_TRUE(networkSpinnerTurns());
    navigation()->popViewController(false);
    EXPECT_TRUE(networkSpinnerStops());
}

TEST_F(InternetViewControllerTest, TheServedPageIsDrawnUnderItsTitle)
{
    auto browser = openBrowser(themePage());
    ASSERT_TRUE(waitForPage(*browser));
    // The theme's picture arrives after the page.
    RunLoop::main().runUntil([] { return false; }, 0.5);
    TouchDriver::wait(0.1);
    EXPECT_TRUE(driver->isTextVisible("Aurora Glass - Quorvalent")) << driver->describeScreen();
    // The drawn window is written as a PNG under the test's temporary folder; the test expects
    // only that the write succeeds.
    auto const folder = std::filesystem::path(testing::TempDir()) / "browser-shots";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(Renderer::writePNG(*window, folder / "theme-page.png"));
}

}

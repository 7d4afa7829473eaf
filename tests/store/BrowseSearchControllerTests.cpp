/*
 * Drives the theme-search screen through a touch driver, against a fixture that records each
 * outgoing request and lets the test answer it later with canned JSON. SetUp opens a fresh search
 * screen for every test, and TearDown drops it before the fixture's own teardown. The tests check
 * when a charts.search request is sent and with which search, start and max fields. They also
 * check how the dimming overlay, the keyboard and the results table react to editing, paging,
 * pulling, sign-in and answers that arrive late.
 */
#include "ThemeListScreensFixture.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace store_testing;

namespace {

class BrowseSearchControllerTest : public ThemeListScreensFixture {
protected:
    // Held as a shared pointer so the sign-in test can compare it, as a DataSourceDelegate, with
    // the data source's delegate.
    std::shared_ptr<BrowseSearchController> screen;

    // The base SetUp must run first because openSearch uses what it builds; a fatal ASSERT here
    // ends SetUp and gtest skips the test body.
    void SetUp() override
    {
        ThemeListScreensFixture::SetUp();
        screen = openSearch();
        ASSERT_TRUE(screen);
    }
    void TearDown() override
    {
        // The test's hold on the screen is released before the fixture tears down what it set up.
        screen.reset();
        ThemeListScreensFixture::TearDown();
    }

    // Empties the field as a person does, one character at a time.
    void clearField()
    {
        // The length is read once, so "neon" gives exactly four backspaces however the field
        // changes while they are sent.
        for (std::size_t left = screen->sBar()->text().size(); left > 0; --left)
            driver->deleteBackward();
    }
};

}

TEST_F(BrowseSearchControllerTest, HomeOpensTheSearchWithTheKeyboardUpAndNoRows)
{
    EXPECT_EQ(screen->title(), "Search");
    EXPECT_TRUE(screen->hideDefaultButtons());
    EXPECT_TRUE(screen->sBar()->isFirstResponder());
    EXPECT_EQ(screen->sBar()->placeholder(), "Search themes...");
    EXPECT_FALSE(screen->infoTableView()->isHidden());
    // Nothing has been searched yet, so both sections of the results table are empty.
    EXPECT_EQ(rows(*screen), 0);
    EXPECT_FALSE(driver->isTextVisible("Loading...")) << "nothing is asked yet";
    EXPECT_FALSE(screen->cancelSearch()->isHidden()) << "editing began: the list dims";
    // The overlay stays visible over the list at 0.4 alpha while the field is being edited.
    EXPECT_DOUBLE_EQ(screen->cancelSearch()->alpha(), 0.4);
}

TEST_F(BrowseSearchControllerTest, TypingAsksNothingSearchAsksAndClearingEmptiesAtOnce)
{
    driver->type("neon");
    TouchDriver::wait(0.5);
    // Typing alone sends no request, even after half a second.
    EXPECT_EQ(countSent("charts.search"), 0);

    // Return is the only thing that sends a request: the first page, from start 1, at most 20
    // themes.
    driver->pressReturn();
    TouchDriver::wait(0.5);
    auto request = lastSent("charts.search");
    ASSERT_TRUE(request);
    EXPECT_EQ(field(*request, "search"), "neon");
    EXPECT_EQ(field(*request, "start"), "1");
    EXPECT_EQ(field(*request, "max"), "20");
    EXPECT_FALSE(screen->sBar()->isFirstResponder());
    EXPECT_TRUE(screen->cancelSearch()->isHidden()) << "the overlay faded away";
    EXPECT_TRUE(screen->infoTableView()->isHidden());
    EXPECT_TRUE(driver->isTextVisible("Loading..."));

    // Page "1" with themes 1 and 2; the final "0" offers no further page, so no Show more row is
    // added.
    answer(request, pageAnswer("1", themes(1, 2), "0"));
    EXPECT_EQ(rows(*screen), 2);
    EXPECT_TRUE(driver->isTextVisible("Theme 2"));

    ASSERT_TRUE(driver->tap(*screen->sBar()->searchFieldView()));
    // Clearing while editing empties the results at once and turns scrolling off, without sending
    // anything, so the request count stays at 1.
    clearField();
    EXPECT_EQ(rows(*screen), 0);
    EXPECT_FALSE(screen->resultThemes().hasThemes());
    EXPECT_FALSE(screen->infoTableView()->isScrollEnabled());
    EXPECT_EQ(countSent("charts.search"), 1);
}

TEST_F(BrowseSearchControllerTest, TappingTheDimmedListPutsTheKeyboardAwayAndKeepsTheResults)
{
    search(*screen, "neon");
    answer(lastSent("charts.search"), pageAnswer("1", themes(1, 2), "0"));
    ASSERT_TRUE(driver->tap(*screen->sBar()->searchFieldView()));
    TouchDriver::wait(0.5);
    ASSERT_FALSE(screen->cancelSearch()->isHidden());
    // A tap on the dimmed overlay ends editing but keeps the two rows already shown.
    ASSERT_TRUE(driver->tap(*screen->cancelSearch()));
    TouchDriver::wait(0.5);
    EXPECT_TRUE(screen->cancelSearch()->isHidden());
    EXPECT_FALSE(screen->sBar()->isFirstResponder());
    EXPECT_EQ(rows(*screen), 2);
}

TEST_F(BrowseSearchControllerTest, ShowMoreAsksTheNextPageOfTheTextInTheBarNow)
{
    search(*screen, "neon");
    // The final "1" offers a further page, so a Show more... row follows the results.
    answer(lastSent("charts.search"), pageAnswer("1", themes(1, 2), "1"));
    ASSERT_TRUE(driver->tap(*screen->sBar()->searchFieldView()));
    // The bar now reads "neons", but no search is run; only the paging request below picks up the
    // new text.
    driver->type("s");
    ASSERT_TRUE(driver->tap(*screen->cancelSearch()));
    TouchDriver::wait(0.5);
    ASSERT_TRUE(driver->tapText("Show more..."));
    auto next = lastSent("charts.search");
    EXPECT_EQ(field(*next, "search"), "neons");
    // The second page uses the bar's current text and start 2, and its one theme is appended: 2 +
    // 1 = 3 rows.
    EXPECT_EQ(field(*next, "start"), "2");
    answer(next, pageAnswer("2", themes(3, 1), "0"));
    EXPECT_EQ(rows(*screen), 3) << "added to the results on show";
}

TEST_F(BrowseSearchControllerTest, ASignInEitherWayClearsTheTextAndTheResults)
{
    // Both outcomes run on the same screen, so the second pass begins from the state the first one
    // left.
    for (bool const success : { false, true }) {
        SCOPED_TRACE(success ? "signed in" : "refused");
        search(*screen, "neon");
        answer(lastSent("charts.search"), pageAnswer("1", themes(1, 2), "0"));
        ASSERT_TRUE(driver->tap(*screen->sBar()->searchFieldView()));
        TouchDriver::wait(0.5);
        ASSERT_EQ(source().delegate(), std::static_pointer_cast<DataSourceDelegate>(screen)) << "the search screen hears of sign-ins";

        screen->didGetLoginResponse(success, std::nullopt);
        EXPECT_EQ(screen->sBar()->text(), "");
        EXPECT_EQ(rows(*screen), 0);
        EXPECT_TRUE(screen->cancelSearch()->isHidden());
        // Alpha 0 as well as hidden, so the overlay is fully gone and not just faded partway.
        EXPECT_DOUBLE_EQ(screen->cancelSearch()->alpha(), 0);
        EXPECT_FALSE(screen->infoTableView()->isScrollEnabled());
    }
}

TEST_F(BrowseSearchControllerTest, OnlyTheAnswerToTheLatestSearchFillsTheList)
{
    struct Case {
        char const* name;
        // What the person does after the first search went out.
        std::function<void()> meanwhile;
        bool loadingAfterLateAnswer;
    };
    // Each case sends "neon", then changes the search before the older request is answered.
    Case const cases[] = {
        { "cleared", [&] { ASSERT_TRUE(driver->tap(*screen->sBar()->searchFieldView())); clearField(); }, false },
        { "searched again", [&] { ASSERT_TRUE(driver->tap(*screen->sBar()->searchFieldView())); clearField(); search(*screen, "dark"); }, true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // A case may or may not leave the field editing, so it is tapped only when it isn't.
        if (!screen->sBar()->isFirstResponder()) {
            ASSERT_TRUE(driver->tap(*screen->sBar()->searchFieldView()));
        }
        clearField();
        search(*screen, "neon");
        auto older = lastSent("charts.search");
        c.meanwhile();
        answer(older, pageAnswer("1", themes(1, 2), "0"));
        EXPECT_FALSE(screen->resultThemes().hasThemes());
        EXPECT_FALSE(driver->isTextVisible("Theme 1"));
        // The spinner runs on only when a newer search ("dark") is still waiting for its answer.
        EXPECT_EQ(screen->isLoading()->isAnimating(), c.loadingAfterLateAnswer);
    }
    // The latest search's own answer still fills the list.
    answer(lastSent("charts.search"), pageAnswer("1", themes(5, 1), "0"));
    EXPECT_EQ(rows(*screen), 1);
    EXPECT_TRUE(driver->isTextVisible("Theme 5"));
}

TEST_F(BrowseSearchControllerTest, APullReloadsTheFirstPageOfTheText)
{
    search(*screen, "neon");
    answer(lastSent("charts.search"), pageAnswer("1", themes(1, 2), "0"));
    // A drag to -65 is taken as a pull, and the 0.6 s wait lets the reload request go out.
    pullTo(*screen, -65);
    TouchDriver::wait(0.6);
    ASSERT_EQ(countSent("charts.search"), 2);
    auto refresh = lastSent("charts.search");
    EXPECT_EQ(field(*refresh, "search"), "neon");
    EXPECT_EQ(field(*refresh, "start"), "1");
    answer(refresh, pageAnswer("1", themes(9, 1), "0"));
    EXPECT_FALSE(screen->reloading());
    // The refresh replaces the rows instead of adding to them: 1 row, not 3, and reloading ends
    // when the answer arrives.
    EXPECT_EQ(rows(*screen), 1);
}

// A new search's results start at their top, wherever the last search's
// list was left.
TEST_F(BrowseSearchControllerTest, ANewSearchsResultsStartAtTheirTop)
{
    search(*screen, "neon");
    answer(lastSent("charts.search"), pageAnswer("1", themes(1, 20), "0"));
    auto& table = *screen->infoTableView();
    // 600 points down into the twenty "neon" rows, without animation.
    table.setContentOffset({ 0, 600 }, false);
    ASSERT_TRUE(driver->tap(*screen->sBar()->searchFieldView()));
    clearField();
    search(*screen, "glass");
    answer(lastSent("charts.search"), pageAnswer("1", themes(40, 20), "0"));
    // The "glass" results are shown from minimumOffset, not from the 600 left by the "neon" list.
    EXPECT_EQ(table.contentOffset().y, table.minimumOffset().y);
    EXPECT_TRUE(driver->isTextVisible("Theme 40"));
}

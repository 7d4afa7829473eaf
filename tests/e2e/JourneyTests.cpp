// Whole journeys through the real program as a person makes them, against
// the local theme service and the push host: scripts of what a person
// taps, types and reads, and checks of what reached the service, the
// handset and the desktop site. No journey leaves a secret in the log, in
// what the program printed or on a screen.

#include "JourneyFixture.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

using e2e_testing::AppProcess;
using platform::Json;

class Journey : public e2e_testing::JourneyFixture {
protected:
    // Featured's segment title shows before its list comes: a shot of the
    // list waits for its first row, and for the rest of its requests.
    static constexpr char const* kFeaturedListed = "wait-text 20 Aurora Glass\n"
                                                   "wait-for-quiet 30\n";
    // The sign-in form: the user name field, then the password on return.
    static std::string signInOnTheForm(std::string const& name, std::string const& password)
    {
        return "wait-text 20 Don't have an account?\n"
               "tap-text Username\n"
               "type "
            + name
            + "\n"
              "return\n"
              "type "
            + password
            + "\n"
              "return\n"
              "wait-for-no-text 20 Don't have an account? Sign Up\n";
    }

    std::size_t count(std::vector<std::string> const& actions, std::string const& action) const
    {
        return std::size_t(std::count(actions.begin(), actions.end(), action));
    }
};

}

TEST_F(Journey, SignUpSignOutSignInAndTheNextStartIsStillSignedIn)
{
    forgetSession();
    std::string const name = "frost_fern";
    // Spaces and marks, so that a percent-encoded password would differ.
    std::string const password = "Fr0st & Fern@ly";
    std::string printed;
    std::string const signUp = "wait-text 20 Don't have an account?\n"
                               "shot sign-in-form Sign-in\n"
                               "tap-text Don't have an account? Sign Up\n"
                               "wait-text 10 Terms of Service\n"
                               "shot sign-up-form Sign Up\n"
                               "tap-text Required\n"
                               "type "
        + name + "\nreturn\ntype " + password + "\nreturn\ntype " + password
        + "\nreturn\n"
          "type frost@example.org\nreturn\ntype frost@example.org\n"
          "shot sign-up-filled Sign Up, filled in: the last field being typed, the form scrolled up above the keyboard\n"
          "return\n"
          "wait-text 20 Success\n"
          "shot signed-up Alert: the account is made\n"
          "press-alert OK\n"
          "wait-for-no-text 20 Terms of Service\n"
        + signInOnTheForm(name, password)
        + kFeaturedListed
        + "shot signed-in Browse: Featured, signed in\n"
          "press-button <left>\n"
          "wait-for-text 10 View Profile\n"
          "shot account-sheet Sheet: Sign Out or View Profile\n"
          "press-alert Sign Out\n"
        // The form fades in over the tabs; the tap on its field waits for
        // it to come to rest, as a person would.
        + signInOnTheForm(name, password)
        + kFeaturedListed
        + "shot signed-in-again Browse: Featured, signed in again\n";
    headGallery("first", "A newcomer signs up, signs in, signs out and signs in again");
    ASSERT_EQ(runPart("first", signUp, printed, true), 0) << printed;

    auto actions = actionsAsked();
    EXPECT_EQ(count(actions, "register"), 1u) << testing::PrintToString(actions);
    EXPECT_EQ(count(actions, "login"), 2u) << testing::PrintToString(actions);
    EXPECT_EQ(count(actions, "logout"), 1u) << testing::PrintToString(actions);

    // The next start signs in by itself with the stored session.
    client->control("/test/journal/clear");
    headGallery("next-start", "The next start signs in by itself");
    ASSERT_EQ(runPart("next-start", std::string(kFeaturedListed) + "expect-no-text Don't have an account?\nshot next-start Browse: Featured, signed in with the stored session\n", printed, false), 0) << printed;
    Json const journal = client->journal();
    std::vector<std::string> signIns;
    for (auto const& request : journal["requests"]) {
        if (fieldOf(request, "action") == "login")
            signIns.push_back(fieldOf(request, "p").empty() && !fieldOf(request, "t").empty() ? "with the session" : "with a password");
    }
    EXPECT_EQ(signIns, std::vector<std::string> { "with the session" });

    expectNoSecretShows({ password });
}

TEST_F(Journey, BrowsePageOnOpenAThemeLikeCommentAndInstallItFromItsPage)
{
    std::string const theme = "Forest Floor";
    std::string const comment = "Moss for days, thank you!";
    // Forest Floor is on the second page of Popular. On its page the Like
    // button reads the theme's likes.
    std::string const likesBefore = likeTitle(likesOf("108"));
    std::string const likesAfter = likeTitle(likesOf("108") + 1);
    std::string const script = "wait-text 20 Aurora Glass\n"
                               "shot browse-featured Browse: Featured\n"
                               "window-shot browse-featured-window Browse: Featured, as a 1366x768 desktop's window draws it (1.35 pixels a point)\n"
                               "tap-text Popular\n"
                               "wait-text 20 Sunday Drive\n"
                               "shot browse-popular Browse: Popular\n"
                               "scroll-to-text Show more...\n"
                               "shot popular-end Popular, scrolled to Show more...\n"
                               "tap-text Show more...\n"
                               // The second page has to have arrived before the
                               // list is searched for a theme on it.
                               "wait-for-quiet 30\n"
                               "scroll-to-text "
        + theme + "\nshot popular-page-2 Popular, with its second page\ntap-text " + theme
        + "\n"
          "wait-text 20 INSTALL\n"
          "expect-text Details\n"
          "shot theme-page Theme page: Forest Floor\n"
          "tap-text "
        + likesBefore + "\nwait-for-text 20 " + likesAfter
        + "\n"
          "shot theme-liked Theme page: Forest Floor, liked\n"
          "tap-text Comments\n"
          "wait-text 20 New comment...\n"
          "shot comments Comments on Forest Floor\n"
          "tap-text New comment...\n"
          "type "
        + comment
        + "\n"
          "shot comment-editor A new comment, typed\n"
          "press-button Post\n"
          "wait-text 20 just now\n"
          "expect-text "
        + comment
        + "\n"
          "shot comment-posted Comments, with the new one on top\n"
          "press-button Details\n"
          "tap-text INSTALL\n"
          "wait-text 60 Apply this theme to your device now?\n"
          // The status bar says the transfers finished for two seconds,
          // where it shows the clock at rest.
          "wait-for-no-text 20 All Transfers Finished\n"
          "shot theme-installed Alert: the theme is installed; apply it?\n"
          "press-alert Apply\n"
          "wait-text 20 MODIFY\n"
          "shot theme-page-installed Theme page: Forest Floor, installed and applied\n";
    std::string printed;
    headGallery("browse", "Browsing to a theme on Popular's second page, liking it, commenting on it and installing it");
    ASSERT_EQ(runPart("browse", script, printed), 0) << printed;

    Json const journal = client->journal();
    std::vector<std::string> popularPages, likes, comments;
    for (auto const& request : journal["requests"]) {
        auto const action = fieldOf(request, "action");
        if (action == "charts.popular")
            popularPages.push_back(fieldOf(request, "start"));
        if (action == "user.theme.like")
            likes.push_back(fieldOf(request, "likes"));
        if (action == "user.theme.comments.post")
            comments.push_back(fieldOf(request, "comment"));
    }
    EXPECT_EQ(popularPages, (std::vector<std::string> { "1", "2" }));
    EXPECT_EQ(likes.size(), 1u);
    EXPECT_EQ(comments, std::vector<std::string> { comment });
    EXPECT_EQ(themeEntries(), std::vector<std::string> { theme });
    EXPECT_EQ(winterBoardThemes(), std::vector<std::string> { theme + ":1" });

    // On the next start it is listed under My Themes > Installed, and
    // removing it from the handset there removes its folder. The trash is
    // a picture, no text, at the left of the swiped-open first row, which
    // starts at y 108.
    std::string const removal = kFeaturedListed
        + std::string("tap-text My Themes\n"
                      "tap-text Installed\n"
                      "wait-text 20 ")
        + theme + "\nshot my-themes-installed My Themes: Installed\nswipe-row " + theme
        + "\n"
          "tap 37 135\n" // the swiped row's delete button, an icon
          "wait-for-text 10 Delete From My Device\n"
          "shot my-themes-delete Sheet: delete Forest Floor from the handset\n"
          "press-alert Delete From My Device\n"
          "wait-text 10 You haven't installed any themes yet.\n"
          "expect-no-text "
        + theme + "\nshot my-themes-removed My Themes: Installed, empty again\n";
    headGallery("my-themes", "At the next start the theme is under My Themes, and is removed from the handset there");
    ASSERT_EQ(runPart("my-themes", removal, printed), 0) << printed;
    EXPECT_TRUE(themeEntries().empty()) << testing::PrintToString(themeEntries());

    expectNoSecretShows({});
}

TEST_F(Journey, SearchForAWordOpenACategoryAndPullToRefresh)
{
    // The search segment is the picture at the right end of Home's
    // segments; the keyboard is up as the search opens.
    std::string const script = "wait-text 20 Aurora Glass\n"
                               "tap 300 86\n"
                               "wait-text 10 Search\n"
                               "type Classic\n"
                               "return\n"
                               "wait-text 20 Aqua Classic\n"
                               "expect-text Classic Mac\n"
                               "expect-no-text Aurora Glass\n"
                               "shot search-results Search: \"Classic\"\n"
                               "press-button Home\n"
                               "tap-text Categories\n"
                               "wait-text 20 Abstract\n"
                               "shot categories Browse: Categories\n"
                               "scroll-to-text Nature\n"
                               "tap-text Nature\n"
                               "wait-text 20 Forest Floor\n"
                               "expect-text Polar Night\n"
                               "expect-no-text Aurora Glass\n"
                               "shot category-nature Category: Nature\n"
                               // Pulled down from the list's top rows, nothing
                               // a text names, to refresh it.
                               "drag 160 150 160 400 0.5\n"
                               "wait-for-quiet 30\n"
                               "wait-text 20 Forest Floor\n"
                               "shot category-refreshed Category: Nature, pulled down to refresh\n"
                               "swipe-row Polar Night\n"
                               "shot category-row-open Category: Nature, a row swiped open\n";
    std::string printed;
    headGallery("browse", "Searching for a word, opening a category, pulling it to refresh and swiping a row open");
    ASSERT_EQ(runPart("browse", script, printed), 0) << printed;

    auto const actions = actionsAsked();
    std::vector<std::string> searches, categories;
    platform::Json const journal = client->journal();
    for (auto const& request : journal["requests"]) {
        if (fieldOf(request, "action") == "charts.search")
            searches.push_back(fieldOf(request, "search"));
        if (fieldOf(request, "action") == "charts.category")
            categories.push_back(fieldOf(request, "category"));
    }
    EXPECT_EQ(searches, std::vector<std::string> { "Classic" });
    ASSERT_EQ(categories.size(), 2u) << "the list asked once, then once more when pulled: " << testing::PrintToString(actions);
    EXPECT_EQ(categories[0], categories[1]);

    expectNoSecretShows({});
}

TEST_F(Journey, TheDesktopSitePushesAThemeWhileTransfersShowsAndItIsInstalledAndApplied)
{
    // The archive stops half way until the row has been shot: the shot,
    // which waits out the tab bar's blink at the row's arrival, finds the
    // bar at the same place on every run.
    auto const held = holdPushedTheme(0.5);
    ASSERT_TRUE(held);
    std::string const& title = held->title;

    std::string const script = "wait-text 20 Aurora Glass\n"
                               "tap-text Transfers\n"
                               "wait-text 10 No pending transfers.\n"
                               "shot transfers-empty Transfers, with nothing pending\n"
                               "wait-for-text 60 "
        + title
        + "\n"
        // On once the download stands where it is held.
        + markAndWait("downloading")
        // The bar slides to the held progress; it is shot once there.
        + "wait-for-still 30\n"
          "shot transfers-installing Transfers: a pushed theme installing\n"
        + markAndWait("shot")
        + "wait-for-no-text 60 "
        + title
        + "\n"
          "expect-text No pending transfers.\n"
          "shot transfers-done Transfers, all finished\n"
        // The theme is applied a moment after it is installed: the
        // program stays until it is.
        + markAndWait("installed");
    AppProcess app;
    headGallery("transfers", "A theme pushed from the desktop site installs while Transfers shows");
    startPart(app, "transfers", script);
    ASSERT_TRUE(e2e_testing::eventually([&] { return hasShot("transfers", "transfers-empty"); }, std::chrono::seconds(60))) << output("transfers.output");
    ASSERT_TRUE(pushTheme(kName)) << output("transfers.output");
    ASSERT_TRUE(actOnMark(shotsOf("transfers"), "downloading", [&] { return downloadReportedAt(held->progress); })) << output("transfers.output");
    ASSERT_TRUE(actOnMark(shotsOf("transfers"), "shot", [&] {
        letArchiveGo();
        return true;
    })) << output("transfers.output");
    bool applied = false;
    ASSERT_TRUE(actOnMark(shotsOf("transfers"), "installed", [&] {
        applied = e2e_testing::eventually([&] { return winterBoardThemes() == std::vector<std::string> { title + ":1" }; }, std::chrono::seconds(60));
        return true;
    })) << output("transfers.output");
    ASSERT_EQ(app.wait(std::chrono::seconds(120)), 0) << output("transfers.output");
    keepForTheGallery("transfers");

    EXPECT_EQ(themeEntries(), std::vector<std::string> { title });
    EXPECT_TRUE(applied);
    EXPECT_EQ(winterBoardThemes(), std::vector<std::string> { title + ":1" });

    // The desktop heard the job start, download, unpack and finish, in that
    // order, with the progress of each step never going back.
    std::vector<std::pair<int, double>> reports;
    for (auto const& event : pushHost.eventsNamed("fromDevice transferStatus")) {
        auto const& data = event["data"];
        EXPECT_EQ(data.value("theme", ""), kThemeID);
        reports.emplace_back(std::atoi(data.value("status", "").c_str()), std::atof(data.value("progress", "").c_str()));
    }
    ASSERT_GE(reports.size(), 3u) << pushHost.events().dump(1);
    EXPECT_EQ(reports.front().first, 1);
    EXPECT_EQ(reports.back(), std::make_pair(3, 1.0));
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end())) << pushHost.events().dump(1);

    expectNoSecretShows({});
}

TEST_F(Journey, AnotherUsersProfileFromALinkIsFollowedThenTheOwnProfileGetsALocationAndAnAvatar)
{
    // pixelsmith is user 3 of the demo catalogue. On Edit Profile the
    // Location field, empty and so without a text, is at y 428.
    ASSERT_TRUE(putDemoPhotos());
    std::string const iconBefore = platform::jsonTextOr(client->action({ { "action", "my.profile" } }), "icon");
    client->control("/test/journal/clear");
    // The link comes once the start's own requests have settled.
    std::string const script = "wait-text 20 Aurora Glass\n"
                               "wait-for-quiet 30\n"
                               "open-url quorvalent://user/3\n"
                               "wait-text 10 Lisbon, Portugal\n"
                               "expect-text pixelsmith\n"
                               "expect-text Follow\n"
                               "shot other-profile Profile: pixelsmith\n"
                               "press-button Follow\n"
                               "wait-for-text 10 Unfollow\n"
                               "tap-text Followers\n"
                               "wait-text 10 "
        + std::string(kName)
        + "\n"
          "expect-text Followers\n"
          "shot other-followers Followers of pixelsmith, with hail_storm\n"
          "tap-text Transfers\n"
          "wait-text 10 No pending transfers.\n"
        + kOpenOwnProfileEditor
        + "tap 160 428\n" // the location field, named only by its placeholder
          "type Reykjavik\n"
          "return\n"
        + kOpenPhotoChooserForAvatar + kChooseTheOnePhoto
        // The form is still scrolled to the Location field: back to its top,
        // where the new avatar shows whole.
        + "drag 160 200 160 450 0.3\n"
          "shot own-profile-edited Edit Profile: a new location and avatar\n"
          "press-button Save\n"
          "wait-for-no-text 15 Edit Profile\n"
          "wait-for-text 10 My Profile\n"
          "wait-for-text 10 Reykjavik\n"
          "shot own-profile-saved My Profile, saved\n";
    std::string printed;
    headGallery("profiles", "Following another user from a link, then giving one's own profile a location and an avatar");
    ASSERT_EQ(runPart("profiles", script, printed), 0) << printed;

    std::vector<std::string> asked;
    Json const journal = client->journal();
    for (auto const& request : journal["requests"]) {
        std::string const action = fieldOf(request, "action");
        if (action == "user.profile.follow" || action == "user.followers")
            asked.push_back(action + " " + fieldOf(request, "user"));
    }
    EXPECT_EQ(asked, (std::vector<std::string> { "user.profile.follow 3", "user.followers 3" }));
    Json const own = client->action({ { "action", "my.profile" } });
    EXPECT_EQ(platform::jsonTextOr(own, "location"), "Reykjavik") << own.dump();
    std::string const icon = platform::jsonTextOr(own, "icon");
    EXPECT_NE(icon, iconBefore);
    auto served = client->get(icon);
    ASSERT_TRUE(served && served->status == 200) << icon;
    EXPECT_EQ(served->body.substr(1, 3), "PNG") << "the avatar is the chosen picture";

    expectNoSecretShows({});
}

namespace {

// A journey through the service's faults, with the program in the
// background: at each of the script's marks the service is told to fail the
// way the next step should meet, and the script goes on once it is told.
// Before a fault that meets the next request, the script waits for the
// requests and pictures under way to end, so that the fault meets the one
// meant.
class FaultJourney : public Journey {
protected:
    struct Fault {
        std::string mark;
        std::string control;
        Json body;
    };

    // Runs `script` as `part`, setting each fault at its mark; answers the
    // program's exit status.
    int runWithFaults(std::string const& part, std::string const& script, std::vector<Fault> const& faults)
    {
        AppProcess app;
        startPart(app, part, script);
        for (auto const& fault : faults) {
            auto const acted = actOnMark(shotsOf(part), fault.mark, [&] {
                client->control(fault.control, fault.body);
                return true;
            });
            EXPECT_TRUE(acted) << output(part + ".output");
            if (!acted)
                return -1;
        }
        int const status = app.wait(std::chrono::seconds(100));
        keepForTheGallery(part);
        return status;
    }
};

}

TEST_F(FaultJourney, ListsThatFailAreCutOffOrTooSlowShowTheirErrorsAndComeBack)
{
    std::string const script =
        // A list whose request fails: the list says so, and a tap on it
        // brings it.
        "wait-text 20 Aurora Glass\n"
        "wait-for-quiet 30\n"
        "mark mark-fail\n"
        "wait-for-no-mark 60 mark-fail\n"
        "tap-text Popular\n"
        "wait-text 20 Loading failed. Tap to retry.\n"
        "expect-text The server's answer could not be read.\n"
        "press-alert OK\n"
        "shot popular-failed Browse: Popular, after its error, with the row to retry\n"
        "tap-text Loading failed. Tap to retry.\n"
        "wait-text 20 Sunday Drive\n"
        "shot popular-retried Browse: Popular, loaded on a second try\n"
        // An answer cut off: the list says so too, and choosing it again
        // brings it.
        "wait-for-quiet 30\n"
        "mark mark-malformed\n"
        "wait-for-no-mark 60 mark-malformed\n"
        "tap-text Categories\n"
        "wait-text 20 Loading failed. Tap to retry.\n"
        "press-alert OK\n"
        "shot categories-malformed Browse: Categories, after the cut-off answer, with the row to retry\n"
        "tap-text Categories\n"
        "wait-text 20 Abstract\n"
        "shot categories-retried Browse: Categories, loaded on a second try\n"
        "scroll-to-text Nature\n"
        // A service too slow to answer: the request gives up in time.
        "wait-for-quiet 30\n"
        "mark mark-delay\n"
        "wait-for-no-mark 60 mark-delay\n"
        "tap-text Nature\n"
        "shot category-waiting Category: Nature, waiting for a slow service\n"
        "wait-text 30 Could not connect to the server.\n"
        "shot category-timed-out Error: the service could not be reached\n"
        "press-alert OK\n"
        "mark mark-delay-over\n"
        "wait-for-no-mark 60 mark-delay-over\n"
        // The list waits under its "Loading..." for an answer that never
        // comes; opening the category again brings it.
        "shot category-failed Category: Nature, with the way to retry\n"
        "press-button Home\n"
        "shot categories-again Browse: Categories, back from Nature\n"
        "tap-text Nature\n"
        "wait-text 20 Forest Floor\n"
        "shot category-retried Category: Nature, loaded on a second try\n";
    headGallery("lists", "Lists that fail, come back cut off or too slowly say so, and load when asked again");
    ASSERT_EQ(runWithFaults("lists", script,
                  {
                      { "mark-fail", "/test/fail", Json { { "count", 1 }, { "mode", "500" } } },
                      { "mark-malformed", "/test/malformed", Json { { "count", 1 } } },
                      { "mark-delay", "/test/delay", Json { { "seconds", 12 } } },
                      { "mark-delay-over", "/test/delay", Json { { "seconds", 0 } } },
                  }),
        0)
        << output("lists.output");
    expectNoSecretShows({});
}

TEST_F(FaultJourney, AFailedInstallIsRetriedAndAnEndedSessionOrAFailedSignInGoesOnAfterSigningIn)
{
    // Forest Floor is theme 108 of the demo catalogue.
    std::string const script =
        // An install whose download address fails: Retry installs it.
        "wait-text 20 Aurora Glass\n"
        "open-url quorvalent://theme/108\n"
        "wait-text 20 INSTALL\n"
        "expect-text Forest Floor\n"
        "shot theme-from-link Theme page: Forest Floor, opened from a link\n"
        "wait-for-quiet 30\n"
        "mark mark-install-fails\n"
        "wait-for-no-mark 60 mark-install-fails\n"
        "tap-text INSTALL\n"
        "wait-text 20 Failed to install theme: Forest Floor.\n"
        "shot install-failed Error: the install could not start\n"
        "press-alert Retry\n"
        "wait-text 60 Apply this theme to your device now?\n"
        "wait-for-no-text 20 All Transfers Finished\n"
        "shot install-retried Alert: installed on Retry\n"
        "press-alert Close\n"
        "wait-text 20 MODIFY\n"
        "shot theme-installed-on-retry Theme page: Forest Floor, installed\n"
        // A session ended by the service, met by the Like button's request
        // on this page (a list opened for it, Comments say, would be shot
        // with its failed row before the sign-in form comes): the sign-in
        // form, then on.
        "mark mark-expire\n"
        "wait-for-no-mark 60 mark-expire\n"
        "tap-text "
        + likeTitle(likesOf("108"))
        + "\n"
          "wait-text 20 Don't have an account?\n"
          "shot signed-out Sign-in, after the service ended the session\n"
          // A sign-in whose request fails keeps what was typed for another go.
          "wait-for-quiet 30\n"
          "mark mark-sign-in-fails\n"
          "wait-for-no-mark 60 mark-sign-in-fails\n"
          "tap-text Username\n"
          "type "
        + std::string(kName) + "\nreturn\ntype " + kPassword
        + "\nreturn\n"
          "wait-text 20 Could not connect to the server.\n"
          "shot sign-in-failed Error: the sign-in could not reach the service\n"
          "press-alert OK\n"
          "shot sign-in-kept Sign-in, with what was typed kept for another go\n"
          "tap-text Sign In\n"
          "wait-for-no-text 20 Don't have an account? Sign Up\n"
          "wait-for-quiet 30\n"
          "shot signed-in-again Signed in again after the failed try\n"
          "wait-text 20 Featured\n"
          "tap-text Popular\n"
          "wait-text 20 Sunday Drive\n"
          "shot going-on Browse: Popular, signed in again\n";
    headGallery("install-and-session", "A failed install is retried, and an ended session or a failed sign-in goes on after signing in");
    ASSERT_EQ(runWithFaults("install-and-session", script,
                  {
                      { "mark-install-fails", "/test/fail", Json { { "count", 1 }, { "mode", "close" } } },
                      { "mark-expire", "/test/expire", Json { { "user", kName } } },
                      { "mark-sign-in-fails", "/test/fail", Json { { "count", 1 }, { "mode", "close" } } },
                  }),
        0)
        << output("install-and-session.output");

    EXPECT_EQ(themeEntries(), std::vector<std::string> { "Forest Floor" });
    expectNoSecretShows({});
}

TEST_F(FaultJourney, ASignInAfterAnEndedSessionTakesHomeBackToFeatured)
{
    // Home on Popular when the service ends the session; Categories is the
    // request that meets the end.
    std::string const script = "wait-text 20 Aurora Glass\n"
                               "tap-text Popular\n"
                               "wait-text 20 Sunday Drive\n"
                               "mark mark-expire\n"
                               "wait-for-no-mark 60 mark-expire\n"
                               "tap-text Categories\n"
                               "wait-text 20 Don't have an account?\n"
                               "tap-text Username\n"
                               "type "
        + std::string(kName) + "\nreturn\ntype " + kPassword
        + "\nreturn\n"
          "wait-for-no-text 20 Don't have an account? Sign Up\n"
          "wait-text 20 Aurora Glass\n"
          "expect-no-text Sunday Drive\n"
          "expect-no-text Abstract\n"
          "shot featured-again Browse: Featured, signed in again\n";
    headGallery("signed-in-again", "After the service ended the session, signing in again starts Browse over on Featured");
    ASSERT_EQ(runWithFaults("signed-in-again", script, { { "mark-expire", "/test/expire", Json { { "user", kName } } } }), 0)
        << output("signed-in-again.output");

    // After the password sign-in, the one list asked for is Featured's first
    // page.
    std::vector<std::string> afterSignIn;
    bool signedIn = false;
    Json const journal = client->journal();
    for (auto const& request : journal["requests"]) {
        std::string const action = fieldOf(request, "action");
        if (action == "login" && !fieldOf(request, "p").empty())
            signedIn = true;
        else if (signedIn && action.starts_with("charts."))
            afterSignIn.push_back(action + " " + fieldOf(request, "start"));
    }
    EXPECT_EQ(afterSignIn, std::vector<std::string> { "charts.featured 1" });
    expectNoSecretShows({});
}

using e2e_testing::BuilderPlaces;

TEST_F(Journey, BuildANewThemeSaveItPublicAndItsArchiveHoldsThePickedPicturesAndInstalls)
{
    ASSERT_TRUE(putDemoApps());
    ASSERT_TRUE(putDemoPhotos());
    std::string const title = "Glacier Run";
    // The picker shows its Browse and Upload segments while it is open.
    std::string const script = std::string("wait-text 20 Aurora Glass\n"
                                           "press-button Build\n"
                                           "wait-text 10 Theme Builder\n"
                                           "wait-text 10 Calculator\n"
                                           "shot builder-icons Theme Builder: Icons\n"
                                           "scroll-to-text Notes\n"
                                           "tap-text Notes\n"
                                           "wait-for-text 10 Upload\n"
                                           "wait-for-quiet 30\n"
                                           "shot builder-icon-picker Theme Builder: icons for Notes\n"
                                           "tap ")
        + BuilderPlaces::kFirstIcon
        + "\n"
          "wait-for-no-text 10 Upload\n"
          "expect-text Theme Builder\n"
          "tap "
        + BuilderPlaces::kBackgroundsTab
        + "\n"
          "shot builder-backgrounds Theme Builder: Backgrounds\n"
          "tap "
        + BuilderPlaces::kHomeScreenSlot
        + "\n"
          "wait-for-text 10 Upload\n"
          "wait-for-quiet 30\n"
          "shot builder-wallpaper-picker Theme Builder: wallpapers\n"
          "tap "
        + BuilderPlaces::kFirstWallpaper
        + "\n"
          "wait-for-no-text 10 Upload\n"
          "tap "
        + BuilderPlaces::kDockSlot
        + "\n"
          "tap-text Upload\n"
          "wait-text 10 You haven't uploaded any docks yet.\n"
          "tap "
        + BuilderPlaces::kUploadButton
        + "\n"
          "wait-text 10 Photos\n"
          "tap "
        + BuilderPlaces::kFirstPhoto
        + "\n"
          "wait-for-no-text 20 You haven't uploaded any docks yet.\n"
          "wait-for-quiet 30\n"
          "shot builder-dock-uploaded Theme Builder: an uploaded dock\n"
          "tap "
        + BuilderPlaces::kFirstDock
        + "\n"
          "wait-for-no-text 10 Upload\n"
          // The cards scrolled up to their end, from a place on them.
          "drag 160 400 160 150 0.5\n"
          "expect-text Icon Transparency\n"
          "tap "
        + BuilderPlaces::kTransparencySlider
        + "\n"
          "shot builder-options Theme Builder: the picked wallpaper and dock, and the icons' transparency\n"
          // A swipe that starts off the slider's thumb pages the card.
          "drag 280 412 40 412 0.3\n"
          "shot builder-label-colours Theme Builder: the labels' colour outside the dock\n"
        + newThemeFormSteps(title, "Built on the way home")
        // The category's row takes the keyboard away and shows its picker;
        // a second tap puts the picker away, and the whole form shows.
        + "tap-text Abstract\n"
          "wait-for-still 5\n"
          "tap-text Abstract\n"
          "wait-for-still 5\n"
          "shot builder-save-form New Theme: title, description and category\n"
          "press-button Save\n"
          "wait-text 10 Saving...\n"
          "wait-for-no-text 20 New Theme\n"
          "wait-text 20 "
        + title + "\nshot builder-saved My Themes: Created, with the new theme\ntap-text " + title
        + "\n"
          "wait-text 20 INSTALL\n"
          "shot built-theme-page Theme page: Glacier Run, just built\n"
          "tap-text INSTALL\n"
          "wait-text 60 Apply this theme to your device now?\n"
          "wait-for-no-text 20 All Transfers Finished\n"
          "shot built-theme-installed-alert Alert: Glacier Run is installed; apply it?\n"
          "press-alert Apply\n"
          "wait-text 20 MODIFY\n"
          "shot built-theme-installed Theme page: Glacier Run, built and installed\n";
    std::string printed;
    headGallery("build", "Building a theme from presets and an uploaded dock, saving it and installing it");
    ASSERT_EQ(runPart("build", script, printed), 0) << printed;

    // What the program sent: the two pictures, the transparency and a
    // public theme.
    Json sentTheme;
    Json const journal = client->journal();
    for (auto const& request : journal["requests"]) {
        if (fieldOf(request, "action") == "builder.save")
            sentTheme = platform::parseJson(fieldOf(request, "theme_data")).value_or(Json());
    }
    ASSERT_TRUE(sentTheme.is_object()) << testing::PrintToString(actionsAsked());
    std::string const icon = platform::jsonTextOr(sentTheme["homescreen"]["icons-bundles"], "com.apple.mobilenotes");
    std::string const wallpaper = platform::jsonTextOr(sentTheme["homescreen"], "background");
    EXPECT_TRUE(icon.starts_with("http")) << sentTheme.dump();
    EXPECT_TRUE(wallpaper.starts_with("http")) << sentTheme.dump();
    std::string const dock = platform::jsonTextOr(sentTheme["homescreen"], "dock-bg");
    EXPECT_NE(dock.find("/uploads/"), std::string::npos) << "the dock is the uploaded photo: " << sentTheme.dump();
    double const transparency = std::atof(platform::jsonTextOr(sentTheme["homescreen"], "icon-transparency", "9").c_str());
    EXPECT_GT(transparency, 0.2) << sentTheme.dump();
    EXPECT_LT(transparency, 0.8) << sentTheme.dump();
    EXPECT_EQ(sentTheme["meta"]["public"], "1");

    // The service lists it as the account's, and its archive holds both.
    Json const created = client->action({ { "action", "my.themes" }, { "list", "created" }, { "start", "1" }, { "max", "20" } });
    ASSERT_TRUE(created["created"]["themes"].is_array() && created["created"]["themes"].size() == 1u) << created.dump();
    EXPECT_EQ(platform::jsonTextOr(created["created"]["themes"][0], "name"), title);
    Json const download = client->action({ { "action", "user.theme.download" }, { "theme", platform::jsonTextOr(created["created"]["themes"][0], "id") } });
    auto const archive = client->get(platform::jsonTextOr(download, "download"));
    ASSERT_TRUE(archive && archive->status == 200);
    auto const pictureOf = [&](std::string const& address) {
        auto got = client->get(address);
        return got && got->status == 200 ? got->body : std::string();
    };
    auto const zipFile = folder / "built.zip";
    ASSERT_TRUE(platform::files::writeAtomically(zipFile, archive->body));
    std::string const folderName = "Glacier Run.theme/";
    for (auto const& [entry, address] : std::vector<std::pair<std::string, std::string>> {
             { "Wallpaper.png", wallpaper }, { "Dock.png", dock }, { "IconBundles/com.apple.mobilenotes-large.png", icon } }) {
        auto const unpacked = folder / ("unpacked-" + std::to_string(std::hash<std::string> {}(entry)));
        ASSERT_EQ(testing_support::runShell("unzip -p '" + zipFile.string() + "' '" + folderName + entry + "' > '" + unpacked.string() + "'"), 0) << entry;
        auto const bytes = platform::files::readFile(unpacked).value_or("");
        EXPECT_FALSE(bytes.empty()) << entry;
        EXPECT_EQ(bytes, pictureOf(address)) << entry << " is the picked picture";
    }

    // And the archive installed on the handset from the theme's page.
    EXPECT_EQ(themeEntries(), std::vector<std::string> { title });
    EXPECT_TRUE(std::filesystem::exists(themes() / title / "IconBundles/com.apple.mobilenotes-large.png"))
        << testing::PrintToString(platform::files::listFolder(themes() / title).value_or(std::vector<std::string> {}));

    expectNoSecretShows({});
}

// Every screen the tabs push or present keeps each of its controls within a
// finger's reach: inside the window, under the status bar, and not under
// the tab bar or any other view. The in-app browser's toolbar ends where
// the tab bar begins.
TEST_F(Journey, EveryScreenTheTabsPushOrPresentKeepsItsControlsWithinReach)
{
    // The builder lists the demo handset's applications, as a person's
    // handset would have them.
    ASSERT_TRUE(putDemoApps());
    // Carbon Fiber names the content it uses, with a source's page to open.
    std::string const script = std::string("wait-text 20 Aurora Glass\n"
                                           "expect-controls-placed\n"
                                           "tap-text Categories\n"
                                           "wait-text 20 Animals\n"
                                           "expect-controls-placed\n"
                                           "tap-text Animals\n"
                                           "wait-text 20 Savanna Sunset\n"
                                           "expect-controls-placed\n"
                                           "press-button <left>\n"
                                           "wait-for-quiet 30\n"
                                           "open-url quorvalent://theme/102\n"
                                           "wait-text 30 INSTALL\n"
                                           "expect-text Carbon Fiber\n"
                                           "expect-controls-placed\n"
                                           "tap-text Icons adapted from open sets\n"
                                           "wait-text 20 Open Icon Set\n"
                                           "expect-controls-placed\n"
                                           "tap-text Open Icon Set\n"
                                           "wait-for-quiet 30\n"
                                           "shot browser In-app browser: a content source's page\n"
                                           "expect-controls-placed\n"
                                           "press-button <left>\n"
                                           "wait-for-quiet 30\n"
                                           "press-button <left>\n"
                                           "wait-for-quiet 30\n"
                                           "tap-text Comments\n"
                                           "wait-text 20 New comment...\n"
                                           "expect-controls-placed\n"
                                           "tap-text New comment...\n"
                                           "wait-for-quiet 30\n"
                                           "expect-controls-placed\n"
                                           "press-button Cancel\n"
                                           "wait-for-quiet 30\n"
                                           "press-button <left>\n"
                                           "wait-for-quiet 30\n"
                                           "tap-text Creator\n"
                                           "wait-for-quiet 30\n"
                                           "expect-controls-placed\n"
                                           "tap-text My Themes\n"
                                           "wait-for-quiet 30\n"
                                           "expect-controls-placed\n"
                                           "tap-text Transfers\n"
                                           "wait-for-quiet 30\n"
                                           "expect-controls-placed\n"
                                           // Browse pressed again goes back to Home.
                                           "tap-text Browse\n"
                                           "wait-for-quiet 30\n"
                                           "tap-text Browse\n"
                                           "wait-for-quiet 30\n"
                                           "press-button <left>\n"
                                           "wait-for-quiet 30\n"
                                           "press-alert View Profile\n"
                                           "wait-text 30 My Profile\n"
                                           "wait-for-quiet 30\n"
                                           "expect-controls-placed\n"
                                           "press-button Edit\n"
                                           "wait-text 10 Edit Profile\n"
                                           "expect-controls-placed\n"
                                           "press-button Cancel\n"
                                           "wait-for-quiet 30\n"
                                           "press-button <left>\n"
                                           "wait-for-quiet 30\n"
                                           "press-button Build\n"
                                           "wait-text 10 Theme Builder\n"
                                           "wait-text 10 Calculator\n"
                                           "expect-controls-placed\n"
                                           "scroll-to-text Notes\n"
                                           "tap-text Notes\n"
                                           "wait-for-quiet 30\n"
                                           "expect-controls-placed\n"
                                           "tap ")
        + BuilderPlaces::kFirstIcon
        + "\nwait-for-quiet 30\n"
          "press-button Save\n"
          "wait-text 10 New Theme\n"
          "expect-controls-placed\n";
    std::string printed;
    headGallery("layout", "Every screen the tabs push or present, each control within reach");
    ASSERT_EQ(runPart("layout", script, printed), 0) << printed;

    // Signed out: the sign-in form, then the sign-up form over it.
    forgetSession();
    std::string const signedOut = "wait-text 20 Don't have an account?\n"
                                  "wait-for-quiet 30\n"
                                  "expect-controls-placed\n"
                                  "tap-text Don't have an account? Sign Up\n"
                                  "wait-text 10 Terms of Service\n"
                                  "wait-for-quiet 30\n"
                                  "expect-controls-placed\n";
    headGallery("layout-signed-out", "The sign-in and sign-up forms, each control within reach");
    ASSERT_EQ(runPart("layout-signed-out", signedOut, printed, false), 0) << printed;
}

// Whole journeys through the real program as a person makes them, against
// the local theme service and the push host: scripts of what a person
// taps, types and reads, and checks of what reached the service, the
// handset and the desktop site. No journey leaves a secret in the log, in
// what the program printed or on a screen.

#include "JourneyFixture.h"

#include "tests/builder/BuilderFixture.h"
#include "tests/support/TestPictures.h"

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
    // The sign-in form: the user name field, then the password on return.
    static std::string signInOnTheForm(std::string const& name, std::string const& password)
    {
        return "wait-text Don't have an account? 20\n"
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
    std::string const signUp = "wait-text Don't have an account? 20\n"
                               "shot sign-in-form\n"
                               "tap-text Don't have an account? Sign Up\n"
                               "wait-text Terms of Service 10\n"
                               "shot sign-up-form\n"
                               "tap-text Required\n"
                               "type "
        + name + "\nreturn\ntype " + password + "\nreturn\ntype " + password
        + "\nreturn\n"
          "type frost@example.org\nreturn\ntype frost@example.org\n"
          "shot sign-up-filled\n"
          "return\n"
          "wait-text Success 20\n"
          "shot signed-up\n"
          "press-alert OK\n"
          "wait 1\n"
        + signInOnTheForm(name, password)
        + "wait-text Featured 20\n"
          "shot signed-in\n"
          "press-button <left>\n"
          "wait 1\n"
          "shot account-sheet\n"
          "press-alert Sign Out\n"
          // The form fades in over the tabs before a person types on it.
          "wait-text Don't have an account? 20\n"
          "wait 1\n"
        + signInOnTheForm(name, password)
        + "wait-text Featured 20\n"
          "shot signed-in-again\n";
    ASSERT_EQ(runPart("first", signUp, printed, true), 0) << printed;

    auto actions = actionsAsked();
    EXPECT_EQ(count(actions, "register"), 1u) << testing::PrintToString(actions);
    EXPECT_EQ(count(actions, "login"), 2u) << testing::PrintToString(actions);
    EXPECT_EQ(count(actions, "logout"), 1u) << testing::PrintToString(actions);

    // The next start signs in by itself with the stored session.
    client->control("/test/journal/clear");
    ASSERT_EQ(runPart("next-start", "wait-text Featured 20\nexpect-no-text Don't have an account?\nshot next-start\n", printed, false), 0) << printed;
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
    // Forest Floor is on the second page of Popular. On its page the header
    // row starts at y 74 under the status and navigation bars, with Like at
    // (262, 96).
    std::string const script = "wait-text Aurora Glass 20\n"
                               "shot browse-featured\n"
                               "tap-text Popular\n"
                               "wait-text Sunday Drive 20\n"
                               "shot browse-popular\n"
                               "scroll-to-text Show more...\n"
                               "shot popular-end\n"
                               "tap-text Show more...\n"
                               "scroll-to-text "
        + theme + "\nshot popular-page-2\ntap-text " + theme
        + "\n"
          "wait-text INSTALL 20\n"
          "expect-text Details\n"
          "shot theme-page\n"
          "tap 262 96\n"
          "wait 2\n"
          "shot theme-liked\n"
          "tap-text Comments\n"
          "wait-text New comment... 20\n"
          "shot comments\n"
          "tap-text New comment...\n"
          "wait 1\n"
          "type "
        + comment
        + "\n"
          "shot comment-editor\n"
          "press-button Post\n"
          "wait-text just now 20\n"
          "expect-text "
        + comment
        + "\n"
          "shot comment-posted\n"
          "press-button Details\n"
          "wait 1\n"
          "tap-text INSTALL\n"
          "wait-text Apply this theme to your device now? 60\n"
          "shot theme-installed\n"
          "press-alert Apply\n"
          "wait-text MODIFY 20\n"
          "shot theme-page-installed\n";
    std::string printed;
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
    // a picture on the swiped-open first row, which starts at y 108.
    std::string const removal = "wait-text Featured 20\n"
                                "tap-text My Themes\n"
                                "wait 2\n"
                                "tap-text Installed\n"
                                "wait-text "
        + theme + " 20\nshot my-themes-installed\nswipe-row " + theme
        + "\n"
          "wait 0.5\n"
          "tap 37 135\n"
          "wait 1\n"
          "press-alert Delete From My Device\n"
          "wait-text You haven't installed any themes yet. 10\n"
          "expect-no-text "
        + theme + "\nshot my-themes-removed\n";
    ASSERT_EQ(runPart("my-themes", removal, printed), 0) << printed;
    EXPECT_TRUE(themeEntries().empty()) << testing::PrintToString(themeEntries());

    expectNoSecretShows({});
}

TEST_F(Journey, SearchForAWordOpenACategoryAndPullToRefresh)
{
    // The search segment is the picture at the right end of Home's
    // segments; the keyboard is up as the search opens.
    std::string const script = "wait-text Aurora Glass 20\n"
                               "tap 300 86\n"
                               "wait-text Search 10\n"
                               "type Classic\n"
                               "return\n"
                               "wait-text Aqua Classic 20\n"
                               "expect-text Classic Mac\n"
                               "expect-no-text Aurora Glass\n"
                               "shot search-results\n"
                               "press-button Home\n"
                               "wait 1\n"
                               "tap-text Categories\n"
                               "wait-text Abstract 20\n"
                               "shot categories\n"
                               "scroll-to-text Nature\n"
                               "tap-text Nature\n"
                               "wait-text Forest Floor 20\n"
                               "expect-text Polar Night\n"
                               "expect-no-text Aurora Glass\n"
                               "shot category-nature\n"
                               "drag 160 150 160 400 0.5\n"
                               "wait 2\n"
                               "wait-text Forest Floor 20\n"
                               "shot category-refreshed\n"
                               "swipe-row Polar Night\n"
                               "shot category-row-open\n";
    std::string printed;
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
    // The archive comes over some six seconds, so that the row is met with
    // its download under way.
    std::string const title = pacePushedTheme(6);
    ASSERT_FALSE(title.empty());

    std::string const script = "wait-text Aurora Glass 20\n"
                               "tap-text Transfers\n"
                               "wait-text No pending transfers. 10\n"
                               "shot transfers-empty\n"
                               "wait-for-text 60 "
        + title
        + "\n"
          "wait 3\n"
          "shot transfers-installing\n"
          "wait-for-no-text 60 "
        + title
        + "\n"
          "expect-text No pending transfers.\n"
          "shot transfers-done\n"
          // The theme is applied a moment after it is installed.
          "wait 2\n";
    AppProcess app;
    startPart(app, "transfers", script);
    ASSERT_TRUE(e2e_testing::eventually([&] { return hasShot("transfers", "transfers-empty"); }, std::chrono::seconds(60))) << output("transfers.output");
    ASSERT_TRUE(pushTheme(kName)) << output("transfers.output");
    ASSERT_EQ(app.wait(std::chrono::seconds(120)), 0) << output("transfers.output");
    keepForTheGallery("transfers");

    EXPECT_EQ(themeEntries(), std::vector<std::string> { title });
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
    // pixelsmith is user 3 of the demo catalogue. On a profile the header
    // row starts at y 74 under the status and navigation bars: the
    // followers count sits at (212, 117), Follow at the bar's right. On Edit
    // Profile the Location field is at y 428.
    ASSERT_TRUE(putPhoto(testing_support::coordinatePicture(120, 120)));
    std::string const iconBefore = platform::jsonTextOr(client->action({ { "action", "my.profile" } }), "icon");
    client->control("/test/journal/clear");
    // The link comes once the start's own requests have settled.
    std::string const script = "wait-text Aurora Glass 20\n"
                               "wait 2\n"
                               "open-url quorvalent://user/3\n"
                               "wait-text Lisbon, Portugal 10\n"
                               "expect-text pixelsmith\n"
                               "expect-text Follow\n"
                               "shot other-profile\n"
                               "tap 281 42\n"
                               "wait-for-text 10 Unfollow\n"
                               "tap 212 117\n"
                               "wait 3\n"
                               "expect-text Followers\n"
                               "wait-text "
        + std::string(kName)
        + " 10\n"
          "shot other-followers\n"
          "tap-text Transfers\n"
          "wait 1\n"
        + kOpenOwnProfileEditor
        + "tap 160 428\n"
          "wait 1\n"
          "type Reykjavik\n"
          "return\n"
          "wait 1\n"
        + kOpenPhotoChooserForAvatar + kChooseTheOnePhoto
        + "shot own-profile-edited\n"
          "press-button Save\n"
          "wait-for-text 15 My Profile\n"
          "wait-for-text 10 Reykjavik\n"
          "shot own-profile-saved\n";
    std::string printed;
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
// background: at each of the script's marks (a shot) the service is told to
// fail the way the next step should meet, and the script goes on a second
// later.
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
            bool const reached = e2e_testing::eventually([&] { return hasShot(part, fault.mark); }, std::chrono::seconds(60));
            EXPECT_TRUE(reached) << "no mark " << fault.mark << "\n" << output(part + ".output");
            if (!reached)
                return -1;
            client->control(fault.control, fault.body);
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
        "wait-text Aurora Glass 20\n"
        "wait 2\n"
        "shot mark-fail\n"
        "wait 1\n"
        "tap-text Popular\n"
        "wait-text Loading failed. Tap to retry. 20\n"
        "expect-text The server's answer could not be read.\n"
        "press-alert OK\n"
        "shot popular-failed\n"
        "tap-text Loading failed. Tap to retry.\n"
        "wait-text Sunday Drive 20\n"
        "shot popular-retried\n"
        // An answer cut off: the list says so too, and choosing it again
        // brings it.
        "wait 2\n"
        "shot mark-malformed\n"
        "wait 1\n"
        "tap-text Categories\n"
        "wait-text Loading failed. Tap to retry. 20\n"
        "press-alert OK\n"
        "shot categories-malformed\n"
        "tap-text Categories\n"
        "wait-text Abstract 20\n"
        "shot categories-retried\n"
        "scroll-to-text Nature\n"
        // A service too slow to answer: the request gives up in time.
        "shot mark-delay\n"
        "wait 1\n"
        "tap-text Nature\n"
        "wait-text Could not connect to the server. 30\n"
        "shot category-timed-out\n"
        "press-alert OK\n"
        "shot mark-delay-over\n"
        // The list waits under its "Loading..." for an answer that never
        // comes; opening the category again brings it.
        "wait 1\n"
        "press-button Home\n"
        "wait 1\n"
        "tap-text Nature\n"
        "wait-text Forest Floor 20\n"
        "shot category-retried\n";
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
        "wait-text Aurora Glass 20\n"
        "open-url quorvalent://theme/108\n"
        "wait-text INSTALL 20\n"
        "expect-text Forest Floor\n"
        "wait 2\n"
        "shot mark-install-fails\n"
        "wait 1\n"
        "tap-text INSTALL\n"
        "wait-text Failed to install theme: Forest Floor. 20\n"
        "shot install-failed\n"
        "press-alert Retry\n"
        "wait-text Apply this theme to your device now? 60\n"
        "shot install-retried\n"
        "press-alert Close\n"
        "wait-text MODIFY 20\n"
        // A session ended by the service: the sign-in form, then on.
        "shot mark-expire\n"
        "wait 1\n"
        "tap-text Comments\n"
        "wait-text Don't have an account? 20\n"
        "wait 1\n"
        "shot signed-out\n"
        // A sign-in whose request fails keeps what was typed for another go.
        "shot mark-sign-in-fails\n"
        "wait 1\n"
        "tap-text Username\n"
        "type "
        + std::string(kName) + "\nreturn\ntype " + kPassword
        + "\nreturn\n"
          "wait-text Could not connect to the server. 20\n"
          "shot sign-in-failed\n"
          "press-alert OK\n"
          "tap-text Sign In\n"
          "wait-for-no-text 20 Don't have an account? Sign Up\n"
          "shot signed-in-again\n"
          "wait-text Featured 20\n"
          "tap-text Popular\n"
          "wait-text Sunday Drive 20\n"
          "shot going-on\n";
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

namespace {

// The builder on the 568-point handset: window points (the status bar and
// the navigation bar at the top) of what the script touches, none of which
// shows a text.
struct BuilderPlaces {
    // The picker's first preset: an icon, and a wallpaper.
    static constexpr char const* kFirstIcon = "45 214";
    static constexpr char const* kFirstWallpaper = "56 240";
    // The Backgrounds tab at the bottom, and the wallpapers card's
    // home-screen slot.
    static constexpr char const* kBackgroundsTab = "230 543";
    static constexpr char const* kHomeScreenSlot = "215 208";
    // The transparency slider, once the cards are scrolled to their end.
    static constexpr char const* kTransparencySlider = "152 445";
    // The dock card's slot; in the picker's Upload list its header's
    // Upload button and the first dock; the photo chooser's one picture.
    static constexpr char const* kDockSlot = "160 375";
    static constexpr char const* kUploadButton = "268 172";
    static constexpr char const* kFirstDock = "160 241";
    static constexpr char const* kFirstPhoto = "160 105";
};

}

TEST_F(Journey, BuildANewThemeSaveItPublicAndItsArchiveHoldsThePickedPicturesAndInstalls)
{
    builder_testing::HandsetBundles::application(builder_testing::HandsetBundles::storeBundle("Notes"), "com.example.notes", "Notes");
    std::string const photoBytes = testing_support::coordinatePicture(120, 40);
    ASSERT_TRUE(putPhoto(photoBytes));
    std::string const title = "Glacier Run";
    std::string const script = std::string("wait-text Aurora Glass 20\n"
                                           "press-button Build\n"
                                           "wait-text Theme Builder 10\n"
                                           "wait-text Notes 10\n"
                                           "shot builder-icons\n"
                                           "tap-text Notes\n"
                                           "wait 3\n"
                                           "shot builder-icon-picker\n"
                                           "tap ")
        + BuilderPlaces::kFirstIcon + "\nwait 2\nexpect-text Theme Builder\ntap " + BuilderPlaces::kBackgroundsTab + "\nwait 1\nshot builder-backgrounds\ntap "
        + BuilderPlaces::kHomeScreenSlot + "\nwait 3\nshot builder-wallpaper-picker\ntap " + BuilderPlaces::kFirstWallpaper + "\nwait 2\ntap "
        + BuilderPlaces::kDockSlot
        + "\nwait 2\n"
          "tap-text Upload\n"
          "wait-text You haven't uploaded any docks yet. 10\n"
          "tap "
        + BuilderPlaces::kUploadButton + "\nwait 1\nexpect-text Photos\ntap " + BuilderPlaces::kFirstPhoto
        + "\nwait-for-no-text 20 You haven't uploaded any docks yet.\n"
          "wait 2\n"
          "shot builder-dock-uploaded\n"
          "tap "
        + BuilderPlaces::kFirstDock
        + "\nwait 2\n"
          "drag 160 400 160 150 0.5\n"
          "wait 2\n"
          "expect-text Icon Transparency\n"
          "tap "
        + BuilderPlaces::kTransparencySlider
        + "\nwait 1\n"
          "shot builder-options\n"
          "press-button Save\n"
          "wait-text New Theme 10\n"
          // The category first, while no keyboard covers its row.
          "tap 160 296\n"
          "wait 1\n"
          "expect-text Abstract\n"
          "tap-text Title\n"
          "type "
        + title
        + "\n"
          "return\n"
          "type Built on the way home\n"
          "shot builder-save-form\n"
          "press-button Save\n"
          "wait-text Saving... 10\n"
          "wait-for-no-text 20 New Theme\n"
          "wait-text "
        + title + " 20\nshot builder-saved\ntap-text " + title
        + "\n"
          "wait-text INSTALL 20\n"
          "tap-text INSTALL\n"
          "wait-text Apply this theme to your device now? 60\n"
          "press-alert Apply\n"
          "wait-text MODIFY 20\n"
          "shot built-theme-installed\n";
    std::string printed;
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
    std::string const icon = platform::jsonTextOr(sentTheme["homescreen"]["icons-bundles"], "com.example.notes");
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
             { "Wallpaper.png", wallpaper }, { "Dock.png", dock }, { "IconBundles/com.example.notes-large.png", icon } }) {
        auto const unpacked = folder / ("unpacked-" + std::to_string(std::hash<std::string> {}(entry)));
        ASSERT_EQ(testing_support::runShell("unzip -p '" + zipFile.string() + "' '" + folderName + entry + "' > '" + unpacked.string() + "'"), 0) << entry;
        auto const bytes = platform::files::readFile(unpacked).value_or("");
        EXPECT_FALSE(bytes.empty()) << entry;
        EXPECT_EQ(bytes, pictureOf(address)) << entry << " is the picked picture";
    }

    // And the archive installed on the handset from the theme's page.
    EXPECT_EQ(themeEntries(), std::vector<std::string> { title });
    EXPECT_TRUE(std::filesystem::exists(themes() / title / "IconBundles/com.example.notes-large.png"))
        << testing::PrintToString(platform::files::listFolder(themes() / title).value_or(std::vector<std::string> {}));

    expectNoSecretShows({});
}

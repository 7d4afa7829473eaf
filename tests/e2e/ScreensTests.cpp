// The real program, headless and signed in as the demo user, against the
// local theme service: what a person meets on the screens in the first
// minutes. A page the service has no theme for says so and offers no retry;
// a content source without an address says so once; the photo chooser
// opened again shows the thumbnails it made; counts the person just changed
// show the change; a saved theme is found under Created.

#include "PushedAppFixture.h"

#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"
#include "platform/graphics/Image.h"
#include "tests/support/TestPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>

namespace {

using platform::Json;

class ScreensEndToEnd : public e2e_testing::TallHandsetAppFixture {
protected:
    // How often a request went out, by its action and one field.
    int asked(std::string const& action, std::string const& field, std::string const& value) const
    {
        int count = 0;
        Json const journal = client->journal();
        for (auto const& request : journal["requests"]) {
            if (fieldOf(request, "action") == action && fieldOf(request, field) == value)
                ++count;
        }
        return count;
    }

    // The visible texts of a shot, one a line.
    std::vector<std::string> shotTexts(std::string const& name) const
    {
        std::vector<std::string> lines;
        std::istringstream text(output("shots/" + name + ".txt"));
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }

    // The count a profile's header shows over `caption` ("Followers").
    std::string countOver(std::string const& shot, std::string const& caption) const
    {
        auto const lines = shotTexts(shot);
        auto const isCount = [](std::string const& line) {
            return !line.empty() && std::all_of(line.begin(), line.end(), [](unsigned char c) { return std::isdigit(c); });
        };
        // The button's count and caption are listed in either order.
        for (std::size_t at = 1; at + 1 < lines.size(); ++at) {
            if (lines[at] == caption)
                return isCount(lines[at - 1]) ? lines[at - 1] : lines[at + 1];
        }
        return "(no " + caption + " on the shot: " + testing::PrintToString(lines) + ")";
    }
};

}

TEST_F(ScreensEndToEnd, ALinkToAThemeTheServiceDoesNotHaveSaysSoWithoutARetry)
{
    client->control("/test/journal/clear");
    std::string const script = "wait-for-quiet 30\n"
                               "open-url quorvalent://theme/999999\n"
                               "wait-text 60 That theme does not exist.\n"
                               "press-alert OK\n"
                               "expect-text Details\n"
                               "expect-text That theme does not exist.\n"
                               "expect-no-text Loading failed. Tap to retry.\n"
                               "shot missing\n"
                               // A tap where a retry would be asks nothing.
                               "tap 160 250\n"
                               "wait-for-quiet 30\n"
                               "expect-no-text Loading...\n"
                               "expect-text That theme does not exist.\n";
    std::string printed;
    ASSERT_EQ(runScript(script, printed), 0) << printed;
    EXPECT_EQ(asked("user.theme", "theme", "999999"), 1);
}

TEST_F(ScreensEndToEnd, AContentSourceWithoutAnAddressIsReportedOnce)
{
    Json const set = client->control("/test/sources",
        Json { { "theme", "103" }, { "contentfrom", "Icons from a friend" },
            { "sources", Json::array({ Json { { "name", "Nameless Set" }, { "creator", "someone" }, { "url", "" } } }) } });
    ASSERT_TRUE(set.value("set", false)) << set.dump();

    std::string const script = "wait-for-quiet 30\n"
                               "open-url quorvalent://theme/103\n"
                               "wait-text 60 INSTALL\n"
                               "tap-text Icons from a friend\n"
                               "wait-text 30 Nameless Set\n"
                               "tap-text Nameless Set\n"
                               "wait-text 30 Cannot Open Link\n"
                               "shot no-address\n"
                               // Nothing stands over the page: its back
                               // button takes the person back.
                               "press-button Sources\n"
                               "wait-text 30 Nameless Set\n";
    std::string printed;
    ASSERT_EQ(runScript(script, printed), 0) << printed;
    // The page's title and its own words say so; no alert over it says it
    // again.
    auto const texts = shotTexts("no-address");
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Cannot Open Link"), 1) << testing::PrintToString(texts);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "This link cannot be opened here."), 0) << testing::PrintToString(texts);
}

TEST_F(ScreensEndToEnd, ThePhotoChooserOpenedAgainShowsTheThumbnailItMadeAtOnce)
{
    // A photo large enough that its thumbnail takes a while to make.
    ASSERT_TRUE(putPhoto(testing_support::coordinatePicture(1500, 1500)));
    std::string const script = std::string(kOpenOwnProfileEditor) + kOpenPhotoChooserForAvatar
        + "shot first-opening\n"
          "press-button Cancel\n"
          "expect-text Edit Profile\n"
          "tap-text Profile Icon\n"
          "expect-text Photos\n"
          "shot second-opening\n";
    std::string printed;
    ASSERT_EQ(runScript(script, printed), 0) << printed;

    // The first picture's tile, at (41, 105) in the window, shows the blue
    // picture, not the grey of a thumbnail on its way.
    for (auto const* shot : { "first-opening", "second-opening" }) {
        SCOPED_TRACE(shot);
        auto const bytes = platform::files::readFile(folder / "shots" / (std::string(shot) + ".png"));
        ASSERT_TRUE(bytes);
        auto const picture = platform::Image::decode(*bytes, 1);
        ASSERT_TRUE(picture);
        EXPECT_GT(picture->pixelAt(41, 105).blue, 200) << "a grey tile";
    }
    // The thumbnail was made once, for both openings.
    std::string const log = platform::files::readFile(platform::handsetPath(platform::DeviceLog::kDefaultFile)).value_or("");
    std::size_t made = 0;
    for (auto at = log.find("PhotoAlbum: made the thumbnail of "); at != std::string::npos; at = log.find("PhotoAlbum: made the thumbnail of ", at + 1))
        ++made;
    EXPECT_EQ(made, 1u) << log;
}

TEST_F(ScreensEndToEnd, APostedCommentIsCountedOnTheThemePage)
{
    Json const theme = client->action({ { "action", "user.theme" }, { "theme", "103" } });
    std::string const before = platform::jsonTextOr(theme["theme"], "comments");
    ASSERT_EQ(before, "3") << theme.dump();
    client->control("/test/journal/clear");
    // On the comment list "New comment..." sits at y 89 and the editor's
    // Post button at the bar's right.
    std::string const script = "wait-for-quiet 30\n"
                               "open-url quorvalent://theme/103\n"
                               "wait-text 60 INSTALL\n"
                               "wait-for-text 10 3\n"
                               "tap-text Comments\n"
                               "wait-text 60 New comment...\n"
                               "tap 160 89\n" // the comment box, named only by its placeholder
                               "type Counted at once\n"
                               "tap 285 42\n" // the navigation bar's post button, an icon
                               "wait-text 60 just now\n"
                               "press-button Details\n"
                               "wait-text 30 INSTALL\n"
                               "wait-for-text 10 4\n"
                               "wait-for-no-text 1 3\n"
                               "shot counted\n";
    std::string printed;
    ASSERT_EQ(runScript(script, printed), 0) << printed;
    EXPECT_EQ(asked("user.theme", "theme", "103"), 1) << "the page counts the comment without asking again";
}

TEST_F(ScreensEndToEnd, FollowAndUnfollowAreCountedInTheFollowersShown)
{
    // The demo user starts out not following pixelsmith (user 3).
    client->action({ { "action", "user.profile.unfollow" }, { "user", "3" } });
    Json const profile = client->action({ { "action", "user.profile" }, { "user", "3" } });
    std::string const followers = platform::jsonTextOr(profile, "followers");
    ASSERT_EQ(followers, "2") << profile.dump();
    client->control("/test/journal/clear");
    // Follow is at the bar's right; the sheet's Unfollow confirms.
    std::string const script = "wait-for-quiet 30\n"
                               "open-url quorvalent://user/3\n"
                               "wait-text 60 Lisbon, Portugal\n"
                               "shot before\n"
                               "tap 281 42\n"
                               "wait-for-text 10 Unfollow\n"
                               "shot followed\n"
                               "tap 281 42\n" // the follow button again
                               "press-alert Unfollow\n"
                               "wait-for-text 10 Follow\n"
                               "shot unfollowed\n";
    std::string printed;
    ASSERT_EQ(runScript(script, printed), 0) << printed;
    EXPECT_EQ(countOver("before", "Followers"), "2");
    EXPECT_EQ(countOver("followed", "Followers"), "3");
    EXPECT_EQ(countOver("unfollowed", "Followers"), "2");
    EXPECT_EQ(asked("user.profile", "user", "3"), 1) << "the page counts the follow without asking again";
}

TEST_F(ScreensEndToEnd, ASavedThemeShowsUnderCreatedThoughAProfileWasOpenOnMyThemes)
{
    std::string const title = "Harbour Lights";
    // My Themes is the tab at the bottom left. The profile hides the Build
    // button.
    std::string const script = "wait-for-quiet 30\n"
                               "tap 53 543\n"
                               "wait-text 30 Created\n"
                               "press-button <left>\n"
                               "tap-text View Profile\n"
                               "wait-for-text 30 My Profile\n"
                               // The builder from Browse, with the profile
                               // left open on My Themes.
                               "tap-text Browse\n"
                               "wait-text 30 Aurora Glass\n"
                               "press-button Build\n"
                               "wait-text 30 Theme Builder\n"
                               // A wallpaper, so that there is something to
                               // save: Backgrounds, the home-screen slot and
                               // the first preset.
                               "tap 230 543\n"
                               "wait-for-quiet 30\n"
                               "tap 215 208\n"
                               "wait-for-quiet 30\n"
                               "tap 56 240\n" // the first preset, a picture
                               "wait-for-quiet 30\n"
                               "expect-text Theme Builder\n"
        + newThemeFormSteps(title, "Lights on the water")
        + "press-button Save\n"
          "wait-text 30 Saving...\n"
          "wait-for-no-text 30 New Theme\n"
          "wait-text 30 "
        + title
        + "\n"
          "expect-text Created\n"
          "expect-no-text My Profile\n"
          "shot created\n";
    std::string printed;
    ASSERT_EQ(runScript(script, printed), 0) << printed;
}

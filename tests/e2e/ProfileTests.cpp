// The real program, headless and signed in as the demo user, against the
// local theme service: a quorvalent://user/ link opens another user's
// profile, where the user is followed and their followers are listed; the
// account sheet opens one's own profile and its themes; and the user edits
// their own profile with a new avatar from the photo folder.

#include "PushedAppFixture.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"
#include "platform/graphics/Image.h"
#include "tests/support/TestPictures.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using platform::Json;

class ProfileEndToEnd : public e2e_testing::TallHandsetAppFixture {
protected:
    static constexpr char const* kPixelsmith = "3";
};

}

TEST_F(ProfileEndToEnd, ALinkOpensAProfileWhereTheUserIsFollowedAndTheirFollowersListed)
{
    // The demo user starts out not following pixelsmith.
    client->action({ { "action", "user.profile.unfollow" }, { "user", kPixelsmith } });
    Json const before = client->action({ { "action", "user.profile" }, { "user", kPixelsmith } });
    ASSERT_EQ(platform::jsonTextOr(before, "username"), "pixelsmith") << before.dump();
    ASSERT_EQ(platform::jsonTextOr(before, "ifollow"), "2");
    client->control("/test/journal/clear");

    // The link comes once the start's own requests have settled.
    std::string const script = std::string("wait-text 60 Aurora Glass\nwait-for-quiet 30\n")
        + "open-url quorvalent://user/" + kPixelsmith + "\n"
        + "wait-text 60 Lisbon, Portugal\n"
          "expect-text Profile\n"
          "expect-text pixelsmith\n"
          "expect-text Themes\n"
          "expect-text Comments\n"
          "expect-text Follow\n"
          "shot profile\n"
          "press-button Follow\n"
          "wait-for-text 10 Unfollow\n"
          "shot followed\n"
          "tap-text Followers\n"
          "wait-text 60 Followers\n"
          "wait-text 60 demo\n"
          "shot followers\n";
    std::string printed;
    ASSERT_EQ(runScript(script, printed), 0) << printed;

    std::vector<std::string> follows;
    std::vector<std::string> lists;
    Json const journal = client->journal();
    for (auto const& request : journal["requests"]) {
        std::string const action = fieldOf(request, "action");
        if (action == "user.profile.follow" || action == "user.profile.unfollow")
            follows.push_back(action + " " + fieldOf(request, "user"));
        if (action == "user.followers")
            lists.push_back(fieldOf(request, "user") + " " + fieldOf(request, "list") + " " + fieldOf(request, "start"));
    }
    EXPECT_EQ(follows, std::vector<std::string> { "user.profile.follow 3" });
    EXPECT_EQ(lists, std::vector<std::string> { "3 followers 1" });
    Json const after = client->action({ { "action", "user.profile" }, { "user", kPixelsmith } });
    EXPECT_EQ(platform::jsonTextOr(after, "ifollow"), "1");
}

TEST_F(ProfileEndToEnd, TheAccountSheetOpensOnesOwnProfileAndItsThemesWithTheTrash)
{
    Json const lists = client->action({ { "action", "user.themes" }, { "user", "1" }, { "list", "both" }, { "start", "1" }, { "max", "20" } });
    std::string const firstCreated = platform::jsonTextOr(lists["created"]["themes"][0], "name");
    ASSERT_FALSE(firstCreated.empty()) << lists.dump();
    client->control("/test/journal/clear");

    // On the themes screen the first row is at y 138, its trash, a picture
    // without a text, at x 37 once swiped open.
    std::string const script = "wait-text 60 Aurora Glass\n"
                               "press-button <left>\n"
                               "press-alert View Profile\n"
                               "wait-text 60 Cupertino, CA\n"
                               "expect-text My Profile\n"
                               "expect-text Edit\n"
                               "expect-text demo\n"
                               "expect-text Cupertino, CA\n"
                               "shot own-profile\n"
                               "tap-text Themes\n"
                               "wait-text 60 "
        + firstCreated
        + "\n"
          "expect-text Created\n"
          "expect-text Liked\n"
          "shot own-themes\n"
          "swipe-row "
        + firstCreated
        + "\n"
          "shot own-themes-open\n"
          "tap 37 135\n" // the swiped row's delete button, an icon
          "wait-for-text 10 Delete From My Account\n"
          "shot own-themes-sheet\n"
          "press-alert Cancel\n"
          "wait-for-no-text 10 Delete From My Account\n"
          "expect-text "
        + firstCreated + "\n";
    std::string printed;
    ASSERT_EQ(runScript(script, printed), 0) << printed;

    std::vector<std::string> asked;
    Json const journal = client->journal();
    for (auto const& request : journal["requests"]) {
        std::string const action = fieldOf(request, "action");
        if (action == "my.profile" || action == "user.themes" || action == "my.themes.delete")
            asked.push_back(action + " " + fieldOf(request, "user") + fieldOf(request, "list"));
    }
    EXPECT_EQ(asked, (std::vector<std::string> { "my.profile ", "user.themes 1both" }));
}

TEST_F(ProfileEndToEnd, AnEditedLocationAndAPictureFromThePhotoFolderReachTheServiceAndThePage)
{
    // 120 x 120 pixels whose red is x and green is y.
    ASSERT_TRUE(putPhoto(testing_support::coordinatePicture(120, 120)));
    Json const before = client->action({ { "action", "my.profile" } });
    ASSERT_EQ(platform::jsonTextOr(before, "location"), "Cupertino, CA") << before.dump();
    client->control("/test/journal/clear");

    // The account button opens My Profile; on its Edit screen a tap on the
    // Location field's middle puts the caret after what it holds.
    std::string const script = std::string("wait-text 60 Aurora Glass\n") + kOpenOwnProfileEditor
        + "expect-text Profile Icon\n"
          "tap-text Cupertino, CA\n"
          "type , Earth\n"
          "return\n"
        + kOpenPhotoChooserForAvatar
        + "shot chooser\n"
        + kChooseTheOnePhoto
        + "shot editor\n"
          "press-button Save\n"
          "wait-for-text 15 My Profile\n"
          "wait-for-text 10 Cupertino, CA, Earth\n"
          // The new avatar on its way in.
          "wait-for-quiet 30\n"
          "shot saved\n";
    std::string printed;
    ASSERT_EQ(runScript(script, printed), 0) << printed;

    // The picture went first, alone, then the fields.
    std::vector<std::string> edits;
    Json const journal = client->journal();
    for (auto const& request : journal["requests"]) {
        if (fieldOf(request, "action") != "my.profile.edit")
            continue;
        bool withFile = false;
        for (auto const& field : request["fields"])
            withFile |= field.contains("file");
        edits.push_back(withFile ? "picture" : "fields " + fieldOf(request, "location"));
    }
    EXPECT_EQ(edits, (std::vector<std::string> { "picture", "fields Cupertino, CA, Earth" }));

    // The service serves the new avatar: the square of the picture, pixel
    // for pixel.
    Json const after = client->action({ { "action", "my.profile" } });
    EXPECT_EQ(platform::jsonTextOr(after, "location"), "Cupertino, CA, Earth");
    std::string const icon = platform::jsonTextOr(after, "icon");
    ASSERT_NE(icon, platform::jsonTextOr(before, "icon"));
    auto served = client->get(icon);
    ASSERT_TRUE(served && served->status == 200) << icon;
    auto avatar = platform::Image::decode(served->body);
    ASSERT_TRUE(avatar);
    EXPECT_EQ(avatar->pixelWidth(), 120);
    EXPECT_EQ(avatar->pixelAt(100, 30), (platform::Pixel { 100, 30, 255, 255 }));

    // The page shows it: the middle of the header's 56-point avatar, at
    // (46, 114) below the status bar, is the middle of the picture.
    auto shot = platform::Image::load(folder / "shots" / "saved.png");
    ASSERT_TRUE(shot);
    platform::Pixel const middle = shot->pixelAt(46, 114);
    EXPECT_NEAR(middle.red, 60, 12) << "red " << int(middle.red);
    EXPECT_NEAR(middle.green, 60, 12) << "green " << int(middle.green);
    EXPECT_GT(middle.blue, 230);
}

// The real program, headless and signed in as the demo user, against the
// local theme service: a quorvalent://user/ link opens another user's
// profile, where the user is followed and their followers are listed.

#include "PushedAppFixture.h"

#include "platform/foundation/Json.h"

#include <gtest/gtest.h>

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

    // Under the navigation bar the header row starts at y 54: the followers
    // count sits at (212, 97). Follow is at the bar's right, 68 points wide.
    std::string const script = std::string("wait 3\n")
        + "open-url quorvalent://user/" + kPixelsmith + "\n"
        + "wait 3\n"
          "expect-text Profile\n"
          "expect-text pixelsmith\n"
          "expect-text Lisbon, Portugal\n"
          "expect-text Themes\n"
          "expect-text Comments\n"
          "expect-text Follow\n"
          "shot profile\n"
          "tap 281 22\n"
          "wait-for-text 10 Unfollow\n"
          "shot followed\n"
          "tap 212 97\n"
          "wait 3\n"
          "expect-text Followers\n"
          "expect-text demo\n"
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

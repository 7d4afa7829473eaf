/*
 * Checks the profile actions of the theme service as the signed-in demo user. The tests cover the
 * shape of a profile answer, following and unfollowing, paging of follower lists and the demo
 * users' web pages. They also cover profile editing and its length limits, avatar upload, theme
 * lists, theme deletion and wall comments. The fixture signs the client in and wraps user.profile
 * in a helper, so tests read other users by id text. Many assertions rely on seeded data, such as
 * who follows whom and which themes exist, and expect exact counts from it.
 */
#include "SignedServiceClient.h"

namespace service_tests {

using platform::Json;

// Signs in before each test and offers profile for reading any user's profile by id.
class ProfileTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        client->signIn();
    }

    // Returns the whole answer rather than a result member, because user.profile puts its fields
    // at the top level.
    Json profile(std::string const& user) { return client->action({ { "action", "user.profile" }, { "user", user } }); }
};

TEST_F(ProfileTest, AProfileCarriesEveryMemberAsText)
{
    Json mine = client->action({ { "action", "my.profile" } });
    // Counts and flags such as followers and privateAccount must be text too, not JSON numbers.
    for (char const* key : { "id", "username", "icon", "location", "bio", "website", "followers", "following", "created",
             "comments", "ifollow", "fullname", "privateAccount" }) {
        ASSERT_TRUE(mine.contains(key)) << key;
        EXPECT_TRUE(mine[key].is_string()) << key;
    }
    // The demo user has id 1, which the follow and follower tests below rely on.
    EXPECT_EQ(mine["id"], "1");
    EXPECT_EQ(mine["username"], "demo");
    // User 6 is seeded with a private account.
    EXPECT_EQ(profile("6")["privateAccount"], "1");
    // An unknown id answers an object with an error member.
    EXPECT_TRUE(profile("999").contains("error"));
}

TEST_F(ProfileTest, FollowingAndUnfollowingChangeCountsAndLists)
{
    Json before = profile("6");
    // ifollow "2" means the demo user does not yet follow user 6; after the follow it reads "1",
    // so flags use 1 for yes and 2 for no.
    ASSERT_EQ(before["ifollow"], "2");
    // Counts arrive as text, so stoi turns them into numbers for the before and after arithmetic:
    // 4 followers must read "5" after the follow.
    int followers = std::stoi(before["followers"].get<std::string>());

    EXPECT_EQ(client->action({ { "action", "user.profile.follow" }, { "user", "6" } })["success"], "1");
    Json after = profile("6");
    EXPECT_EQ(after["ifollow"], "1");
    EXPECT_EQ(after["followers"], std::to_string(followers + 1));
    Json list = client->action({ { "action", "user.followers" }, { "user", "6" }, { "list", "followers" }, { "start", "1" }, { "max", "20" } })["result"];
    ASSERT_FALSE(list["list"].empty());
    // The demo user, who has just followed, must come first in the list.
    EXPECT_EQ(list["list"][0]["username"], "demo");
    EXPECT_TRUE(list["list"][0].contains("icon"));

    EXPECT_EQ(client->action({ { "action", "user.profile.unfollow" }, { "user", "6" } })["success"], "1");
    // Unfollowing brings the count back to exactly its starting value.
    EXPECT_EQ(profile("6")["followers"], std::to_string(followers));
    // Following oneself is refused.
    EXPECT_TRUE(client->action({ { "action", "user.profile.follow" }, { "user", "1" } }).contains("error"));
}

TEST_F(ProfileTest, FollowerListsPageAndTellTheTwoSidesApart)
{
    // User 1 follows three users, so max 2 gives two on the first page with more "1".
    Json following = client->action({ { "action", "user.followers" }, { "user", "1" }, { "list", "following" }, { "start", "1" }, { "max", "2" } })["result"];
    EXPECT_EQ(following["list"].size(), 2u);
    EXPECT_EQ(following["more"], "1");
    // start counts pages, not items: start 2 with max 2 is the second page, holding the one user
    // left, with more "2" for no further page.
    Json rest = client->action({ { "action", "user.followers" }, { "user", "1" }, { "list", "following" }, { "start", "2" }, { "max", "2" } })["result"];
    EXPECT_EQ(rest["list"].size(), 1u);
    EXPECT_EQ(rest["more"], "2");
    Json followers = client->action({ { "action", "user.followers" }, { "user", "1" }, { "list", "followers" }, { "start", "1" }, { "max", "20" } })["result"];
    // Five users follow user 1 in the seed, all on one page of 20.
    EXPECT_EQ(followers["list"].size(), 5u);
}

TEST_F(ProfileTest, TheDemoUsersWebAddressesArePagesOfThisService)
{
    // So that the in-app browser opens them without the Internet: each one
    // names its person, and lists their themes with links to their pages.
    int addresses = 0;
    // Ids 1 to 6 are the seeded users, and exactly three of them have a website.
    for (int id = 1; id <= 6; ++id) {
        Json const person = profile(std::to_string(id));
        std::string const website = platform::jsonTextOr(person, "website");
        SCOPED_TRACE(platform::jsonTextOr(person, "username") + ": " + website);
        if (website.empty())
            continue;
        ++addresses;
        // Each address sits under this run's service address, so it names the port this process
        // was given.
        EXPECT_TRUE(website.starts_with(service.address() + "/people/"));
        auto const page = client->get(website);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 200);
        // The page title must be the person's fullname, matched as raw text in the HTML.
        EXPECT_NE(page->body.find("<title>" + platform::jsonTextOr(person, "fullname") + "</title>"), std::string::npos) << page->body;
    }
    EXPECT_EQ(addresses, 3);
    auto const pixelsmith = client->get(service.address() + "/people/pixelsmith");
    ASSERT_TRUE(pixelsmith);
    // A person's page links to their themes through site-relative /themes/ addresses.
    EXPECT_NE(pixelsmith->body.find("<a href=\"/themes/"), std::string::npos) << pixelsmith->body;
    // get also takes a bare path; an unknown person answers 404.
    EXPECT_EQ(client->get("/people/nobody")->status, 404);
}

TEST_F(ProfileTest, EditingTheProfileSavesOnlyTheFieldsSent)
{
    // The field is sent as aboutme but answered in the profile as bio.
    Json saved = client->action({ { "action", "my.profile.edit" }, { "username", "demo2" }, { "fullname", "Dee Mo" }, { "aboutme", "New bio" },
        { "location", "Here" }, { "website", "http://example.com/" }, { "privateAccount", "1" } });
    EXPECT_EQ(saved["success"], "1") << saved.dump();
    Json mine = client->action({ { "action", "my.profile" } });
    EXPECT_EQ(mine["username"], "demo2");
    EXPECT_EQ(mine["fullname"], "Dee Mo");
    EXPECT_EQ(mine["bio"], "New bio");
    EXPECT_EQ(mine["privateAccount"], "1");

    // The username belongs to another seeded user, so the whole edit is refused and even the new
    // fullname is not saved.
    Json taken = client->action({ { "action", "my.profile.edit" }, { "username", "nightowl" }, { "fullname", "X" }, { "aboutme", "" },
        { "location", "" }, { "website", "" }, { "privateAccount", "2" } });
    EXPECT_TRUE(taken.contains("error"));
    EXPECT_EQ(client->action({ { "action", "my.profile" } })["fullname"], "Dee Mo");
}

TEST_F(ProfileTest, ProfileTextsAreMeasuredInUtf16UnitsAsTheAppMeasuresThem)
{
    auto repeated = [](std::string const& piece, int times) {
        std::string text;
        for (int i = 0; i < times; ++i)
            text += piece;
        return text;
    };
    std::string const accented = "\xC3\xA9"; // one unit in two bytes
    std::string const emoji = "\xF0\x9F\x98\x80"; // two units in four bytes
    struct Case {
        char const* field;
        std::string value;
        bool accepted;
    };
    // Limits are counted in UTF-16 units. For fullname the limit is 60: 60 accented letters fit
    // and 61 do not, and 30 emoji make 60 units, so one more letter makes 61. For aboutme, 500
    // units are accepted. For location the limit is 1500: 750 emoji are 1500 units, and one letter
    // more is too many.
    Case const cases[] = {
        { "fullname", repeated(accented, 60), true },
        { "fullname", repeated(accented, 61), false },
        { "fullname", repeated(emoji, 30), true },
        { "fullname", repeated(emoji, 30) + "a", false },
        { "aboutme", repeated(accented, 500), true },
        { "location", repeated(emoji, 750), true },
        { "location", repeated(emoji, 750) + "a", false },
    };
    for (auto const& c : cases) {
        // The trace shows bytes, which differ from units: 60 accented letters are 120 bytes.
        SCOPED_TRACE(std::string(c.field) + " of " + std::to_string(c.value.size()) + " bytes");
        // Each edit sends a single field, relying on an edit saving only the fields it is sent.
        Json answer = client->action({ { "action", "my.profile.edit" }, { c.field, c.value } });
        EXPECT_EQ(!answer.contains("error"), c.accepted) << answer.dump();
    }
}

TEST_F(ProfileTest, AnAvatarUploadAnswersItsNewAddress)
{
    std::string png = onePixelPng();
    Json answer = client->upload({ { "action", "my.profile.edit" } }, { "icon", "upload.png", "image/png", png });
    ASSERT_EQ(answer["success"], "1") << answer.dump();
    // The success answer names the new avatar address in usericon, which my.profile then reports
    // as icon.
    std::string icon = answer["usericon"];
    EXPECT_EQ(client->action({ { "action", "my.profile" } })["icon"], icon);
    auto served = client->get(icon);
    ASSERT_TRUE(served);
    EXPECT_EQ(served->body, png);
    // The avatar is served with an image content type, not as plain bytes.
    EXPECT_EQ(served->get_header_value("Content-Type"), "image/png");

    // Text bytes sent with an image content type are refused as an avatar.
    Json notAnImage = client->upload({ { "action", "my.profile.edit" } }, { "icon", "upload.png", "image/png", "plain text" });
    EXPECT_TRUE(notAnImage.contains("error"));
}

TEST_F(ProfileTest, MyThemesAnswerTheListsAskedFor)
{
    struct Case {
        char const* list;
        bool created;
        bool liked;
    };
    // list chooses the sections in the answer: both gives created and liked, and each other value
    // gives only its own section.
    Case const cases[] = { { "both", true, true }, { "created", true, false }, { "liked", false, true } };
    for (auto const& entry : cases) {
        SCOPED_TRACE(entry.list);
        Json answer = client->action({ { "action", "my.themes" }, { "list", entry.list }, { "start", "1" }, { "max", "20" } });
        EXPECT_EQ(answer.contains("created"), entry.created) << answer.dump();
        EXPECT_EQ(answer.contains("liked"), entry.liked);
        for (char const* key : { "created", "liked" }) {
            if (!answer.contains(key))
                continue;
            // page echoes the start that was sent, as text.
            EXPECT_EQ(answer[key]["page"], "1");
            EXPECT_TRUE(answer[key].contains("more"));
            EXPECT_FALSE(answer[key]["themes"].empty());
        }
    }
    // Every created theme of user 3 must name that user's seeded username as creator.
    Json user = client->action({ { "action", "user.themes" }, { "user", "3" }, { "list", "created" }, { "start", "1" }, { "max", "20" } });
    for (auto const& theme : user["created"]["themes"])
        EXPECT_EQ(theme["creator"]["username"], "pixelsmith");
}

TEST_F(ProfileTest, OnlyTheCreatorDeletesATheme)
{
    // max 50 is expected to cover all of the demo user's created themes, so the count after
    // deletion can be compared.
    Json created = client->action({ { "action", "my.themes" }, { "list", "created" }, { "start", "1" }, { "max", "50" } })["created"]["themes"];
    ASSERT_FALSE(created.empty());
    std::string mine = created[0]["id"];
    // Theme 101 was not created by this user, so deleting it is refused.
    EXPECT_TRUE(client->action({ { "action", "my.themes.delete" }, { "theme", "101" } }).contains("error"));
    EXPECT_EQ(client->action({ { "action", "my.themes.delete" }, { "theme", mine } })["success"], "1");
    Json after = client->action({ { "action", "my.themes" }, { "list", "created" }, { "start", "1" }, { "max", "50" } })["created"]["themes"];
    // Exactly one theme leaves the list.
    EXPECT_EQ(after.size(), created.size() - 1);
    // Once deleted, the theme cannot be read by anyone.
    EXPECT_TRUE(client->action({ { "action", "user.theme" }, { "theme", mine } }).contains("error"));
}

TEST_F(ProfileTest, ProfileCommentsPostToTheWall)
{
    Json posted = client->action({ { "action", "user.profile.comments.post" }, { "user", "3" }, { "comment", "Hello!" } });
    ASSERT_TRUE(posted.contains("success"));
    Json wall = client->action({ { "action", "user.profile.comments" }, { "user", "3" }, { "start", "1" }, { "max", "50" } })["result"];
    // The new post is first on the wall.
    EXPECT_EQ(wall["list"][0]["post"], "Hello!");
    // The profile's comments count must equal the wall's length, which holds only while the wall
    // fits on one page of 50.
    EXPECT_EQ(profile("3")["comments"], std::to_string(wall["list"].size()));
}

}

/*
 * Checks how service answers become records: records::from reads one record from a Json value,
 * records::list, every, page and read read lists and pages, and AvatarUpload::from reads an avatar
 * upload's answer. The cases hold that a member that is missing or of another type reads as empty
 * text, 0 or false, and that like counts stay between 0 and Theme::kMostLikes. A list drops
 * entries that are no records unless read with Items::Every, and a service list stops at a
 * thousand entries. records::countChangedBy changes only texts that are plain counts.
 */
#include "Classes/core/RecordReading.h"

#include <gtest/gtest.h>

#include <climits>

#include <optional>
#include <string>
#include <vector>

using platform::Json;

namespace {

// A theme as the local service writes one in its lists and on its page.
Json const kServiceTheme = Json::parse(R"({
    "id": "101", "name": "Aurora &amp; Dusk", "thumb": "http://127.0.0.1:9/t/101.png",
    "description": "Soft &lt;3", "category": "4", "created": "1700000000.5",
    "creator": { "id": "7", "username": "ana", "icon": "http://127.0.0.1:9/u/7.png" },
    "likes": "12", "ilike": "1", "downloads": "3", "views": "40", "comments": "2",
    "screenshots": ["http://127.0.0.1:9/s/1.png", "http://127.0.0.1:9/s/2.png"], "device": "iPhone",
    "contentfrom": "Icons by kim", "contentsources": [{ "name": "Set", "creator": "kim", "url": "http://example.com/set" }]
})");

}

// Every record is read once from the service's answer; a member that is
// missing or of another type reads as empty text, 0 or false, never throws.
TEST(RecordsTest, ThemesReadEveryFieldTheScreensShowAndShrugOffOddMembers)
{
    // One theme read: the Json given and every field expected of it. A screenshot or content line
    // that the theme lacks is expected as nullopt, not as empty text.
    struct Case {
        char const* what;
        Json record;
        std::string id;
        std::string name;
        double created;
        std::string creator;
        long likes;
        bool liked;
        std::string views;
        std::optional<std::string> screenshot;
        std::optional<std::string> contentFrom;
        std::size_t sources;
    };
    // A number where text is expected reads as its decimal text, so id 101 gives "101" and views 9
    // gives "9". ilike counts as liked for "1" and 1 only; "2" and an object do not. A contentfrom
    // of null gives an empty line rather than none, and contentsources of 1 and "x" still count 2.
    // "9223372036854775807" and "1e300" both read as Theme::kMostLikes, and "-5" and "many" read
    // as 0.
    Case const cases[] = {
        { "the service's theme", kServiceTheme, "101", "Aurora &amp; Dusk", 1700000000.5, "ana", 12, true, "40", "http://127.0.0.1:9/s/1.png",
            "Icons by kim", 1 },
        { "numbers where texts are expected read as their text",
            { { "id", 101 }, { "likes", 41 }, { "views", 9 }, { "created", 1700000000 }, { "ilike", 1 } }, "101", "", 1700000000, "", 41, true, "9",
            std::nullopt, std::nullopt, 0 },
        { "\"2\" is not liked", { { "ilike", "2" }, { "likes", "0" } }, "", "", 0, "", 0, false, "", std::nullopt, std::nullopt, 0 },
        { "members of the wrong type read as absent",
            { { "name", Json::array() }, { "creator", "kim" }, { "screenshots", "x.png" }, { "contentsources", "all" }, { "likes", true },
                { "ilike", Json::object() } },
            "", "", 0, "", 0, false, "", std::nullopt, std::nullopt, 0 },
        { "a first screenshot that is no text shows none", { { "screenshots", Json::array({ Json::object(), "b.png" }) } }, "", "", 0, "", 0, false, "",
            std::nullopt, std::nullopt, 0 },
        { "an empty or odd content line still says the theme credits others", { { "contentfrom", nullptr }, { "contentsources", { 1, "x" } } },
            "", "", 0, "", 0, false, "", std::nullopt, "", 2 },
        { "no record at all", Json("theme"), "", "", 0, "", 0, false, "", std::nullopt, std::nullopt, 0 },
        { "the largest long saturates at what a like button shows", { { "likes", "9223372036854775807" } }, "", "", 0, "", Theme::kMostLikes, false,
            "", std::nullopt, std::nullopt, 0 },
        { "a count past every integer saturates too", { { "likes", "1e300" } }, "", "", 0, "", Theme::kMostLikes, false, "", std::nullopt,
            std::nullopt, 0 },
        { "a negative count reads as none", { { "likes", "-5" } }, "", "", 0, "", 0, false, "", std::nullopt, std::nullopt, 0 },
        { "a count that is no number reads as none", { { "likes", "many" } }, "", "", 0, "", 0, false, "", std::nullopt, std::nullopt, 0 },
    };
    // SCOPED_TRACE puts the case's description on any failure inside the loop.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // The record "theme" is a string, not an object, and still yields a theme with every field
        // at its empty value.
        Theme const theme = records::from<Theme>(c.record);
        EXPECT_EQ(theme.id, c.id);
        EXPECT_EQ(theme.name, c.name);
        EXPECT_DOUBLE_EQ(theme.created, c.created);
        EXPECT_EQ(theme.creator.username, c.creator);
        EXPECT_EQ(theme.likes, c.likes);
        EXPECT_EQ(theme.liked, c.liked);
        EXPECT_EQ(theme.views, c.views);
        EXPECT_EQ(theme.screenshot, c.screenshot);
        EXPECT_EQ(theme.contentFrom, c.contentFrom);
        EXPECT_EQ(theme.contentSources.size(), c.sources);
    }
    // The fields the table does not cover are checked on the service's theme alone: the creator's
    // id, the thumb, the device, the downloads and comments counts kept as text, and the first
    // content source.
    Theme const full = records::from<Theme>(kServiceTheme);
    EXPECT_EQ(full.creator.id, "7");
    EXPECT_EQ(full.thumb, "http://127.0.0.1:9/t/101.png");
    EXPECT_EQ(full.description, "Soft &lt;3") << "texts keep their character references for the screens to decode";
    EXPECT_EQ(full.device, "iPhone");
    EXPECT_EQ(full.downloads, "3");
    EXPECT_EQ(full.comments, "2");
    EXPECT_EQ(full.contentSources[0].url, "http://example.com/set");
    EXPECT_EQ(full.contentSources[0].creator, "kim");
}

TEST(RecordsTest, ALikeFlipsTheFlagAndTheCountOnce)
{
    struct Case {
        long likes;
        bool liked;
        bool set;
        long likesAfter;
    };
    // Each case is the count and flag before, the flag given to setLiked, and the count after.
    // Giving the flag it already has leaves the count alone, as 5 liked and set liked stays 5. The
    // count stops at 0 going down and at kMostLikes going up. LONG_MAX not liked and then liked
    // ends at kMostLikes, and LONG_MIN liked and then unliked ends at 0.
    Case const cases[] = {
        { 0, false, true, 1 },
        { 41, false, true, 42 },
        { 42, true, false, 41 },
        { 5, true, true, 5 },
        { 0, true, false, 0 },
        { Theme::kMostLikes, false, true, Theme::kMostLikes },
        // A count set by hand beyond the range steps from its nearest end.
        { LONG_MAX, false, true, Theme::kMostLikes },
        { LONG_MIN, true, false, 0 },
    };
    for (auto const& c : cases) {
        // A fresh theme for each case, so nothing carries over from the case before.
        Theme theme;
        theme.likes = c.likes;
        theme.liked = c.liked;
        theme.setLiked(c.set);
        EXPECT_EQ(theme.liked, c.set);
        EXPECT_EQ(theme.likes, c.likesAfter) << c.likes << (c.liked ? " liked" : " not liked");
    }
}

TEST(RecordsTest, UsersCommentsAndPicturesReadTheirServiceShapes)
{
    // followers, following, created and comments stay text; created is read as themeCount and
    // comments as commentCount. ifollow "1" reads as followed, and privateAccount "2" as not
    // private.
    User const profile = records::from<User>(Json::parse(R"({"id":"42","username":"kim","icon":"http://i/42.png","location":"Oslo","bio":"Hi",
        "website":"kim.example","followers":"3","following":"5","created":"2","comments":"9","ifollow":"1","fullname":"Kim K",
        "privateAccount":"2"})"));
    EXPECT_EQ(profile.id, "42");
    EXPECT_EQ(profile.username, "kim");
    EXPECT_EQ(profile.icon, "http://i/42.png");
    EXPECT_EQ(profile.location, "Oslo");
    EXPECT_EQ(profile.bio, "Hi");
    EXPECT_EQ(profile.website, "kim.example");
    EXPECT_EQ(profile.followers, "3");
    EXPECT_EQ(profile.following, "5");
    EXPECT_EQ(profile.themeCount, "2");
    EXPECT_EQ(profile.commentCount, "9");
    EXPECT_TRUE(profile.followed);
    EXPECT_EQ(profile.fullName, "Kim K");
    EXPECT_FALSE(profile.privateAccount);
    // ifollow of the number 2 is not followed either, as "2" is not liked for a theme.
    EXPECT_FALSE(records::from<User>(Json { { "ifollow", 2 }, { "privateAccount", true } }).followed);

    // user_icon is the member read into userIcon.
    Comment const comment = records::from<Comment>(Json::parse(R"({"id":"9","user":"42","username":"kim","user_icon":"http://i/42.png",
        "posted":"2 hours ago","post":"Nice","likes":"0","replies":"0"})"));
    EXPECT_EQ(comment.id, "9");
    EXPECT_EQ(comment.user, "42");
    EXPECT_EQ(comment.username, "kim");
    EXPECT_EQ(comment.userIcon, "http://i/42.png");
    EXPECT_EQ(comment.posted, "2 hours ago");
    EXPECT_EQ(comment.post, "Nice");

    // An id given as the number 50 reads as the text "50".
    BuilderPicture const picture = records::from<BuilderPicture>(Json { { "id", 50 }, { "thumb", "t.png" }, { "image", "i.png" }, { "scale", "2" } });
    EXPECT_EQ(picture.id, "50");
    EXPECT_EQ(picture.thumb, "t.png");
    EXPECT_EQ(picture.image, "i.png");
    EXPECT_EQ(picture.scale, "2");

    Category const category = records::from<Category>(Json { { "id", "4" }, { "name", "Dark &amp; Moody" } });
    EXPECT_EQ(category.id, "4");
    EXPECT_EQ(category.name, "Dark &amp; Moody");

    // A thumb that is an array reads as empty text, not as an error.
    Transfer const transfer = records::from<Transfer>(Json { { "title", "Aurora" }, { "thumb", Json::array() } });
    EXPECT_EQ(transfer.title, "Aurora");
    EXPECT_EQ(transfer.thumb, "");
}

TEST(RecordsTest, PagesLeaveOutItemsThatAreNoRecordsAndEveryKeepsThem)
{
    // Four entries of which only the two objects are records; the page number is read from the
    // text "2" and more from "1".
    Json const result { { "page", "2" }, { "more", "1" }, { "list", Json::array({ Json { { "id", "1" } }, 7, "x", Json { { "id", "2" } } }) } };
    auto const page = records::page<User>(result, "list");
    EXPECT_EQ(page.number, 2);
    EXPECT_TRUE(page.more);
    ASSERT_EQ(page.items.size(), 2u);
    EXPECT_EQ(page.items[1].id, "2");

    // The same four entries, pointed to rather than named, for list and every.
    Json const* items = &result["list"];
    EXPECT_EQ(records::list<User>(items).size(), 2u);
    // every keeps the number 7 and the text "x" too, so all four remain.
    EXPECT_EQ(records::every<Category>(items).size(), 4u) << "a list whose every entry takes a row keeps them all";
    EXPECT_TRUE(records::every<Category>(nullptr).empty());
    // A string where a list is expected reads as an empty list.
    Json const notAList("list");
    EXPECT_TRUE(records::list<User>(&notAList).empty());

    // An array where the page's object is expected gives no items.
    EXPECT_TRUE(records::page<Theme>(Json::array(), "themes").items.empty());
    // object and array give null when the named member is of the other type, and the member when
    // the type matches.
    EXPECT_EQ(records::object(Json { { "result", Json::array() } }, "result"), nullptr);
    EXPECT_EQ(records::array(Json { { "result", Json::object() } }, "result"), nullptr);
    EXPECT_NE(records::array(Json { { "result", Json::array() } }, "result"), nullptr);
}

// A list from the service is read to its first thousand entries; one the
// model keeps itself is read whole.
TEST(RecordsTest, AServiceListIsReadToTheBoundOfAnAnswerAndTheModelsOwnListWhole)
{
    // 1500 copies of the same user record.
    std::vector<Json> kept(1500, Json { { "id", "1" } });
    Json const answered(kept);
    EXPECT_EQ(records::list<User>(&answered).size(), 1000u);
    // Bound::Answer stops at 1000 as list does; Bound::None reads all 1500.
    EXPECT_EQ(records::read<User>(answered, records::Items::Records, records::Bound::Answer).size(), 1000u);
    EXPECT_EQ(records::read<User>(kept, records::Items::Records, records::Bound::None).size(), 1500u);
    // With a string appended, Items::Records skips it and stays at 1500, while Items::Every keeps
    // it for 1501.
    kept.emplace_back("no record");
    EXPECT_EQ(records::read<User>(kept, records::Items::Records, records::Bound::None).size(), 1500u);
    EXPECT_EQ(records::read<User>(kept, records::Items::Every, records::Bound::None).size(), 1501u);
}

TEST(RecordsTest, AnAvatarUploadAnswerSaysWhetherItWasTakenAndWhere)
{
    struct Case {
        char const* body;
        bool answered;
        bool refused;
        std::optional<std::string> error;
        std::optional<std::string> userIcon;
    };
    // answered is true only for the two bodies that are JSON objects; an array, plain text and a
    // cut-off object are not answers. refused follows an error member, whose text is kept as error
    // only when it is a string, so {"code":1} is refused with no error. userIcon comes from
    // usericon.
    Case const cases[] = {
        { R"({"success":"1","usericon":"http://i/42.png"})", true, false, std::nullopt, "http://i/42.png" },
        { R"({"error":"Too big"})", true, true, "Too big", std::nullopt },
        { R"({"error":{"code":1}})", true, true, std::nullopt, std::nullopt },
        { R"(["usericon"])", false, false, std::nullopt, std::nullopt },
        { "Internal Server Error", false, false, std::nullopt, std::nullopt },
        { R"({"usericon":)", false, false, std::nullopt, std::nullopt },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.body);
        auto const upload = AvatarUpload::from(c.body);
        EXPECT_EQ(upload.answered, c.answered);
        EXPECT_EQ(upload.refused, c.refused);
        EXPECT_EQ(upload.error, c.error);
        EXPECT_EQ(upload.userIcon, c.userIcon);
    }
}

TEST(RecordsTest, ACountTakesTheUsersOwnChangeAndLeavesTextThatIsNoCountAlone)
{
    struct Case {
        char const* count;
        long by;
        char const* shown;
    };
    // "7" by 1 gives "8", and an empty text counts as 0, so it becomes "1" or "0". A count never
    // goes below 0: "0" by -1 stays "0". "1.2k", "many", "-4" and "007" come back as they were,
    // and "9223372036854775807" by 1 is returned unchanged instead of overflowing.
    Case const cases[] = {
        { "7", 1, "8" },
        { "3", -1, "2" },
        { "", 1, "1" },
        { "0", -1, "0" },
        { "", -1, "0" },
        { "1.2k", 1, "1.2k" },
        { "many", -1, "many" },
        { "-4", 1, "-4" },
        { "007", 1, "007" },
        { "9223372036854775807", 1, "9223372036854775807" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(records::countChangedBy(c.count, c.by), c.shown) << c.count << " by " << c.by;
}

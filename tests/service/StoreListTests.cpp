/*
 * Exercises the store's list and detail actions, likes, session expiry, sign-in, registration and
 * comments, each test against a fresh service through ServiceTest and a signed client. A last test
 * starts a service with a generated catalogue. Most tests sign in first, because action sends the
 * held token. Answers carry numbers and flags as strings, so the tests compare them against text
 * and convert with stoi or stoll where order or arithmetic matters.
 */
#include "SignedServiceClient.h"

#include <set>

namespace service_tests {

using platform::Json;

namespace {

// Returns only the answer's "theme" member. Each call also counts as one view, as the view test
// below relies on.
Json themeById(SignedServiceClient& client, std::string const& id)
{
    return client.action({ { "action", "user.theme" }, { "theme", id } })["theme"];
}

}

TEST_F(ServiceTest, FeaturedPagesFollowOneAnotherWithoutRepeatsUntilMoreSaysNo)
{
    client->signIn();
    std::set<std::string> seen;
    // page is declared outside the loop so that its final value can be checked after the break.
    int page = 1;
    for (;; ++page) {
        Json answer = client->action({ { "action", "charts.featured" }, { "start", std::to_string(page) }, { "max", "5" } });
        auto const& result = answer["result"];
        ASSERT_TRUE(result.is_object()) << answer.dump();
        EXPECT_EQ(result["page"], std::to_string(page));
        // Adverts come only with the first page.
        EXPECT_EQ(answer.contains("adverts"), page == 1);
        for (auto const& theme : result["themes"]) {
            // insert reports false for an id already seen, which flags a theme repeated across
            // pages.
            EXPECT_TRUE(seen.insert(theme["id"].get<std::string>()).second) << "repeated " << theme["id"];
            EXPECT_TRUE(theme["likes"].is_string());
            EXPECT_TRUE(theme["created"].is_string());
        }
        // "1" means another page follows and "2" means this page is the last. With 12 featured
        // themes at 5 a page, pages 1 and 2 are full and page 3 holds 2 and says "2", hence the 12
        // and 3 checked below.
        if (result["more"] != "1") {
            EXPECT_EQ(result["more"], "2");
            break;
        }
        // Only a page that says more follow must be full.
        EXPECT_EQ(result["themes"].size(), 5u);
        // Bounds the loop in case "more" never turns to "2".
        ASSERT_LT(page, 20);
    }
    EXPECT_EQ(seen.size(), 12u);
    EXPECT_EQ(page, 3);
}

TEST_F(ServiceTest, CategoriesListEveryCategoryAndACategoryListsOnlyItsThemes)
{
    client->signIn();
    Json categories = client->action({ { "action", "charts.categories" } })["result"];
    ASSERT_EQ(categories.size(), 13u);
    EXPECT_EQ(categories[0]["name"], "Abstract");
    std::string natureId;
    for (auto const& category : categories) {
        if (category["name"] == "Nature")
            natureId = category["id"];
    }
    Json answer = client->action({ { "action", "charts.category" }, { "category", natureId }, { "start", "1" }, { "max", "20" } });
    auto const& themes = answer["result"]["themes"];
    ASSERT_FALSE(themes.empty());
    for (auto const& theme : themes)
        EXPECT_EQ(theme["category"], "Nature");
    // An unknown category id is answered with an error, not with an empty list.
    Json unknown = client->action({ { "action", "charts.category" }, { "category", "999" }, { "start", "1" }, { "max", "20" } });
    EXPECT_TRUE(unknown.contains("error"));
}

TEST_F(ServiceTest, PopularIsOrderedByDownloads)
{
    client->signIn();
    Json themes = client->action({ { "action", "charts.popular" }, { "start", "1" }, { "max", "20" } })["result"]["themes"];
    ASSERT_EQ(themes.size(), 20u);
    for (std::size_t index = 1; index < themes.size(); ++index)
        EXPECT_GE(std::stoll(themes[index - 1]["downloads"].get<std::string>()), std::stoll(themes[index]["downloads"].get<std::string>()));
}

TEST_F(ServiceTest, ALikeAndAnUnlikeChangeTheCountsEveryoneSees)
{
    client->signIn();
    Json before = themeById(*client, "102");
    // ilike is "2" for a theme this user does not like and "1" once it is liked. The request's
    // "likes" field is "1" to like and "2" to unlike.
    ASSERT_EQ(before["ilike"], "2") << before.dump();
    int likes = std::stoi(before["likes"].get<std::string>());

    Json liked = client->action({ { "action", "user.theme.like" }, { "theme", "102" }, { "likes", "1" } });
    EXPECT_EQ(liked["success"], "1");
    Json after = themeById(*client, "102");
    EXPECT_EQ(after["likes"], std::to_string(likes + 1));
    EXPECT_EQ(after["ilike"], "1");

    // Liking twice counts once.
    client->action({ { "action", "user.theme.like" }, { "theme", "102" }, { "likes", "1" } });
    // A second like from the same user leaves the count unchanged.
    EXPECT_EQ(themeById(*client, "102")["likes"], std::to_string(likes + 1));

    // A second client, signed in as another user, sees the shared count but keeps its own ilike.
    SignedServiceClient other(service);
    other.signIn("nightowl");
    EXPECT_EQ(themeById(other, "102")["likes"], std::to_string(likes + 1));
    EXPECT_EQ(themeById(other, "102")["ilike"], "2");

    client->action({ { "action", "user.theme.like" }, { "theme", "102" }, { "likes", "2" } });
    EXPECT_EQ(themeById(*client, "102")["likes"], std::to_string(likes));
    // After the unlike, the theme must not be among the user's liked themes.
    Json liking = client->action({ { "action", "my.themes" }, { "list", "liked" }, { "start", "1" }, { "max", "50" } });
    for (auto const& theme : liking["liked"]["themes"])
        EXPECT_NE(theme["id"], "102");
}

TEST_F(ServiceTest, TheThemePageCountsViewsAndCarriesTheWholeRecord)
{
    client->signIn();
    Json first = themeById(*client, "102");
    Json second = themeById(*client, "102");
    // Each user.theme request counts one view, so the second fetch shows one more than the first.
    EXPECT_EQ(std::stoll(second["views"].get<std::string>()), std::stoll(first["views"].get<std::string>()) + 1);
    for (char const* key : { "id", "name", "thumb", "description", "category", "created", "creator", "likes", "ilike",
             "downloads", "views", "comments", "screenshots", "device", "contentfrom", "contentsources" })
        EXPECT_TRUE(second.contains(key)) << key;
    EXPECT_EQ(second["creator"]["username"], "nightowl");
    // The thumb is a full address of this service; get strips its origin.
    auto thumb = client->get(second["thumb"].get<std::string>());
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->status, 200);
    EXPECT_TRUE(thumb->body.starts_with("\x89PNG"));
    // Its content source's page is one of this service's, so that the in-app
    // browser opens it without the Internet.
    ASSERT_TRUE(second["contentsources"].is_array() && !second["contentsources"].empty()) << second.dump();
    auto const& source = second["contentsources"][0];
    std::string const sourceAddress = platform::jsonTextOr(source, "url");
    EXPECT_TRUE(sourceAddress.starts_with(service.address() + "/")) << sourceAddress;
    auto const sourcePage = client->get(sourceAddress);
    ASSERT_TRUE(sourcePage);
    EXPECT_EQ(sourcePage->status, 200);
    EXPECT_NE(sourcePage->body.find("<title>" + platform::jsonTextOr(source, "name") + "</title>"), std::string::npos) << sourcePage->body;

    Json missing = client->action({ { "action", "user.theme" }, { "theme", "9999" } });
    EXPECT_TRUE(missing.contains("error"));
    // A missing theme gives an error other than 102, the code these tests use for an ended
    // session.
    EXPECT_NE(platform::jsonTextOr(missing, "error_code"), "102");
}

TEST_F(ServiceTest, AnExpiredSessionIsAnsweredWith102)
{
    client->signIn();
    EXPECT_FALSE(client->action({ { "action", "my.profile" } }).contains("error"));
    // The control endpoint ends demo's session on the server, while the client keeps its token.
    Json expired = client->control("/test/expire", { { "user", "demo" } });
    EXPECT_EQ(expired["expired"], 1);

    struct Case {
        char const* name;
        Pairs pairs;
    };
    // A list action, a builder action and sign-out itself must all answer 102.
    Case const cases[] = {
        { "a list", { { "action", "charts.featured" }, { "start", "1" }, { "max", "20" } } },
        { "a builder action", { { "action", "builder.schemes" } } },
        { "sign-out", { { "action", "logout" } } },
    };
    for (auto const& entry : cases) {
        SCOPED_TRACE(entry.name);
        Json answer = client->action(entry.pairs);
        EXPECT_EQ(platform::jsonTextOr(answer, "error_code"), "102") << answer.dump();
    }
    // The saved session no longer signs in either.
    Json tokenLogin = client->postFields(client->signedPairs({ { "action", "login" }, { "u", "1" }, { "t", client->token } }, std::nullopt));
    EXPECT_EQ(platform::jsonTextOr(tokenLogin, "error_code"), "102");
    client->token = "0000000000000000000000000000000000000000";
    EXPECT_EQ(platform::jsonTextOr(client->action({ { "action", "my.profile" } }), "error_code"), "102");
}

TEST_F(ServiceTest, SigningInByPasswordAndBySavedSession)
{
    SignedServiceClient wrong(service);
    // A wrong password gives an error other than 102, so it cannot be taken for an ended session.
    Json refused = wrong.postFields(wrong.signedPairs({ { "action", "login" }, { "u", "demo" }, { "p", "wrong" } }, std::nullopt));
    EXPECT_TRUE(refused.contains("error"));
    EXPECT_NE(platform::jsonTextOr(refused, "error_code"), "102");

    Json login = client->postFields(client->signedPairs({ { "action", "login" }, { "dev_identifier", "X" }, { "dev_model", "iPhone5,2" },
                                                            { "dev_name", "Mine" }, { "dev_version", "6.1" }, { "dev_modified", "1" },
                                                            { "u", "demo" }, { "p", "themes" } },
        std::nullopt));
    std::string token = platform::jsonTextOr(login, "success");
    ASSERT_EQ(token.size(), 40u);
    EXPECT_EQ(login["userID"], "1");
    EXPECT_EQ(login["username"], "demo");
    EXPECT_TRUE(login["usericon"].get<std::string>().ends_with(".png"));

    // Signing in with user id 1 and its token returns the same token. The same token with user id
    // 3 is refused with 102.
    Json again = client->postFields(client->signedPairs({ { "action", "login" }, { "u", "1" }, { "t", token } }, std::nullopt));
    EXPECT_EQ(platform::jsonTextOr(again, "success"), token);
    Json otherUser = client->postFields(client->signedPairs({ { "action", "login" }, { "u", "3" }, { "t", token } }, std::nullopt));
    EXPECT_EQ(platform::jsonTextOr(otherUser, "error_code"), "102");

    client->token = token;
    // After logout, the token no longer works.
    EXPECT_EQ(client->action({ { "action", "logout" } })["success"], "1");
    EXPECT_EQ(platform::jsonTextOr(client->action({ { "action", "my.profile" } }), "error_code"), "102");
}

TEST_F(ServiceTest, ANewAccountCanSignInAndNamesAreNotTakenTwice)
{
    struct Case {
        char const* name;
        Pairs pairs;
        bool created;
    };
    // The cases run in order and depend on it. The second case reuses the first's name in upper
    // case and must be refused, so names clash regardless of case. The last two cases are refused
    // over the password and the e-mail field.
    Case const cases[] = {
        { "a new user", { { "action", "register" }, { "u", "newcomer" }, { "p", "secret1" }, { "email", "new@example.com" } }, true },
        { "the same name again", { { "action", "register" }, { "u", "NEWCOMER" }, { "p", "secret1" }, { "email", "other@example.com" } }, false },
        { "a short password", { { "action", "register" }, { "u", "another" }, { "p", "abc" }, { "email", "a@example.com" } }, false },
        { "no e-mail address", { { "action", "register" }, { "u", "another" }, { "p", "secret1" }, { "email", "nobody" } }, false },
    };
    for (auto const& entry : cases) {
        SCOPED_TRACE(entry.name);
        Json answer = client->postFields(client->signedPairs(entry.pairs, std::nullopt));
        EXPECT_EQ(answer.contains("success"), entry.created) << answer.dump();
        EXPECT_EQ(answer.contains("error"), !entry.created);
    }
    // The account made by the first case signs in with its password.
    EXPECT_FALSE(client->signIn("newcomer", "secret1").empty());
}

TEST_F(ServiceTest, CommentsPageAndAPostedCommentComesFirst)
{
    client->signIn();
    Json first = client->action({ { "action", "user.theme.comments" }, { "theme", "101" }, { "start", "1" }, { "max", "50" } })["result"];
    // Theme 101 has more than 50 comments: page 1 is full and says more follow, and page 2 is the
    // last.
    EXPECT_EQ(first["list"].size(), 50u);
    EXPECT_EQ(first["more"], "1");
    Json second = client->action({ { "action", "user.theme.comments" }, { "theme", "101" }, { "start", "2" }, { "max", "50" } })["result"];
    EXPECT_EQ(second["page"], "2");
    EXPECT_EQ(second["more"], "2");
    EXPECT_FALSE(second["list"].empty());

    // The '&' and '=' in the comment check that URL encoding carries them through intact.
    Json posted = client->action({ { "action", "user.theme.comments.post" }, { "theme", "101" }, { "comment", "Nice & tidy = good" } });
    ASSERT_TRUE(posted.contains("success")) << posted.dump();
    // The new comment comes first on page 1, and its id equals the post's "success" value.
    Json newest = client->action({ { "action", "user.theme.comments" }, { "theme", "101" }, { "start", "1" }, { "max", "50" } })["result"]["list"][0];
    EXPECT_EQ(newest["id"], posted["success"]);
    EXPECT_EQ(newest["post"], "Nice & tidy = good");
    EXPECT_EQ(newest["username"], "demo");
    EXPECT_EQ(newest["user"], "1");
    EXPECT_EQ(newest["posted"], "just now");
    for (char const* key : { "user_icon", "likes", "replies" })
        EXPECT_TRUE(newest.contains(key)) << key;

    // A comment of only spaces is refused.
    Json blank = client->action({ { "action", "user.theme.comments.post" }, { "theme", "101" }, { "comment", "   " } });
    EXPECT_TRUE(blank.contains("error"));
}

}

namespace service_tests {

// A service with a long generated catalogue, as the scrolling benchmark uses.
TEST(GeneratedCatalogue, FeaturedListsEveryGeneratedThemeAfterTheDemoOnesEachWithAThumbnailOfItsOwn)
{
    // 188 generated themes after the demo's 12 make 200. At 100 a page, page 1 says "1", page 2
    // says "2", and page 3 adds nothing, which the size check confirms.
    testing_support::ThemeServiceProcess::Options options;
    options.generatedThemes = 188;
    testing_support::ThemeServiceProcess service(options);
    std::string error;
    ASSERT_TRUE(service.start(&error)) << error;
    SignedServiceClient client(service);
    client.signIn();

    std::vector<std::string> ids;
    std::set<std::string> thumbnails;
    for (int page = 1; page <= 3; ++page) {
        Json answer = client.action({ { "action", "charts.featured" }, { "start", std::to_string(page) }, { "max", "100" } });
        for (auto const& theme : answer["result"]["themes"]) {
            ids.push_back(theme["id"]);
            thumbnails.insert(theme["thumb"]);
        }
        EXPECT_EQ(answer["result"]["more"], page < 2 ? "1" : "2") << page;
    }
    ASSERT_EQ(ids.size(), 200u);
    EXPECT_EQ(thumbnails.size(), 200u);
    // The demo's featured themes fill indexes 0 to 11, ending with 134. The generated ids run from
    // 1001 to 1188.
    EXPECT_EQ(ids[11], "134") << "the demo's featured themes come first";
    EXPECT_EQ(ids[12], "1001");
    EXPECT_EQ(ids.back(), "1188");

    Json generated = themeById(client, "1188");
    EXPECT_EQ(generated["name"], "Generated Theme 188");
    struct Case {
        std::string address;
        int status;
        std::string type;
    };
    // The last generated theme's thumbnail and archive are served with their content types and
    // bodies of more than 100 bytes. The thumbnail paths for 1189 and 99 answer 404.
    Case const cases[] = {
        { platform::jsonTextOr(generated, "thumb"), 200, "image/png" },
        { "/archives/1188.zip", 200, "application/zip" },
        { "/catalogue/generated/1189/thumb.png", 404, "" },
        { "/catalogue/generated/99/thumb.png", 404, "" },
    };
    for (auto const& entry : cases) {
        auto answer = client.get(entry.address);
        ASSERT_TRUE(answer) << entry.address;
        EXPECT_EQ(answer->status, entry.status) << entry.address;
        if (entry.status == 200) {
            EXPECT_EQ(answer->get_header_value("Content-Type"), entry.type) << entry.address;
            EXPECT_GT(answer->body.size(), 100u) << entry.address;
        }
    }
}

}

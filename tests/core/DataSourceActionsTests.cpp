/*
 * Checks how each DataSource request method builds the request it sends. A table of ActionCase
 * rows pairs a call with the action name, form pairs, reply tag and tag context that the call must
 * produce, and DataSourceFixture's `sent` list captures each request for inspection. The same
 * table is checked against DataSource::replyActions in both directions. It is also used to show
 * that a signed-out source sends nothing and asks for a sign-in on behalf of the calling screen.
 * Separate tests cover the application-list sync and the two multipart image uploads.
 */
#include "CoreFixture.h"

#include "Classes/core/DataSourceRequest.h"
#include "platform/graphics/Image.h"
#include "platform/net/HttpRequest.h"

#include <algorithm>
#include <functional>
#include <set>

using namespace core_testing;

namespace {

// Adds nothing to DataSourceFixture; it only gives these tests their own suite name.
class DataSourceActions : public DataSourceFixture { };

using Send = std::function<bool(DataSource&, DataSource::Sender const&)>;

// One expected outcome of one call; the same table drives all three table-based tests below.
struct ActionCase {
    // The expected value of the "action" pair, which the test puts in front of `pairs` before
    // comparing.
    char const* name;
    Send send;
    // The tag name the request must carry; the second test also uses it as a key into the reply
    // table.
    char const* tag;
    // The whole vector is compared, so a pair sent in another order fails just like a wrong value.
    Pairs pairs; // after ("action", ...), which is the first pair
    // Extra fields of the request's tag, each read through tagField by key and compared as text;
    // empty for most rows.
    std::vector<std::pair<char const*, char const*>> context {};
};

// A field of what the request carries to the router, as text.
std::string tagField(DataSourceRequestTag const& tag, std::string_view key)
{
    // Numeric tag fields are compared as their decimal text, so row 3 must match the table's "3".
    if (key == "row")
        return std::to_string(tag.row);
    if (key == "section")
        return std::to_string(tag.section);
    if (key == "item")
        return std::to_string(tag.item);
    if (key == "themeID")
        return tag.themeID;
    if (key == "newUsername")
        return tag.newUsername;
    // An absent optional becomes "(absent)", which no table value equals, so a missing removed
    // image fails the row.
    if (key == "removedImage")
        return tag.removedImage.value_or("(absent)");
    // An unlisted key yields a marker that no table value equals, so a misspelt context key fails
    // instead of passing silently.
    return "(unknown field)";
}

// Builds the table afresh on each call; every lambda only forwards fixed arguments, so a row can
// be replayed against a fresh source.
std::vector<ActionCase> actionCases()
{
    using S = DataSource::Sender;
    // Worked mappings in the rows: getMyThemes' integer selector turns 0 into "both", 1 into
    // "created", and both 2 and 7 into "liked". The followers selector turns "1" into "followers",
    // while "2" and the text "followers" both become "following". setLiked(true) sends likes "1",
    // and setLiked(false) with row 3 and section 1 sends "2" under the tag SetLikedRow. Follow and
    // unfollow use different actions but share one tag. Delete type 2 is "wallpapers". The saved
    // theme keeps its keys in the order they were written.
    return {
        { "charts.categories", [](DataSource& d, S const& s) { return d.getBrowseCategories(s); }, "BrowseCategoryList", {} },
        { "charts.featured", [](DataSource& d, S const& s) { return d.getBrowseFeatured(s, "2", "20"); }, "BrowseThemesFeatured", { { "start", "2" }, { "max", "20" } } },
        { "charts.popular", [](DataSource& d, S const& s) { return d.getBrowsePopular(s, "1", "20"); }, "BrowseThemesPopular", { { "start", "1" }, { "max", "20" } } },
        { "charts.category", [](DataSource& d, S const& s) { return d.getBrowseCategory(s, "7", "1", "20"); }, "BrowseThemesCategory", { { "category", "7" }, { "start", "1" }, { "max", "20" } } },
        { "charts.search", [](DataSource& d, S const& s) { return d.getBrowseSearch(s, "a&b", "1", "20"); }, "BrowseThemesSearch", { { "search", "a&b" }, { "start", "1" }, { "max", "20" } } },
        { "my.themes", [](DataSource& d, S const& s) { return d.getMyThemes(s, "1", "20", 0); }, "MyThemes", { { "list", "both" }, { "start", "1" }, { "max", "20" } } },
        { "my.themes", [](DataSource& d, S const& s) { return d.getMyThemes(s, "1", "20", 1); }, "MyThemes", { { "list", "created" }, { "start", "1" }, { "max", "20" } } },
        { "my.themes", [](DataSource& d, S const& s) { return d.getMyThemes(s, "1", "20", 2); }, "MyThemes", { { "list", "liked" }, { "start", "1" }, { "max", "20" } } },
        { "my.themes", [](DataSource& d, S const& s) { return d.getMyThemes(s, "1", "20", 7); }, "MyThemes", { { "list", "liked" }, { "start", "1" }, { "max", "20" } } },
        { "my.themes.delete", [](DataSource& d, S const& s) { return d.deleteTheme("99", s); }, "MyThemesDelete", { { "theme", "99" } } },
        { "user.themes", [](DataSource& d, S const& s) { return d.getThemesOfUser("5", "created", "1", "20", s); }, "UserThemes", { { "user", "5" }, { "list", "created" }, { "start", "1" }, { "max", "20" } } },
        { "user.theme", [](DataSource& d, S const& s) { return d.getThemeInfo(s, "99"); }, "ViewTheme", { { "theme", "99" } } },
        { "user.theme.like", [](DataSource& d, S const& s) { return d.setLiked(true, "99", s); }, "SetLiked", { { "theme", "99" }, { "likes", "1" } } },
        { "user.theme.like", [](DataSource& d, S const& s) { return d.setLiked(false, "99", s, 3, 1); }, "SetLikedRow", { { "theme", "99" }, { "likes", "2" } }, { { "row", "3" }, { "section", "1" } } },
        { "user.theme.json", [](DataSource& d, S const& s) { return d.getThemeJSON(s, "99"); }, "ThemeJSON", { { "theme", "99" } } },
        { "user.theme.comments", [](DataSource& d, S const& s) { return d.getThemeComments(s, "99", "1", "50"); }, "ViewThemeComments", { { "theme", "99" }, { "start", "1" }, { "max", "50" } } },
        { "user.theme.comments.post", [](DataSource& d, S const& s) { return d.postThemeComment("Nice & neat", "99", s); }, "PostThemeComment", { { "theme", "99" }, { "comment", "Nice & neat" } } },
        { "my.profile", [](DataSource& d, S const& s) { return d.getMyProfile(s); }, "ViewProfile", {} },
        { "user.profile", [](DataSource& d, S const& s) { return d.getUserProfile(s, "5"); }, "ViewProfile", { { "user", "5" } } },
        { "user.followers", [](DataSource& d, S const& s) { return d.getFollowersOfUser("5", "1", "1", "20", s); }, "FollowerList", { { "user", "5" }, { "list", "followers" }, { "start", "1" }, { "max", "20" } } },
        { "user.followers", [](DataSource& d, S const& s) { return d.getFollowersOfUser("5", "2", "1", "20", s); }, "FollowerList", { { "user", "5" }, { "list", "following" }, { "start", "1" }, { "max", "20" } } },
        { "user.followers", [](DataSource& d, S const& s) { return d.getFollowersOfUser("5", "followers", "1", "20", s); }, "FollowerList", { { "user", "5" }, { "list", "following" }, { "start", "1" }, { "max", "20" } } },
        { "user.profile.comments", [](DataSource& d, S const& s) { return d.getProfileComments(s, "5", "1", "50"); }, "ViewProfileComments", { { "user", "5" }, { "start", "1" }, { "max", "50" } } },
        { "user.profile.comments.post", [](DataSource& d, S const& s) { return d.postProfileComment("Hi", "5", s); }, "PostProfileComment", { { "user", "5" }, { "comment", "Hi" } } },
        { "user.profile.follow", [](DataSource& d, S const& s) { return d.setFollowing(true, "5", s); }, "SetFollowStatus", { { "user", "5" } } },
        { "user.profile.unfollow", [](DataSource& d, S const& s) { return d.setFollowing(false, "5", s); }, "SetFollowStatus", { { "user", "5" } } },
        { "my.profile.edit", [](DataSource& d, S const& s) { return d.updateProfile(s, "kim2", "Kim K", "About", "Oslo", "http://k.example", true); }, "EditProfile",
            { { "username", "kim2" }, { "fullname", "Kim K" }, { "aboutme", "About" }, { "location", "Oslo" }, { "website", "http://k.example" }, { "privateAccount", "1" } },
            { { "newUsername", "kim2" } } },
        { "user.theme.download", [](DataSource& d, S const& s) { return d.downloadTheme("99", s); }, "DownloadTheme", { { "theme", "99" } }, { { "themeID", "99" } } },
        { "builder.schemes", [](DataSource& d, S const& s) { return d.getBuilderSchemesList(s); }, "BuilderSchemes", {} },
        { "builder.presets", [](DataSource& d, S const& s) { return d.getBuilderIconsForAppIdentifier("com.app", "1", "20", s); }, "BuilderIcons", { { "type", "icons" }, { "appID", "com.app" }, { "start", "1" }, { "max", "20" } } },
        { "builder.presets", [](DataSource& d, S const& s) { return d.getBuilderIconsForBundleIdentifier("com.b", "1", "20", s); }, "BuilderIcons", { { "type", "icons" }, { "bundleID", "com.b" }, { "start", "1" }, { "max", "20" } } },
        { "builder.presets", [](DataSource& d, S const& s) { return d.getBuilderPresets("docks", "1", "20", s); }, "BuilderPresets", { { "type", "docks" }, { "start", "1" }, { "max", "20" } } },
        { "builder.uploads", [](DataSource& d, S const& s) { return d.getBuilderUploads("wallpapers", "1", "20", s); }, "BuilderUploads", { { "type", "wallpapers" }, { "start", "1" }, { "max", "20" } } },
        { "builder.uploads.remove", [](DataSource& d, S const& s) { return d.deleteBuilderImage("http://i/1.png", 2, 4, s); }, "BuilderDeleteUpload", { { "type", "wallpapers" }, { "image", "http://i/1.png" } }, { { "item", "4" }, { "removedImage", "http://i/1.png" } } },
        { "builder.save", [](DataSource& d, S const& s) { return d.saveThemeWithData(ThemeEdits { platform::Json { { "b", 1 }, { "a", "x" } } }, s); }, "BuilderSave", { { "theme_data", R"({"b":1,"a":"x"})" } } },
    };
}

// For each row, against one signed-in source and one screen shared across rows, the test checks
// several things: that exactly one request is sent, the ordered pairs, the token, the tag name,
// the weakly held sender, the context fields, the timeout and the connection flag.
TEST_F(DataSourceActions, EachActionSendsItsPairsInOrderWithItsTagAndSender)
{
    // Every action refuses while signed out, as the third test shows, so the sign-in must come
    // before the table runs.
    signIn();
    auto screen = std::make_shared<RecordingScreen>();
    for (auto const& c : actionCases()) {
        SCOPED_TRACE(std::string(c.name) + " " + c.tag);
        // `sent` accumulates every request the source hands out; clearing it per row lets the size
        // check see only this row's request.
        sent.clear();
        EXPECT_TRUE(c.send(source(), screen));
        ASSERT_EQ(sent.size(), 1u);
        auto const& request = *sent[0];
        // The action pair always comes first, so the expected list is that pair followed by the
        // row's pairs.
        Pairs expected { { "action", c.name } };
        expected.insert(expected.end(), c.pairs.begin(), c.pairs.end());
        EXPECT_EQ(ownFields(request), expected);
        // The token is read by field lookup, apart from the compared pairs; the value is the one
        // this test expects signIn to leave.
        EXPECT_EQ(field(request, "t"), "TOKEN-1");
        EXPECT_EQ(tagName(request), c.tag);
        // The tag holds the sender weakly; locking it while `screen` is still alive must give back
        // that very object.
        EXPECT_EQ(tagOf(request).sender.lock(), std::shared_ptr<DataSourceDelegate>(screen));
        for (auto const& [key, value] : c.context)
            EXPECT_EQ(tagField(tagOf(request), key), value) << key;
        // Ordinary actions get a 10 second limit; the upload test below expects 30, and the
        // application list expects no limit.
        EXPECT_DOUBLE_EQ(request.timeout(), 10);
        EXPECT_FALSE(request.persistentConnection());
    }
}

// Sends every table row, plus the two requests the table lacks, and then checks the reply table
// both ways. Each sent tag must have exactly one entry, and each entry must be sent by some
// action.
TEST_F(DataSourceActions, EveryTagAnActionSendsHasExactlyOneEntryInTheReplyTable)
{
    signIn();
    auto screen = std::make_shared<RecordingScreen>();
    for (auto const& c : actionCases())
        c.send(source(), screen);
    // The image upload and the application sync are outside the table, so they are sent here only
    // so that their reply tags count as sent.
    source().uploadBuilderImage(*platform::Image::blank(2, 2), 0, screen);
    source().syncAppData(ApplicationLibrary { platform::Json::array() });

    std::set<std::string> sentTags;
    for (auto const& request : sent)
        sentTags.insert(tagName(*request).value_or("(none)"));
    auto const actions = DataSource::replyActions();
    for (auto const& tag : sentTags)
        EXPECT_EQ(std::ranges::count(actions, std::string_view(tag), &DataSourceRequest::tag), 1) << tag;
    for (auto const& action : actions) {
        SCOPED_TRACE(std::string(action.tag));
        EXPECT_TRUE(sentTags.count(std::string(action.tag))) << "an entry no action sends";
        // The builder's screens keep their session through an ended-session
        // answer and report it themselves.
        EXPECT_EQ(action.signsOutWhenSessionEnds, !action.tag.starts_with("Builder"));
        // The lookup by tag must return the very table entry, compared by address; a copy, or
        // another entry with the same tag, would fail.
        EXPECT_EQ(&DataSource::replyAction(action.tag), &action);
    }
}

// Each row runs on a source that has never signed in, with its own new screen.
TEST_F(DataSourceActions, WhileSignedOutNothingIsSentAndTheSignInIsAskedForTheAskingScreen)
{
    for (auto const& c : actionCases()) {
        SCOPED_TRACE(std::string(c.name) + " " + c.tag);
        // A fresh source per row drops the previous row's sign-in asks, so each row must see
        // exactly one.
        freshDataSource();
        auto screen = std::make_shared<RecordingScreen>();
        EXPECT_FALSE(c.send(source(), screen));
        EXPECT_TRUE(sent.empty());
        auto const asks = signInAsks();
        ASSERT_EQ(asks.size(), 1u);
        // The ask holds its caller weakly and must name the screen that made the call, together
        // with the signed-out reason.
        EXPECT_EQ(asks[0].caller.lock(), screen);
        EXPECT_EQ(asks[0].reason, SignInReason::RequestWhileSignedOut);
    }
}

// Unlike the table's actions, while signed out the sync returns false without sending and without
// asking anyone to sign in.
TEST_F(DataSourceActions, TheApplicationListIsSentOnlyWhileSignedInAndWithoutATimeLimit)
{
    EXPECT_FALSE(source().syncAppData(ApplicationLibrary { platform::Json::array({ "com.apple.mobilesafari" }) }));
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(signInAsks().empty()) << "nobody is asked to sign in for it";

    signIn();
    EXPECT_TRUE(source().syncAppData(ApplicationLibrary { platform::Json::array({ "com.apple.mobilesafari" }) }));
    ASSERT_EQ(sent.size(), 1u);
    // The application list goes out as JSON text in the single "data" pair.
    EXPECT_EQ(ownFields(*sent[0]), (Pairs { { "action", "builder.appsync" }, { "data", R"(["com.apple.mobilesafari"])" } }));
    EXPECT_EQ(tagName(*sent[0]), "BuilderAppSync");
    // No screen asks for the sync, so the sender in its tag is empty; the router tests expect its
    // confirmation as an alert.
    EXPECT_EQ(tagOf(*sent[0]).sender.lock(), nullptr);
    // kNoTimeout replaces the usual 10 second limit for this request.
    EXPECT_DOUBLE_EQ(sent[0]->timeout(), platform::HttpRequest::kNoTimeout);
}

// A screen that is also an upload progress receiver, so one object can fill both roles in the
// uploads below.
class ProgressScreen : public RecordingScreen, public platform::HttpProgressReceiver { };

TEST_F(DataSourceActions, ImageUploadsCarryAnUnsignedPngPartAfterTheSignature)
{
    signIn();
    auto image = platform::Image::blank(4, 4);
    auto picker = std::make_shared<ProgressScreen>();
    // Type index 3 goes out as "docks", as the expected pairs below show.
    ASSERT_TRUE(source().uploadBuilderImage(*image, 3, picker));
    // This sender returns the request itself rather than a bool; `picker` is passed in two places
    // and an empty UploadRequestDelegate in a third.
    auto const avatar = source().updateProfileIcon(picker, *image, std::weak_ptr<UploadRequestDelegate> {}, picker);
    ASSERT_TRUE(avatar);
    ASSERT_EQ(sent.size(), 2u);
    // Pointer equality with sent[1] shows the returned request is the one handed out, not a copy.
    EXPECT_EQ(avatar, sent[1]) << "the editor holds the very request, to cancel it when it closes";

    // For each upload, the expected non-file pairs and the expected tag name; the profile icon
    // upload carries no tag, written as nullptr.
    struct Expected {
        Pairs pairs;
        char const* tag;
    } const expected[] = {
        { { { "action", "builder.upload" }, { "type", "docks" } }, "BuilderImageUpload" },
        { { { "action", "my.profile.edit" } }, nullptr },
    };
    // Both uploads must share the same multipart layout, so one loop checks them alike.
    for (std::size_t i = 0; i < 2; ++i) {
        auto const& request = *sent[i];
        EXPECT_EQ(ownFields(request), expected[i].pairs);
        auto const& parts = request.formBody().parts();
        ASSERT_GE(parts.size(), 2u);
        // The signature part must be second to last, so the file part comes after it.
        EXPECT_EQ(parts[parts.size() - 2].name, "sig");
        auto const& file = parts.back();
        EXPECT_TRUE(file.isFile);
        EXPECT_EQ(file.name, "icon");
        EXPECT_EQ(file.fileName, "upload.png");
        EXPECT_EQ(file.contentType, "image/png");
        // A PNG file starts with one marker byte followed by the letters "PNG", so bytes 1 to 3
        // show the image was encoded as PNG.
        EXPECT_EQ(file.value.substr(1, 3), "PNG");
        EXPECT_TRUE(request.formBody().isMultipart());
        // Uploads get 30 seconds, three times the limit of the table's actions.
        EXPECT_DOUBLE_EQ(request.timeout(), 30);
        EXPECT_FALSE(request.persistentConnection());
        // An absent tag compares equal only to nullopt, hence the conditional on the expected
        // name.
        EXPECT_EQ(tagName(request), expected[i].tag ? std::optional<std::string>(expected[i].tag) : std::nullopt);
    }
}

}

/*
 * Drives DataSource::requestFinished with scripted answers and watches where each reply lands: the
 * asking screen's recorded callbacks, alert texts, the delegate pointer, and any logout sent.
 * ReplyRouter's sendAfresh rebuilds a signed-in source whose delegate is a bystander and captures
 * the one request a call sends. answerOrFail then completes that request with a body and status,
 * or fails it as unreachable. Tables of cases cover each request's outcomes, the records each
 * answer yields, answers with nothing to show, screens closed before their answer, and the
 * sign-in, sign-up, profile-name and app-list replies.
 */
#include "CoreFixture.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SecureStore.h"
#include "platform/graphics/Image.h"

#include <algorithm>
#include <functional>

using namespace core_testing;

namespace {

// Helpers shared by every test below; each case calls sendAfresh and then answerOrFail, in that
// order.
class ReplyRouter : public DataSourceFixture {
protected:
    // A null body stands for a service that could not be reached.
    void answerOrFail(std::shared_ptr<platform::HttpRequest> const& request, char const* body, int status = 200)
    {
        // A null body goes to the fixture's fail(), so the source takes its unreachable-service
        // path and sees no response at all.
        if (!body) {
            fail(request);
            return;
        }
        // Status and body are written into the response before requestFinished reads them; the
        // default of 200 means only rows that set a status exercise error statuses.
        request->response().statusCode = status;
        request->response().body = body;
        source().requestFinished(request);
    }

    // Starts afresh, signed in, with `bystander` as the delegate, and sends
    // one request for `screen`; null when it was not sent alone.
    std::shared_ptr<platform::HttpRequest> sendAfresh(std::function<bool(DataSource&, DataSource::Sender const&)> const& send,
        DataSource::Sender const& screen, std::shared_ptr<RecordingScreen> const& bystander)
    {
        // Resets the source and closes the previous case's prompts, so alertTexts afterwards shows
        // only this case's alerts.
        freshDataSource();
        core_testing::closeAllPrompts();
        signIn();
        // With a bystander as delegate, a case can see whether the answer re-pointed the delegate
        // to the screen or wrongly reached the old one.
        source().setDelegate(bystander);
        // A call that sends nothing, or more than one request, gives null, and each caller's
        // ASSERT_TRUE turns that into a failed case.
        if (!send(source(), screen) || sent.size() != 1)
            return nullptr;
        auto request = sent[0];
        // Emptying `sent` leaves it holding only what the answer itself causes to be sent, such as
        // a logout.
        sent.clear();
        return request;
    }
};

using Send = std::function<bool(DataSource&, DataSource::Sender const&)>;
constexpr char const* kFailure = nullptr; // the service could not be reached
std::string const kConnection = DataSource::kConnectionFailedMessage;
// Alerts are compared as "title|message|[button]" text; kErrorAlert is the alert for an answer
// whose error text is "Nope".
std::string const kErrorAlert = "Error|Nope|[OK]";
std::string const kConnectionAlert = "Error|" + kConnection + "|[OK]";
// The message for an answer that is not what the request expects; some rows expect it in an alert
// and others as a callback argument.
std::string const kUnreadable = DataSource::kUnreadableAnswerMessage;
std::string const kUnreadableAlert = "Error|" + kUnreadable + "|[OK]";

// Senders reused by several tables, each bound to fixed arguments; likeRow passes row 3 and
// section 1, which its failure callback reports as "3,1".
Send featured = [](DataSource& d, DataSource::Sender const& s) { return d.getBrowseFeatured(s, "1", "20"); };
Send like = [](DataSource& d, DataSource::Sender const& s) { return d.setLiked(true, "99", s); };
Send likeRow = [](DataSource& d, DataSource::Sender const& s) { return d.setLiked(true, "99", s, 3, 1); };
Send themeJSON = [](DataSource& d, DataSource::Sender const& s) { return d.getThemeJSON(s, "99"); };
Send schemes = [](DataSource& d, DataSource::Sender const& s) { return d.getBuilderSchemesList(s); };
Send save = [](DataSource& d, DataSource::Sender const& s) { return d.saveThemeWithData(ThemeEdits { platform::Json::object() }, s); };
Send download = [](DataSource& d, DataSource::Sender const& s) { return d.downloadTheme("99", s); };
Send comments = [](DataSource& d, DataSource::Sender const& s) { return d.getThemeComments(s, "99", "1", "50"); };
Send post = [](DataSource& d, DataSource::Sender const& s) { return d.postThemeComment("Hi", "99", s); };
Send follow = [](DataSource& d, DataSource::Sender const& s) { return d.setFollowing(true, "5", s); };
Send removeUpload = [](DataSource& d, DataSource::Sender const& s) { return d.deleteBuilderImage("http://i/1.png", 0, 4, s); };
Send upload = [](DataSource& d, DataSource::Sender const& s) { return d.uploadBuilderImage(*platform::Image::blank(2, 2), 0, s); };
Send deleteTheme = [](DataSource& d, DataSource::Sender const& s) { return d.deleteTheme("99", s); };
Send profile = [](DataSource& d, DataSource::Sender const& s) { return d.getMyProfile(s); };

// One answer to one request and everything that should follow from it.
struct RouteCase {
    char const* name;
    Send send;
    // Null (kFailure) means the service could not be reached.
    char const* body;
    // The asking screen's recorded callbacks, in order; empty when the screen must hear nothing.
    std::vector<std::string> heard;
    std::vector<std::string> alerts;
    // Whether the answer makes the asking screen the source's delegate.
    bool repointed;
    // Whether, one second of test clock later, the source is signed out and has sent a logout.
    bool signsOutLater { false };
    // The HTTP status given to the answer; the 500 rows show that an error status fails even a
    // well-formed body.
    int status { 200 };
};

TEST_F(ReplyRouter, EachOutcomeReachesTheAskingScreenAsItsTagSays)
{
    // Patterns across the rows. A success re-points the delegate for lists, profiles, likes,
    // themes' edits, comments and follows, but not for the builder, the download or a row like. An
    // error status, JSON that is not an object, or a missing field is reported as unreadable. An
    // ended session alerts nobody and signs out a second later, except for the builder's requests.
    // Failures of themes' edits and schemes travel as callback text rather than alerts. A row
    // like's success and a deletion's success tell the screen nothing.
    RouteCase const cases[] = {
        { "a list", featured, R"({"result":{"themes":[]},"page":"1","more":"2"})", { "didGetBrowseFeatured:page 0 []" }, {}, true },
        { "a JSON array", featured, "[]", { "didFailGettingBrowseFeatured" }, { kUnreadableAlert }, false },
        { "no JSON at all", featured, "<html>502</html>", { "didFailGettingBrowseFeatured" }, { kUnreadableAlert }, false },
        { "cut-off JSON", featured, R"({"result":{"themes":[{"id":"1")", { "didFailGettingBrowseFeatured" }, { kUnreadableAlert }, false },
        { "an error status with a list", featured, R"({"result":{"themes":[]}})", { "didFailGettingBrowseFeatured" }, { kUnreadableAlert }, false, false, 500 },
        { "a list without its result", featured, R"({"page":"1"})", { "didFailGettingBrowseFeatured" }, { kUnreadableAlert }, false },
        { "a list's error", featured, R"({"error":"Nope"})", { "didFailGettingBrowseFeatured" }, { kErrorAlert }, false },
        { "an ended session", featured, R"({"error":"Expired","error_code":"102"})", { "didFailGettingBrowseFeatured" }, {}, false, true },
        { "a list's failure", featured, kFailure, { "didFailGettingBrowseFeatured" }, { kConnectionAlert }, false },
        { "a profile", profile, R"({"user":{"id":"5"}})", { "didGetProfileInfo: " }, {}, true },
        { "a like", like, R"({"success":"1"})", { "didFinishSettingLike" }, {}, true },
        { "a like answer without success", like, R"({"likes":"3"})", { "didFailSettingLike" }, { kUnreadableAlert }, false },
        { "a like's ended session", like, R"({"error":"Expired","error_code":"102"})", { "didFailSettingLike" }, {}, false, true },
        { "a like's error", like, R"({"error":"Nope"})", { "didFailSettingLike" }, { kErrorAlert }, false },
        { "a like's failure", like, kFailure, { "didFailSettingLike" }, { kConnectionAlert }, false },
        { "a row like", likeRow, R"({"success":"1"})", {}, {}, false },
        { "a row like's error", likeRow, R"({"error":"Nope"})", { "didFailSettingLike:3,1" }, { kErrorAlert }, false },
        { "a row like's failure", likeRow, kFailure, { "didFailSettingLike:3,1" }, { kConnectionAlert }, false },
        { "a theme's edits", themeJSON, R"({"data":{"icons":[]}})", { R"(didGetThemeJSON:{"icons":[]})" }, {}, true },
        { "a theme's edits missing", themeJSON, R"({"other":1})", { "didFailGettingThemeJSON:" + kUnreadable }, {}, false },
        { "a theme's edits' error", themeJSON, R"({"error":"Nope"})", { "didFailGettingThemeJSON:Nope" }, {}, false },
        { "a theme's edits' failure", themeJSON, kFailure, { "didFailGettingThemeJSON:" + kConnection }, {}, false },
        { "the schemes", schemes, R"({"result":["a"]})", { R"(didGetBuilderSchemes:["a"])" }, {}, false },
        { "the schemes' ended session", schemes, R"({"error":"Nope","error_code":"102"})", { "didFailGettingBuilderSchemes:Nope" }, {}, false },
        { "the schemes' failure", schemes, kFailure,
            { "didFailGettingBuilderSchemes:You must be connected to the Internet to use the Theme Builder. Please connect and try again." }, {}, false },
        { "a save", save, R"({"success":"314"})", { "didSaveThemeWithID:314" }, {}, false },
        { "a save's server error", save, "Internal Server Error", { "didFailSavingTheme" }, { kUnreadableAlert }, false, false, 500 },
        { "a save answer without the theme's id", save, R"({"page":"1"})", { "didFailSavingTheme" }, { kUnreadableAlert }, false },
        { "a save's ended session", save, R"({"error":"Nope","error_code":"102"})", { "didFailSavingTheme" }, { kErrorAlert }, false },
        { "a save's failure", save, kFailure, { "didFailSavingTheme" }, { kConnectionAlert }, false },
        { "download information", download, R"({"download":"http://a/1.zip"})", { "didGetDownloadInfo:99,http://a/1.zip,null" }, {}, false },
        // The queue's own alert tells the service's reason.
        { "download information's error", download, R"({"error":"Nope"})", { "didFailGettingDownloadInfo:99" }, {}, false },
        // The job waits for the next sign-in rather than failing.
        { "download information's ended session", download, R"({"error":"x","error_code":"102"})", { "didLoseSessionGettingDownloadInfo:99" }, {}, false, true },
        { "download information's failure", download, kFailure, { "didFailGettingDownloadInfo:99" }, {}, false },
        { "comments", comments, R"({"result":{"list":[]}})", { "didGetThemeComments:page 0 []" }, {}, true },
        { "comments without a result", comments, R"({})", { "didFailGettingComments" }, { kUnreadableAlert }, false },
        { "a comment posted", post, R"({"success":77})", { "didPostComment:77" }, {}, true },
        { "a comment's error", post, R"({"error":"Nope"})", { "didFailPostingComment" }, { kErrorAlert }, false },
        { "a comment answer without success", post, R"({"id":"77"})", { "didFailPostingComment" }, { kUnreadableAlert }, false },
        { "a comment's ended session", post, R"({"error":"Expired","error_code":"102"})", { "didFailPostingComment" }, {}, false, true },
        { "a comment's failure", post, kFailure, { "didFailPostingComment" }, { kConnectionAlert }, false },
        { "a follow", follow, R"({"success":"1"})", { "didFinishSettingFollow" }, {}, true },
        { "a follow's failure", follow, kFailure, { "didFailSettingFollow" }, { kConnectionAlert }, false },
        { "an upload removed", removeUpload, R"({"success":"1"})", { "didDeleteBuilderImage:4" }, {}, false },
        { "an upload", upload, R"({"image":"http://i/u.png"})", { "didUploadBuilderImage:http://i/u.png" }, {}, false },
        { "an upload's error", upload, R"({"error":"Nope"})", { "didFailUploadingBuilderImage" }, { kErrorAlert }, false },
        { "a deletion", deleteTheme, R"({"success":"1"})", {}, {}, false },
        { "a deletion's error", deleteTheme, R"({"error":"Nope"})", {}, { kErrorAlert }, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto bystander = std::make_shared<RecordingScreen>();
        auto screen = std::make_shared<RecordingScreen>();
        auto request = sendAfresh(c.send, screen, bystander);
        ASSERT_TRUE(request);

        // Completes the captured request; nothing else was sent after sendAfresh, so this answer
        // is the only input to the router.
        answerOrFail(request, c.body, c.status);

        EXPECT_EQ(screen->heard, c.heard);
        EXPECT_EQ(alertTexts(), c.alerts);
        // Delegate equality with the screen must hold exactly for the rows marked repointed, and
        // must not hold for any other row.
        EXPECT_EQ(source().delegate() == std::shared_ptr<DataSourceDelegate>(screen), c.repointed);
        // No answer may reach the delegate that was in place before the request.
        EXPECT_TRUE(bystander->heard.empty());

        EXPECT_TRUE(source().isLoggedIn()) << "nothing signs out at once";
        // Advancing the test clock one second lets a deferred sign-out run; until then, even the
        // ended-session rows stay signed in.
        handset.clock().advance(1.0);
        EXPECT_EQ(!source().isLoggedIn(), c.signsOutLater);
        if (c.signsOutLater) {
            // The logout is the first request after sendAfresh emptied the list, so sent[0] is
            // where it must be.
            ASSERT_FALSE(sent.empty());
            EXPECT_EQ(field(*sent[0], "action"), "logout");
        }
    }
}

// Each request's answer, in the shape the service sends it, reaches its
// screen as the records the screen shows. Every request whose answer a
// screen hears is listed here once.
TEST_F(ReplyRouter, EachRequestHandsItsScreenTheRecordsOfItsAnswer)
{
    using Kind = DataSourceRequest::Kind;
    using S = DataSource::Sender;
    // A request kind, the sender that makes it, a well-formed answer, and the single callback text
    // the screen must record.
    struct Case {
        Kind kind;
        Send send;
        char const* body;
        std::string heard;
    };
    // Shared answer with two named lists; the "x" entry is not a record and is dropped, so the
    // created list shows only [1 Aurora].
    char const* const lists = R"({"created":{"themes":[{"id":"1","name":"Aurora"},"x"],"page":"1","more":"1"},"liked":{"themes":[],"page":"1","more":"0"}})";
    // A picture list reused by three builder requests; its "more" of "1" makes each heard text say
    // "more".
    char const* const pictures = R"({"result":{"list":[{"id":"50","image":"i.png"}],"page":"1","more":"1"}})";
    // Page "2" and more "0" give "page 2" with no "more"; the [] entry is not a record and is left
    // out.
    char const* const comment = R"({"result":{"list":[{"id":"1","post":"Nice"},[]],"page":"2","more":"0"}})";
    // Heard texts are the recording screen's summary: the page, "more" when the answer's more is
    // "1", then the id and name of each record. A non-record in a themes list is dropped (the 3
    // after Dusk), while the adverts keep one as an empty place. Category 5, which has a numeric
    // id and no name, prints as "5 ", and "&amp;" is passed through untouched.
    Case const cases[] = {
        { Kind::MyThemes, [](DataSource& d, S const& s) { return d.getMyThemes(s, "1", "20", 1); }, lists,
            "didGetMyThemes:created page 1 more [1 Aurora], liked page 1 []" },
        // Every advert takes a place on the banner, even one that is no record.
        { Kind::BrowseThemesFeatured, featured, R"({"result":{"themes":[{"id":"7","name":"Dusk"},3],"page":"2","more":"1"},"adverts":[{"id":"9","name":"Ad"},"x"]})",
            "didGetBrowseFeatured:page 2 more [7 Dusk], adverts [9 Ad,  ]" },
        { Kind::BrowseThemesPopular, [](DataSource& d, S const& s) { return d.getBrowsePopular(s, "1", "20"); },
            R"({"result":{"themes":[{"id":"8","name":"Noon"}],"page":"1","more":"0"}})", "didGetBrowsePopular:page 1 [8 Noon]" },
        { Kind::BrowseThemesCategory, [](DataSource& d, S const& s) { return d.getBrowseCategory(s, "4", "3", "20"); },
            R"({"result":{"themes":[{"id":"8","name":"Noon"}],"page":"3","more":"1"}})", "didGetBrowseCategory:page 3 more [8 Noon]" },
        { Kind::BrowseThemesSearch, [](DataSource& d, S const& s) { return d.getBrowseSearch(s, "noon", "1", "20"); },
            R"({"result":{"themes":[],"page":"1","more":"0"}})", "didGetBrowseSearch:page 1 []" },
        { Kind::BrowseCategoryList, [](DataSource& d, S const& s) { return d.getBrowseCategories(s); },
            R"({"result":[{"id":"4","name":"Dark &amp; Moody"},{"id":5}]})", "didGetBrowseCategories:[4 Dark &amp; Moody, 5 ]" },
        { Kind::FollowerList, [](DataSource& d, S const& s) { return d.getFollowersOfUser("5", "1", "1", "20", s); },
            R"({"result":{"list":[{"id":"3","username":"kim"}],"page":"1","more":"1"}})", "didGetFollowers:page 1 more [3 kim]" },
        { Kind::UserThemes, [](DataSource& d, S const& s) { return d.getThemesOfUser("5", "1", "1", "20", s); }, lists,
            "didGetUserThemes:created page 1 more [1 Aurora], liked page 1 []" },
        { Kind::ViewTheme, [](DataSource& d, S const& s) { return d.getThemeInfo(s, "99"); },
            R"({"theme":{"id":"99","name":"Aurora","creator":{"id":"7","username":"kim"}}})", "didGetThemeInfo:99 Aurora" },
        { Kind::ViewProfile, [](DataSource& d, S const& s) { return d.getUserProfile(s, "5"); },
            R"({"id":"5","username":"kim","followers":"3"})", "didGetProfileInfo:5 kim" },
        { Kind::ViewThemeComments, comments, comment, "didGetThemeComments:page 2 [1 Nice]" },
        { Kind::ViewProfileComments, [](DataSource& d, S const& s) { return d.getProfileComments(s, "5", "1", "50"); }, comment,
            "didGetProfileComments:page 2 [1 Nice]" },
        // The builder's document stays as the service wrote it.
        { Kind::ThemeJSON, themeJSON, R"({"data":{"icons":[],"meta":{"title":"A"}}})", R"(didGetThemeJSON:{"icons":[],"meta":{"title":"A"}})" },
        { Kind::SetLiked, like, R"({"success":"1"})", "didFinishSettingLike" },
        { Kind::PostThemeComment, post, R"({"success":"77"})", "didPostComment:77" },
        { Kind::PostProfileComment, [](DataSource& d, S const& s) { return d.postProfileComment("Hi", "5", s); }, R"({"success":"78"})",
            "didPostComment:78" },
        { Kind::SetFollowStatus, follow, R"({"success":"1"})", "didFinishSettingFollow" },
        { Kind::EditProfile, [](DataSource& d, S const& s) { return d.updateProfile(s, "kim", "Kim", "Hi", "Oslo", "", false); },
            R"({"success":"1"})", "didFinishSavingProfile" },
        { Kind::DownloadTheme, download, R"({"download":"http://a/1.zip","theme":{"description":"d"}})",
            R"(didGetDownloadInfo:99,http://a/1.zip,{"description":"d"})" },
        { Kind::BuilderSchemes, schemes, R"({"result":[{"id":"1","name":"Classic"}]})", R"(didGetBuilderSchemes:[{"id":"1","name":"Classic"}])" },
        { Kind::BuilderIcons, [](DataSource& d, S const& s) { return d.getBuilderIconsForBundleIdentifier("com.a", "1", "20", s); }, pictures,
            "didGetBuilderPresets:page 1 more [50 i.png]" },
        { Kind::BuilderPresets, [](DataSource& d, S const& s) { return d.getBuilderPresets("icons", "1", "20", s); }, pictures,
            "didGetBuilderPresets:page 1 more [50 i.png]" },
        { Kind::BuilderUploads, [](DataSource& d, S const& s) { return d.getBuilderUploads("icons", "1", "20", s); }, pictures,
            "didGetBuilderUploads:page 1 more [50 i.png]" },
        { Kind::BuilderImageUpload, upload, R"({"image":"http://i/u.png"})", "didUploadBuilderImage:http://i/u.png" },
        { Kind::BuilderDeleteUpload, removeUpload, R"({"success":"1"})", "didDeleteBuilderImage:4" },
        { Kind::BuilderSave, save, R"({"success":"314"})", "didSaveThemeWithID:314" },
    };
    // Checks coverage against DataSourceRequest::all: a kind must be listed exactly when its entry
    // has a success path that answers the sender. SetLikedRow is excluded, since its success tells
    // the screen nothing.
    for (auto const& entry : DataSourceRequest::all()) {
        bool const listed = std::ranges::any_of(cases, [&](Case const& c) { return c.kind == entry.kind; });
        EXPECT_EQ(listed, entry.success && entry.answersSender && entry.kind != Kind::SetLikedRow) << entry.tag;
    }
    for (auto const& c : cases) {
        SCOPED_TRACE(DataSourceRequest::of(c.kind).tag);
        auto bystander = std::make_shared<RecordingScreen>();
        auto screen = std::make_shared<RecordingScreen>();
        auto request = sendAfresh(c.send, screen, bystander);
        ASSERT_TRUE(request);
        // The request's tag must point at the catalogue entry for the case's kind, compared by
        // address.
        EXPECT_EQ(DataSource::requestTag(*request)->request, &DataSourceRequest::of(c.kind));
        answerOrFail(request, c.body);
        // Exactly one callback, so a success may not also report a failure or repeat itself.
        EXPECT_EQ(screen->heard, std::vector<std::string> { c.heard });
        // Every well-formed answer here is silent; none raises an alert.
        EXPECT_TRUE(alertTexts().empty());
    }
}

// An answer of the service that holds none of what its screen shows (a list
// that is no list, a record that is no record) is the screen's failure: what
// the screen holds stays, and as the service did answer, no alert shows.
TEST_F(ReplyRouter, AnAnswerWithNothingToShowIsItsScreensFailureWithoutAnAlert)
{
    using S = DataSource::Sender;
    // A request and an answer whose shape does not match what the request shows, with the one
    // failure callback expected.
    struct Case {
        char const* name;
        Send send;
        char const* body;
        char const* heard;
    };
    // Category and search failures share didFailGettingThemeList, while featured and popular have
    // their own callbacks. Text, a number, or a list where a record is expected, and a record
    // where a list is expected, all count as nothing to show.
    Case const cases[] = {
        { "a featured list that is no list", featured, R"({"result":"none"})", "didFailGettingBrowseFeatured" },
        { "a popular list that is an array", [](DataSource& d, S const& s) { return d.getBrowsePopular(s, "1", "20"); }, R"({"result":[1,2]})",
            "didFailGettingBrowsePopular" },
        { "a category's list that is text", [](DataSource& d, S const& s) { return d.getBrowseCategory(s, "4", "1", "20"); }, R"({"result":"x"})",
            "didFailGettingThemeList" },
        { "a search's list that is a number", [](DataSource& d, S const& s) { return d.getBrowseSearch(s, "a", "1", "20"); }, R"({"result":3})",
            "didFailGettingThemeList" },
        { "categories that are a record", [](DataSource& d, S const& s) { return d.getBrowseCategories(s); }, R"({"result":{}})",
            "didFailGettingBrowseCategories" },
        { "followers that are a list", [](DataSource& d, S const& s) { return d.getFollowersOfUser("5", "1", "1", "20", s); },
            R"({"result":[]})", "didFailGettingFollowers" },
        { "a theme that is text", [](DataSource& d, S const& s) { return d.getThemeInfo(s, "99"); }, R"({"theme":"x"})", "didFailGettingThemeInfo" },
        { "comments whose list is text", comments, R"({"result":{"list":"x"}})", "didFailGettingComments" },
        { "comments without a list", comments, R"({"result":{}})", "didFailGettingComments" },
        { "presets that are a list", [](DataSource& d, S const& s) { return d.getBuilderPresets("icons", "1", "20", s); }, R"({"result":[]})",
            "didFailGettingBuilderPresets" },
        { "uploads without a result", [](DataSource& d, S const& s) { return d.getBuilderUploads("icons", "1", "20", s); }, R"({"success":"1"})",
            "didFailGettingBuilderUploads" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto bystander = std::make_shared<RecordingScreen>();
        auto screen = std::make_shared<RecordingScreen>();
        auto request = sendAfresh(c.send, screen, bystander);
        ASSERT_TRUE(request);
        answerOrFail(request, c.body);
        // Exactly one failure callback; the screen must not first receive a partial success.
        EXPECT_EQ(screen->heard, std::vector<std::string> { c.heard });
        EXPECT_TRUE(alertTexts().empty());
        EXPECT_TRUE(bystander->heard.empty());
    }
}

TEST_F(ReplyRouter, ASenderWithoutTheCallbackHearsNothingAndNobodyElseDoes)
{
    signIn();
    auto delegate = std::make_shared<RecordingScreen>();
    source().setDelegate(delegate);
    auto silent = std::make_shared<SilentScreen>();
    // The sender is a screen that, going by this test's name, lacks the callbacks these answers
    // would call.
    ASSERT_TRUE(source().setLiked(true, "99", silent));
    // An error answer to the like must not fall back to the delegate, even though the sender
    // cannot hear it.
    answer(sent.back(), R"({"error":"Nope"})");
    ASSERT_TRUE(source().getBrowseFeatured(silent, "1", "20"));
    // A featured answer whose result has no themes, so it too goes nowhere.
    answer(sent.back(), R"({"result":{}})");

    EXPECT_TRUE(delegate->heard.empty());
    EXPECT_EQ(source().delegate(), std::shared_ptr<DataSourceDelegate>(silent)) << "re-pointed even without the callback";
}

TEST_F(ReplyRouter, AScreenClosedBeforeItsAnswerIsFreedAtOnceAndTheAnswerReachesNobody)
{
    struct Case {
        char const* name;
        Send send;
        char const* body;
        std::vector<std::string> alerts;
    } const cases[] = {
        { "a list", featured, R"({"result":{"themes":[]}})", {} },
        { "a list's error", featured, R"({"error":"Nope"})", { kErrorAlert } },
        { "a list's failure", featured, kFailure, { kConnectionAlert } },
        { "an upload", upload, R"({"image":"http://i/u.png"})", {} },
        { "an upload removed", removeUpload, R"({"success":"1"})", {} },
        { "a theme's edits", themeJSON, R"({"data":{}})", {} },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto bystander = std::make_shared<RecordingScreen>();
        auto screen = std::make_shared<RecordingScreen>();
        // A weak watch shows whether anything besides the test still owns the screen.
        std::weak_ptr<RecordingScreen> watch = screen;
        auto request = sendAfresh(c.send, screen, bystander);
        ASSERT_TRUE(request);

        // Dropping the test's only strong reference must free the screen at once, which holds only
        // if the request's tag keeps it weakly.
        screen.reset();
        EXPECT_TRUE(watch.expired()) << "the request does not keep a closed screen";
        // The answer then finds no sender; only the alerts that the same outcome shows a live
        // screen may appear, with no callback and no change of delegate.
        answerOrFail(request, c.body);

        EXPECT_TRUE(bystander->heard.empty());
        // Without a live sender, the delegate stays the bystander that sendAfresh set.
        EXPECT_EQ(source().delegate(), std::shared_ptr<DataSourceDelegate>(bystander)) << "nobody else becomes the delegate";
        EXPECT_EQ(alertTexts(), c.alerts);
    }
}

struct AccountCase {
    char const* name;
    // True signs in with a stored user id and token, false with a name and password.
    bool tokenSignIn;
    char const* body;
    std::vector<std::string> heard;
    std::vector<std::string> alerts;
    // Whether the source counts as signed in right after the answer.
    bool signedIn;
    // Whether a logout is the first request sent in reply, before any clock advance.
    bool signsOutAtOnce;
};

TEST_F(ReplyRouter, SignInAnswersGoToTheDelegateAndOnlyAnEndedSessionSignsATokenSignInOut)
{
    std::string const unreadable = DataSource::kUnreadableAnswerMessage;
    // A refused, unreadable or unreachable sign-in reports "no" and a message to the delegate, and
    // also shows an alert. Only a token sign-in refused as an ended session sends a logout at
    // once. A token must be JSON text: numbers, even small ones, and objects are unreadable, while
    // forty digits written as text are accepted.
    AccountCase const cases[] = {
        { "a password refused", false, R"({"error":"Bad password"})", { "didGetLoginResponse:no,Bad password" }, { "Error|Bad password|[OK]" }, false, false },
        { "a token refused", true, R"({"error":"Bad token"})", { "didGetLoginResponse:no,Bad token" }, { "Error|Bad token|[OK]" }, false, false },
        { "a password refused as an ended session", false, R"({"error":"Gone","error_code":"102"})", { "didGetLoginResponse:no,Gone" }, { "Error|Gone|[OK]" }, false, false },
        { "a token refused as an ended session", true, R"({"error":"Gone","error_code":"102"})", { "didGetLoginResponse:no,Gone" }, { "Error|Gone|[OK]" }, false, true },
        { "an answer with neither", false, R"({"hello":"1"})", { "didGetLoginResponse:no," + unreadable }, { "Error|" + unreadable + "|[OK]" }, false, false },
        { "a token answer with neither", true, "not json", { "didGetLoginResponse:no," + unreadable }, { "Error|" + unreadable + "|[OK]" }, false, false },
        { "a password sign-in that cannot connect", false, kFailure, { "didGetLoginResponse:no,Connection Failed" }, { kConnectionAlert }, false, false },
        { "a token sign-in that cannot connect", true, kFailure, { "didGetLoginResponse:no,Connection Failed" }, { kConnectionAlert }, false, false },
        { "a success", false, R"({"success":"TOK","userID":"42","username":"kim"})", { "didGetLoginResponse:yes,(none)" }, {}, true, false },
        // A forty-digit token as a JSON number has already lost its last digits.
        { "a token written as a number", false, R"({"success":1234567890123456789012345678901234567890,"userID":"42"})",
            { "didGetLoginResponse:no," + unreadable }, { "Error|" + unreadable + "|[OK]" }, false, false },
        { "a small number as a token", true, R"({"success":7,"userID":"42"})", { "didGetLoginResponse:no," + unreadable }, { "Error|" + unreadable + "|[OK]" }, false, false },
        { "a token that is not text", false, R"({"success":{"t":"TOK"}})", { "didGetLoginResponse:no," + unreadable }, { "Error|" + unreadable + "|[OK]" }, false, false },
        { "a token of forty digits", false, R"({"success":"1234567890123456789012345678901234567890","userID":"42"})", { "didGetLoginResponse:yes,(none)" }, {}, true, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        freshDataSource();
        core_testing::closeAllPrompts();
        auto screen = std::make_shared<RecordingScreen>();
        source().setDelegate(screen);
        // The two branches send different sign-in requests, and both are answered through the same
        // router.
        if (c.tokenSignIn)
            source().loginWithUser("42", "OLDTOKEN");
        else
            source().loginWithUsername("kim", "pw");
        // The sign-in is the last request sent; clearing the list afterwards lets a logout sent in
        // reply show up as sent[0].
        auto request = sent.back();
        sent.clear();
        answerOrFail(request, c.body);

        EXPECT_EQ(screen->heard, c.heard);
        EXPECT_EQ(alertTexts(), c.alerts);
        EXPECT_EQ(source().isLoggedIn(), c.signedIn);
        // A sign-out counts only when the first request after the answer is a logout.
        bool const signedOut = !sent.empty() && field(*sent[0], "action") == "logout";
        EXPECT_EQ(signedOut, c.signsOutAtOnce);
        sent.clear();
        // Two seconds is more than the one second the outcome test waits for a deferred sign-out,
        // so any later logout would show up here; none may.
        handset.clock().advance(2.0);
        EXPECT_TRUE(sent.empty()) << "no second sign-out later";
    }
}

TEST_F(ReplyRouter, SignUpAnswersGoToTheDelegateWithoutAlerts)
{
    struct Case {
        char const* body;
        char const* heard;
    } const cases[] = {
        { R"({"success":"Welcome!"})", "didGetSignUpResponse:yes,Welcome!" },
        { R"({"error":"Name taken","error_code":"102"})", "didGetSignUpResponse:no,Name taken" },
        { R"({})", "didGetSignUpResponse:no,(none)" },
        { kFailure, "didGetSignUpResponse:no,Could not connect to the server. Please be sure you're connected to the Internet or try again later." },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.heard);
        freshDataSource();
        auto screen = std::make_shared<RecordingScreen>();
        source().setDelegate(screen);
        source().signUpWithUsername("kim", "pw", "kim@example.com");
        // The sign-up sends its three fields as given, after the action.
        ASSERT_EQ(ownFields(*sent.back()), (Pairs { { "action", "register" }, { "u", "kim" }, { "p", "pw" }, { "email", "kim@example.com" } }));
        answerOrFail(sent.back(), c.body);
        EXPECT_EQ(screen->heard, std::vector<std::string> { c.heard });
        EXPECT_TRUE(alertTexts().empty());
        // Nothing is signed in, so even the ended-session answer must leave only the sign-up
        // request in `sent`.
        handset.clock().advance(2.0);
        EXPECT_EQ(sent.size(), 1u) << "no sign-out";
    }
}

TEST_F(ReplyRouter, ASavedProfileNameBecomesTheSessionsName)
{
    signIn();
    auto screen = std::make_shared<RecordingScreen>();
    // Only the user name is non-empty; the session takes the new name once the service answers
    // with success "1".
    source().updateProfile(screen, "kimberly", "", "", "", "", false);
    answer(sent.back(), R"({"success":"1"})");
    EXPECT_EQ(screen->heard, std::vector<std::string> { "didFinishSavingProfile" });
    EXPECT_EQ(source().userName(), "kimberly");
    // The new name is saved to the secure store, and the stored verification value is recomputed
    // from the token, the user id and the new name.
    EXPECT_EQ(platform::SecureStore::shared().get("username"), "kimberly");
    EXPECT_EQ(platform::SecureStore::shared().get("verify"), source().verificationValue("TOKEN-1", "42", "kimberly"));

    // A second save, answered with success "2" instead of "1", must leave the session's name
    // unchanged.
    source().updateProfile(screen, "other", "", "", "", "", false);
    answer(sent.back(), R"({"success":"2"})");
    EXPECT_EQ(source().userName(), "kimberly") << "only a save the service confirmed";
}

TEST_F(ReplyRouter, TheApplicationListsConfirmationIsAnAlert)
{
    signIn();
    source().syncAppData(ApplicationLibrary { platform::Json::array() });
    // The sync has no asking screen, so its success is shown to the user as an alert rather than a
    // callback.
    answer(sent.back(), R"({"success":"1"})");
    EXPECT_EQ(alertTexts(), std::vector<std::string> { "Success|Your app data has been saved.|[OK]" });
}

}

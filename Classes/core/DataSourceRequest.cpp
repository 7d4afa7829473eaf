// Every request a screen can make of the service, one entry each.
#include "DataSourceRequest.h"

#include "ServiceDocuments.h"
#include "DataSource.h"
#include "DataSourceDelegate.h"
#include "RecordReading.h"
#include "ServiceAnswer.h"
#include "ServiceClient.h"

#include <algorithm>
#include <optional>
#include <type_traits>
#include <iterator>

using platform::Json;
using platform::jsonMember;
using platform::jsonText;
using platform::jsonTextOr;
using Kind = DataSourceRequest::Kind;
using Screen = DataSourceDelegate;
using Tag = DataSourceRequestTag;

// Login and Signup answers have fixed names whatever entry the tag points at. Reply and Ignore
// fall through to the entry's own tag, and yield an empty view when the tag has no entry;
// requestFinished then logs the answer as "Answer: " with no name. For example, a Reply tag
// pointing at the ViewTheme entry is named "ViewTheme".
std::string_view DataSourceRequestTag::name() const
{
    // Every Route value is listed and there is no default, so a new Route has to be given a case
    // here.
    switch (route) {
    case Route::Login:
        return "Login";
    case Route::Signup:
        return "Signup";
    case Route::Ignore:
    case Route::Reply:
        break;
    }
    // The view points into the constant table or the unlisted entry, both of which live for the
    // whole run, so callers may keep it.
    return request ? request->tag : std::string_view();
}

namespace {

// --- Reading answers into what the screens show (RecordReading.h) ---

using namespace answers;

// A member passed on as it is; null when absent.
Json memberOrNull(Json const& answer, std::string_view key)
{
    // The member is returned as a Json value, and a missing member gives a default-built Json
    // rather than an error.
    auto const* member = jsonMember(answer, key);
    return member ? *member : Json();
}

// Both readers wrap the whole member without reading into it. Their entries name that member as
// `requiredMember` ("data" for ThemeJSON, "result" for BuilderSchemes), so the router turns an
// answer without it into a failure before the reader runs.
PublishedTheme publishedTheme(Json const& answer) { return PublishedTheme { memberOrNull(answer, "data") }; }
BuilderSchemes builderSchemes(Json const& answer) { return BuilderSchemes { memberOrNull(answer, "result") }; }

// A success that reads its answer with `read` and hands the sender what it
// read with `callback`. A reader that can find nothing of use answers an
// optional: nothing is the request's failure.
template <typename Read>
struct IsOptional : std::false_type {
};
// This specialization is how deliver tells, at compile time, whether a reader can report that it
// found nothing.
template <typename Read>
struct IsOptional<std::optional<Read>> : std::true_type {
};

// `read` is a reader function and `callback` a pointer to a member of the screen. Each table entry
// stamps out its own instance, and that instance fits the plain Success function pointer. All
// deliver entries keep `answersSender` true, so the router never calls one without a screen. It
// returns false only when an optional reader comes back empty, and the router then passes that to
// `failure` with the unreadable-answer text and shows no alert.
template <auto read, auto callback>
bool deliver(DataSource&, Screen* s, ServiceAnswer const& answer, Tag const&)
{
    auto records = read(answer.json);
    // A reader that returns a plain value compiles without this check and always counts as
    // delivered.
    if constexpr (IsOptional<decltype(records)>::value) {
        if (!records)
            return false;
        (s->*callback)(*records);
    } else {
        (s->*callback)(records);
    }
    return true;
}

// Comments on a theme and on a profile are answered alike. The editor waits
// under its "Posting..." overlay for one of the two.
bool postedComment(DataSource&, Screen* s, ServiceAnswer const& answer, Tag const&)
{
    // Both comment entries require "success", so the router has already refused an answer without
    // it before this runs.
    s->didPostComment(jsonTextOr(answer.json, "success"));
    return true;
}
// The editor learns only that the post failed; the tag and the message are ignored.
void failedComment(Screen& s, Tag const&, std::string const&) { s.didFailPostingComment(); }
// A list or a page would otherwise wait under its "Loading..." for good, with
// nothing to tap or pull to ask again.
void failedThemeList(Screen& s, Tag const&, std::string const&) { s.didFailGettingThemeList(); }
// Shared by theme comments and profile comments, so both pages leave their loading state the same
// way.
void failedComments(Screen& s, Tag const&, std::string const&) { s.didFailGettingComments(); }
// BuilderIcons and BuilderPresets share this handler, their action "builder.presets" and their
// success, so the screen cannot tell which of the two failed.
void failedPresets(Screen& s, Tag const&, std::string const&) { s.didFailGettingBuilderPresets(); }

// The new name is taken only when "success" reads exactly "1". Any other value still closes the
// editor's save, but the session keeps the old name.
bool editedProfile(DataSource& source, Screen* s, ServiceAnswer const& answer, Tag const& tag)
{
    if (jsonText(answer.json, "success") == "1")
        source.adoptUserName(tag.newUsername);
    // Called in both cases. EditProfile has no `failure`, so an error or a failed connection
    // reaches the editor only as the alert.
    s->didFinishSavingProfile();
    return true;
}

// The theme id comes from the tag rather than the answer, so the queue can match the path to the
// download it started.
bool downloadInfo(DataSource&, Screen* s, ServiceAnswer const& answer, Tag const& tag)
{
    s->didGetDownloadInfo(DownloadInfo { jsonTextOr(answer.json, "download"), memberOrNull(answer.json, "theme") }, tag.themeID);
    return true;
}

// Given only to BuilderSchemes. That entry shows no alert of its own, so this text reaches the
// builder only through its `failure`.
constexpr char const* kBuilderOfflineMessage = "You must be connected to the Internet to use the Theme Builder. Please connect and try again.";

// Designated initializers must follow the order of the struct's members. Each member left out
// keeps its default, so an entry that is silent on alerts shows them and signs out on code "102".
// An entry without `success` delivers nothing when it succeeds, and one without `failure` tells
// its sender nothing when it fails. Lambdas that capture nothing convert to the function pointers,
// which keeps the table constexpr.
constexpr DataSourceRequest kRequests[] = {
    { .kind = Kind::MyThemes, .tag = "MyThemes", .action = "my.themes", .success = deliver<themeLists, &Screen::didGetMyThemes>, .failure = failedThemeList, .repointsDelegate = true, .failsWhenSessionEnds = true },
    { .kind = Kind::MyThemesDelete, .tag = "MyThemesDelete", .action = "my.themes.delete" },
    { .kind = Kind::BrowseThemesFeatured, .tag = "BrowseThemesFeatured", .action = "charts.featured", .success = deliver<featuredThemes, &Screen::didGetBrowseFeatured>, .failure = [](Screen& s, Tag const&, std::string const&) { s.didFailGettingBrowseFeatured(); }, .repointsDelegate = true, .failsWhenSessionEnds = true, .requiredMember = "result" },
    { .kind = Kind::BrowseThemesPopular, .tag = "BrowseThemesPopular", .action = "charts.popular", .success = deliver<themePage, &Screen::didGetBrowsePopular>, .failure = [](Screen& s, Tag const&, std::string const&) { s.didFailGettingBrowsePopular(); }, .repointsDelegate = true, .failsWhenSessionEnds = true, .requiredMember = "result" },
    { .kind = Kind::BrowseThemesCategory, .tag = "BrowseThemesCategory", .action = "charts.category", .success = deliver<themePage, &Screen::didGetBrowseCategory>, .failure = failedThemeList, .repointsDelegate = true, .failsWhenSessionEnds = true, .requiredMember = "result" },
    { .kind = Kind::BrowseThemesSearch, .tag = "BrowseThemesSearch", .action = "charts.search", .success = deliver<themePage, &Screen::didGetBrowseSearch>, .failure = failedThemeList, .repointsDelegate = true, .failsWhenSessionEnds = true, .requiredMember = "result" },
    { .kind = Kind::BrowseCategoryList, .tag = "BrowseCategoryList", .action = "charts.categories", .success = deliver<categories, &Screen::didGetBrowseCategories>, .failure = [](Screen& s, Tag const&, std::string const&) { s.didFailGettingBrowseCategories(); }, .repointsDelegate = true, .failsWhenSessionEnds = true, .requiredMember = "result" },
    { .kind = Kind::FollowerList, .tag = "FollowerList", .action = "user.followers", .success = deliver<listPage<User>, &Screen::didGetFollowers>, .failure = [](Screen& s, Tag const&, std::string const&) { s.didFailGettingFollowers(); }, .repointsDelegate = true, .failsWhenSessionEnds = true, .requiredMember = "result" },
    { .kind = Kind::UserThemes, .tag = "UserThemes", .action = "user.themes", .success = deliver<themeLists, &Screen::didGetUserThemes>, .failure = failedThemeList, .repointsDelegate = true, .failsWhenSessionEnds = true },
    { .kind = Kind::ViewTheme, .tag = "ViewTheme", .action = "user.theme", .success = deliver<themeInfo, &Screen::didGetThemeInfo>, .failure = [](Screen& s, Tag const&, std::string const&) { s.didFailGettingThemeInfo(); }, .refusal = [](Screen& s, Tag const&, std::string const& message) { s.didGetThemeInfoRefusal(message); }, .repointsDelegate = true, .failsWhenSessionEnds = true, .requiredMember = "theme" },
    { .kind = Kind::ViewProfile, .tag = "ViewProfile", .action = "my.profile", .otherAction = "user.profile", .success = deliver<records::from<User>, &Screen::didGetProfileInfo>, .failure = [](Screen& s, Tag const&, std::string const&) { s.didFailGettingProfileInfo(); }, .repointsDelegate = true, .failsWhenSessionEnds = true },
    { .kind = Kind::ViewThemeComments, .tag = "ViewThemeComments", .action = "user.theme.comments", .success = deliver<comments, &Screen::didGetThemeComments>, .failure = failedComments, .repointsDelegate = true, .failsWhenSessionEnds = true, .requiredMember = "result" },
    { .kind = Kind::ViewProfileComments, .tag = "ViewProfileComments", .action = "user.profile.comments", .success = deliver<comments, &Screen::didGetProfileComments>, .failure = failedComments, .repointsDelegate = true, .failsWhenSessionEnds = true, .requiredMember = "result" },
    { .kind = Kind::ThemeJSON, .tag = "ThemeJSON", .action = "user.theme.json", .success = deliver<publishedTheme, &Screen::didGetThemeJSON>, .failure = [](Screen& s, Tag const&, std::string const& message) { s.didFailGettingThemeJSON(message); }, .repointsDelegate = true, .failsWhenSessionEnds = true, .alertsOnError = false, .alertsOnFailure = false, .requiredMember = "data" },
    // An answer that confirms nothing leaves the like unknown: the page puts
    // its button back as it was.
    { .kind = Kind::SetLiked, .tag = "SetLiked", .action = "user.theme.like", .success = [](DataSource&, Screen* s, ServiceAnswer const&, Tag const&) { s->didFinishSettingLike(); return true; }, .failure = [](Screen& s, Tag const&, std::string const&) { s.didFailSettingLike(); }, .repointsDelegate = true, .failsWhenSessionEnds = true, .requiredMember = "success" },
    { .kind = Kind::SetLikedRow, .tag = "SetLikedRow", .action = "user.theme.like", .failure = [](Screen& s, Tag const& tag, std::string const&) { s.didFailSettingLike(tag.row, tag.section); }, .requiredMember = "success" },
    { .kind = Kind::PostThemeComment, .tag = "PostThemeComment", .action = "user.theme.comments.post", .success = postedComment, .failure = failedComment, .repointsDelegate = true, .failsWhenSessionEnds = true, .requiredMember = "success" },
    { .kind = Kind::PostProfileComment, .tag = "PostProfileComment", .action = "user.profile.comments.post", .success = postedComment, .failure = failedComment, .repointsDelegate = true, .failsWhenSessionEnds = true, .requiredMember = "success" },
    { .kind = Kind::SetFollowStatus, .tag = "SetFollowStatus", .action = "user.profile.follow", .otherAction = "user.profile.unfollow", .success = [](DataSource&, Screen* s, ServiceAnswer const&, Tag const&) { s->didFinishSettingFollow(); return true; }, .failure = [](Screen& s, Tag const&, std::string const&) { s.didFailSettingFollow(); }, .repointsDelegate = true, .requiredMember = "success" },
    { .kind = Kind::EditProfile, .tag = "EditProfile", .action = "my.profile.edit", .success = editedProfile, .repointsDelegate = true },
    // The transfer queue waits for this answer; it must hear that the request
    // ended, even when the session did. Its own error alert carries the
    // service's reason, so the reason has no alert of its own.
    { .kind = Kind::DownloadTheme, .tag = "DownloadTheme", .action = "user.theme.download", .success = downloadInfo, .failure = [](Screen& s, Tag const& tag, std::string const& reason) { s.didFailGettingDownloadInfo(tag.themeID, reason); }, .sessionEnd = [](Screen& s, Tag const& tag, std::string const&) { s.didLoseSessionGettingDownloadInfo(tag.themeID); }, .alertsOnError = false, .alertsOnFailure = false, .offlineMessage = "Could not fetch download path. Please be sure you're connected to the Internet, or try again later.", .requiredMember = "download" },
    { .kind = Kind::BuilderSchemes, .tag = "BuilderSchemes", .action = "builder.schemes", .success = deliver<builderSchemes, &Screen::didGetBuilderSchemes>, .failure = [](Screen& s, Tag const&, std::string const& message) { s.didFailGettingBuilderSchemes(message); }, .signsOutWhenSessionEnds = false, .alertsOnError = false, .alertsOnFailure = false, .offlineMessage = kBuilderOfflineMessage, .requiredMember = "result" },
    { .kind = Kind::BuilderIcons, .tag = "BuilderIcons", .action = "builder.presets", .success = deliver<listPage<BuilderPicture>, &Screen::didGetBuilderPresets>, .failure = failedPresets, .signsOutWhenSessionEnds = false },
    { .kind = Kind::BuilderPresets, .tag = "BuilderPresets", .action = "builder.presets", .success = deliver<listPage<BuilderPicture>, &Screen::didGetBuilderPresets>, .failure = failedPresets, .signsOutWhenSessionEnds = false },
    { .kind = Kind::BuilderUploads, .tag = "BuilderUploads", .action = "builder.uploads", .success = deliver<listPage<BuilderPicture>, &Screen::didGetBuilderUploads>, .failure = [](Screen& s, Tag const&, std::string const&) { s.didFailGettingBuilderUploads(); }, .signsOutWhenSessionEnds = false },
    { .kind = Kind::BuilderImageUpload, .tag = "BuilderImageUpload", .action = "builder.upload", .success = [](DataSource&, Screen* s, ServiceAnswer const& answer, Tag const&) { s->didUploadBuilderImage(jsonTextOr(answer.json, "image")); return true; }, .failure = [](Screen& s, Tag const&, std::string const&) { s.didFailUploadingBuilderImage(); }, .signsOutWhenSessionEnds = false, .requiredMember = "image" },
    { .kind = Kind::BuilderDeleteUpload, .tag = "BuilderDeleteUpload", .action = "builder.uploads.remove", .success = [](DataSource&, Screen* s, ServiceAnswer const&, Tag const& tag) { s->didDeleteBuilderImage(tag.item, tag.removedImage.value_or("")); return true; }, .signsOutWhenSessionEnds = false },
    // A save the service did not confirm with the theme's id stored nothing:
    // the builder stays open with the user's work.
    { .kind = Kind::BuilderSave, .tag = "BuilderSave", .action = "builder.save", .success = [](DataSource&, Screen* s, ServiceAnswer const& answer, Tag const&) { s->didSaveThemeWithID(jsonTextOr(answer.json, "success")); return true; }, .failure = [](Screen& s, Tag const&, std::string const&) { s.didFailSavingTheme(); }, .signsOutWhenSessionEnds = false, .requiredMember = "success" },
    { .kind = Kind::BuilderAppSync, .tag = "BuilderAppSync", .action = "builder.appsync", .success = [](DataSource&, Screen*, ServiceAnswer const&, Tag const&) { ServiceClient::showAlert("Success", "Your app data has been saved."); return true; }, .signsOutWhenSessionEnds = false, .answersSender = false, .requiredMember = "success" },
};

// The table is indexed by kind.
constexpr bool inKindOrder()
{
    // Each position must hold the kind whose numeric value equals it. For example, index 2 must be
    // BrowseThemesFeatured, whose value is 2.
    for (std::size_t i = 0; i < std::size(kRequests); ++i) {
        if (std::size_t(kRequests[i].kind) != i)
            return false;
    }
    return true;
}
// Checked while compiling: reordering Kind without reordering the table, or the other way round,
// stops the build.
static_assert(inKindOrder());

}

// The index is the kind's value. Every Kind has an entry, 29 in all, so the lookup takes constant
// time and stays in range.
DataSourceRequest const& DataSourceRequest::of(Kind kind)
{
    return kRequests[std::size_t(kind)];
}

std::span<DataSourceRequest const> DataSourceRequest::all()
{
    // A view of the whole table, in kind order, with no copy.
    return kRequests;
}

DataSourceRequest const& DataSourceRequest::unlisted()
{
    // No success, failure or refusal, with every flag at its default. Its errors and failed
    // connections are therefore shown in an alert, and code "102" signs out later. Its kind reads
    // MyThemes, so only its empty tag tells it apart from the real MyThemes entry.
    static DataSourceRequest const entry { .kind = Kind::MyThemes, .tag = {}, .action = {} };
    return entry;
}

DataSourceRequest const& DataSourceRequest::named(std::string_view tag)
{
    // A linear search through the table, comparing each entry's tag; the tags are all distinct, so
    // at most one entry matches. An empty or unknown tag falls to unlisted().
    auto found = std::ranges::find(kRequests, tag, &DataSourceRequest::tag);
    return found == std::end(kRequests) ? unlisted() : *found;
}

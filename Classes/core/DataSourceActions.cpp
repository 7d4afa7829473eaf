// The action methods of DataSource: one per request a screen can make.
#include "DataSource.h"
#include "PendingBuilderSave.h"
#include "ServiceDocuments.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Settings.h"
#include "platform/graphics/Image.h"
#include "platform/net/HttpRequest.h"

using platform::HttpRequest;
using platform::Json;
using Kind = DataSourceRequest::Kind;
using Tag = DataSourceRequestTag;

namespace {

// Builder image kinds as the service names them.
std::string imageKind(int type)
{
    // Type 0 maps to "icons", 1 and 2 both map to "wallpapers", and any other value, negative ones
    // included, falls to "docks"; so imageKind(2) gives "wallpapers" and imageKind(7) gives
    // "docks".
    switch (type) {
    case 0:
        return "icons";
    case 1:
    case 2:
        return "wallpapers";
    default:
        return "docks";
    }
}

}

// Every action here goes through this gate: true only while the session holds a token, otherwise
// it starts a sign-in from the sender and returns false, so the caller stops before building a
// request.
bool DataSource::requireSignIn(Sender const& sender)
{
    if (m_session.token())
        return true;
    // The call is not made again after the sign-in: the screen hears of it
    // through didGetLoginResponse and asks again by itself.
    loginFromSender(sender);
    return false;
}

// Uses the default action name from the request table entry for this kind; the other overload
// takes an explicit name for kinds with two actions.
bool DataSource::sendAction(Kind kind, Sender const& sender, Pairs fields, Tag tag)
{
    return sendAction(kind, DataSourceRequest::of(kind).action, sender, std::move(fields), std::move(tag));
}

bool DataSource::sendAction(Kind kind, std::string_view action, Sender const& sender, Pairs fields, Tag tag)
{
    // When not signed in, nothing is sent and false goes back to the screen.
    if (!requireSignIn(sender))
        return false;
    // The action name is put first in the field list, ahead of the caller's fields; the list is a
    // by-value copy, so the caller's own is untouched.
    fields.insert(fields.begin(), { "action", std::string(action) });
    // The tag carries the table entry and the sender so the answer can be routed back to the
    // screen that asked.
    tag.request = &DataSourceRequest::of(kind);
    tag.sender = sender;
    // A non-empty savedText picks the check-before-resend path used by comment posts and new-theme
    // saves; everything else is sent plainly.
    if (!tag.savedText.empty())
        sendSaveIfNew(fields, std::move(tag));
    else
        sendRequest(fields, std::move(tag));
    // True only means the request was handed on, not that the service accepted it.
    return true;
}

bool DataSource::getBrowseCategories(Sender const& sender)
{
    return sendAction(Kind::BrowseCategoryList, sender, {});
}

bool DataSource::getBrowseFeatured(Sender const& sender, std::string const& page, std::string const& max)
{
    return sendAction(Kind::BrowseThemesFeatured, sender, { { "start", page }, { "max", max } });
}

bool DataSource::getBrowsePopular(Sender const& sender, std::string const& page, std::string const& max)
{
    return sendAction(Kind::BrowseThemesPopular, sender, { { "start", page }, { "max", max } });
}

bool DataSource::getBrowseCategory(Sender const& sender, std::string const& categoryID, std::string const& page, std::string const& max)
{
    return sendAction(Kind::BrowseThemesCategory, sender,
        { { "category", categoryID }, { "start", page }, { "max", max } });
}

bool DataSource::getBrowseSearch(Sender const& sender, std::string const& searchText, std::string const& page, std::string const& max)
{
    return sendAction(Kind::BrowseThemesSearch, sender,
        { { "search", searchText }, { "start", page }, { "max", max } });
}

bool DataSource::getMyThemes(Sender const& sender, std::string const& page, std::string const& max, int typeOfThemes)
{
    // 0 asks for "both", 1 for "created", and any other value, such as 2 or -1, for "liked".
    std::string const list = typeOfThemes == 0 ? "both" : typeOfThemes == 1 ? "created"
                                                                            : "liked";
    return sendAction(Kind::MyThemes, sender, { { "list", list }, { "start", page }, { "max", max } });
}

bool DataSource::deleteTheme(std::string const& themeID, Sender const& sender)
{
    return sendAction(Kind::MyThemesDelete, sender, { { "theme", themeID } });
}

bool DataSource::getThemesOfUser(std::string const& userID, std::string const& type, std::string const& page, std::string const& max, Sender const& sender)
{
    return sendAction(Kind::UserThemes, sender,
        { { "user", userID }, { "list", type }, { "start", page }, { "max", max } });
}

bool DataSource::getThemeInfo(Sender const& sender, std::string const& themeID)
{
    return sendAction(Kind::ViewTheme, sender, { { "theme", themeID } });
}

bool DataSource::setLiked(bool liked, std::string const& themeID, Sender const& sender)
{
    // Unliking is sent as "2", not "0"; the same 1/2 encoding is used for privateAccount below.
    return sendAction(Kind::SetLiked, sender, { { "theme", themeID }, { "likes", liked ? "1" : "2" } });
}

bool DataSource::setLiked(bool liked, std::string const& themeID, Sender const& sender, int row, int section)
{
    // Same request as the plain setLiked, but under its own kind with the row and section in the
    // tag, so the answer can name the table cell it belongs to.
    return sendAction(Kind::SetLikedRow, sender, { { "theme", themeID }, { "likes", liked ? "1" : "2" } }, { .row = row, .section = section });
}

bool DataSource::getThemeJSON(Sender const& sender, std::string const& themeID)
{
    return sendAction(Kind::ThemeJSON, sender, { { "theme", themeID } });
}

bool DataSource::getThemeComments(Sender const& sender, std::string const& themeID, std::string const& page, std::string const& max)
{
    return sendAction(Kind::ViewThemeComments, sender,
        { { "theme", themeID }, { "start", page }, { "max", max } });
}

bool DataSource::postThemeComment(std::string const& comment, std::string const& themeID, Sender const& sender)
{
    // The comment text and the theme it is on go into the tag, which sends this through
    // sendSaveIfNew rather than sendRequest.
    return sendAction(Kind::PostThemeComment, sender, { { "theme", themeID }, { "comment", comment } }, { .savedText = comment, .savedOn = themeID });
}

bool DataSource::getMyProfile(Sender const& sender)
{
    return sendAction(Kind::ViewProfile, sender, {});
}

bool DataSource::getUserProfile(Sender const& sender, std::string const& userID)
{
    // Another user's profile shares the ViewProfile kind but uses its otherAction name.
    return sendAction(Kind::ViewProfile, DataSourceRequest::of(Kind::ViewProfile).otherAction, sender, { { "user", userID } });
}

bool DataSource::getFollowersOfUser(std::string const& userID, std::string const& type, std::string const& page, std::string const& max, Sender const& sender)
{
    // Only the string "1" means followers; any other type, "0" or empty included, asks for
    // following.
    return sendAction(Kind::FollowerList, sender,
        { { "user", userID }, { "list", type == "1" ? "followers" : "following" }, { "start", page }, { "max", max } });
}

bool DataSource::getProfileComments(Sender const& sender, std::string const& userID, std::string const& page, std::string const& max)
{
    return sendAction(Kind::ViewProfileComments, sender,
        { { "user", userID }, { "start", page }, { "max", max } });
}

bool DataSource::postProfileComment(std::string const& comment, std::string const& userID, Sender const& sender)
{
    return sendAction(Kind::PostProfileComment, sender, { { "user", userID }, { "comment", comment } }, { .savedText = comment, .savedOn = userID });
}

bool DataSource::setFollowing(bool follow, std::string const& userID, Sender const& sender)
{
    auto const& entry = DataSourceRequest::of(Kind::SetFollowStatus);
    // Following uses the entry's action and unfollowing its otherAction, both under one kind.
    return sendAction(Kind::SetFollowStatus, follow ? entry.action : entry.otherAction, sender, { { "user", userID } });
}

bool DataSource::updateProfile(Sender const& sender, std::string const& username, std::string const& fullname, std::string const& aboutMe,
    std::string const& location, std::string const& website, bool privateAccount)
{
    return sendAction(Kind::EditProfile, sender,
        { { "username", username }, { "fullname", fullname }, { "aboutme", aboutMe },
            { "location", location }, { "website", website }, { "privateAccount", privateAccount ? "1" : "2" } },
        { .newUsername = username });
}

std::shared_ptr<HttpRequest> DataSource::updateProfileIcon(Sender const& sender, platform::Image const& icon,
    std::weak_ptr<UploadRequestDelegate> delegate, std::weak_ptr<platform::HttpProgressReceiver> progressDelegate)
{
    // Returns null rather than false when a sign-in was started, so callers must check the
    // pointer.
    if (!requireSignIn(sender))
        return nullptr;
    // The avatar goes with the profile's own action; its answer goes to the
    // editor's delegate rather than through the router.
    std::string const action(DataSourceRequest::of(Kind::EditProfile).action);
    // Only the action field goes with the PNG; unlike the other actions, the upload is not routed
    // by kind.
    auto request = m_client.upload({ { "action", action } }, UploadPicture::png(icon));
    request->setUploadProgressReceiver(std::move(progressDelegate));
    // The delegate is held weakly: if the editor is gone when the upload ends, the result is
    // dropped.
    request->onFinished = [delegate](std::shared_ptr<HttpRequest> const& finished) {
        if (auto receiver = delegate.lock())
            receiver->uploadRequestFinished(finished);
    };
    request->onFailed = [delegate](std::shared_ptr<HttpRequest> const& failed) {
        if (auto receiver = delegate.lock())
            receiver->uploadRequestFailed(failed);
    };
    start(request);
    // The request is handed back so the caller holds it while it runs.
    return request;
}

bool DataSource::downloadTheme(std::string const& themeID, Sender const& sender)
{
    return sendAction(Kind::DownloadTheme, sender, { { "theme", themeID } }, { .themeID = themeID });
}

bool DataSource::getBuilderSchemesList(Sender const& sender)
{
    return sendAction(Kind::BuilderSchemes, sender, {});
}

bool DataSource::getBuilderIconsForAppIdentifier(std::string const& appID, std::string const& page, std::string const& max, Sender const& sender)
{
    // Both icon lookups share the BuilderIcons kind and differ only in keying by appID or
    // bundleID.
    return sendAction(Kind::BuilderIcons, sender,
        { { "type", "icons" }, { "appID", appID }, { "start", page }, { "max", max } });
}

bool DataSource::getBuilderIconsForBundleIdentifier(std::string const& bundleID, std::string const& page, std::string const& max, Sender const& sender)
{
    return sendAction(Kind::BuilderIcons, sender,
        { { "type", "icons" }, { "bundleID", bundleID }, { "start", page }, { "max", max } });
}

bool DataSource::getBuilderPresets(std::string const& type, std::string const& page, std::string const& max, Sender const& sender)
{
    return sendAction(Kind::BuilderPresets, sender, { { "type", type }, { "start", page }, { "max", max } });
}

bool DataSource::getBuilderUploads(std::string const& type, std::string const& page, std::string const& max, Sender const& sender)
{
    return sendAction(Kind::BuilderUploads, sender, { { "type", type }, { "start", page }, { "max", max } });
}

bool DataSource::uploadBuilderImage(platform::Image const& image, int type, Sender const& sender, platform::ImageFormat format)
{
    if (!requireSignIn(sender))
        return false;
    // True for types 1 and 2, the ones imageKind calls wallpapers.
    bool const wallpaper = imageKind(type) == "wallpapers";
    auto const& entry = DataSourceRequest::of(Kind::BuilderImageUpload);
    auto const& screen = platform::Settings::shared();
    // Width comes from a fixed point width and height from the settings, each multiplied by the
    // pixel scale; at scale 3 a point height of 800 gives 2400 pixels.
    platform::Size const screenPixels { platform::Settings::kScreenPointWidth * screen.screenPixelScale(), screen.screenPointHeight() * screen.screenPixelScale() };
    auto picture = UploadPicture::fitting(image, format, wallpaper, screenPixels);
    // The upload is built from the picture before its bytes are moved into the tag below;
    // reversing these steps would send empty content.
    auto request = m_client.upload({ { "action", std::string(entry.action) }, { "type", imageKind(type) } }, picture);
    // The sender gets progress only if it is an HttpProgressReceiver; otherwise the cast yields
    // null and no progress is reported.
    request->setUploadProgressReceiver(std::dynamic_pointer_cast<platform::HttpProgressReceiver>(sender));
    // The picture is what tells, when the answer is lost, whether the
    // service kept it.
    Tag tag { .request = &entry, .sender = sender, .savedOn = imageKind(type), .savedContent = std::move(picture.bytes) };
    // The upload only starts once sendContentSave calls back; holding the DataSource weakly means
    // it is never started if the DataSource has gone.
    sendContentSave(std::move(tag), [weakSelf = weak_from_this(), request](Tag sent) {
        if (auto self = weakSelf.lock())
            self->routeAndStart(request, std::move(sent));
    });
    // True is returned before the upload has started.
    return true;
}

bool DataSource::deleteBuilderImage(std::string const& imageURL, int type, int itemIndex, Sender const& sender)
{
    // The item index and removed URL go in the tag so the answer can drop the right entry from the
    // screen.
    return sendAction(Kind::BuilderDeleteUpload, sender, { { "type", imageKind(type) }, { "image", imageURL } },
        { .item = itemIndex, .removedImage = imageURL });
}

bool DataSource::saveThemeWithData(ThemeEdits const& theme, Sender const& sender)
{
    auto const& themeEdits = theme.document;
    // A new theme is known by its title in the creator's list; an edit of
    // one lands the same however often it is sent.
    Tag tag;
    // The whole document is serialized once and used both as the request field and as the saved
    // content.
    auto const themeData = platform::writeJson(themeEdits);
    auto const* meta = platform::jsonMember(themeEdits, "meta");
    // A meta object without an "editing" member marks a new theme; its title becomes savedText,
    // and an empty or missing title leaves savedText empty, which sends it the plain way.
    if (meta && meta->is_object() && !platform::jsonMember(*meta, "editing")) {
        tag.savedText = platform::jsonTextOr(*meta, "title");
        tag.savedContent = themeData;
    }
    // Written down as it is sent: an app ended before the answer finishes it
    // at the next start. A new theme is written down where it goes out, once
    // an earlier unsure save is settled.
    if (m_session.token() && tag.savedContent.empty())
        PendingBuilderSave::begin(userID(), themeData, sentAtNow());
    return sendAction(Kind::BuilderSave, sender, { { "theme_data", themeData } }, std::move(tag));
}

bool DataSource::syncAppData(ApplicationLibrary const& library)
{
    auto const& applications = library.applications;
    // Unlike the other actions, this does not start a sign-in; it just returns false.
    if (!m_session.token())
        return false;
    auto const& entry = DataSourceRequest::of(Kind::BuilderAppSync);
    // Built directly rather than through sendAction, so no sign-in prompt and no sender.
    auto request = createRequest({ { "action", std::string(entry.action) }, { "data", platform::writeJson(applications) } });
    // The service may think for a long time over a whole handset's list.
    request->setTimeout(HttpRequest::kNoTimeout);
    request->setDeadline(HttpRequest::kNoDeadline);
    // The tag holds only the table entry, so the answer is routed with no sender attached.
    routeAndStart(request, { .request = &entry });
    return true;
}

// The action methods of DataSource: one per request a screen can make.
#include "DataSource.h"

#include "platform/foundation/Json.h"
#include "platform/graphics/Image.h"
#include "platform/net/HttpRequest.h"

using platform::HttpContext;
using platform::HttpRequest;

namespace {

// Builder image kinds as the service names them.
std::string imageKind(int type)
{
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

bool DataSource::requireSignIn(Sender const& sender)
{
    if (m_successToken)
        return true;
    // The call is not made again after the sign-in: the screen hears of it
    // through didGetLoginResponse and asks again by itself.
    loginFromSender(sender);
    return false;
}

bool DataSource::sendAction(std::string const& tag, Sender const& sender, Pairs pairs, HttpContext context)
{
    if (!requireSignIn(sender))
        return false;
    context.setText("type", tag);
    context.setSender(std::static_pointer_cast<void>(sender));
    sendRequest(pairs, std::move(context));
    return true;
}

bool DataSource::getBrowseCategories(Sender const& sender)
{
    return sendAction("BrowseCategoryList", sender, { { "action", "charts.categories" } });
}

bool DataSource::getBrowseFeatured(Sender const& sender, std::string const& page, std::string const& max)
{
    return sendAction("BrowseThemesFeatured", sender, { { "action", "charts.featured" }, { "start", page }, { "max", max } });
}

bool DataSource::getBrowsePopular(Sender const& sender, std::string const& page, std::string const& max)
{
    return sendAction("BrowseThemesPopular", sender, { { "action", "charts.popular" }, { "start", page }, { "max", max } });
}

bool DataSource::getBrowseCategory(Sender const& sender, std::string const& categoryID, std::string const& page, std::string const& max)
{
    return sendAction("BrowseThemesCategory", sender,
        { { "action", "charts.category" }, { "category", categoryID }, { "start", page }, { "max", max } });
}

bool DataSource::getBrowseSearch(Sender const& sender, std::string const& searchText, std::string const& page, std::string const& max)
{
    return sendAction("BrowseThemesSearch", sender,
        { { "action", "charts.search" }, { "search", searchText }, { "start", page }, { "max", max } });
}

bool DataSource::getMyThemes(Sender const& sender, std::string const& page, std::string const& max, int typeOfThemes)
{
    std::string const list = typeOfThemes == 0 ? "both" : typeOfThemes == 1 ? "created" : "liked";
    return sendAction("MyThemes", sender, { { "action", "my.themes" }, { "list", list }, { "start", page }, { "max", max } });
}

bool DataSource::deleteTheme(std::string const& themeID, Sender const& sender)
{
    return sendAction("MyThemesDelete", sender, { { "action", "my.themes.delete" }, { "theme", themeID } });
}

bool DataSource::getThemesOfUser(std::string const& userID, std::string const& type, std::string const& page, std::string const& max, Sender const& sender)
{
    return sendAction("UserThemes", sender,
        { { "action", "user.themes" }, { "user", userID }, { "list", type }, { "start", page }, { "max", max } });
}

bool DataSource::getThemeInfo(Sender const& sender, std::string const& themeID)
{
    return sendAction("ViewTheme", sender, { { "action", "user.theme" }, { "theme", themeID } });
}

bool DataSource::setLiked(bool liked, std::string const& themeID, Sender const& sender)
{
    return sendAction("SetLiked", sender, { { "action", "user.theme.like" }, { "theme", themeID }, { "likes", liked ? "1" : "2" } });
}

bool DataSource::setLiked(bool liked, std::string const& themeID, Sender const& sender, int row, int section)
{
    HttpContext context;
    context.setValue("row", row);
    context.setValue("section", section);
    return sendAction("SetLikedRow", sender, { { "action", "user.theme.like" }, { "theme", themeID }, { "likes", liked ? "1" : "2" } },
        std::move(context));
}

bool DataSource::getThemeJSON(Sender const& sender, std::string const& themeID)
{
    return sendAction("ThemeJSON", sender, { { "action", "user.theme.json" }, { "theme", themeID } });
}

bool DataSource::getThemeComments(Sender const& sender, std::string const& themeID, std::string const& page, std::string const& max)
{
    return sendAction("ViewThemeComments", sender,
        { { "action", "user.theme.comments" }, { "theme", themeID }, { "start", page }, { "max", max } });
}

bool DataSource::postThemeComment(std::string const& comment, std::string const& themeID, Sender const& sender)
{
    return sendAction("PostThemeComment", sender, { { "action", "user.theme.comments.post" }, { "theme", themeID }, { "comment", comment } });
}

bool DataSource::getMyProfile(Sender const& sender)
{
    return sendAction("ViewProfile", sender, { { "action", "my.profile" } });
}

bool DataSource::getUserProfile(Sender const& sender, std::string const& userID)
{
    return sendAction("ViewProfile", sender, { { "action", "user.profile" }, { "user", userID } });
}

bool DataSource::getFollowersOfUser(std::string const& userID, std::string const& type, std::string const& page, std::string const& max, Sender const& sender)
{
    return sendAction("FollowerList", sender,
        { { "action", "user.followers" }, { "user", userID }, { "list", type == "1" ? "followers" : "following" }, { "start", page }, { "max", max } });
}

bool DataSource::getProfileComments(Sender const& sender, std::string const& userID, std::string const& page, std::string const& max)
{
    return sendAction("ViewProfileComments", sender,
        { { "action", "user.profile.comments" }, { "user", userID }, { "start", page }, { "max", max } });
}

bool DataSource::postProfileComment(std::string const& comment, std::string const& userID, Sender const& sender)
{
    return sendAction("PostProfileComment", sender, { { "action", "user.profile.comments.post" }, { "user", userID }, { "comment", comment } });
}

bool DataSource::setFollowing(bool follow, std::string const& userID, Sender const& sender)
{
    return sendAction("SetFollowStatus", sender, { { "action", follow ? "user.profile.follow" : "user.profile.unfollow" }, { "user", userID } });
}

bool DataSource::updateProfile(Sender const& sender, std::string const& username, std::string const& fullname, std::string const& aboutMe,
    std::string const& location, std::string const& website, bool privateAccount)
{
    HttpContext context;
    context.setText("newUsername", username);
    return sendAction("EditProfile", sender,
        { { "action", "my.profile.edit" }, { "username", username }, { "fullname", fullname }, { "aboutme", aboutMe },
            { "location", location }, { "website", website }, { "privateAccount", privateAccount ? "1" : "2" } },
        std::move(context));
}

std::shared_ptr<HttpRequest> DataSource::updateProfileIcon(Sender const& sender, platform::Image const& icon,
    std::weak_ptr<UploadRequestDelegate> delegate, std::weak_ptr<platform::HttpProgressReceiver> progressDelegate)
{
    if (!requireSignIn(sender))
        return nullptr;
    auto request = createUpload({ { "action", "my.profile.edit" } }, UploadPicture::png(icon));
    request->setUploadProgressReceiver(std::move(progressDelegate));
    request->onFinished = [delegate](std::shared_ptr<HttpRequest> const& finished) {
        if (auto receiver = delegate.lock())
            receiver->uploadRequestFinished(finished);
    };
    request->onFailed = [delegate](std::shared_ptr<HttpRequest> const& failed) {
        if (auto receiver = delegate.lock())
            receiver->uploadRequestFailed(failed);
    };
    start(request);
    return request;
}

bool DataSource::downloadTheme(std::string const& themeID, Sender const& sender)
{
    HttpContext context;
    context.setText("themeID", themeID);
    return sendAction("DownloadTheme", sender, { { "action", "user.theme.download" }, { "theme", themeID } }, std::move(context));
}

bool DataSource::getBuilderSchemesList(Sender const& sender)
{
    return sendAction("BuilderSchemes", sender, { { "action", "builder.schemes" } });
}

bool DataSource::getBuilderIconsForAppIdentifier(std::string const& appID, std::string const& page, std::string const& max, Sender const& sender)
{
    return sendAction("BuilderIcons", sender,
        { { "action", "builder.presets" }, { "type", "icons" }, { "appID", appID }, { "start", page }, { "max", max } });
}

bool DataSource::getBuilderIconsForBundleIdentifier(std::string const& bundleID, std::string const& page, std::string const& max, Sender const& sender)
{
    return sendAction("BuilderIcons", sender,
        { { "action", "builder.presets" }, { "type", "icons" }, { "bundleID", bundleID }, { "start", page }, { "max", max } });
}

bool DataSource::getBuilderPresets(std::string const& type, std::string const& page, std::string const& max, Sender const& sender)
{
    return sendAction("BuilderPresets", sender, { { "action", "builder.presets" }, { "type", type }, { "start", page }, { "max", max } });
}

bool DataSource::getBuilderUploads(std::string const& type, std::string const& page, std::string const& max, Sender const& sender)
{
    return sendAction("BuilderUploads", sender, { { "action", "builder.uploads" }, { "type", type }, { "start", page }, { "max", max } });
}

bool DataSource::uploadBuilderImage(platform::Image const& image, int type, Sender const& sender, platform::ImageFormat format)
{
    if (!requireSignIn(sender))
        return false;
    bool const wallpaper = imageKind(type) == "wallpapers";
    auto request = createUpload({ { "action", "builder.upload" }, { "type", imageKind(type) } }, UploadPicture::fitting(image, format, wallpaper));
    request->context().setText("type", "BuilderImageUpload");
    request->context().setSender(std::static_pointer_cast<void>(sender));
    request->setUploadProgressReceiver(std::dynamic_pointer_cast<platform::HttpProgressReceiver>(sender));
    routeAndStart(request);
    return true;
}

bool DataSource::deleteBuilderImage(std::string const& imageURL, int type, int itemIndex, Sender const& sender)
{
    HttpContext context;
    context.setValue("item", itemIndex);
    return sendAction("BuilderDeleteUpload", sender,
        { { "action", "builder.uploads.remove" }, { "type", imageKind(type) }, { "image", imageURL } }, std::move(context));
}

bool DataSource::saveThemeWithData(Json const& themeEdits, Sender const& sender)
{
    return sendAction("BuilderSave", sender, { { "action", "builder.save" }, { "theme_data", platform::writeJson(themeEdits) } });
}

bool DataSource::syncAppData(Json const& applications)
{
    if (!m_successToken)
        return false;
    auto request = createRequest({ { "action", "builder.appsync" }, { "data", platform::writeJson(applications) } });
    request->context().setText("type", "BuilderAppSync");
    // The service may think for a long time over a whole handset's list.
    request->setTimeout(HttpRequest::kNoTimeout);
    request->setDeadline(HttpRequest::kNoDeadline);
    routeAndStart(request);
    return true;
}

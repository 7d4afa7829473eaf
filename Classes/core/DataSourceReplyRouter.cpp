// The reply router of DataSource: every routed request ends here, and each
// outcome goes to the screen that asked.
#include "DataSource.h"

#include "SocketClient.h"

#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/AlertView.h"

#include <set>

using platform::HttpContext;
using platform::HttpRequest;
using platform::jsonMember;
using platform::jsonText;
using platform::jsonTextOr;

namespace {

using Json = platform::Json;

void showAlert(std::string title, std::string message)
{
    auto alert = std::make_shared<platform::AlertView>(std::move(title), std::move(message), std::weak_ptr<platform::AlertViewDelegate> {}, "OK");
    alert->show();
}

void showErrorAlert(std::string message)
{
    showAlert("Error", std::move(message));
}

bool startsWith(std::string const& text, std::string_view prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Successes of these tags make the sender the delegate, so that it hears of
// the next sign-in made on its behalf.
bool repointsDelegate(std::string const& tag)
{
    static std::set<std::string> const tags { "MyThemes", "BrowseThemesFeatured", "BrowseThemesPopular", "BrowseThemesCategory",
        "BrowseThemesSearch", "BrowseCategoryList", "ViewTheme", "ViewProfile", "ThemeJSON", "SetLiked", "PostThemeComment",
        "PostProfileComment", "ViewThemeComments", "ViewProfileComments", "SetFollowStatus", "FollowerList", "UserThemes", "EditProfile" };
    return tags.count(tag) != 0;
}

// A member passed on as it is; null when absent.
Json memberOrNull(Json const& answer, std::string_view key)
{
    auto const* member = jsonMember(answer, key);
    return member ? *member : Json();
}

int contextNumber(HttpContext const& context, std::string_view key)
{
    auto text = context.text(key);
    if (!text)
        return 0;
    try {
        return std::stoi(*text);
    } catch (...) {
        return 0;
    }
}

DataSource::Sender senderOf(HttpContext const& context)
{
    return std::static_pointer_cast<DataSourceDelegate>(context.sender());
}

// The failure callback of a request, to its sender; the two texts are what
// the theme's edits and the builder's schemes are told.
void tellFailure(std::string const& tag, HttpContext const& context, DataSourceDelegate* sender, std::string const& themeJSONMessage,
    std::string const& schemesMessage)
{
    if (!sender)
        return;
    if (tag == "ThemeJSON")
        sender->didFailGettingThemeJSON(themeJSONMessage);
    else if (tag == "SetLiked")
        sender->didFailSettingLike();
    else if (tag == "SetLikedRow")
        sender->didFailSettingLike(contextNumber(context, "row"), contextNumber(context, "section"));
    else if (tag == "PostThemeComment" || tag == "PostProfileComment")
        sender->didFailPostingComment();
    else if (tag == "SetFollowStatus")
        sender->didFailSettingFollow();
    else if (tag == "BuilderSchemes")
        sender->didFailGettingBuilderSchemes(schemesMessage);
    else if (tag == "BuilderImageUpload")
        sender->didFailUploadingBuilderImage();
    else if (tag == "DownloadTheme")
        sender->didFailGettingDownloadInfo(context.text("themeID").value_or(""));
    else if (tag == "BuilderSave")
        sender->didFailSavingTheme();
}

}

void DataSource::requestFinished(std::shared_ptr<HttpRequest> const& request)
{
    auto const& context = request->context();
    std::string const tag = context.text("type").value_or("");
    std::string const& body = request->response().body;

    // The sign-in answer carries the session token; it is never written out.
    if (tag != "Login")
        platform::logLine("Answer: " + body);
    if (context.text("ignoreResult") == "1")
        return;

    Json answer = platform::parseJsonObject(body).value_or(Json::object());
    auto sender = senderOf(context);

    if (tag == "Signup" || !jsonMember(answer, "error")) {
        routeSuccess(tag, answer, context, sender);
        return;
    }
    routeError(tag, answer, context, sender.get());
}

void DataSource::routeError(std::string const& tag, Json const& answer, HttpContext const& context, DataSourceDelegate* sender)
{
    std::string const message = jsonTextOr(answer, "error");
    bool const sessionEnded = jsonText(answer, "error_code") == "102";

    if (tag == "Login") {
        // A refused sign-in, whatever its code: the sign-in screen must learn
        // of it, or it would stay busy.
        showErrorAlert(message);
        if (auto receiver = delegate())
            receiver->didGetLoginResponse(false, message);
        if (context.text("tokenLogin") == "1")
            signOut();
        return;
    }
    if (sessionEnded && !startsWith(tag, "Builder")) {
        signOutLater();
        // The transfer queue waits for this answer; it must hear that the
        // request ended.
        if (tag == "DownloadTheme" && sender)
            sender->didFailGettingDownloadInfo(context.text("themeID").value_or(""));
        return;
    }

    if (tag != "BuilderSchemes" && tag != "ThemeJSON")
        showErrorAlert(message);
    tellFailure(tag, context, sender, message, message);
}

void DataSource::routeLoginAnswer(Json const& answer, HttpContext const& context)
{
    auto token = jsonText(answer, "success");
    if (!token || token->empty()) {
        // Neither a session nor a refusal: the screen must still be told.
        showErrorAlert(kUnreadableLoginAnswerMessage);
        if (auto receiver = delegate())
            receiver->didGetLoginResponse(false, std::string(kUnreadableLoginAnswerMessage));
        if (context.text("tokenLogin") == "1")
            signOut();
        return;
    }

    platform::DeviceLog::shared().registerSecret(*token);
    m_successToken = *token;
    m_userID = jsonTextOr(answer, "userID");
    m_userName = jsonTextOr(answer, "username");
    m_userIcon = jsonTextOr(answer, "usericon");
    m_syncApps = jsonText(answer, "syncapps") == "1";
    m_syncAppsAsked = jsonText(answer, "syncapps_asked") == "1";
    storeSession();

    if (auto receiver = delegate())
        receiver->didGetLoginResponse(true, std::nullopt);
    SocketClient::sharedInstance().connect();
    platform::NotificationCenter::shared().post("QVAccount_AvatarUpdated", m_userIcon);
}

void DataSource::routeSuccess(std::string const& tag, Json const& answer, HttpContext const& context, Sender const& sender)
{
    if (tag == "Login") {
        routeLoginAnswer(answer, context);
        return;
    }
    if (tag == "Signup") {
        auto receiver = delegate();
        if (!receiver)
            return;
        if (auto success = jsonMember(answer, "success"))
            receiver->didGetSignUpResponse(true, jsonText(*success));
        else
            receiver->didGetSignUpResponse(false, jsonText(answer, "error"));
        return;
    }
    if (tag == "BuilderAppSync") {
        showAlert("Success", "Your app data has been saved.");
        return;
    }

    bool const hasSuccess = jsonMember(answer, "success") != nullptr;
    bool const delivered = !(tag == "ThemeJSON" && !jsonMember(answer, "data"))
        && !((tag == "SetLiked" || tag == "PostThemeComment" || tag == "PostProfileComment" || tag == "SetFollowStatus") && !hasSuccess);
    if (repointsDelegate(tag))
        setDelegate(sender);
    if (!sender || !delivered)
        return;

    if (tag == "MyThemes")
        sender->didGetMyThemes(answer);
    else if (tag == "BrowseThemesFeatured")
        sender->didGetBrowseFeatured(answer);
    else if (tag == "BrowseThemesPopular")
        sender->didGetBrowsePopular(answer);
    else if (tag == "BrowseThemesCategory")
        sender->didGetBrowseCategory(answer);
    else if (tag == "BrowseThemesSearch")
        sender->didGetBrowseSearch(answer);
    else if (tag == "BrowseCategoryList")
        sender->didGetBrowseCategories(answer);
    else if (tag == "FollowerList")
        sender->didGetFollowers(answer);
    else if (tag == "UserThemes")
        sender->didGetUserThemes(answer);
    else if (tag == "ViewTheme")
        sender->didGetThemeInfo(answer);
    else if (tag == "ViewProfile")
        sender->didGetProfileInfo(answer);
    else if (tag == "ViewThemeComments")
        sender->didGetThemeComments(memberOrNull(answer, "result"));
    else if (tag == "ViewProfileComments")
        sender->didGetProfileComments(memberOrNull(answer, "result"));
    else if (tag == "ThemeJSON")
        sender->didGetThemeJSON(memberOrNull(answer, "data"));
    else if (tag == "SetLiked")
        sender->didFinishSettingLike();
    else if (tag == "PostThemeComment" || tag == "PostProfileComment")
        sender->didPostComment(jsonTextOr(answer, "success"));
    else if (tag == "SetFollowStatus")
        sender->didFinishSettingFollow();
    else if (tag == "EditProfile") {
        if (jsonText(answer, "success") == "1")
            adoptUserName(context.text("newUsername").value_or(""));
        sender->didFinishSavingProfile();
    } else if (tag == "DownloadTheme")
        sender->didGetDownloadInfo(answer, context.text("themeID").value_or(""));
    else if (tag == "BuilderSchemes")
        sender->didGetBuilderSchemes(memberOrNull(answer, "result"));
    else if (tag == "BuilderIcons" || tag == "BuilderPresets")
        sender->didGetBuilderPresets(answer);
    else if (tag == "BuilderUploads")
        sender->didGetBuilderUploads(answer);
    else if (tag == "BuilderImageUpload")
        sender->didUploadBuilderImage(jsonTextOr(answer, "image"));
    else if (tag == "BuilderDeleteUpload")
        sender->didDeleteBuilderImage(contextNumber(context, "item"));
    else if (tag == "BuilderSave")
        sender->didSaveThemeWithID(jsonTextOr(answer, "success"));
}

void DataSource::requestFailed(std::shared_ptr<HttpRequest> const& request)
{
    auto const& context = request->context();
    if (context.text("ignoreResult") == "1")
        return;
    std::string const tag = context.text("type").value_or("");
    if (tag != "Signup" && tag != "DownloadTheme" && tag != "BuilderSchemes" && tag != "ThemeJSON")
        showErrorAlert(kConnectionFailedMessage);

    if (tag == "Login") {
        if (auto receiver = delegate())
            receiver->didGetLoginResponse(false, std::string("Connection Failed"));
        if (context.text("tokenLogin") == "1")
            signOut();
        return;
    }
    if (tag == "Signup") {
        if (auto receiver = delegate())
            receiver->didGetSignUpResponse(false, std::string(kConnectionFailedMessage));
        return;
    }

    tellFailure(tag, context, senderOf(context).get(), kConnectionFailedMessage,
        "You must be connected to the Internet to use the Theme Builder. Please connect and try again.");
}

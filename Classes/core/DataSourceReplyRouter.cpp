// The reply router of DataSource: every routed request ends here, and each
// outcome goes to the screen that asked.
#include "DataSource.h"

#include "DataSourceReplyAction.h"
#include "PendingProfileSave.h"
#include "Prompts.h"
#include "SocketClient.h"

#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

#include <algorithm>
#include <optional>

using platform::HttpContext;
using platform::HttpRequest;
using platform::jsonMember;
using platform::jsonText;
using platform::jsonTextOr;

namespace {

using Json = platform::Json;

void showAlert(std::string const& title, std::string const& message)
{
    if (auto prompts = Prompts::current())
        prompts->showMessage(title, message);
}

void showErrorAlert(std::string const& message)
{
    showAlert("Error", message);
}

// A member passed on as it is; null when absent.
Json memberOrNull(Json const& answer, std::string_view key)
{
    auto const* member = jsonMember(answer, key);
    return member ? *member : Json();
}

bool hasMember(Json const& answer, std::string_view key)
{
    return jsonMember(answer, key) != nullptr;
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

std::string contextThemeID(HttpContext const& context)
{
    return context.text("themeID").value_or("");
}

DataSource::Sender senderOf(HttpContext const& context)
{
    return std::static_pointer_cast<DataSourceDelegate>(context.sender());
}

constexpr char const* kBuilderOfflineMessage = "You must be connected to the Internet to use the Theme Builder. Please connect and try again.";

}

std::span<DataSourceReplyAction const> DataSource::replyActions()
{
    using Screen = DataSourceDelegate;
    // Comments on a theme and on a profile are answered alike. The editor
    // waits under its "Posting..." overlay for one of the two.
    DataSourceReplyAction::Success const postedComment = [](DataSource&, Screen* s, Json const& answer, HttpContext const&) {
        s->didPostComment(jsonTextOr(answer, "success"));
    };
    DataSourceReplyAction::Failure const failedComment = [](Screen& s, HttpContext const&, std::string const&) { s.didFailPostingComment(); };
    // A list or a page would otherwise wait under its "Loading..." for good,
    // with nothing to tap or pull to ask again.
    DataSourceReplyAction::Failure const failedThemeList = [](Screen& s, HttpContext const&, std::string const&) { s.didFailGettingThemeList(); };
    DataSourceReplyAction::Failure const failedComments = [](Screen& s, HttpContext const&, std::string const&) { s.didFailGettingComments(); };
    DataSourceReplyAction::Failure const failedPresets = [](Screen& s, HttpContext const&, std::string const&) { s.didFailGettingBuilderPresets(); };
    static DataSourceReplyAction const actions[] = {
        { .tag = "MyThemes",
            .success = [](DataSource&, Screen* s, Json const& answer, HttpContext const&) { s->didGetMyThemes(answer); },
            .failure = failedThemeList,
            .repointsDelegate = true,
            .failsWhenSessionEnds = true },
        { .tag = "MyThemesDelete" },
        { .tag = "BrowseThemesFeatured",
            .success = [](DataSource&, Screen* s, Json const& answer, HttpContext const&) { s->didGetBrowseFeatured(answer); },
            .failure = [](Screen& s, HttpContext const&, std::string const&) { s.didFailGettingBrowseFeatured(); },
            .repointsDelegate = true,
            .failsWhenSessionEnds = true,
            .requiredMember = "result" },
        { .tag = "BrowseThemesPopular",
            .success = [](DataSource&, Screen* s, Json const& answer, HttpContext const&) { s->didGetBrowsePopular(answer); },
            .failure = [](Screen& s, HttpContext const&, std::string const&) { s.didFailGettingBrowsePopular(); },
            .repointsDelegate = true,
            .failsWhenSessionEnds = true,
            .requiredMember = "result" },
        { .tag = "BrowseThemesCategory",
            .success = [](DataSource&, Screen* s, Json const& answer, HttpContext const&) { s->didGetBrowseCategory(answer); },
            .failure = failedThemeList,
            .repointsDelegate = true,
            .failsWhenSessionEnds = true,
            .requiredMember = "result" },
        { .tag = "BrowseThemesSearch",
            .success = [](DataSource&, Screen* s, Json const& answer, HttpContext const&) { s->didGetBrowseSearch(answer); },
            .failure = failedThemeList,
            .repointsDelegate = true,
            .failsWhenSessionEnds = true,
            .requiredMember = "result" },
        { .tag = "BrowseCategoryList",
            .success = [](DataSource&, Screen* s, Json const& answer, HttpContext const&) { s->didGetBrowseCategories(answer); },
            .failure = [](Screen& s, HttpContext const&, std::string const&) { s.didFailGettingBrowseCategories(); },
            .repointsDelegate = true,
            .failsWhenSessionEnds = true,
            .requiredMember = "result" },
        { .tag = "FollowerList",
            .success = [](DataSource&, Screen* s, Json const& answer, HttpContext const&) { s->didGetFollowers(answer); },
            .failure = [](Screen& s, HttpContext const&, std::string const&) { s.didFailGettingFollowers(); },
            .repointsDelegate = true,
            .failsWhenSessionEnds = true,
            .requiredMember = "result" },
        { .tag = "UserThemes",
            .success = [](DataSource&, Screen* s, Json const& answer, HttpContext const&) { s->didGetUserThemes(answer); },
            .failure = failedThemeList,
            .repointsDelegate = true,
            .failsWhenSessionEnds = true },
        { .tag = "ViewTheme",
            .success = [](DataSource&, Screen* s, Json const& answer, HttpContext const&) { s->didGetThemeInfo(answer); },
            .failure = [](Screen& s, HttpContext const&, std::string const&) { s.didFailGettingThemeInfo(); },
            .repointsDelegate = true,
            .failsWhenSessionEnds = true,
            .requiredMember = "theme" },
        { .tag = "ViewProfile",
            .success = [](DataSource&, Screen* s, Json const& answer, HttpContext const&) { s->didGetProfileInfo(answer); },
            .failure = [](Screen& s, HttpContext const&, std::string const&) { s.didFailGettingProfileInfo(); },
            .repointsDelegate = true,
            .failsWhenSessionEnds = true },
        { .tag = "ViewThemeComments",
            .success = [](DataSource&, Screen* s, Json const& answer, HttpContext const&) { s->didGetThemeComments(memberOrNull(answer, "result")); },
            .failure = failedComments,
            .repointsDelegate = true,
            .failsWhenSessionEnds = true,
            .requiredMember = "result" },
        { .tag = "ViewProfileComments",
            .success = [](DataSource&, Screen* s, Json const& answer, HttpContext const&) { s->didGetProfileComments(memberOrNull(answer, "result")); },
            .failure = failedComments,
            .repointsDelegate = true,
            .failsWhenSessionEnds = true,
            .requiredMember = "result" },
        { .tag = "ThemeJSON",
            .success = [](DataSource&, Screen* s, Json const& answer, HttpContext const&) { s->didGetThemeJSON(memberOrNull(answer, "data")); },
            .failure = [](Screen& s, HttpContext const&, std::string const& message) { s.didFailGettingThemeJSON(message); },
            .repointsDelegate = true,
            .failsWhenSessionEnds = true,
            .alertsOnError = false,
            .alertsOnFailure = false,
            .requiredMember = "data" },
        // An answer that confirms nothing leaves the like unknown: the page
        // puts its button back as it was.
        { .tag = "SetLiked",
            .success = [](DataSource&, Screen* s, Json const&, HttpContext const&) { s->didFinishSettingLike(); },
            .failure = [](Screen& s, HttpContext const&, std::string const&) { s.didFailSettingLike(); },
            .repointsDelegate = true,
            .failsWhenSessionEnds = true,
            .requiredMember = "success" },
        { .tag = "SetLikedRow",
            .failure = [](Screen& s, HttpContext const& context, std::string const&) {
                s.didFailSettingLike(contextNumber(context, "row"), contextNumber(context, "section"));
            },
            .requiredMember = "success" },
        { .tag = "PostThemeComment", .success = postedComment, .failure = failedComment, .repointsDelegate = true, .failsWhenSessionEnds = true, .requiredMember = "success" },
        { .tag = "PostProfileComment", .success = postedComment, .failure = failedComment, .repointsDelegate = true, .failsWhenSessionEnds = true, .requiredMember = "success" },
        { .tag = "SetFollowStatus",
            .success = [](DataSource&, Screen* s, Json const&, HttpContext const&) { s->didFinishSettingFollow(); },
            .failure = [](Screen& s, HttpContext const&, std::string const&) { s.didFailSettingFollow(); },
            .repointsDelegate = true,
            .requiredMember = "success" },
        { .tag = "EditProfile",
            .success =
                [](DataSource& source, Screen* s, Json const& answer, HttpContext const& context) {
                    if (jsonText(answer, "success") == "1")
                        source.adoptUserName(context.text("newUsername").value_or(""));
                    s->didFinishSavingProfile();
                },
            .repointsDelegate = true },
        // The transfer queue waits for this answer; it must hear that the
        // request ended, even when the session did. Its own error alert
        // carries the service's reason, so the reason has no alert of its own.
        { .tag = "DownloadTheme",
            .success = [](DataSource&, Screen* s, Json const& answer, HttpContext const& context) { s->didGetDownloadInfo(answer, contextThemeID(context)); },
            .failure = [](Screen& s, HttpContext const& context, std::string const& reason) { s.didFailGettingDownloadInfo(contextThemeID(context), reason); },
            .failsWhenSessionEnds = true,
            .alertsOnError = false,
            .alertsOnFailure = false,
            .offlineMessage = "Could not fetch download path. Please be sure you're connected to the Internet, or try again later.",
            .requiredMember = "download" },
        { .tag = "BuilderSchemes",
            .success = [](DataSource&, Screen* s, Json const& answer, HttpContext const&) { s->didGetBuilderSchemes(memberOrNull(answer, "result")); },
            .failure = [](Screen& s, HttpContext const&, std::string const& message) { s.didFailGettingBuilderSchemes(message); },
            .signsOutWhenSessionEnds = false,
            .alertsOnError = false,
            .alertsOnFailure = false,
            .offlineMessage = kBuilderOfflineMessage,
            .requiredMember = "result" },
        { .tag = "BuilderIcons",
            .success = [](DataSource&, Screen* s, Json const& answer, HttpContext const&) { s->didGetBuilderPresets(answer); },
            .failure = failedPresets,
            .signsOutWhenSessionEnds = false },
        { .tag = "BuilderPresets",
            .success = [](DataSource&, Screen* s, Json const& answer, HttpContext const&) { s->didGetBuilderPresets(answer); },
            .failure = failedPresets,
            .signsOutWhenSessionEnds = false },
        { .tag = "BuilderUploads",
            .success = [](DataSource&, Screen* s, Json const& answer, HttpContext const&) { s->didGetBuilderUploads(answer); },
            .failure = [](Screen& s, HttpContext const&, std::string const&) { s.didFailGettingBuilderUploads(); },
            .signsOutWhenSessionEnds = false },
        { .tag = "BuilderImageUpload",
            .success = [](DataSource&, Screen* s, Json const& answer, HttpContext const&) { s->didUploadBuilderImage(jsonTextOr(answer, "image")); },
            .failure = [](Screen& s, HttpContext const&, std::string const&) { s.didFailUploadingBuilderImage(); },
            .signsOutWhenSessionEnds = false,
            .requiredMember = "image" },
        { .tag = "BuilderDeleteUpload",
            .success = [](DataSource&, Screen* s, Json const&, HttpContext const& context) { s->didDeleteBuilderImage(contextNumber(context, "item")); },
            .signsOutWhenSessionEnds = false },
        // A save the service did not confirm with the theme's id stored
        // nothing: the builder stays open with the user's work.
        { .tag = "BuilderSave",
            .success = [](DataSource&, Screen* s, Json const& answer, HttpContext const&) { s->didSaveThemeWithID(jsonTextOr(answer, "success")); },
            .failure = [](Screen& s, HttpContext const&, std::string const&) { s.didFailSavingTheme(); },
            .signsOutWhenSessionEnds = false,
            .requiredMember = "success" },
        { .tag = "BuilderAppSync",
            .success = [](DataSource&, Screen*, Json const&, HttpContext const&) { showAlert("Success", "Your app data has been saved."); },
            .signsOutWhenSessionEnds = false,
            .answersSender = false,
            .requiredMember = "success" },
    };
    return actions;
}

DataSourceReplyAction const& DataSource::replyAction(std::string_view tag)
{
    // A tag nobody sends is only shown and never delivered.
    static DataSourceReplyAction const unlisted {};
    auto actions = replyActions();
    auto found = std::ranges::find(actions, tag, &DataSourceReplyAction::tag);
    return found == actions.end() ? unlisted : *found;
}

namespace {

// The answer the service meant, or nothing: an HTTP error page, a body cut
// short or text that is no JSON object is no answer of the service's.
std::optional<platform::Json> serviceAnswer(platform::HttpResponse const& response)
{
    if (response.statusCode >= 400)
        return std::nullopt;
    return platform::parseJsonObject(response.body);
}

}

void DataSource::requestFinished(std::shared_ptr<HttpRequest> const& request)
{
    auto const& context = request->context();
    std::string const tag = context.text("type").value_or("");
    std::string const& body = request->response().body;

    // The sign-in answer carries the session token; it is never written out.
    // Others show their start, or whole in a verbose log.
    if (tag != "Login")
        platform::logLine(tag.empty() ? std::string("Answer: ") : "Answer to " + tag + ": ", body);
    else
        m_signingIn = false;
    if (context.text("ignoreResult") == "1")
        return;

    auto answer = serviceAnswer(request->response());
    if (!answer) {
        routeFailure(context, FailureCause::UnreadableAnswer);
        return;
    }
    auto sender = senderOf(context);
    if (tag == "Signup" || !jsonMember(*answer, "error")) {
        routeSuccess(tag, *answer, context, sender);
        return;
    }
    routeError(tag, *answer, context, sender.get());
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
    auto const& action = replyAction(tag);
    if (sessionEnded && action.signsOutWhenSessionEnds) {
        signOutLater();
        if (action.failsWhenSessionEnds && action.failure && sender)
            action.failure(*sender, context, message);
        return;
    }

    if (action.alertsOnError)
        showErrorAlert(message);
    if (action.failure && sender)
        action.failure(*sender, context, message);
}

void DataSource::routeLoginAnswer(Json const& answer, HttpContext const& context)
{
    // The token is forty digits, more than a JSON number carries exactly, so
    // only text is a token.
    auto const* success = jsonMember(answer, "success");
    auto token = success && success->is_string() ? jsonText(*success) : std::nullopt;
    if (!token || token->empty()) {
        // Neither a session nor a refusal: the screen must still be told.
        routeFailure(context, FailureCause::UnreadableAnswer);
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
    platform::NotificationCenter::shared().post(kSignedInNotification);
    PendingProfileSave::resume();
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

    auto const& action = replyAction(tag);
    if (!action.requiredMember.empty() && !hasMember(answer, action.requiredMember)) {
        routeFailure(context, FailureCause::UnreadableAnswer);
        return;
    }
    if (action.repointsDelegate)
        setDelegate(sender);
    if (!action.success || (action.answersSender && !sender))
        return;
    action.success(*this, sender.get(), answer, context);
}

void DataSource::requestFailed(std::shared_ptr<HttpRequest> const& request)
{
    auto const& context = request->context();
    if (context.text("ignoreResult") == "1")
        return;
    if (context.text("type") == "Login")
        m_signingIn = false;
    routeFailure(context, FailureCause::NoConnection);
}

void DataSource::routeFailure(HttpContext const& context, FailureCause cause)
{
    std::string const tag = context.text("type").value_or("");
    bool const offline = cause == FailureCause::NoConnection;
    std::string const message = offline ? kConnectionFailedMessage : kUnreadableAnswerMessage;
    auto const& action = replyAction(tag);
    if (tag != "Signup" && action.alertsOnFailure)
        showErrorAlert(message);

    if (tag == "Login") {
        if (auto receiver = delegate())
            receiver->didGetLoginResponse(false, offline ? std::string("Connection Failed") : message);
        if (context.text("tokenLogin") == "1")
            signOut();
        return;
    }
    if (tag == "Signup") {
        if (auto receiver = delegate())
            receiver->didGetSignUpResponse(false, message);
        return;
    }

    auto sender = senderOf(context);
    if (action.failure && sender)
        action.failure(*sender, context, offline && !action.offlineMessage.empty() ? std::string(action.offlineMessage) : message);
}

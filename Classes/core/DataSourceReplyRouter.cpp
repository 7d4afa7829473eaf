// The reply router of DataSource: every routed request ends here, and each
// outcome goes to the screen that asked, if it is still there.
#include "DataSource.h"

#include "PendingBuilderSave.h"
#include "PendingProfileSave.h"
#include "ServiceAnswer.h"
#include "SocketClient.h"

#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

using platform::HttpRequest;
using platform::Json;
using platform::jsonMember;
using platform::jsonText;
using platform::jsonTextOr;
using Route = DataSourceRequestTag::Route;

namespace {

// What a request that carries no tag of ours is routed as: an answer shown
// and told to nobody.
DataSourceRequestTag const& tagOf(HttpRequest const& request)
{
    static DataSourceRequestTag const untagged;
    auto const* tag = DataSource::requestTag(request);
    return tag ? *tag : untagged;
}

DataSourceRequest const& entryOf(DataSourceRequestTag const& tag)
{
    return tag.request ? *tag.request : DataSourceRequest::unlisted();
}

// A builder save the service answered, or that never reached it, is no
// longer one to finish at the next start.
void settled(DataSourceRequestTag const& tag)
{
    if (tag.request && tag.request->kind == DataSourceRequest::Kind::BuilderSave)
        PendingBuilderSave::forget();
}

}

void DataSource::requestFinished(std::shared_ptr<HttpRequest> const& request)
{
    auto const& tag = tagOf(*request);
    std::string const name(tag.name());
    std::string const& body = request->response().body;

    // The sign-in answer carries the session token; it is never written out.
    // Others show their start, or whole in a verbose log.
    if (tag.route != Route::Login)
        platform::logLine(name.empty() ? std::string("Answer: ") : "Answer to " + name + ": ", body);
    else
        m_session.setSigningIn(false);
    if (tag.route == Route::Ignore)
        return;

    auto answer = ServiceAnswer::read(request->response());
    if (!answer) {
        routeLostAnswer(tag, FailureCause::UnreadableAnswer);
        return;
    }
    auto sender = tag.sender.lock();
    if (tag.route == Route::Signup || !jsonMember(*answer, "error")) {
        routeSuccess(tag, { *answer }, sender);
        return;
    }
    routeError(tag, { *answer }, sender.get());
}

void DataSource::routeError(DataSourceRequestTag const& tag, ServiceAnswer const& read, DataSourceDelegate* sender)
{
    auto const& answer = read.json;
    std::string const message = jsonTextOr(answer, "error");
    bool const sessionEnded = jsonText(answer, "error_code") == "102";
    settled(tag);

    if (tag.route == Route::Login) {
        // A refused sign-in, whatever its code: the sign-in screen must learn
        // of it, or it would stay busy.
        ServiceClient::showErrorAlert(message);
        if (auto receiver = delegate())
            receiver->didGetLoginResponse(false, message);
        // Only the service's word that the stored session is no longer valid
        // ends it; any other refusal keeps it for the next try.
        if (tag.tokenLogin && sessionEnded)
            signOut();
        return;
    }
    auto const& entry = entryOf(tag);
    if (sessionEnded && entry.signsOutWhenSessionEnds) {
        signOutLater();
        auto told = entry.sessionEnd;
        if (!told && entry.failsWhenSessionEnds)
            told = entry.failure;
        if (told && sender)
            told(*sender, tag, message);
        return;
    }

    if (entry.alertsOnError)
        ServiceClient::showErrorAlert(message);
    if (auto const told = entry.refusal ? entry.refusal : entry.failure; told && sender)
        told(*sender, tag, message);
}

void DataSource::routeLoginAnswer(ServiceAnswer const& read, DataSourceRequestTag const& tag)
{
    auto const& answer = read.json;
    // The token is forty digits, more than a JSON number carries exactly, so
    // only text is a token.
    auto const* success = jsonMember(answer, "success");
    auto token = success && success->is_string() ? jsonText(*success) : std::nullopt;
    if (!token || token->empty()) {
        // Neither a session nor a refusal: the screen must still be told.
        routeFailure(tag, FailureCause::UnreadableAnswer);
        return;
    }

    m_session.adoptSignIn(*token, read);
    startTabsOverIfDue();
    ++m_signInCount;
    if (auto receiver = delegate())
        receiver->didGetLoginResponse(true, std::nullopt);
    SocketClient::sharedInstance().connect();
    platform::NotificationCenter::shared().post("QVAccount_AvatarUpdated", m_session.userIcon());
    platform::NotificationCenter::shared().post(kSignedInNotification);
    PendingProfileSave::resume();
    PendingBuilderSave::resume();
}

void DataSource::routeSuccess(DataSourceRequestTag const& tag, ServiceAnswer const& read, Sender const& sender)
{
    auto const& answer = read.json;
    if (tag.route == Route::Login) {
        routeLoginAnswer(read, tag);
        return;
    }
    if (tag.route == Route::Signup) {
        auto receiver = delegate();
        if (!receiver)
            return;
        if (auto success = jsonMember(answer, "success"))
            receiver->didGetSignUpResponse(true, jsonText(*success));
        else
            receiver->didGetSignUpResponse(false, jsonText(answer, "error"));
        return;
    }

    auto const& entry = entryOf(tag);
    if (!entry.requiredMember.empty() && !ServiceAnswer::hasMember(answer, entry.requiredMember)) {
        routeLostAnswer(tag, FailureCause::UnreadableAnswer);
        return;
    }
    settled(tag);
    // A builder's save answered settles whatever earlier save of its own
    // was unsure: an edit of it, or a theme sent once it was known absent.
    if (tag.request && tag.request->kind == DataSourceRequest::Kind::BuilderSave)
        forgetUnsureBuilderSavesOf(tag.sender);
    // An answer for a screen that has gone leaves the delegate as it is.
    if (entry.repointsDelegate && sender)
        setDelegate(sender);
    if (!entry.success || (entry.answersSender && !sender))
        return;
    // An answer the entry finds nothing of use in is the sender's failure;
    // the service did answer, so no alert is shown.
    if (!entry.success(*this, sender.get(), read, tag) && entry.failure && sender)
        entry.failure(*sender, tag, ServiceClient::kUnreadableAnswerMessage);
}

void DataSource::requestFailed(std::shared_ptr<HttpRequest> const& request)
{
    auto const& tag = tagOf(*request);
    if (tag.route == Route::Ignore)
        return;
    if (tag.route == Route::Login)
        m_session.setSigningIn(false);
    // Only a request whose connection broke, or went quiet, after it went
    // out may have landed; one that never reached the service cannot have.
    auto const kind = request->error().kind;
    if (kind == platform::HttpError::Kind::ConnectionLost || kind == platform::HttpError::Kind::TimedOut)
        routeLostAnswer(tag, FailureCause::NoConnection);
    else
        routeFailure(tag, FailureCause::NoConnection);
}

void DataSource::routeFailure(DataSourceRequestTag const& tag, FailureCause cause)
{
    // A save whose answer never came whole may have landed all the same.
    noteUnsureSave(tag);
    settled(tag);
    if (tag.route == Route::Login || tag.route == Route::Signup) {
        routeAccountFailure(tag, cause);
        return;
    }
    auto const& entry = entryOf(tag);
    if (entry.alertsOnFailure)
        ServiceClient::showErrorAlert(ServiceClient::failureMessage(cause));
    if (auto sender = tag.sender.lock(); sender && entry.failure)
        entry.failure(*sender, tag, ServiceClient::failureMessage(cause, entry.offlineMessage));
}

// The account's own requests are told to the session's delegate, the sign-in
// screen, which must never stay busy.
void DataSource::routeAccountFailure(DataSourceRequestTag const& tag, FailureCause cause)
{
    bool const offline = cause == FailureCause::NoConnection;
    std::string const message = ServiceClient::failureMessage(cause);
    if (tag.route == Route::Signup) {
        if (auto receiver = delegate())
            receiver->didGetSignUpResponse(false, message);
        return;
    }
    ServiceClient::showErrorAlert(message);
    if (auto receiver = delegate())
        receiver->didGetLoginResponse(false, offline ? std::string("Connection Failed") : message);
    // A sign-in with the stored session that got no answer of the service's
    // keeps the session: the next foreground, or the next tap that needs the
    // service, tries it again.
}

// Saves whose answer was lost: a comment, a sign-up, an avatar. (A new
// builder theme and a builder upload are settled by what they hold, in
// DataSourceLostAnswers.cpp.)
// The service may have kept one although its answer never came whole; the
// same save asked again first looks for it in what the service already
// answers, and is sent only when it is not there, so nothing lands twice.
#include "DataSource.h"
#include "ServiceAnswer.h"

#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/OutsideNumber.h"
#include "platform/net/HttpRequest.h"

#include <algorithm>

using platform::Json;
using platform::jsonMember;
using platform::jsonText;
using platform::jsonTextOr;
using Route = DataSourceRequestTag::Route;
using Kind = DataSourceRequest::Kind;

namespace {

// The lists looked in: the newest page is where a save just made shows.
constexpr char const* kLookPageSize = "20";
// Saves remembered as unsure at once; the oldest goes first.
constexpr std::size_t kMostUnsureSaves = 8;
constexpr char const* kAccountMadeMessage = "Your account has been created.";

Kind kindOf(DataSourceRequestTag const& tag)
{
    return tag.request ? tag.request->kind : Kind::MyThemes;
}

}

void DataSource::noteUnsureSave(DataSourceRequestTag const& tag)
{
    // A save that holds content was looked for already (DataSourceLostAnswers.cpp).
    if (tag.savedText.empty() || !tag.savedContent.empty())
        return;
    m_unsureSaves.push_back({ tag.route, tag.request, tag.savedOn, tag.savedText, {}, tag.sentAt, tag.route == Route::Signup ? m_signUpPassword : std::string() });
    if (m_unsureSaves.size() > kMostUnsureSaves)
        m_unsureSaves.erase(m_unsureSaves.begin());
}

std::optional<DataSource::UnsureSave> DataSource::takeUnsureSave(DataSourceRequestTag const& tag)
{
    auto const found = std::find_if(m_unsureSaves.rbegin(), m_unsureSaves.rend(), [&](UnsureSave const& unsure) {
        return unsure.content.empty() && unsure.route == tag.route && unsure.request == tag.request && unsure.savedOn == tag.savedOn
            && unsure.savedText == tag.savedText;
    });
    if (found == m_unsureSaves.rend())
        return std::nullopt;
    UnsureSave unsure = *found;
    m_unsureSaves.erase(std::next(found).base());
    return unsure;
}

void DataSource::sendSaveIfNew(Pairs const& pairs, DataSourceRequestTag tag)
{
    if (!tag.savedContent.empty()) {
        sendContentSave(std::move(tag), [weakSelf = weak_from_this(), pairs](DataSourceRequestTag sent) {
            if (auto self = weakSelf.lock())
                self->sendRequest(pairs, std::move(sent));
        });
        return;
    }
    tag.sentAt = sentAtNow();
    auto unsure = takeUnsureSave(tag);
    if (!unsure) {
        sendRequest(pairs, std::move(tag));
        return;
    }
    // Newer than the first attempt is what counts.
    tag.sentAt = unsure->sentAt;
    sendSaveUnlessLanded(std::move(*unsure), pairs, std::move(tag));
}

void DataSource::sendSaveUnlessLanded(UnsureSave unsure, Pairs const& pairs, DataSourceRequestTag tag)
{
    Pairs look;
    if (tag.route == Route::Signup) {
        // The account is there when its name and password sign in, with the
        // sign-in the form itself sends; that session is ended at once.
        look = deviceLoginPairs();
        look.emplace_back("u", unsure.savedText);
        look.emplace_back("p", unsure.password);
    } else if (kindOf(tag) == Kind::PostThemeComment) {
        look = { { "action", std::string(DataSourceRequest::of(Kind::ViewThemeComments).action) }, { "theme", unsure.savedOn }, { "start", "1" },
            { "max", kLookPageSize } };
    } else {
        look = { { "action", std::string(DataSourceRequest::of(Kind::ViewProfileComments).action) }, { "user", unsure.savedOn }, { "start", "1" },
            { "max", kLookPageSize } };
    }
    platform::logLine("An earlier save's answer was lost; looking whether it landed before sending it again");
    auto request = m_client.request(look);
    std::weak_ptr<DataSource> weakSelf = weak_from_this();
    auto settle = [weakSelf, unsure, pairs, tag](std::shared_ptr<platform::HttpRequest> const& done, bool answered) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        // Not reached: nothing; reached, but no answer of the service's: a
        // null value.
        if (!answered) {
            self->settleUnsureSave(unsure, pairs, tag, nullptr);
            return;
        }
        auto const answer = ServiceAnswer::read(done->response()).value_or(Json());
        ServiceAnswer const read { answer };
        self->settleUnsureSave(unsure, pairs, tag, &read);
    };
    m_client.start(
        request, [settle](std::shared_ptr<platform::HttpRequest> const& done) { settle(done, true); },
        [settle](std::shared_ptr<platform::HttpRequest> const& done) { settle(done, false); });
}

std::shared_ptr<platform::HttpRequest> DataSource::lookUpOwnIcon(OwnIconAnswer answered)
{
    if (!isLoggedIn())
        return nullptr;
    platform::logLine("An avatar upload's answer was lost; looking whether the service holds it before uploading it again");
    auto request = m_client.request({ { "action", std::string(DataSourceRequest::of(Kind::ViewProfile).action) } });
    m_client.start(
        request,
        [answered](std::shared_ptr<platform::HttpRequest> const& done) {
            auto const answer = ServiceAnswer::read(done->response());
            if (!answer || answer->contains("error"))
                answered(done, std::nullopt);
            else
                answered(done, jsonTextOr(*answer, "icon"));
        },
        [answered](std::shared_ptr<platform::HttpRequest> const& done) { answered(done, std::nullopt); });
    return request;
}

void DataSource::settleUnsureSave(UnsureSave const& unsure, Pairs const& pairs, DataSourceRequestTag tag, ServiceAnswer const* read)
{
    auto const* answer = read ? &read->json : nullptr;
    if (!answer || !answer->is_object()) {
        // Still not known: sent blind it could land twice, so it fails as
        // it did, and stays unsure for the next try.
        routeFailure(tag, answer ? FailureCause::UnreadableAnswer : FailureCause::NoConnection);
        return;
    }

    if (tag.route == Route::Signup) {
        auto const* token = jsonMember(*answer, "success");
        if (!token || !token->is_string() || token->get<std::string>().empty()) {
            sendRequest(pairs, std::move(tag));
            return;
        }
        platform::DeviceLog::shared().registerSecret(token->get<std::string>());
        platform::logLine("The earlier sign-up had made the account; it is not sent again");
        if (!m_session.token())
            sendRequest({ { "action", "logout" }, { "t", token->get<std::string>() } }, { .route = Route::Ignore });
        if (auto receiver = delegate())
            receiver->didGetSignUpResponse(true, std::string(kAccountMadeMessage));
        return;
    }

    std::optional<std::string> landed;
    if (auto const* comments = ServiceAnswer::listAt(*answer, "result", "list")) {
        for (auto const& comment : *comments) {
            if (comment.is_object() && jsonTextOr(comment, "post") == unsure.savedText && jsonTextOr(comment, "user") == userID()) {
                landed = jsonTextOr(comment, "id");
                break;
            }
        }
    }
    if (!landed || landed->empty()) {
        sendRequest(pairs, std::move(tag));
        return;
    }

    answerAsLanded(tag, *landed);
}

// Saves that hold content, a new builder theme or a builder upload, whose
// answer was lost: cut, unreadable, or the connection dropped after the
// request went out. The service may have kept the save all the same, so
// before the person hears anything the app looks in what the service
// answers, and calls it landed only when the service holds this very
// content, not a theme of the same name.
#include "DataSource.h"
#include "PendingBuilderSave.h"
#include "ServiceAnswer.h"

#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/OutsideNumber.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpRequest.h"

#include <algorithm>

using platform::HttpRequest;
using platform::Json;
using platform::jsonMember;
using platform::jsonTextOr;
using Kind = DataSourceRequest::Kind;

namespace {

// The newest page of the creator's themes is where a save just made shows.
constexpr char const* kThemeLookSize = "20";
// An upload just made is the newest, or nearly.
constexpr char const* kUploadLookSize = "3";
// The service stamps a new theme with its own clock, which may run a little
// behind ours.
constexpr std::int64_t kClockSlack = 5;
constexpr char const* kThemeMayHaveLanded = "The theme may have reached the server, but its answer was lost. It will be checked before it is "
                                            "sent again.";
constexpr char const* kUploadMayHaveLanded = "The picture may have reached the server, but its answer was lost. It will be checked before it "
                                             "is sent again.";

bool isBuilderSave(DataSourceRequest const* request) { return request && request->kind == Kind::BuilderSave; }

bool sameSender(std::weak_ptr<DataSourceDelegate> const& one, std::weak_ptr<DataSourceDelegate> const& other)
{
    return !one.owner_before(other) && !other.owner_before(one);
}

// Whether what the service holds has every entry that was sent, with the
// same value: the service adds entries of its own (the applications it
// lists icons for) beside a builder document.
bool holdsAll(Json const& held, Json const& sent)
{
    if (!sent.is_object())
        return held == sent;
    if (!held.is_object())
        return false;
    return std::all_of(sent.items().begin(), sent.items().end(), [&](auto const& entry) {
        auto const* value = jsonMember(held, entry.key());
        return value && holdsAll(*value, entry.value());
    });
}

Json withoutMeta(Json document)
{
    if (document.is_object())
        document.erase("meta");
    return document;
}

// The entries of `now` that `before` does not hold alike, the way an edit of
// a published theme carries only what changed.
Json changedEntries(Json const& before, Json const& now)
{
    Json changed = Json::object();
    for (auto const& [key, value] : now.items()) {
        auto const* old = jsonMember(before, key);
        if (old && *old == value)
            continue;
        if (old && old->is_object() && value.is_object())
            changed[key] = changedEntries(*old, value);
        else
            changed[key] = value;
    }
    return changed;
}

}

std::int64_t DataSource::sentAtNow() { return static_cast<std::int64_t>(platform::RunLoop::main().clock().unixTime()); }

void DataSource::routeLostAnswer(DataSourceRequestTag const& tag, FailureCause cause)
{
    if (tag.savedContent.empty()) {
        routeFailure(tag, cause);
        return;
    }
    platform::logLine(std::string("The answer to ") + std::string(tag.name()) + " was lost; looking whether the service holds it");
    UnsureSave const unsure { tag.route, tag.request, tag.savedOn, tag.savedText, tag.savedContent, tag.sentAt, {} };
    std::weak_ptr<DataSource> weakSelf = weak_from_this();
    lookForContent(unsure, [weakSelf, tag, cause](Landing landing, std::string const& where) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        if (landing == Landing::Landed)
            self->answerAsLanded(tag, where);
        else if (landing == Landing::Absent)
            self->routeFailure(tag, cause);
        else
            self->reportMaybeLanded(tag);
    });
}

void DataSource::lookForContent(UnsureSave const& unsure, LandingHeard heard)
{
    if (isBuilderSave(unsure.request))
        lookForTheme(unsure, std::move(heard));
    else
        lookForUpload(unsure, std::move(heard));
}

void DataSource::lookIn(Pairs const& look, CandidatesOf candidatesOf, Holds holds, LandingHeard heard)
{
    auto request = m_client.request(look);
    std::weak_ptr<DataSource> weakSelf = weak_from_this();
    m_client.start(
        request,
        [weakSelf, candidatesOf, holds, heard](std::shared_ptr<HttpRequest> const& done) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            auto const answer = ServiceAnswer::read(done->response());
            auto candidates = answer ? candidatesOf(*self, ServiceAnswer { *answer }) : std::nullopt;
            if (!candidates) {
                heard(Landing::Unknown, {});
                return;
            }
            self->checkCandidates(std::move(*candidates), 0, holds, heard);
        },
        [heard](std::shared_ptr<HttpRequest> const&) { heard(Landing::Unknown, {}); });
}

void DataSource::lookForTheme(UnsureSave const& unsure, LandingHeard heard)
{
    auto const sent = platform::parseJsonObject(unsure.content);
    if (!sent) {
        heard(Landing::Absent, {});
        return;
    }
    // A theme of this title made since the save was sent, whose document is
    // the one sent.
    auto candidatesOf = [unsure](DataSource& self, ServiceAnswer const& answer) -> std::optional<std::vector<Candidate>> {
        auto const* themes = ServiceAnswer::listAt(answer.json, "created", "themes");
        if (!themes)
            return std::nullopt;
        std::vector<Candidate> candidates;
        for (auto const& theme : *themes) {
            auto const created = platform::integerFromText<std::int64_t>(jsonTextOr(theme, "created"));
            if (!theme.is_object() || jsonTextOr(theme, "name") != unsure.savedText || !created || *created + kClockSlack < unsure.sentAt)
                continue;
            auto const id = jsonTextOr(theme, "id");
            candidates.push_back({ id, self.m_client.request({ { "action", std::string(DataSourceRequest::of(Kind::ThemeJSON).action) }, { "theme", id } }) });
        }
        return candidates;
    };
    auto holds = [sent = withoutMeta(*sent)](HttpRequest const& theme) -> std::optional<bool> {
        auto const answer = ServiceAnswer::read(theme.response());
        if (!answer)
            return std::nullopt;
        auto const* data = jsonMember(*answer, "data");
        return data && holdsAll(*data, sent);
    };
    lookIn({ { "action", std::string(DataSourceRequest::of(Kind::MyThemes).action) }, { "list", "created" }, { "start", "1" }, { "max", kThemeLookSize } },
        candidatesOf, holds, std::move(heard));
}

void DataSource::lookForUpload(UnsureSave const& unsure, LandingHeard heard)
{
    // An upload whose picture is, byte for byte, the one sent.
    auto candidatesOf = [](DataSource&, ServiceAnswer const& answer) -> std::optional<std::vector<Candidate>> {
        auto const* list = ServiceAnswer::listAt(answer.json, "result", "list");
        if (!list)
            return std::nullopt;
        std::vector<Candidate> candidates;
        for (auto const& item : *list) {
            auto const image = jsonTextOr(item, "image");
            if (image.starts_with("http://") || image.starts_with("https://"))
                candidates.push_back({ image, HttpRequest::create(image) });
        }
        return candidates;
    };
    auto holds = [content = unsure.content](HttpRequest const& picture) -> std::optional<bool> {
        if (picture.statusCode() >= 500)
            return std::nullopt;
        return picture.statusCode() < 300 && picture.response().body == content;
    };
    lookIn({ { "action", std::string(DataSourceRequest::of(Kind::BuilderUploads).action) }, { "type", unsure.savedOn }, { "start", "1" },
               { "max", kUploadLookSize } },
        candidatesOf, holds, std::move(heard));
}

void DataSource::checkCandidates(std::vector<Candidate> candidates, std::size_t next, Holds holds, LandingHeard heard)
{
    if (next >= candidates.size()) {
        heard(Landing::Absent, {});
        return;
    }
    auto const request = candidates[next].request;
    request->setTimeout(ServiceClient::kRequestTimeout);
    std::weak_ptr<DataSource> weakSelf = weak_from_this();
    m_client.start(
        request,
        [weakSelf, candidates, next, holds, heard](std::shared_ptr<HttpRequest> const& done) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            auto const found = holds(*done);
            if (!found)
                heard(Landing::Unknown, {});
            else if (*found)
                heard(Landing::Landed, candidates[next].where);
            else
                self->checkCandidates(candidates, next + 1, holds, heard);
        },
        [heard](std::shared_ptr<HttpRequest> const&) { heard(Landing::Unknown, {}); });
}

void DataSource::answerAsLanded(DataSourceRequestTag const& tag, std::string const& where)
{
    platform::logLine(std::string("The service holds what ") + std::string(tag.name()) + " sent; it is not sent again");
    if (isBuilderSave(tag.request))
        PendingBuilderSave::forget();
    if (!tag.request)
        return;
    auto const& entry = *tag.request;
    auto sender = tag.sender.lock();
    if (entry.repointsDelegate && sender)
        setDelegate(sender);
    if (!entry.success || !sender)
        return;
    bool const upload = tag.request->kind == Kind::BuilderImageUpload;
    Json const answer = upload ? Json { { "success", "1" }, { "image", where }, { "thumb", where } } : Json { { "success", where } };
    entry.success(*this, sender.get(), ServiceAnswer { answer }, tag);
}

void DataSource::reportMaybeLanded(DataSourceRequestTag const& tag)
{
    platform::logLine(std::string("Whether ") + std::string(tag.name()) + " landed cannot be known yet; it is looked for before it is sent again");
    // A new theme is one save however its document changes while the
    // builder stays open; an upload is the same only with the same picture.
    std::erase_if(m_unsureSaves, [&](UnsureSave const& unsure) {
        return unsure.request == tag.request && (isBuilderSave(tag.request) ? sameSender(unsure.sender, tag.sender) : unsure.content == tag.savedContent);
    });
    m_unsureSaves.push_back({ tag.route, tag.request, tag.savedOn, tag.savedText, tag.savedContent, tag.sentAt, {}, tag.sender });
    auto sender = tag.sender.lock();
    if (!sender || !tag.request)
        return;
    std::string const message = isBuilderSave(tag.request) ? kThemeMayHaveLanded : kUploadMayHaveLanded;
    ServiceClient::showErrorAlert(message);
    if (tag.request->failure)
        tag.request->failure(*sender, tag, message);
}

void DataSource::sendContentSave(DataSourceRequestTag tag, std::function<void(DataSourceRequestTag)> send)
{
    tag.sentAt = sentAtNow();
    // A new theme is written down only as it goes out: one held back stays
    // unsent at the next start too.
    auto sendNow = [weakSelf = weak_from_this(), send](DataSourceRequestTag sent) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        if (isBuilderSave(sent.request) && self->m_session.token())
            PendingBuilderSave::begin(self->userID(), sent.savedContent, sent.sentAt);
        send(std::move(sent));
    };
    auto const earlier = std::find_if(m_unsureSaves.rbegin(), m_unsureSaves.rend(), [&](UnsureSave const& unsure) {
        if (unsure.request != tag.request || unsure.content.empty())
            return false;
        if (isBuilderSave(tag.request))
            return sameSender(unsure.sender, tag.sender);
        return unsure.content == tag.savedContent && unsure.savedOn == tag.savedOn;
    });
    if (earlier == m_unsureSaves.rend()) {
        sendNow(std::move(tag));
        return;
    }
    // The earlier save stays unsure until what is sent now settles it.
    UnsureSave const unsure = *earlier;
    platform::logLine("An earlier save's answer was lost; looking whether it landed before sending this one");
    std::weak_ptr<DataSource> weakSelf = weak_from_this();
    lookForContent(unsure, [weakSelf, unsure, tag, sendNow](Landing landing, std::string const& where) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        if (landing == Landing::Unknown) {
            // Still not known: the earlier save stays the one looked for.
            auto kept = tag;
            kept.savedText = unsure.savedText;
            kept.savedContent = unsure.content;
            kept.sentAt = unsure.sentAt;
            self->reportMaybeLanded(kept);
            return;
        }
        if (landing == Landing::Absent) {
            self->forgetUnsureSave(unsure);
            sendNow(tag);
            return;
        }
        auto const earlierDocument = platform::parseJsonObject(unsure.content);
        auto const document = platform::parseJsonObject(tag.savedContent);
        if (!isBuilderSave(tag.request) || (earlierDocument && document && *earlierDocument == *document)) {
            self->forgetUnsureSave(unsure);
            self->answerAsLanded(tag, where);
            return;
        }
        // Kept until the edit succeeds: an edit that fails leaves the
        // landed theme the one the next save continues.
        self->sendAsEditOf(where, unsure, tag);
    });
}

void DataSource::sendAsEditOf(std::string const& themeID, UnsureSave const& earlier, DataSourceRequestTag const& tag)
{
    auto const before = platform::parseJsonObject(earlier.content).value_or(Json::object());
    auto const now = platform::parseJsonObject(tag.savedContent).value_or(Json::object());
    Json edit = changedEntries(withoutMeta(before), withoutMeta(now));
    // The entries of the form go with the edit when they changed: the one
    // theme the service keeps is the one last saved.
    Json meta { { "editing", themeID } };
    auto const* oldMeta = jsonMember(before, "meta");
    if (auto const* newMeta = jsonMember(now, "meta"); newMeta && newMeta->is_object()) {
        for (auto const& [key, value] : newMeta->items()) {
            auto const* old = oldMeta ? jsonMember(*oldMeta, key) : nullptr;
            if (!old || *old != value)
                meta[key] = value;
        }
    }
    edit["meta"] = meta;
    platform::logLine("The earlier save had landed; what changed since goes as an edit of that theme");
    auto const themeData = platform::writeJson(edit);
    PendingBuilderSave::begin(userID(), themeData, sentAtNow());
    DataSourceRequestTag sent { .request = tag.request, .sender = tag.sender };
    sendRequest({ { "action", std::string(tag.request->action) }, { "theme_data", themeData } }, std::move(sent));
}

void DataSource::forgetUnsureSave(UnsureSave const& unsure)
{
    std::erase_if(m_unsureSaves, [&](UnsureSave const& held) {
        return held.request == unsure.request && held.content == unsure.content && held.sentAt == unsure.sentAt && sameSender(held.sender, unsure.sender);
    });
}

void DataSource::forgetUnsureBuilderSavesOf(std::weak_ptr<DataSourceDelegate> const& sender)
{
    std::erase_if(m_unsureSaves, [&](UnsureSave const& unsure) { return isBuilderSave(unsure.request) && sameSender(unsure.sender, sender); });
}

void DataSource::forgetUnsureBuilderSaves()
{
    auto const before = m_unsureSaves.size();
    std::erase_if(m_unsureSaves, [](UnsureSave const& unsure) { return isBuilderSave(unsure.request); });
    if (m_unsureSaves.size() != before)
        PendingBuilderSave::forget();
}

void DataSource::finishBuilderSave(std::string const& themeData, std::int64_t sentAt)
{
    if (m_finishingBuilderSave || !m_session.token())
        return;
    m_finishingBuilderSave = true;
    auto const document = platform::parseJsonObject(themeData);
    auto const* meta = document ? jsonMember(*document, "meta") : nullptr;
    if (!meta || !meta->is_object()) {
        PendingBuilderSave::forget();
        return;
    }
    auto const& entry = DataSourceRequest::of(Kind::BuilderSave);
    Pairs const pairs { { "action", std::string(entry.action) }, { "theme_data", themeData } };
    if (jsonMember(*meta, "editing")) {
        // An edit lands the same however often it is sent.
        sendRequest(pairs, { .request = &entry });
        return;
    }
    DataSourceRequestTag tag { .request = &entry, .savedText = jsonTextOr(*meta, "title"), .sentAt = sentAt, .savedContent = themeData };
    // Settled by what the service holds, belonging to no builder of this
    // run: sent again only when the service does not hold it, and still
    // written down for the next sign-in when that cannot be known.
    UnsureSave const unsure { tag.route, tag.request, tag.savedOn, tag.savedText, tag.savedContent, sentAt, {} };
    std::weak_ptr<DataSource> weakSelf = weak_from_this();
    lookForContent(unsure, [weakSelf, pairs, tag](Landing landing, std::string const&) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        if (landing == Landing::Landed) {
            platform::logLine("The service holds the builder save an earlier run sent; it is not sent again");
            PendingBuilderSave::forget();
        } else if (landing == Landing::Absent) {
            self->sendRequest(pairs, tag);
        } else {
            platform::logLine("Whether the builder save an earlier run sent landed cannot be known yet; it is looked for at the next sign-in");
        }
    });
}

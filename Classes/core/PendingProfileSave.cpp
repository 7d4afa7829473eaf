/*
 * Carries a profile save across runs through one file and one picture. begin writes the text
 * edits, an avatar flag and the avatar address held before. resume reads the save for the
 * signed-in user and goes from lookup, to upload, to edits, or straight to a later step when one
 * is done already. Each running step is held in the one shared slot, current(). Any end, failure
 * or refusal clears the slot, so a later resume can start again. Only an accepted edit answer
 * forgets the file.
 */
#include "PendingProfileSave.h"
#include "PendingSaveFile.h"

#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SecureStore.h"
#include "platform/foundation/SharedSlot.h"
#include "platform/graphics/Image.h"
#include "platform/net/HttpRequest.h"

namespace files = platform::files;
using platform::Json;

namespace {

// Whether an answer says the service took the change: a JSON object, with no
// error, under a status below 400.
std::optional<Json> acceptedAnswer(platform::HttpRequest const& request)
{
    // An answer counts as accepted only when all three hold: the body parses as a JSON object, the
    // status is below 400, and there is no `error` member of any value.
    auto answer = platform::parseJsonObject(request.response().body);
    if (!answer || request.statusCode() >= 400 || answer->contains("error"))
        return std::nullopt;
    return answer;
}

constexpr PendingSaveFile kPending { PendingProfileSave::kFile };

std::optional<Json> readPending() { return kPending.read(); }

void writePending(Json const& pending) { kPending.write(pending); }

// The account shows the avatar the service holds now.
void adoptAvatar(std::string const& icon)
{
    DataSource::sharedDataSource().setUserIcon(icon);
    platform::NotificationCenter::shared().post("QVAccount_AvatarUpdated", icon);
}

// The one resume under way, if any.
std::shared_ptr<PendingProfileSave>& current()
{
    // Owning the save here keeps it alive while its request runs; clearing the slot ends the
    // resume.
    return platform::SharedSlot<PendingProfileSave>::held();
}

}

void PendingProfileSave::begin(std::string const& userID, Edits const& edits, platform::Image const* avatar)
{
    Json pending = Json::object();
    pending["userID"] = userID;
    pending["username"] = edits.username;
    pending["fullname"] = edits.fullname;
    pending["aboutme"] = edits.aboutMe;
    pending["location"] = edits.location;
    pending["website"] = edits.website;
    // Stored as text because sendEdits sends every field as text.
    pending["privateAccount"] = edits.privateAccount ? "1" : "2";
    // What the service held before: an avatar address other than this one
    // later means the upload landed although its answer never came.
    pending["iconBefore"] = DataSource::sharedDataSource().userIcon();
    auto const picture = platform::handsetPath(kAvatarFile);
    // An earlier picture is removed first, so this save can never resume with it.
    files::unlink(picture);
    if (avatar) {
        auto const png = avatar->pngData();
        files::createFolder(picture.parent_path(), 0700);
        // True only when both the PNG encoding and the write succeed; otherwise a resume sends
        // only the text.
        pending["avatar"] = png && files::writeAtomically(picture, *png, 0600);
    } else {
        pending["avatar"] = false;
    }
    writePending(pending);
}

void PendingProfileSave::avatarSaved()
{
    auto pending = readPending();
    if (!pending)
        return;
    (*pending)["avatar"] = false;
    writePending(*pending);
    files::unlink(platform::handsetPath(kAvatarFile));
}

void PendingProfileSave::forget()
{
    kPending.forget();
    files::unlink(platform::handsetPath(kAvatarFile));
}

bool PendingProfileSave::isPending() { return kPending.exists(); }

void PendingProfileSave::resume()
{
    auto& source = DataSource::sharedDataSource();
    // A resume whose request is still running makes this call do nothing, so two resumes never
    // send the same save.
    bool const underway = current() && current()->m_request && !current()->m_request->isDone() && !current()->m_request->isCancelled();
    if (underway)
        return;
    auto const pending = kPending.readForSignedInUser();
    if (!pending) {
        // Another account's save was forgotten with its picture.
        if (!kPending.exists())
            files::unlink(platform::handsetPath(kAvatarFile));
        return;
    }
    platform::logLine("Finishing the profile save an earlier run began");
    current() = std::make_shared<PendingProfileSave>();
    // A set flag with a picture that will not load gives null, and then only the text is sent.
    auto const avatar = (*pending)["avatar"] == true ? platform::Image::load(platform::handsetPath(kAvatarFile)) : nullptr;
    if (!avatar) {
        current()->sendEdits();
        return;
    }
    auto const iconBefore = platform::jsonText(*pending, "iconBefore");
    // Without an earlier address there is nothing to compare, so the avatar is uploaded without a
    // lookup.
    if (!iconBefore) {
        current()->uploadAvatar(*avatar);
        return;
    }
    // The earlier run may have ended after the service took the avatar but
    // before its answer came: the account's avatar address tells.
    std::weak_ptr<PendingProfileSave> weakSave = current();
    // The callback holds only a weak pointer and ignores the lookup once the slot holds another
    // save or another request.
    current()->m_request = source.lookUpOwnIcon(
        [weakSave, avatar, before = *iconBefore](std::shared_ptr<platform::HttpRequest> const& look, std::optional<std::string> const& icon) {
            auto self = weakSave.lock();
            if (!self || self != current() || look != self->m_request)
                return;
            if (!icon) {
                // Tried again at the next start.
                current().reset();
                return;
            }
            // An unchanged address means the earlier upload never landed.
            if (*icon == before) {
                self->uploadAvatar(*avatar);
                return;
            }
            platform::logLine("The service already holds the avatar of the earlier run's save; it is not uploaded again");
            adoptAvatar(*icon);
            avatarSaved();
            self->sendEdits();
        });
    // A lookup that could not start clears the slot, so the next resume tries again.
    if (!current()->m_request)
        current().reset();
}

void PendingProfileSave::uploadAvatar(platform::Image const& avatar)
{
    // The save is passed as the delegate, so the upload's answer comes to uploadRequestFinished.
    m_request = DataSource::sharedDataSource().updateProfileIcon(nullptr, avatar, shared_from_this(), {});
    if (!m_request)
        current().reset();
}

void PendingProfileSave::uploadRequestFinished(std::shared_ptr<platform::HttpRequest> const& request)
{
    // Keeps this object alive across current().reset(), which may drop its last other owner.
    auto self = shared_from_this();
    auto const answer = acceptedAnswer(*request);
    if (!answer) {
        // Tried again at the next start.
        current().reset();
        return;
    }
    if (auto icon = platform::jsonText(*answer, "usericon"))
        adoptAvatar(*icon);
    avatarSaved();
    sendEdits();
}

void PendingProfileSave::uploadRequestFailed(std::shared_ptr<platform::HttpRequest> const&)
{
    current().reset();
}

void PendingProfileSave::sendEdits()
{
    // The file is read again, so what gets sent is what is on disk now; a save forgotten in the
    // meantime sends nothing.
    auto const pending = readPending();
    if (!pending) {
        current().reset();
        return;
    }
    auto& source = DataSource::sharedDataSource();
    DataSource::Pairs pairs { { "action", "my.profile.edit" } };
    for (auto const* key : { "username", "fullname", "aboutme", "location", "website", "privateAccount" })
        pairs.emplace_back(key, platform::jsonTextOr(*pending, key));
    m_request = source.createRequest(pairs);
    m_request->onFinished = [](std::shared_ptr<platform::HttpRequest> const& finished) {
        if (auto answer = acceptedAnswer(*finished)) {
            if (platform::jsonText(*answer, "success") == "1")
                DataSource::sharedDataSource().adoptUserName(platform::jsonTextOr(*readPending(), "username"));
            // Any accepted answer forgets the save; the name is adopted only when `success` reads
            // "1".
            forget();
        }
        // Cleared on every finish; an answer that is not accepted leaves the file for the next
        // start.
        current().reset();
    };
    m_request->onFailed = [](std::shared_ptr<platform::HttpRequest> const&) { current().reset(); };
    source.start(m_request);
}

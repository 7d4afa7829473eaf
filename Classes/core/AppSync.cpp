/*
 * Scans the handset's application folders into JSON records, writes them as one document in the
 * documents folder and uploads it, signed, to the service's sync address; it also asks the user
 * for permission and posts the answer. initiateSync is the entry point: the first call only marks
 * the question asked and shows the prompt, and answering OK posts "y", turns sync on and calls
 * initiateSync again, which then runs loadApps. loadApps calls scanApplications, which calls
 * scanRecord for each folder; it then writes the document and calls upload, which signs the MD5 of
 * the document text and attaches the file read from documentPath. The sync flags live in the
 * DataSource session, while the prompt counters on this singleton decide which answer counts.
 * bundleSync instead hands the application list's records to DataSource.
 */
#include "AppSync.h"
#include "AppSyncLists.h"

#include "ApplicationRecord.h"
#include "DataSource.h"
#include "Prompts.h"
#include "ServiceDocuments.h"

#include "platform/applist/ApplicationList.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/OutOfSpace.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/SharedSlot.h"
#include "platform/foundation/Text.h"
#include "platform/net/HttpRequest.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

using platform::Json;
using platform::PlistValue;

namespace {

// Seconds before the permission post gives up; the upload, which carries the list file, gets 15.
constexpr double kPermissionTimeout = 10;
constexpr double kUploadTimeout = 15;

// Empty when the key is missing or its value is not text, so callers only need to test for
// emptiness.
std::string textMember(PlistValue const& plist, std::string_view key)
{
    auto const* value = plist.member(key);
    return value && value->string() ? *value->string() : std::string();
}

std::string replaceEvery(std::string text, std::string_view piece, std::string_view replacement)
{
    if (piece.empty())
        return text;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + replacement.size()))
        text.replace(at, piece.size(), replacement);
    return text;
}

// Compares the SBAppTags entries after lowercasing, so "Hidden" hides the app too; non-text
// entries, and a missing or non-array value, hide nothing.
bool isHiddenInAnyCase(PlistValue const& info)
{
    auto const* tags = info.member("SBAppTags");
    if (!tags || !tags->array())
        return false;
    return std::any_of(tags->array()->begin(), tags->array()->end(), [](PlistValue const& tag) { return tag.string() && platform::asciiLowercased(*tag.string()) == "hidden"; });
}

// Tries the display name, then the bundle name, then the folder name with ".app" and the device
// suffixes removed, so "Notes~iphone.app" gives "Notes". Only "VoiceMemos" is respelled.
std::string applicationName(PlistValue const& info, std::filesystem::path const& folder)
{
    std::string name = textMember(info, "CFBundleDisplayName");
    if (name.empty())
        name = textMember(info, "CFBundleName");
    if (name.empty()) {
        name = folder.filename().string();
        for (auto piece : { ".app", "~iphone", "~ipad", "~ipod" })
            name = platform::removingEvery(name, piece);
    }
    if (name == "VoiceMemos")
        name = "Voice Memos";
    return name;
}

// A non-empty CFBundleIconFiles array is taken as it stands, with no file checks. The other paths
// keep a name only when it is a plain file name with no '/' that exists as a regular file in the
// bundle folder. With no icon key, the six fixed candidates are tried in order.
Json iconFiles(PlistValue const& info, std::filesystem::path const& folder)
{
    if (auto const* list = info.member("CFBundleIconFiles"); list && list->array() && !list->array()->empty())
        return ApplicationRecord::textList(list);
    Json icons = Json::array();
    auto addIfPresent = [&](std::string const& name) {
        if (!name.empty() && name.find('/') == std::string::npos && platform::files::isRegularFile(folder / name))
            icons.push_back(name);
    };
    if (auto const* single = info.member("CFBundleIconFile"); single && single->string()) {
        std::string name = *single->string();
        std::string extension = std::filesystem::path(name).extension().string();
        if (extension.empty()) {
            name += ".png";
            extension = ".png";
        }
        addIfPresent(name);
        addIfPresent(replaceEvery(name, extension, "@2x" + extension));
        addIfPresent(replaceEvery(name, extension, "-72" + extension));
        return icons;
    }
    for (auto candidate : { "icon.png", "icon@2x.png", "icon-72.png", "Icon.png", "Icon@2x.png", "Icon-72.png" })
        addIfPresent(candidate);
    return icons;
}

// These defaults go out unchanged for system applications and for containers whose metadata file
// is missing or unreadable.
struct Metadata {
    std::string itunesID { "(null)" };
    bool needsShine { false };
};

Metadata readMetadata(std::optional<std::filesystem::path> const& file)
{
    Metadata metadata;
    if (!file)
        return metadata;
    auto plist = platform::readPropertyList(*file);
    if (!plist || !plist.value->dictionary())
        return metadata;
    // Only an integer, a text or a bounded finite real sets the id; any other type leaves
    // "(null)".
    if (auto const* item = plist.value->member("itemId")) {
        if (item->integer())
            metadata.itunesID = std::to_string(*item->integer());
        else if (item->string())
            metadata.itunesID = *item->string();
        // A real beyond what a whole number holds exactly is no id we could
        // have given out; converting it would overflow.
        else if (item->real() && std::isfinite(*item->real()) && std::fabs(*item->real()) < 9.0e15)
            metadata.itunesID = std::to_string(static_cast<long long>(*item->real()));
    }
    // Only a boolean value sets the flag; anything else leaves it false.
    if (auto const* shine = plist.value->member("softwareIconNeedsShine"); shine && shine->boolean())
        metadata.needsShine = *shine->boolean();
    return metadata;
}

// The record of one application folder; absent when the folder is skipped.
std::optional<Json> scanRecord(std::filesystem::path const& folder, bool fromAppStore, Metadata const& metadata)
{
    // The folder is skipped when it has no regular Info.plist, when that file is not a dictionary,
    // when it is tagged hidden, or when its bundle id is empty or the web-clip id.
    if (!platform::files::isFolder(folder) || !platform::files::isRegularFile(folder / "Info.plist"))
        return std::nullopt;
    auto info = platform::readPropertyList(folder / "Info.plist");
    if (!info || !info.value->dictionary())
        return std::nullopt;
    if (isHiddenInAnyCase(*info.value))
        return std::nullopt;
    std::string const bundleID = textMember(*info.value, "CFBundleIdentifier");
    if (bundleID.empty() || bundleID == "com.apple.webapp")
        return std::nullopt;

    Json record = Json::object();
    record["displayName"] = applicationName(*info.value, folder);
    record["bundleID"] = bundleID;
    record["iconFiles"] = iconFiles(*info.value, folder);
    // The flags go out as text: "1" for true and "2" for false, here and for iconNeedsShine.
    record["fromAppStore"] = fromAppStore ? "1" : "2";
    record["itunesID"] = metadata.itunesID;
    record["iconNeedsShine"] = metadata.needsShine ? "1" : "2";
    return record;
}

// Empty when signed out, so both sync posts are still built and signed, with an empty t.
std::string sessionToken() { return DataSource::sharedDataSource().successToken().value_or(""); }

}

// Gives the slot's pointer itself, so resetForTesting can empty it and showPrompt can take a weak
// reference to the instance that shared() created.
std::shared_ptr<AppSync>& AppSync::instance()
{
    return platform::SharedSlot<AppSync>::held();
}

AppSync& AppSync::shared()
{
    return *platform::SharedSlot<AppSync>::instance();
}

void AppSync::resetForTesting() { instance().reset(); }

// The first call only asks. The question is marked asked before the prompt is shown, so when no
// Prompts exist it is never asked again and sync stays off. After that, each call scans and
// uploads only while sync is on.
void AppSync::initiateSync()
{
    auto& source = DataSource::sharedDataSource();
    if (!source.syncAppsAsked()) {
        source.setSyncAppsAsked(true);
        showPrompt();
        return;
    }
    if (source.syncApps())
        loadApps();
}

void AppSync::showPrompt()
{
    auto prompts = Prompts::current();
    if (!prompts)
        return;
    // Each prompt gets a new number starting at 1; showing another one makes the earlier one's
    // answer stale. The callback holds a weak reference, so after a reset it does nothing.
    auto const prompt = m_openPrompt = ++m_promptsShown;
    std::weak_ptr<AppSync> weakSelf = instance();
    prompts->ask({ kPromptTitle, kPromptMessage, "Don't Allow", { "OK" } }, [weakSelf, prompt](int buttonIndex) {
        if (auto self = weakSelf.lock())
            self->answerPrompt(prompt, buttonIndex);
    });
}

void AppSync::answerPrompt(std::uint64_t prompt, int buttonIndex)
{
    // Drops a stale answer, and also a second answer to the same prompt, since m_openPrompt is set
    // back to 0 and no prompt is numbered 0.
    if (prompt != m_openPrompt)
        return;
    m_openPrompt = 0;
    auto& source = DataSource::sharedDataSource();
    // OK is index 1. initiateSync then finds the question already asked and sync on, so it goes
    // straight to loadApps. Any other index counts as a refusal.
    if (buttonIndex == 1) {
        postPermissionAnswer(true);
        source.setSyncApps(true);
        initiateSync();
        return;
    }
    postPermissionAnswer(false);
    source.setSyncApps(false);
}

std::filesystem::path AppSync::documentPath() { return platform::handsetPath(kDocumentsFolder) / kDocumentName; }

std::string AppSync::syncAddress() { return platform::Settings::shared().apiBaseURL + "/sync"; }

std::string AppSync::generateNonce(std::string const& token) const
{
    return platform::makeNonce(token);
}

std::string AppSync::signature(std::string const& token, std::string const& name, std::string const& value, std::string const& nonce)
{
    auto const& settings = platform::Settings::shared();
    // The service recomputes this over the same four pairs in this order,
    // unencoded, so nothing here may be sorted or escaped.
    std::string const text = "key=" + settings.clientKey + "&t=" + token + "&" + name + "=" + value + "&nonce=" + nonce;
    // The secret is appended to the hashed text but is not a form field, so the request never
    // carries it.
    return platform::MD5Encode(text + settings.signingSecret);
}

// The fields both sync posts carry, in the order the service signs them.
platform::FormBody AppSync::signedSyncForm(std::string const& name, std::string const& value) const
{
    // The token is read once and used for the nonce, the t field and the signature, so all three
    // agree. The version field is added after sig and is not covered by it.
    std::string const token = sessionToken();
    std::string const nonce = generateNonce(token);
    platform::FormBody body;
    body.addField("key", platform::Settings::shared().clientKey);
    body.addField("t", token);
    body.addField(name, value);
    body.addField("nonce", nonce);
    body.addField("sig", signature(token, name, value, nonce));
    body.addField("version", DataSource::kClientVersion);
    return body;
}

// Fire and forget: no callbacks are given, so the service's answer is never read.
void AppSync::postPermissionAnswer(bool allowed)
{
    platform::FormBody body = signedSyncForm("on", allowed ? "y" : "n");
    auto request = platform::HttpRequest::create(syncAddress());
    request->setFormBody(std::move(body));
    request->setTimeout(kPermissionTimeout);
    request->setPersistentConnection(false);
    request->start();
}

// System applications come first, with no metadata and "not from store". Each container then
// contributes at most one record, and when several entries contain ".app" the last one listed
// wins. A missing or unlistable folder adds nothing.
std::vector<Json> app_sync::scanApplications()
{
    std::vector<Json> records;
    auto const systemRoot = platform::handsetPath(AppSync::kSystemApplicationsFolder);
    if (platform::files::isFolder(systemRoot)) {
        for (auto const& name : platform::files::listFolder(systemRoot).value_or(std::vector<std::string> {})) {
            if (auto record = scanRecord(systemRoot / name, false, Metadata {}))
                records.push_back(std::move(*record));
        }
    }
    auto const containersRoot = platform::handsetPath(AppSync::kContainersFolder);
    if (platform::files::isFolder(containersRoot)) {
        for (auto const& container : platform::files::listFolder(containersRoot).value_or(std::vector<std::string> {})) {
            std::optional<std::filesystem::path> metadataFile;
            std::optional<std::string> bundleName;
            for (auto const& entry : platform::files::listFolder(containersRoot / container).value_or(std::vector<std::string> {})) {
                if (entry == "iTunesMetadata.plist")
                    metadataFile = containersRoot / container / entry;
                // A substring match, so any entry whose name contains ".app" anywhere counts as
                // the bundle.
                if (entry.find(".app") != std::string::npos)
                    bundleName = entry;
            }
            if (!bundleName)
                continue;
            if (auto record = scanRecord(containersRoot / container / *bundleName, true, readMetadata(metadataFile)))
                records.push_back(std::move(*record));
        }
    }
    return records;
}

void AppSync::loadApps()
{
    Json document = Json::object();
    document["apps"] = app_sync::scanApplications();
    std::string const text = platform::writeJson(document);
    auto const path = documentPath();
    // The folder is created first so that the write into a fresh documents folder can succeed.
    platform::files::createFolder(path.parent_path());
    // A failed write still uploads whatever file is there: the service keeps
    // the last list it got, and an older one beats none.
    if (!platform::files::writeAtomically(path, text))
        platform::logLine(std::string("Could not write the application list; uploading what is there")
            + (platform::isOutOfSpace(platform::files::lastWriteError()) ? std::string(": ") + platform::kOutOfSpaceMessage : std::string()));
    upload(text);
}

// The h field is the MD5 of the text built by loadApps and is signed like the permission's "on";
// the "list" part attaches whatever file is at documentPath when the body is built.
void AppSync::upload(std::string const& documentText)
{
    platform::FormBody body = signedSyncForm("h", platform::MD5Encode(documentText));
    body.addFileFromPath("list", documentPath(), kDocumentName, "application/json");
    auto request = platform::HttpRequest::create(syncAddress());
    request->setFormBody(std::move(body));
    request->setTimeout(kUploadTimeout);
    request->allowLongTransfer();
    request->setPersistentConnection(false);
    request->start();
}

// Records are keyed by display identifier, so an application listed later under the same
// identifier replaces the earlier one. The icon rule falls back to the older keys.
platform::Json app_sync::libraryRecords()
{
    Json records = Json::object();
    for (auto const& application : platform::ApplicationList::sharedInstance().installedApplications()) {
        if (!ApplicationRecord::takesThemeIcon(application))
            continue;
        Json record = ApplicationRecord::read(application.bundlePath, application.displayName, ApplicationRecord::IconFilesRule::PrimaryListElseOlderKeys);
        record["system"] = application.isSystemApplication ? "1" : "2";
        records[application.displayIdentifier] = std::move(record);
    }
    return records;
}

void AppSync::bundleSync() { DataSource::sharedDataSource().syncAppData(ApplicationLibrary { app_sync::libraryRecords() }); }

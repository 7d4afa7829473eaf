#include "TransferQueue.h"

#include "DataSource.h"
#include "Prompts.h"
#include "SocketClient.h"
#include "ThemeFolders.h"
#include "TransferIndicator.h"

#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/ProcessLauncher.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/SharedSlot.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/ZipListing.h"
#include "platform/net/DownloadQueue.h"
#include "platform/net/HttpRequest.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

using platform::HttpRequest;
using platform::PlistDictionary;
using platform::PlistValue;
namespace files = platform::files;

namespace {

constexpr std::string_view kFolderCharacters = " abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890!@#$%^&*()-_+=[]|,{}:?";
constexpr char const* kUnpackFailedMessage = "An error occurred when transferring this theme.\n\nThe archive could not be unpacked.";
constexpr char const* kSignInMessage = "Please sign in to install themes.";

// The main loop waits while a theme unpacks: a theme takes a second or
// two, so anything slower is not one.
constexpr double kUnpackSeconds = 20;

// The home screen's caches, removed whenever a theme is applied.
constexpr char const* kCacheFiles[] = {
    "/User/Library/Caches/com.apple.springboard-imagecache-icons",
    "/User/Library/Caches/com.apple.springboard-imagecache-icons.plist",
    "/User/Library/Caches/com.apple.springboard-imagecache-smallicons",
    "/User/Library/Caches/com.apple.springboard-imagecache-smallicons.plist",
    "/User/Library/Caches/com.apple.SpringBoard.folderSwitcherLinen",
    "/User/Library/Caches/com.apple.SpringBoard.notificationCenterLinen",
    "/User/Library/Caches/com.apple.SpringBoard.folderSwitcherLinen.0",
    "/User/Library/Caches/com.apple.SpringBoard.folderSwitcherLinen.1",
    "/User/Library/Caches/com.apple.SpringBoard.folderSwitcherLinen.2",
    "/User/Library/Caches/com.apple.SpringBoard.folderSwitcherLinen.3",
};
constexpr char const* kCacheFolders[] = {
    "/User/Library/Caches/SpringBoardIconCache",
    "/User/Library/Caches/SpringBoardIconCache-small",
    "/User/Library/Caches/com.apple.IconsCache",
    "/User/Library/Caches/com.apple.newsstand",
    "/User/Library/Caches/com.apple.springboard.sharedimagecache",
};

std::filesystem::path themesFolder()
{
    return platform::handsetPath(DataSource::kThemesFolder);
}

std::string text(platform::Json const& record, std::string_view key)
{
    return platform::jsonTextOr(record, key);
}

// Whether a dictionary anywhere in the value names a key twice: a file keeps
// only one of them, and which one a reader takes is not ours to choose.
bool repeatsAKey(PlistValue const& value)
{
    if (auto const* array = value.array())
        return std::any_of(array->begin(), array->end(), repeatsAKey);
    auto const* dictionary = value.dictionary();
    if (!dictionary)
        return false;
    std::set<std::string_view> keys;
    for (auto const& [key, item] : dictionary->entries()) {
        if (!keys.insert(key).second || repeatsAKey(item))
            return true;
    }
    return false;
}

// Writes WinterBoard's preferences beside the old file and puts them in its
// place only when they read back as meant: text that is not UTF-8, or a key
// given twice, would otherwise leave WinterBoard a file that no longer reads
// or one that names another theme, and every later apply would fail on it.
bool writeCheckedPreferences(std::filesystem::path const& file, PlistValue const& meant)
{
    if (repeatsAKey(meant))
        return false;
    auto const bytes = platform::serializePropertyList(meant, platform::PlistFormat::Binary);
    if (!bytes)
        return false;
    return files::writeAtomically(file, *bytes, 0644, [&](std::filesystem::path const& written) {
        auto const back = platform::readPropertyList(written);
        return back.value && *back.value == meant;
    });
}

std::string countText(unsigned current, unsigned total)
{
    return "Installing Themes... " + std::to_string(current) + " of " + std::to_string(total);
}

// A JSON value as a property-list value of the same type; absent for null,
// which the format has no room for, and below a nesting the reader of the
// metadata file would refuse.
std::optional<PlistValue> plistValue(platform::Json const& value, int depth = 0)
{
    if (depth > 64)
        return std::nullopt;
    switch (value.type()) {
    case platform::Json::value_t::string:
        return PlistValue(value.get<std::string>());
    case platform::Json::value_t::boolean:
        return PlistValue(value.get<bool>());
    case platform::Json::value_t::number_integer:
        return PlistValue(value.get<std::int64_t>());
    case platform::Json::value_t::number_unsigned: {
        auto const number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return PlistValue(static_cast<double>(number));
        return PlistValue(static_cast<std::int64_t>(number));
    }
    case platform::Json::value_t::number_float:
        return PlistValue(value.get<double>());
    case platform::Json::value_t::array: {
        PlistValue::Array array;
        for (auto const& item : value) {
            if (auto converted = plistValue(item, depth + 1))
                array.push_back(std::move(*converted));
        }
        return PlistValue(std::move(array));
    }
    case platform::Json::value_t::object: {
        PlistDictionary dictionary;
        for (auto const& [key, item] : value.items()) {
            if (auto converted = plistValue(item, depth + 1))
                dictionary.set(key, std::move(*converted));
        }
        return PlistValue(std::move(dictionary));
    }
    default:
        return std::nullopt;
    }
}

// A creator from the download information as the metadata file keeps it: a
// user record as a dictionary with its values' own types, since My Themes
// reads it back; anything else as text.
PlistValue creatorValue(platform::Json const* creator)
{
    if (creator && creator->is_object())
        return plistValue(*creator).value_or(PlistValue(PlistDictionary {}));
    return PlistValue(creator ? platform::jsonText(*creator).value_or("") : std::string());
}

}

TransferQueue& TransferQueue::shared()
{
    return *sharedPointer();
}

std::shared_ptr<TransferQueue> TransferQueue::sharedPointer()
{
    auto& slot = platform::SharedSlot<TransferQueue>::held();
    if (!slot) {
        slot = std::make_shared<TransferQueue>();
        slot->m_networkQueue->setDelegate(slot);
    }
    return slot;
}

void TransferQueue::resetForTesting()
{
    platform::SharedSlot<TransferQueue>::reset();
}

TransferQueue::TransferQueue()
    : m_networkQueue(std::make_unique<platform::DownloadQueue>())
{
}

TransferQueue::~TransferQueue()
{
    m_networkQueue->cancelAll();
}

bool TransferQueue::isAcceptableThemeID(std::string const& themeID)
{
    if (themeID.empty() || themeID.size() > 64)
        return false;
    // ASCII only, whatever the locale says a letter is.
    return std::all_of(themeID.begin(), themeID.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

std::string TransferQueue::folderNameForTitle(std::string const& title)
{
    std::string name;
    for (char c : title) {
        if (kFolderCharacters.find(c) != std::string_view::npos)
            name.push_back(c);
    }
    return name.empty() ? "Untitled" : name;
}

// --- Queuing ---

void TransferQueue::transferThemeWithID(std::string const& themeID, std::string const& title, std::string const& thumbnail)
{
    enqueue(themeID, title, thumbnail, false, false);
}

// The push channel's way in: the desktop web site's themes.
void TransferQueue::transferThemeWithID(std::string const& themeID, std::string const& title, std::string const& thumbnail, bool apply)
{
    enqueue(themeID, title, thumbnail, apply, true);
}

void TransferQueue::enqueue(std::string const& themeID, std::string const& title, std::string const& thumbnail, bool apply, bool pushed)
{
    if (!isAcceptableThemeID(themeID)) {
        platform::logLine("Refused to queue a theme with the id \"" + themeID + "\"");
        return;
    }
    for (auto const& record : m_transferList) {
        if (text(record, "id") == themeID)
            return;
    }

    if (title.empty())
        m_untitled.insert(themeID);
    Json record = Json::object();
    record["id"] = themeID;
    record["title"] = title.empty() ? themeID : title;
    record["thumb"] = thumbnail;
    record["apply"] = apply ? "1" : "2";
    if (pushed)
        record["pushed"] = "1";
    // A reinstall keeps the installed copy until the new one is whole, so a
    // cancelled, failed or interrupted reinstall leaves the theme as it was.
    auto& source = DataSource::sharedDataSource();
    source.refreshInstalledThemes();
    if (auto installed = source.recognizedInstalledThemes().find(themeID); installed != source.recognizedInstalledThemes().end())
        record["replaces"] = installed->second;
    m_transferList.push_back(std::move(record));
    ++m_totalTransfers;

    updateBadge();
    refreshDelegateTransfers();
    if (!m_isWorking) {
        beginFirstTransfer();
        return;
    }
    // The run grew: the count on show takes in the new job at once.
    if (!m_transferList.empty() && m_transferList.size() > 1)
        showStatus(countText(m_currentTransfer, m_totalTransfers), false);
}

void TransferQueue::beginFirstTransfer()
{
    if (m_transferList.empty())
        return;
    m_isWorking = true;
    if (m_currentTransfer == 0)
        m_currentTransfer = 1;
    auto const themeID = text(m_transferList.front(), "id");

    auto& source = DataSource::sharedDataSource();
    if (!source.successToken()) {
        // The sign-in screen cannot be shown from here; the job waits for the
        // user to sign in and press Retry.
        showTransferError(kSignInMessage);
        return;
    }

    report(themeID, TransferStatus::Downloading, 0.0);
    showStatus(countText(m_currentTransfer, m_totalTransfers), true);
    m_currentTransferProgress = 0;
    source.downloadTheme(themeID, sharedPointer());
}

void TransferQueue::refreshDelegateTransfers()
{
    if (auto receiver = delegate())
        receiver->reloadTransferList();
}

void TransferQueue::transferQueueFinished()
{
    m_isWorking = false;
    m_totalTransfers = 0;
    m_currentTransfer = 0;
    m_currentTransferProgress = 0;
}

// The list lost a job: the run ends with it, or the count moves on.
void TransferQueue::jobLeftTheQueue()
{
    if (!m_transferList.empty()) {
        ++m_currentTransfer;
        return;
    }
    transferQueueFinished();
    if (auto prompts = Prompts::current())
        prompts->showTransfersFinished("All Transfers Finished", 2.0, true);
    if (auto indicator = TransferIndicator::current())
        indicator->flashTransfers();
}

void TransferQueue::cancelTransferAtIndex(std::size_t index)
{
    if (index >= m_transferList.size())
        return;
    if (index == 0 && m_activeDownload) {
        m_activeDownload->cancel();
        m_activeDownload.reset();
    }
    Json const record = m_transferList[index];
    m_transferList.erase(m_transferList.begin() + static_cast<std::ptrdiff_t>(index));
    m_untitled.erase(text(record, "id"));

    if (index > 0) {
        // A job that never began leaves the run: the count on show drops it.
        --m_totalTransfers;
        showStatus(countText(m_currentTransfer, m_totalTransfers), false);
    } else {
        jobLeftTheQueue();
        if (!m_transferList.empty())
            beginFirstTransfer();
    }
    SocketClient::sharedInstance().cancelTransfer(text(record, "id"));
    updateBadge();
}

// --- The download ---

void TransferQueue::didGetDownloadInfo(Json const& answer, std::string const& themeID)
{
    if (m_transferList.empty() || text(m_transferList.front(), "id") != themeID)
        return;
    auto& record = m_transferList.front();
    Json const* theme = platform::jsonMember(answer, "theme");
    for (auto const* key : { "description", "category", "created" })
        record[key] = theme ? text(*theme, key) : std::string();
    auto const* creator = theme ? platform::jsonMember(*theme, "creator") : nullptr;
    record["creator"] = creator && (creator->is_object() || creator->is_string()) ? *creator : Json("");

    auto request = HttpRequest::create(text(answer, "download"));
    request->setDownloadDestination(themesFolder() / (std::string(ThemeFolders::kDownloadPrefix) + themeID + ".zip"));
    request->allowLongTransfer();
    request->context().setValue("info", record);
    request->setDownloadProgressReceiver(weak_from_this());
    m_activeDownload = request;
    m_networkQueue->add(request);
    m_networkQueue->go();
}

void TransferQueue::didFailGettingDownloadInfo(std::string const& themeID)
{
    didFailGettingDownloadInfo(themeID, {});
}

void TransferQueue::didFailGettingDownloadInfo(std::string const& themeID, std::string const& reason)
{
    if (m_transferList.empty() || text(m_transferList.front(), "id") != themeID)
        return;
    showTransferError("Failed to install theme: " + text(m_transferList.front(), "title") + ".\n\n"
        + (reason.empty() ? "Could not fetch download path. Please be sure you're connected to the Internet, or try again later." : reason));
}

void TransferQueue::setProgress(double progress)
{
    m_currentTransferProgress = progress;
    if (auto receiver = delegate())
        receiver->updateProgress(progress);
    if (!m_transferList.empty())
        report(text(m_transferList.front(), "id"), TransferStatus::Downloading, progress);
}

void TransferQueue::transferDownloadFailed(std::shared_ptr<HttpRequest> const& request)
{
    if (request != m_activeDownload)
        return;
    m_activeDownload.reset();
    showDownloadFailure(request, request->error().description);
}

void TransferQueue::showDownloadFailure(std::shared_ptr<HttpRequest> const& request, std::string const& reason)
{
    auto const* info = request->context().value("info");
    showTransferError("Failed to install theme: " + (info ? text(*info, "title") : std::string())
        + ".\n\nPlease be sure you're connected to the Internet, or try again later.\n\n" + reason);
}

void TransferQueue::transferDownloadComplete(std::shared_ptr<HttpRequest> const& request)
{
    if (request != m_activeDownload)
        return;
    m_activeDownload.reset();
    auto const* info = request->context().value("info");
    if (!info || m_transferList.empty() || text(m_transferList.front(), "id") != text(*info, "id"))
        return;
    if (!request->response().isSuccessStatus()) {
        // What came back is the service's error page, not the archive.
        platform::files::unlink(request->downloadDestination());
        showDownloadFailure(request, "The server answered with status " + std::to_string(request->statusCode()) + ".");
        return;
    }
    Json const record = *info;
    auto const folderName = installTheme(record, request->downloadDestination());
    if (!folderName)
        return; // the error alert is open; the job stays first

    m_transferList.erase(m_transferList.begin());
    m_untitled.erase(text(record, "id"));
    jobLeftTheQueue();
    report(text(record, "id"), TransferStatus::Installed, 1.0);
    updateBadge();
    offerOrApply(record, *folderName);

    m_shouldUpdateInstalled = true;
    DataSource::sharedDataSource().recognizeThemeAtPath(std::string(DataSource::kThemesFolder) + "/" + *folderName);
    refreshDelegateTransfers();
    beginFirstTransfer();
}

// --- Installing ---

std::optional<std::string> TransferQueue::installTheme(Json const& record, std::filesystem::path const& archive)
{
    auto const themeID = text(record, "id");
    report(themeID, TransferStatus::Installing, 0.0);

    std::string const base = m_untitled.count(themeID) ? "Untitled" : folderNameForTitle(text(record, "title"));
    // The theme is made whole in a folder of ours and only then moved into
    // place, so a crash never leaves a half-unpacked theme for WinterBoard.
    auto const staging = files::createUniqueFolder(themesFolder(), ThemeFolders::kStagingPrefix);
    report(themeID, TransferStatus::Installing, 0.25);
    if (!staging) {
        showFolderError(base);
        return std::nullopt;
    }

    auto const theme = unpackTopFolder(archive, *staging);
    files::unlink(archive);
    if (!theme) {
        files::removeRecursively(*staging);
        showTransferError(kUnpackFailedMessage);
        return std::nullopt;
    }
    report(themeID, TransferStatus::Installed, 0.75);
    writeMetadata(record, *theme);

    auto const replaced = installedFolderToReplace(record);
    auto const name = replaced ? *replaced : uniqueFolderName(base);
    bool const placed = replaced ? ThemeFolders::replace(*theme, name) : files::moveItem(*theme, themesFolder() / name);
    files::removeRecursively(*staging);
    if (!placed) {
        showFolderError(base);
        return std::nullopt;
    }
    return name;
}

// The installed copy a reinstall takes the place of, when it is still there
// and still that theme's.
std::optional<std::string> TransferQueue::installedFolderToReplace(Json const& record)
{
    auto const folder = text(record, "replaces");
    if (folder.empty())
        return std::nullopt;
    auto& source = DataSource::sharedDataSource();
    source.refreshInstalledThemes();
    auto const installed = source.recognizedInstalledThemes().find(text(record, "id"));
    if (installed == source.recognizedInstalledThemes().end() || installed->second != folder)
        return std::nullopt;
    if (files::isSymbolicLink(themesFolder() / folder) || !files::isFolder(themesFolder() / folder))
        return std::nullopt;
    return folder;
}

// Any entry of that name makes it taken, a plain file too, or every Retry
// would fail on it.
std::string TransferQueue::uniqueFolderName(std::string const& base)
{
    std::string name = base;
    for (int suffix = 1; files::entryExists(themesFolder() / name); ++suffix)
        name = base + " (" + std::to_string(suffix) + ")";
    return name;
}

void TransferQueue::showFolderError(std::string const& base)
{
    showTransferError("An error occurred when transferring this theme.\n\nCould not create folder: " + std::string(DataSource::kThemesFolder) + "/" + uniqueFolderName(base));
}

// What one theme may unpack to: the setting, and no more than the themes
// folder has free.
std::uint64_t TransferQueue::unpackRoom(std::filesystem::path const& staging)
{
    std::uint64_t const allowed = std::uint64_t(platform::Settings::shared().themeUnpackMegabytes) * 1024 * 1024;
    std::error_code error;
    auto const space = std::filesystem::space(staging, error);
    if (error)
        return allowed;
    return std::min<std::uint64_t>(allowed, space.available);
}

// Unpacks the archive into the staging folder and answers its first
// top-level folder, the theme. Nothing is unpacked from an archive that could
// write outside the staging folder.
std::optional<std::filesystem::path> TransferQueue::unpackTopFolder(std::filesystem::path const& archive, std::filesystem::path const& staging)
{
    std::string error;
    auto entries = platform::listZipEntries(archive, &error);
    if (!entries) {
        platform::logLine("The theme archive cannot be read: " + error);
        return std::nullopt;
    }
    std::uint64_t declared = 0;
    for (auto const& entry : *entries) {
        if (!platform::isContainedZipEntry(entry)) {
            platform::logLine("The theme archive holds an entry that reaches outside its folder: " + entry.name);
            return std::nullopt;
        }
        if (entry.isEncrypted) {
            platform::logLine("The theme archive holds an encrypted entry: " + entry.name);
            return std::nullopt;
        }
        declared += entry.unpackedSize;
    }
    std::uint64_t const room = unpackRoom(staging);
    if (declared > room) {
        platform::logLine("The theme archive would unpack to " + std::to_string(declared) + " bytes, more than the " + std::to_string(room) + " it may take");
        return std::nullopt;
    }

    // The sizes an archive declares can lie, so what the tool writes is
    // watched too, and a tool that stalls is ended rather than waited for.
    platform::ProcessLimits limits;
    limits.seconds = kUnpackSeconds;
    limits.withinLimits = [&staging, room] { return files::bytesUnder(staging) <= room; };
    auto const unzip = (platform::Settings::shared().bundlePath / "unzip").string();
    int const status = platform::ProcessLauncher::shared().runWithin(unzip, { "-qq", archive.string(), "-d", staging.string() }, limits);
    if (status == platform::ProcessLauncher::kStoppedAtLimit) {
        platform::logLine("The unzip tool was stopped: the theme took more room or time than it may");
        return std::nullopt;
    }
    if (status != 0) {
        platform::logLine("The unzip tool ended with status " + std::to_string(status));
        return std::nullopt;
    }
    // The listing above cannot promise what the tool made: a link or a
    // device in a theme would let WinterBoard reach outside it.
    if (!files::holdsOnlyFilesAndFolders(staging)) {
        platform::logLine("The theme archive unpacked into something other than files and folders");
        return std::nullopt;
    }

    for (auto const& entry : files::listFolder(staging).value_or(std::vector<std::string> {})) {
        auto const candidate = staging / entry;
        if (files::isSymbolicLink(candidate) || !files::isFolder(candidate))
            continue;
        return candidate;
    }
    platform::logLine("The theme archive holds no folder at its top level");
    return std::nullopt;
}

void TransferQueue::writeMetadata(Json const& record, std::filesystem::path const& folder)
{
    PlistDictionary meta;
    meta.set("ID", text(record, "id"));
    meta.set("Name", text(record, "title"));
    meta.set("Description", text(record, "description"));
    meta.set("Category", text(record, "category"));
    meta.set("Creator", creatorValue(platform::jsonMember(record, "creator")));
    meta.set("Created", text(record, "created"));
    meta.set("Thumb", text(record, "thumb"));
    PlistDictionary root;
    root.set("GeneratorMeta", PlistValue(std::move(meta)));
    if (!platform::writePropertyList(folder / DataSource::kMetadataFileName, PlistValue(std::move(root)), platform::PlistFormat::Xml))
        platform::logLine("Could not write the theme's metadata file");
}

// --- Applying ---

void TransferQueue::offerOrApply(Json const& record, std::string const& folderName)
{
    if (text(record, "apply") == "1") {
        setPendingApply(folderName, true);
        std::weak_ptr<TransferQueue> weakSelf = weak_from_this();
        platform::RunLoop::main().after(1.0, weakSelf, [weakSelf, folderName] {
            if (auto self = weakSelf.lock()) {
                self->applyWinterBoardTheme(folderName);
                self->setPendingApply(folderName, false);
            }
        });
        return;
    }
    if (platform::UserDefaults::standard().boolean("ask_winterboard"))
        return;
    auto prompts = Prompts::current();
    if (!prompts)
        return;
    std::weak_ptr<TransferQueue> weakSelf = weak_from_this();
    prompts->ask({ "Theme Installed", text(record, "title") + " has installed. Apply this theme to your device now?", "Don't Show Again", { "Apply", "Close" }, kThemeInstalledTag },
        [weakSelf, folderName](int index) {
            if (auto self = weakSelf.lock())
                self->answerThemeInstalled(folderName, index);
        });
}

void TransferQueue::answerThemeInstalled(std::string const& folderName, int index)
{
    if (index == 0) {
        platform::UserDefaults::standard().set("ask_winterboard", true);
        platform::UserDefaults::standard().synchronize();
    } else if (index == 1) {
        applyWinterBoardTheme(folderName);
    }
}

void TransferQueue::applyWinterBoardTheme(std::string const& folderName)
{
    auto const file = platform::handsetPath(kWinterBoardPreferences);
    auto preferences = platform::readPropertyList(file);
    PlistDictionary settings;
    if (preferences.value) {
        if (!preferences.value->dictionary()) {
            platform::logLine("WinterBoard's preferences are not a dictionary; the theme was not applied");
            return;
        }
        settings = *preferences.value->dictionary();
    } else if (preferences.error != platform::PlistReadError::Missing) {
        platform::logLine("WinterBoard's preferences cannot be read; the theme was not applied");
        return;
    }

    PlistValue::Array themes;
    if (auto const* existing = settings.find("Themes"); existing && existing->array())
        themes = *existing->array();
    auto const found = std::find_if(themes.begin(), themes.end(), [&](PlistValue const& entry) {
        auto const* name = entry.member("Name");
        return name && name->string() && *name->string() == folderName;
    });
    PlistValue first = PlistValue(PlistDictionary {});
    if (found != themes.end()) {
        first = *found;
        themes.erase(found);
    } else {
        first.dictionary()->set("Name", folderName);
    }
    first.dictionary()->set("Active", true);
    themes.insert(themes.begin(), std::move(first));
    settings.set("Themes", PlistValue(std::move(themes)));

    files::createFolder(file.parent_path(), 0755);
    if (!writeCheckedPreferences(file, PlistValue(std::move(settings)))) {
        platform::logLine("WinterBoard's preferences could not be written as meant; the theme was not applied");
        return;
    }

    for (auto const* cache : kCacheFiles)
        files::unlink(platform::handsetPath(cache));
    for (auto const* cache : kCacheFolders)
        files::removeRecursively(platform::handsetPath(cache));
    restartHomeScreen();
}

std::vector<std::string> TransferQueue::pendingApplies()
{
    std::vector<std::string> folders;
    auto const* stored = platform::UserDefaults::standard().object(kPendingAppliesKey);
    if (!stored || !stored->array())
        return folders;
    for (auto const& item : *stored->array()) {
        if (item.string())
            folders.push_back(*item.string());
    }
    return folders;
}

void TransferQueue::setPendingApply(std::string const& folderName, bool pending)
{
    auto waiting = pendingApplies();
    waiting.erase(std::remove(waiting.begin(), waiting.end(), folderName), waiting.end());
    if (pending)
        waiting.push_back(folderName);
    PlistValue::Array stored;
    for (auto const& folder : waiting)
        stored.emplace_back(folder);
    auto& defaults = platform::UserDefaults::standard();
    if (stored.empty())
        defaults.remove(kPendingAppliesKey);
    else
        defaults.set(kPendingAppliesKey, PlistValue(std::move(stored)));
    defaults.synchronize();
}

void TransferQueue::applyPendingPushedThemes()
{
    auto const waiting = pendingApplies();
    for (auto const& folderName : waiting) {
        // Only a theme folder of ours, still there.
        if (folderName.empty() || folderName.find('/') != std::string::npos || ThemeFolders::isWorkingEntry(folderName)
            || !files::isFolder(themesFolder() / folderName) || files::isSymbolicLink(themesFolder() / folderName)) {
            setPendingApply(folderName, false);
            continue;
        }
        platform::logLine("Applying the pushed theme " + folderName + ", installed before the app last ended");
        applyWinterBoardTheme(folderName);
        setPendingApply(folderName, false);
    }
}

void TransferQueue::restartHomeScreen()
{
    auto const& settings = platform::Settings::shared();
    std::string const killall = settings.path("killall_path", "/usr/bin/killall").string();
    auto& launcher = platform::ProcessLauncher::shared();
    launcher.run(killall, { "-9", "lsd" });
    double const version = std::strtod(settings.text("platform_version", "793.0").c_str(), nullptr);
    launcher.run(killall, { version > 700.0 ? "backboardd" : "SpringBoard" });
}

// --- Prompts ---

void TransferQueue::showStatus(std::string const& line, bool animated)
{
    if (auto prompts = Prompts::current())
        prompts->showTransferStatus(line, animated);
}

void TransferQueue::showTransferError(std::string const& message)
{
    if (!m_transferList.empty() && text(m_transferList.front(), "pushed") == "1") {
        failPushedJob(message);
        return;
    }
    auto prompts = Prompts::current();
    if (!prompts)
        return;
    std::optional<std::string> themeID;
    if (!m_transferList.empty())
        themeID = text(m_transferList.front(), "id");
    std::weak_ptr<TransferQueue> weakSelf = weak_from_this();
    prompts->ask({ "Error", message, "Cancel", { "Retry" }, kTransferErrorTag }, [weakSelf, themeID](int index) {
        if (auto self = weakSelf.lock())
            self->answerTransferError(themeID, index);
    });
}

// An error alert answers for its own job only, even if that job was swiped
// away while the alert was open.
void TransferQueue::answerTransferError(std::optional<std::string> const& themeID, int index)
{
    if (!themeID || m_transferList.empty() || text(m_transferList.front(), "id") != *themeID)
        return;
    if (index == 0) {
        cancelTransferAtIndex(0);
        refreshDelegateTransfers();
    } else if (index == 1) {
        refreshDelegateTransfers();
        beginFirstTransfer();
    }
}

void TransferQueue::failPushedJob(std::string const& message)
{
    Json record = m_transferList.front();
    record["failure"] = message;
    cancelTransferAtIndex(0);
    refreshDelegateTransfers();
    if (m_askingAboutPushFailures) {
        m_pushFailuresWaiting.push_back(std::move(record));
        return;
    }
    showPushFailures({ std::move(record) }, message);
}

void TransferQueue::showPushFailures(std::vector<Json> records, std::string const& message)
{
    auto prompts = Prompts::current();
    if (!prompts)
        return;
    m_askingAboutPushFailures = true;
    std::weak_ptr<TransferQueue> weakSelf = weak_from_this();
    prompts->ask({ "Error", message, "Cancel", { "Retry" }, kTransferErrorTag }, [weakSelf, records = std::move(records)](int index) {
        if (auto self = weakSelf.lock())
            self->answerPushFailures(records, index);
    });
}

// Retry queues the pushed themes of the alert again; after either button,
// the failures that waited meanwhile get one alert of their own.
void TransferQueue::answerPushFailures(std::vector<Json> const& records, int index)
{
    m_askingAboutPushFailures = false;
    if (index == 1) {
        for (auto const& record : records)
            enqueue(text(record, "id"), m_untitled.count(text(record, "id")) ? "" : text(record, "title"), text(record, "thumb"), text(record, "apply") == "1", true);
    }
    if (m_pushFailuresWaiting.empty())
        return;
    auto waiting = std::move(m_pushFailuresWaiting);
    m_pushFailuresWaiting.clear();
    std::string message;
    if (waiting.size() == 1) {
        message = text(waiting.front(), "failure");
    } else {
        message = "Failed to install " + std::to_string(waiting.size()) + " themes pushed from the web site: ";
        std::size_t const named = std::min<std::size_t>(waiting.size(), 3);
        for (std::size_t i = 0; i < named; ++i)
            message += (i ? ", " : "") + text(waiting[i], "title");
        if (waiting.size() > named)
            message += " and " + std::to_string(waiting.size() - named) + " more";
        message += ".\n\nPlease be sure you're connected to the Internet, or try again later.";
    }
    showPushFailures(std::move(waiting), message);
}

// --- Reports ---

void TransferQueue::report(std::string const& themeID, TransferStatus status, double progress)
{
    SocketClient::sharedInstance().transfer(themeID, status, static_cast<float>(progress));
}

void TransferQueue::updateBadge()
{
    if (auto indicator = TransferIndicator::current())
        indicator->setTransferBadge(std::to_string(m_transferList.size()));
}

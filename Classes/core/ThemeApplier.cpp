#include "ThemeApplier.h"

#include "Prompts.h"
#include "ThemeFolders.h"

#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/OutOfSpace.h"
#include "platform/foundation/ProcessLauncher.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string_view>

using platform::PlistDictionary;
using platform::PlistValue;
namespace files = platform::files;

namespace {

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
ThemeApplier::Outcome writeCheckedPreferences(std::filesystem::path const& file, PlistValue const& meant)
{
    using Outcome = ThemeApplier::Outcome;
    if (repeatsAKey(meant))
        return Outcome::Refused;
    auto const bytes = platform::serializePropertyList(meant, platform::PlistFormat::Binary);
    if (!bytes)
        return Outcome::Refused;
    bool const written = files::writeAtomically(file, *bytes, 0644, [&](std::filesystem::path const& written) {
        auto const back = platform::readPropertyList(written);
        return back.value && *back.value == meant;
    });
    if (written)
        return Outcome::Applied;
    auto const error = files::lastWriteError();
    platform::logLine("WinterBoard's preferences could not be written as meant; the theme was not applied"
        + (error ? " (" + error.message() + ")" : std::string()));
    if (platform::isOutOfSpace(error))
        return Outcome::OutOfSpace;
    return error ? Outcome::WriteFailed : Outcome::Refused;
}

// WinterBoard's preferences as they are: empty when there is no file yet,
// nothing when the file is there but not a dictionary we can read.
std::optional<PlistDictionary> readPreferences(std::filesystem::path const& file)
{
    auto preferences = platform::readPropertyList(file);
    if (preferences.value) {
        if (preferences.value->dictionary())
            return *preferences.value->dictionary();
        platform::logLine("WinterBoard's preferences are not a dictionary; the theme was not applied");
        return std::nullopt;
    }
    if (preferences.error != platform::PlistReadError::Missing) {
        platform::logLine("WinterBoard's preferences cannot be read; the theme was not applied");
        return std::nullopt;
    }
    return PlistDictionary {};
}

// The folder's entry moves to the front of the themes list, made active; its
// other settings, and every other entry, stay as they were.
void putFirstAndActive(PlistDictionary& settings, std::string const& folderName)
{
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
}

}

ThemeApplier::Outcome ThemeApplier::applyWinterBoardTheme(std::string const& folderName)
{
    auto const file = platform::handsetPath(kWinterBoardPreferences);
    auto settings = readPreferences(file);
    if (!settings)
        return Outcome::Refused;
    putFirstAndActive(*settings, folderName);

    files::createFolder(file.parent_path(), 0755);
    if (auto const written = writeCheckedPreferences(file, PlistValue(std::move(*settings))); written != Outcome::Applied)
        return written;
    removeHomeScreenCaches();
    restartHomeScreen();
    return Outcome::Applied;
}

std::string ThemeApplier::failureMessage(Outcome outcome, std::string const& folderName, bool later)
{
    std::string name = folderName;
    if (name.ends_with(".theme"))
        name.resize(name.size() - 6);
    std::string const subject = "\"" + name + "\" could not be applied";
    std::string message;
    if (outcome == Outcome::Applied)
        return {};
    // Settings that cannot be read stay as they are until someone mends
    // them, so no later start would do better.
    if (outcome == Outcome::Refused)
        return subject + " because WinterBoard's settings cannot be read.";
    if (outcome == Outcome::OutOfSpace)
        message = platform::outOfSpaceSentence(subject);
    else
        message = subject + ": WinterBoard's settings could not be written.";
    if (later)
        message += " It will be applied when the app next starts.";
    return message;
}

void ThemeApplier::removeHomeScreenCaches()
{
    for (auto const* cache : kCacheFiles)
        files::unlink(platform::handsetPath(cache));
    for (auto const* cache : kCacheFolders)
        files::removeRecursively(platform::handsetPath(cache));
}

void ThemeApplier::restartHomeScreen()
{
    auto const& settings = platform::Settings::shared();
    std::string const killall = settings.path("killall_path", "/usr/bin/killall").string();
    auto& launcher = platform::ProcessLauncher::shared();
    launcher.run(killall, { "-9", "lsd" });
    double const version = std::strtod(settings.text("platform_version", "793.0").c_str(), nullptr);
    launcher.run(killall, { version > 700.0 ? "backboardd" : "SpringBoard" });
}

void ThemeApplier::applyPushedThemeSoon(std::string const& folderName)
{
    setPendingApply(folderName, true);
    std::weak_ptr<ThemeApplier> weakSelf = weak_from_this();
    platform::RunLoop::main().after(kPushedApplyDelay, weakSelf, [weakSelf, folderName] {
        if (!weakSelf.lock())
            return;
        applyPending(folderName);
    });
}

void ThemeApplier::applyPending(std::string const& folderName)
{
    auto const outcome = applyWinterBoardTheme(folderName);
    // Kept for the next start, which tries again, only when the write itself
    // failed.
    if (outcome == Outcome::Applied || outcome == Outcome::Refused)
        setPendingApply(folderName, false);
    auto const message = failureMessage(outcome, folderName, true);
    if (auto prompts = Prompts::current(); prompts && !message.empty())
        prompts->showMessage("Error", message);
}

std::vector<std::string> ThemeApplier::pendingApplies()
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

void ThemeApplier::setPendingApply(std::string const& folderName, bool pending)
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

void ThemeApplier::applyPendingPushedThemes()
{
    auto const themes = ThemeFolders::folder();
    for (auto const& folderName : pendingApplies()) {
        // Only a theme folder of ours, still there.
        if (folderName.empty() || folderName.find('/') != std::string::npos || ThemeFolders::isWorkingEntry(folderName)
            || !files::isFolder(themes / folderName) || files::isSymbolicLink(themes / folderName)) {
            setPendingApply(folderName, false);
            continue;
        }
        platform::logLine("Applying the pushed theme " + folderName + ", installed before the app last ended");
        applyPending(folderName);
    }
}

#include "ThemeFolders.h"

#include "DataSource.h"

#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/WorkQueue.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace files = platform::files;

namespace {

// The HTTP client writes a download to "." + its name + this + six
// characters, and renames it when it is whole.
constexpr std::string_view kPartialInfix = ".partial-";

}

platform::WorkQueue& ThemeFolders::deletions()
{
    static auto* queue = platform::WorkQueue::makeShared("ThemeFolders::deletions", "theme-deleting", 1);
    return *queue;
}

std::filesystem::path ThemeFolders::folder() { return platform::handsetPath(DataSource::kThemesFolder); }

bool ThemeFolders::isAcceptableThemeID(std::string const& themeID)
{
    if (themeID.empty() || themeID.size() > 64)
        return false;
    // ASCII only, whatever the locale says a letter is.
    return std::all_of(themeID.begin(), themeID.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

// Any entry of that name makes it taken, a plain file too, or every Retry
// would fail on it. A name too long for a file would fail every Retry as
// well, so it is cut first, and never inside a character.
std::string ThemeFolders::uniqueFolderName(std::string const& base)
{
    std::size_t length = std::min(base.size(), kLongestFolderName);
    while (length > 0 && length < base.size() && (static_cast<unsigned char>(base[length]) & 0xC0) == 0x80)
        --length;
    std::string const cut = base.substr(0, length);
    auto const themes = folder();
    std::string name = cut;
    for (int suffix = 1; files::entryExists(themes / name); ++suffix)
        name = cut + " (" + std::to_string(suffix) + ")";
    return name;
}

std::optional<std::filesystem::path> ThemeFolders::createStagingFolder()
{
    return files::createUniqueFolder(folder(), kStagingPrefix);
}

bool ThemeFolders::isWorkingEntry(std::string_view name)
{
    return name.starts_with(kStagingPrefix) || name.starts_with(kTrashPrefix) || isLeftover(name);
}

bool ThemeFolders::isLeftover(std::string_view name)
{
    if (name.starts_with(kStagingPrefix) || name.starts_with(kTrashPrefix))
        return true;
    if (name.starts_with(kDownloadPrefix))
        return name.ends_with(".zip");
    return name.starts_with(".") && name.substr(1).starts_with(kDownloadPrefix) && name.find(kPartialInfix) != std::string_view::npos;
}

// Each leftover is moved into one new trash folder, so that the deletion
// never meets a name a new download or install takes meanwhile.
void ThemeFolders::removeLeftovers()
{
    auto const themes = folder();
    std::optional<std::filesystem::path> trash;
    for (auto const& name : files::listFolder(themes).value_or(std::vector<std::string> {})) {
        if (!isLeftover(name))
            continue;
        platform::logLine("Removing what an interrupted install or removal left behind: " + name);
        if (!trash)
            trash = files::createUniqueFolder(themes, kTrashPrefix);
        if (trash && std::rename((themes / name).c_str(), (*trash / name).c_str()) == 0)
            continue;
        // A full handset may have no room for a trash folder: the name is
        // deleted where it is.
        deleteLater(themes / name);
    }
    if (trash)
        deleteLater(*trash);
}

bool ThemeFolders::remove(std::string const& name)
{
    auto const themes = folder();
    // A name of its own for the trash: a unique empty folder, which the
    // theme then replaces in one rename.
    auto const trash = files::createUniqueFolder(themes, kTrashPrefix);
    if (!trash)
        return false;
    if (std::rename((themes / name).c_str(), trash->c_str()) != 0) {
        platform::logLine("Could not take the theme folder " + name + " away: " + std::strerror(errno));
        files::removeRecursively(*trash);
        return false;
    }
    deleteLater(*trash);
    return true;
}

void ThemeFolders::discard(std::filesystem::path const& working)
{
    if (working.parent_path() != folder() || !working.filename().string().starts_with(kStagingPrefix)) {
        platform::logLine("Not deleting " + working.string() + ": no working folder of ours");
        return;
    }
    deleteLater(working);
}

void ThemeFolders::deleteLater(std::filesystem::path const& working)
{
    // At the app's end a deletion stops between two entries rather than
    // hold the app open.
    bool const taken = deletions().post([working] {
        if (!files::removeRecursivelyUnless(working, deletions().stopping()))
            platform::logLine("Could not delete all of " + working.filename().string() + "; the rest goes at the next launch");
    });
    if (!taken)
        platform::logLine("The app is ending: " + working.filename().string() + " is deleted at the next launch");
}

bool ThemeFolders::replace(std::filesystem::path const& whole, std::string const& name)
{
    auto const installed = folder() / name;
    if (::renameat2(AT_FDCWD, whole.c_str(), AT_FDCWD, installed.c_str(), RENAME_EXCHANGE) != 0) {
        int const problem = errno;
        if (problem == EINVAL || problem == ENOSYS || problem == ENOTSUP) {
            // A file system without exchange: the old copy goes first, so
            // for a moment the theme is not there.
            return remove(name) && files::moveItem(whole, installed);
        }
        platform::logLine("Could not put the new copy of " + name + " in place: " + std::strerror(problem));
        return false;
    }
    return true;
}

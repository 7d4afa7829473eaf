#include "ThemeInstaller.h"

#include "InstalledThemeRegistry.h"
#include "ThemeFolders.h"

#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/OutOfSpace.h"
#include "platform/foundation/ProcessLauncher.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/ZipListing.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_set>

namespace files = platform::files;

namespace {

// A theme takes a second or two to unpack, so anything slower is not one.
// The unpacking runs off the main loop, which never waits for it.
constexpr double kUnpackSeconds = 20;

}

ThemeInstaller::ThemeInstaller(InstalledThemeRegistry& installed, Progress progress)
    : m_installed(installed)
    , m_progress(std::move(progress))
{
}

ThemeInstaller::Result ThemeInstaller::finish(Json const& record, std::filesystem::path const& staging, std::filesystem::path const& theme, std::string const& base)
{
    m_progress(TransferStatus::Installed, 0.75);
    // A theme without its metadata would be installed but never known as
    // ours: it goes rather than stay half made.
    if (!InstalledThemeRegistry::writeMetadata(record, theme)) {
        bool const full = platform::isOutOfSpace(files::lastWriteError());
        ThemeFolders::discard(staging);
        return { std::nullopt, full ? Failure::OutOfSpace : Failure::Folder };
    }

    // What stays in the staging folder (a reinstall's old copy among it)
    // is deleted off the main loop.
    auto name = moveIn(record, theme, base);
    ThemeFolders::discard(staging);
    if (!name)
        return { std::nullopt, Failure::Folder };
    return { std::move(name), Failure::None };
}

// A reinstall takes the installed copy's place when that is still there and
// still the theme's; any other install takes the name free at this moment.
std::optional<std::string> ThemeInstaller::moveIn(Json const& record, std::filesystem::path const& theme, std::string const& base)
{
    auto const replaced = m_installed.folderToReplace(platform::jsonTextOr(record, "id"), platform::jsonTextOr(record, "replaces"));
    auto const name = replaced ? *replaced : ThemeFolders::uniqueFolderName(base);
    bool const placed = replaced ? ThemeFolders::replace(theme, name) : files::moveItem(theme, ThemeFolders::folder() / name);
    if (!placed)
        return std::nullopt;
    return name;
}

namespace {

std::optional<std::uint64_t>& freeSpaceForTesting()
{
    static std::optional<std::uint64_t> bytes;
    return bytes;
}

}

void ThemeInstaller::setFreeSpaceForTesting(std::optional<std::uint64_t> bytes)
{
    freeSpaceForTesting() = bytes;
}

// What the themes folder has free; as good as unbounded when it cannot be
// told.
std::uint64_t ThemeInstaller::freeSpace(std::filesystem::path const& staging)
{
    if (freeSpaceForTesting())
        return *freeSpaceForTesting();
    return platform::freeSpaceAt(staging).value_or(UINT64_MAX);
}

// Adds the folders `entry` makes to `folders` (a folder entry itself, and
// those its path runs through), deepest first: once one is known, so are
// those above it. The path is the one unzip may write to ("a\\b" and "a//b"
// are "a/b"), every archive judged alike. Answers false past kMostFolders.
bool ThemeInstaller::countFolders(platform::ZipEntry const& entry, std::unordered_set<std::string_view>& folders)
{
    std::string_view const path = entry.path;
    auto end = entry.isFolder ? path.size() : path.rfind('/');
    for (; end != std::string_view::npos && end > 0; end = path.rfind('/', end - 1)) {
        if (!folders.insert(path.substr(0, end)).second)
            break;
        if (folders.size() > kMostFolders)
            return false;
    }
    return true;
}

// Whether every entry stays inside its folder, none is encrypted, and all
// of them together, with a block for each folder, declare no more than a
// theme may take (`allowed`) and
// the handset has free with a margin (`available`).
bool ThemeInstaller::archiveFitsIn(std::filesystem::path const& archive, std::uint64_t allowed, std::uint64_t available, bool* outOfSpace)
{
    std::string error;
    auto entries = platform::listZipEntries(archive, &error);
    if (!entries) {
        platform::logLine("The theme archive cannot be read: " + error);
        return false;
    }
    if (entries->size() > kMostEntries) {
        platform::logLine("The theme archive holds " + std::to_string(entries->size()) + " entries, more than a theme needs");
        return false;
    }
    // Every folder an entry's path implies, counted once: the tool makes
    // each one, and each takes at least a block of the disk.
    std::unordered_set<std::string_view> folders;
    std::uint64_t declared = 0;
    for (auto const& entry : *entries) {
        // unzip takes a backslash for a separator too, in an archive that
        // says it was made where one is: every archive is judged alike.
        auto const depth = std::size_t(std::count_if(entry.name.begin(), entry.name.end(), [](char c) { return c == '/' || c == '\\'; }));
        if (entry.name.size() > kLongestEntryPath || depth > kMostEntryDepth) {
            platform::logLine("The theme archive holds an entry deeper or longer than a theme needs (" + std::to_string(depth) + " folders, "
                + std::to_string(entry.name.size()) + " bytes)");
            return false;
        }
        if (!platform::isContainedZipEntry(entry)) {
            platform::logLine("The theme archive holds an entry that reaches outside its folder: " + entry.name);
            return false;
        }
        if (entry.isEncrypted) {
            platform::logLine("The theme archive holds an encrypted entry: " + entry.name);
            return false;
        }
        declared += entry.unpackedSize;
        if (!countFolders(entry, folders)) {
            platform::logLine("The theme archive makes more than " + std::to_string(kMostFolders) + " folders, more than a theme needs");
            return false;
        }
    }
    declared += folders.size() * kFolderBytes;
    if (declared > allowed) {
        platform::logLine("The theme archive would unpack to " + std::to_string(declared) + " bytes, more than the " + std::to_string(allowed) + " it may take");
        return false;
    }
    if (available < kUnpackMarginBytes || declared > available - kUnpackMarginBytes) {
        platform::logLine("The theme archive would unpack to " + std::to_string(declared) + " bytes, and the handset has " + std::to_string(available) + " free");
        if (outOfSpace)
            *outOfSpace = true;
        return false;
    }
    return true;
}

// The sizes an archive declares can lie, so what the tool writes is watched
// too, and a tool that stalls is ended rather than waited for.
bool ThemeInstaller::runUnzip(std::filesystem::path const& archive, std::filesystem::path const& staging, std::uint64_t room, bool* outOfSpace)
{
    platform::ProcessLimits limits;
    limits.seconds = kUnpackSeconds;
    limits.withinLimits = [&staging, room] { return files::bytesUnder(staging) <= room; };
    auto const unzip = (platform::Settings::shared().bundlePath / "unzip").string();
    int const status = platform::ProcessLauncher::shared().runWithin(unzip, { "-qq", archive.string(), "-d", staging.string() }, limits);
    if (status == platform::ProcessLauncher::kStoppedAtLimit) {
        platform::logLine("The unzip tool was stopped: the theme took more room or time than it may");
        return false;
    }
    if (status != 0) {
        platform::logLine("The unzip tool ended with status " + std::to_string(status));
        if (outOfSpace)
            *outOfSpace = platform::unzipReportsOutOfSpace(status, {});
        return false;
    }
    return true;
}

std::optional<std::filesystem::path> ThemeInstaller::unpackTopFolder(std::filesystem::path const& archive, std::filesystem::path const& staging, bool* outOfSpace)
{
    // What one theme may unpack to: the setting, and no more than the
    // themes folder has free.
    std::uint64_t const allowed = std::uint64_t(platform::Settings::shared().themeUnpackMegabytes) * 1024 * 1024;
    std::uint64_t const available = freeSpace(staging);
    if (!archiveFitsIn(archive, allowed, available, outOfSpace) || !runUnzip(archive, staging, std::min(allowed, available), outOfSpace))
        return std::nullopt;
    // The listing cannot promise what the tool made: a link or a device in
    // a theme would let WinterBoard reach outside it.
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

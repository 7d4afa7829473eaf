#pragma once

#include "TransferEvents.h"

#include "platform/foundation/Json.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace platform {
struct ZipEntry;
}

class InstalledThemeRegistry;

// Turns a downloaded archive into a theme folder: its top folder is unpacked
// into a staging folder of ours, checked, marked with our metadata, and only
// then moved in under a free name, or put in place of the installed copy a
// reinstall replaces. Whatever fails leaves the themes folder as it was.
class ThemeInstaller {
public:
    using Json = platform::Json;
    using Progress = std::function<void(TransferStatus status, double progress)>;

    enum class Failure {
        None,
        // No staging folder could be made, or the theme not moved in.
        Folder,
        // The archive could not be unpacked safely.
        Unpack,
        // The handset has no room for the theme: what the archive declares,
        // or what unpacking or its metadata met.
        OutOfSpace,
    };
    struct Result {
        std::optional<std::string> folderName;
        Failure failure { Failure::None };
    };

    // What a theme needs at most, checked in the archive's listing before
    // anything is unpacked: the unzip tool takes seconds over an entry
    // thousands of folders deep, or over tens of thousands of entries.
    static constexpr std::size_t kMostEntryDepth = 32;
    static constexpr std::size_t kLongestEntryPath = 1024;
    static constexpr std::size_t kMostEntries = 10000;
    // Folders are counted apart from the entries: every entry's path implies
    // its folders, each of which takes at least kFolderBytes of the theme's
    // room.
    static constexpr std::size_t kMostFolders = 10000;
    static constexpr std::uint64_t kFolderBytes = 4096;
    // Kept free beyond what an archive declares: the tool's own files, the
    // folders' entries, and room for the rest of the handset.
    static constexpr std::uint64_t kUnpackMarginBytes = std::uint64_t(16) << 20;

    ThemeInstaller(InstalledThemeRegistry& installed, Progress progress);

    // The last part of an install of the job `record` (its "id", "title",
    // "replaces" and the metadata fields), on the main loop, once `theme`
    // was unpacked into `staging` (which is removed either way): our
    // metadata is written and the theme moved in under a folder named after
    // `base`.
    Result finish(Json const& record, std::filesystem::path const& staging, std::filesystem::path const& theme, std::string const& base);

    // Unpacks the archive into the staging folder and answers its first
    // top-level folder, the theme. Nothing is unpacked from an archive that
    // could write outside the staging folder. Any thread: it waits for the
    // unzip tool.
    // `outOfSpace`, when given, is set when the handset has no room for
    // what the archive declares, or the unpacking stopped because the disk
    // filled.
    static std::optional<std::filesystem::path> unpackTopFolder(std::filesystem::path const& archive, std::filesystem::path const& staging,
        bool* outOfSpace = nullptr);
    // What the free space reads as from now on; absent: the file system's.
    static void setFreeSpaceForTesting(std::optional<std::uint64_t> bytes);

private:
    static bool countFolders(platform::ZipEntry const& entry, std::unordered_set<std::string_view>& folders);
    static bool archiveFitsIn(std::filesystem::path const& archive, std::uint64_t allowed, std::uint64_t available, bool* outOfSpace);
    static std::uint64_t freeSpace(std::filesystem::path const& staging);
    static bool runUnzip(std::filesystem::path const& archive, std::filesystem::path const& staging, std::uint64_t room, bool* outOfSpace);
    std::optional<std::string> moveIn(Json const& record, std::filesystem::path const& theme, std::string const& base);

    InstalledThemeRegistry& m_installed;
    Progress m_progress;
};

#pragma once

#include "TransferEvents.h"

#include "platform/foundation/Json.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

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
        // The handset had no room for the theme.
        OutOfSpace,
    };
    struct Result {
        std::optional<std::string> folderName;
        Failure failure { Failure::None };
    };

    ThemeInstaller(InstalledThemeRegistry& installed, Progress progress);

    // Installs the job `record` (its "id", "title", "replaces" and the
    // metadata fields) from `archive`, which is removed either way, into a
    // folder named after `base`.
    Result install(Json const& record, std::filesystem::path const& archive, std::string const& base);

    // Unpacks the archive into the staging folder and answers its first
    // top-level folder, the theme. Nothing is unpacked from an archive that
    // could write outside the staging folder.
    // `outOfSpace`, when given, is set when the unpacking stopped because
    // the disk filled.
    static std::optional<std::filesystem::path> unpackTopFolder(std::filesystem::path const& archive, std::filesystem::path const& staging,
        bool* outOfSpace = nullptr);

private:
    static bool archiveFitsIn(std::filesystem::path const& archive, std::uint64_t room);
    static std::uint64_t unpackRoom(std::filesystem::path const& staging);
    static bool runUnzip(std::filesystem::path const& archive, std::filesystem::path const& staging, std::uint64_t room, bool* outOfSpace);
    std::optional<std::string> moveIn(Json const& record, std::filesystem::path const& theme, std::string const& base);

    InstalledThemeRegistry& m_installed;
    Progress m_progress;
};

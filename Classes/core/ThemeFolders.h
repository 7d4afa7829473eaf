#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The themes folder's own working names and the moves that keep a theme
// either whole or gone whatever moment the app is killed at. An install is
// made whole in a staging folder of ours and moved in with one rename; a
// reinstall swaps the new copy with the installed one in one exchange; a
// removal first renames the theme to a trash name of ours, then deletes it.
// Whatever such a step leaves behind carries one of our names, is never
// taken for a theme, and is removed at the next launch.
class ThemeFolders {
public:
    static constexpr std::string_view kStagingPrefix = ".quorvalent-staging-";
    static constexpr std::string_view kDownloadPrefix = ".quorvalent-download-";
    static constexpr std::string_view kTrashPrefix = ".quorvalent-trash-";

    static std::filesystem::path folder();

    // A theme id becomes a file name: only 1 to 64 letters, digits, "-" and "_".
    static bool isAcceptableThemeID(std::string const& themeID);

    // `base`, or "base (1)", "base (2)"... whichever names no entry of the
    // themes folder yet.
    static std::string uniqueFolderName(std::string const& base);

    // A new empty staging folder in the themes folder, where an install is
    // made whole before it is moved in.
    static std::optional<std::filesystem::path> createStagingFolder();

    // Whether an entry of the themes folder is one of our working names, so
    // never an installed theme.
    static bool isWorkingEntry(std::string_view name);

    // Removes what an install, a download or a removal cut short by the
    // app's end left: our staging folders, trash, partial downloads and
    // downloaded archives. Nothing else is touched. Run at launch, before any
    // install can begin.
    static void removeLeftovers();

    // Takes the theme folder `name` out of the themes folder in one rename,
    // then deletes it. Answers whether the theme is gone; what the deletion
    // could not finish stays under a trash name until the next launch.
    static bool remove(std::string const& name);

    // Puts `whole` (a folder inside the themes folder, such as a staging
    // folder's theme) in place of the installed folder `name` in one atomic
    // exchange, then deletes the old copy. Answers false, with everything as
    // it was, when the exchange cannot be made.
    static bool replace(std::filesystem::path const& whole, std::string const& name);

private:
    static bool isLeftover(std::string_view name);
};

#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class WorkQueue;
}

// The themes folder's own working names and the moves that keep a theme
// either whole or gone whatever moment the app is killed at. An install is
// made whole in a staging folder of ours and moved in with one rename; a
// reinstall swaps the new copy with the installed one in one exchange; a
// removal first renames the theme to a trash name of ours, then deletes it.
// Whatever such a step leaves behind carries one of our names, is never
// taken for a theme, and is removed at the next launch.
//
// Deleting is left to a thread of its own: a theme may hold hundreds of
// thousands of folders, and the main loop never waits for them. At the
// app's end a deletion stops where it is, and the launch after finishes it.
class ThemeFolders {
public:
    static constexpr std::string_view kStagingPrefix = ".quorvalent-staging-";
    static constexpr std::string_view kDownloadPrefix = ".quorvalent-download-";
    static constexpr std::string_view kTrashPrefix = ".quorvalent-trash-";
    // What a folder name may take of a title, in bytes: a file name holds
    // 255, and " (N)" may still be added to make it unique.
    static constexpr std::size_t kLongestFolderName = 240;

    static std::filesystem::path folder();

    // A theme id becomes a file name: only 1 to 64 letters, digits, "-" and "_".
    static bool isAcceptableThemeID(std::string const& themeID);

    // `base`, cut to kLongestFolderName bytes between two characters, or
    // that followed by " (1)", " (2)"... whichever names no entry of the
    // themes folder yet.
    static std::string uniqueFolderName(std::string const& base);

    // A new empty staging folder in the themes folder, where an install is
    // made whole before it is moved in.
    static std::optional<std::filesystem::path> createStagingFolder();

    // Whether an entry of the themes folder is one of our working names, so
    // never an installed theme.
    static bool isWorkingEntry(std::string_view name);

    // Takes what an install, a download or a removal cut short by the app's
    // end left (our staging folders, trash, partial downloads and
    // downloaded archives) out of the way at once and deletes it on the
    // deleting thread. Nothing else is touched. Run at launch, before any
    // install can begin.
    static void removeLeftovers();

    // Takes the theme folder `name` out of the themes folder in one rename;
    // the deleting thread then deletes it. Answers whether the theme is gone
    // from the themes folder.
    static bool remove(std::string const& name);

    // Deletes the working folder `working` (a staging folder of the themes
    // folder) on the deleting thread. Anything else is left alone.
    static void discard(std::filesystem::path const& working);

    // Puts `whole` (a folder inside a staging folder, such as the unpacked
    // theme) in place of the installed folder `name` in one atomic
    // exchange; the old copy is left in `whole`'s place, to go with its
    // staging folder. Answers false, with everything as it was, when the
    // exchange cannot be made.
    static bool replace(std::filesystem::path const& whole, std::string const& name);

    // The deleting thread's queue: tests wait on it, or hold it.
    static platform::WorkQueue& deletions();

private:
    static bool isLeftover(std::string_view name);
    static void deleteLater(std::filesystem::path const& working);
};

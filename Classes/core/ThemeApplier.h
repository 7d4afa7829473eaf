#pragma once

#include <memory>
#include <string>
#include <vector>

// Makes an installed theme the one the handset shows: WinterBoard's
// preferences name it first and active, the home screen's caches go, and the
// home screen restarts. A pushed theme to apply is written down until it has
// been applied, so that the app's end in between does not lose the apply.
class ThemeApplier final : public std::enable_shared_from_this<ThemeApplier> {
public:
    static constexpr char const* kWinterBoardPreferences = "/private/var/mobile/Library/Preferences/com.saurik.WinterBoard.plist";
    static constexpr char const* kPendingAppliesKey = "pending_pushed_applies";
    // A pushed theme is applied this long after its install.
    static constexpr double kPushedApplyDelay = 1.0;

    enum class Outcome {
        Applied,
        // WinterBoard's preferences do not read, or would not read back as
        // meant: trying again changes nothing.
        Refused,
        // The write itself failed; it may work later.
        WriteFailed,
        // The write failed for lack of room.
        OutOfSpace,
    };

    // Makes the folder WinterBoard's first active theme and restarts the home
    // screen. Preferences that cannot be read or written as meant are left
    // as they were, and nothing restarts.
    static Outcome applyWinterBoardTheme(std::string const& folderName);
    // What the person is told when a theme was not applied; empty once it
    // was. `later` adds that a failed write is tried again at the next start.
    static std::string failureMessage(Outcome outcome, std::string const& folderName, bool later);

    // Applies a pushed theme a moment after its install, unless this applier
    // has gone by then; until applied it waits in the user defaults.
    void applyPushedThemeSoon(std::string const& folderName);
    // At launch: applies what a pushed install left waiting.
    static void applyPendingPushedThemes();

private:
    // Applies a pending pushed theme: it stays pending when the write failed;
    // the person hears of every failure.
    static void applyPending(std::string const& folderName);
    static void setPendingApply(std::string const& folderName, bool pending);
    static std::vector<std::string> pendingApplies();
    static void removeHomeScreenCaches();
    static void restartHomeScreen();
};

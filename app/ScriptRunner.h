#pragma once

#include "platform/ui/TouchDriver.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {
class Image;
class ScrollView;
}

// Drives the app from a script, one command a line (the table of commands
// in ScriptRunner.cpp reads the same, name and arguments, in this order):
//   tap X Y                    taps a point
//   drag X1 Y1 X2 Y2 SECONDS   drags from one point to the other
//   type TEXT                  types on the keyboard
//   return                     presses the return key
//   wait SECONDS               lets the time pass
//   press-alert TITLE          presses a button of the open alert or sheet
//   open-url URL               the system hands the app a link while it runs
//   background                 the person leaves the app for the home screen
//   foreground                 and comes back to it
//   say TEXT                   prints TEXT on a line, so that whoever drives
//                              the app knows the script got there; in a
//                              window, the screen as the command before left
//                              it is drawn by then
//   shot NAME [CAPTION]        writes NAME.png once the screen is at rest
//                              and its pictures have arrived or failed;
//                              CAPTION names the screen in the gallery
//   window-shot NAME [CAPTION] the same, drawn as the desktop window draws
//                              it on a 768-pixel-high display
//   mark NAME                  writes an empty NAME.mark, for whoever drives
//                              the app from outside to act at that point
//   say-shot-time              prints "shot-time T": when the last shot's
//                              frame was complete, on the system's monotonic
//                              clock in seconds: the moment its screen came
//                              to rest with its pictures in, plus the first
//                              drawing after that rest (the one with every
//                              picture in, which decodes the bundle pictures
//                              it draws) and the writing of the shot. The fixed
//                              pauses the runner makes to be sure of the rest
//                              are left out, for measuring the app from
//                              outside
// and, by what the screen shows rather than where:
//   tap-text TEXT              taps the one visible view reading exactly TEXT
//   press-button TITLE         taps a bar button by its title; one that shows
//                              a picture only is "<left>" or "<right>"
//   swipe-row TEXT             swipes open the table row showing TEXT
//   scroll-to-text TEXT        scrolls the largest list until TEXT shows, and
//                              shows whole
//   expect-text TEXT           some visible text holds TEXT (so one line of a
//                              longer alert message will do)
//   expect-no-text TEXT        no visible text holds TEXT
//   expect-controls-placed     every control on screen lies wholly inside the
//                              window, under the status bar, and under no
//                              other view (the tab bar, a toolbar)
// and, each waiting up to SECONDS, named first:
//   wait-text SECONDS TEXT     waits until some visible text holds TEXT
//   wait-for-text SECONDS TEXT waits for a text reading exactly TEXT
//   wait-for-no-text SECONDS TEXT
//                              waits for that text to go
//   wait-for-quiet SECONDS     waits until no request waits for its answer,
//                              no picture is on its way and the screen is at
//                              rest (before a fault is set, say, so that it
//                              meets the request meant)
//   wait-for-still SECONDS     waits until nothing on the screen moves, a
//                              small view's animation too (a transfer's bar
//                              sliding to where its download is held)
//   wait-for-no-mark SECONDS NAME
//                              waits until whoever drives the app has taken
//                              NAME.mark away, to say that it has acted
// Blank lines and lines starting with '#' are skipped. Coordinates are
// points in the window. A failed command prints what the screen shows.
// With some patience set, tap-text, press-button, press-alert, swipe-row and
// expect-text wait up to that many seconds for what they need to show, and
// type and return for a view that takes the keys, so a script written for a
// quick machine holds on a slow one. Every touch waits for the screen to
// come to rest first.
class ScriptRunner {
public:
    ScriptRunner(platform::TouchDriver& driver, std::filesystem::path shotsFolder, std::ostream& out);

    // Called after every command (the window host redraws there).
    void setAfterEachCommand(std::function<void()> hook) { m_afterEach = std::move(hook); }

    // Also writes a shot, named after it, of every new screen, alert and
    // sheet a command leads to, for the gallery. The gallery's shots are
    // listed in order in the shots folder's "shots.txt" as
    // "FILE<tab>CAPTION<tab>FINGERPRINT", each screen once: a named shot of
    // a screen takes the place of the one taken as it came, and a picture
    // the same below the status bar as one listed before is left out. The
    // fingerprint (16 hex digits) is the same for the same picture, so that
    // a gallery of several runs can show each once too. Every shot's
    // visible texts go into NAME.txt beside it, listed or not.
    void setShootEveryScreen(bool shoot) { m_shootEveryScreen = shoot; }
    void setPatience(double seconds) { m_patience = seconds; }

    // How long a shot waits for the pictures on the screen to arrive or
    // fail, and for the screen to come to rest before and after.
    static constexpr double kPictureSeconds = 30;
    // The pixels a point of a window that shows the 568-point-high handset
    // screen on a 768-pixel-high display, the most common laptop's: faults
    // of rounding show there and not at the handset's two.
    static constexpr double kWindowScale = 768.0 / 568.0;
    // The tab bar's blink, the longest of the app's movements, lasts six.
    static constexpr double kRestSeconds = 8;

    // 0 when every command ran and every expectation held; 1 for a failed
    // expectation; 2 for a script that cannot be read or run.
    int runFile(std::filesystem::path const& file);
    int runLine(std::string const& line, int lineNumber);

    // Each command with its arguments ("tap X Y"), in the table's order.
    static std::vector<std::string> commandUsages();

private:
    enum class Shape;
    struct Line;
    struct Command;
    static std::span<Command const> commands();
    static bool readArguments(Command const& command, std::string const& rest, Line& line);
    int shotCommand(Line const& line, std::optional<double> scale = std::nullopt);
    int markCommand(Line const& line);
    int expectText(Line const& line, bool wanted);
    int waitForText(Line const& line, bool shown);
    int waitForStill(Line const& line);

    int fail(int lineNumber, std::string const& message, int status);
    // Waits up to `seconds` for picture loads (and, with `requestsToo`,
    // every request) to end and for animations and scrolling to stop;
    // answers whether the loads ended in time.
    bool settle(double seconds, bool requestsToo = false);
    // Whether no screen, alert, sheet or keyboard is on its way and no list
    // glides.
    bool isAtRest() const;
    // Waits (bounded) for the screen to come to rest and its lists to hold
    // still. A finger waits so before it touches, as a person's does: a view
    // on its way in, or a list scrolling under it, takes no touch where it
    // will be. Answers when the screen was last seen moving or `busy`
    // (the clock's zero when neither was seen).
    std::chrono::steady_clock::time_point waitForRest(std::function<bool()> const& busy = {}) const;
    bool shoot(std::string const& name, std::string const& caption, bool automatic = false, std::optional<double> scale = std::nullopt);
    void list(std::string const& file, std::string const& caption, bool automatic, platform::Image const& picture);
    void shootIfTheScreenChanged();
    std::string screenKey() const;
    std::string screenCaption() const;
    std::string withTopText(std::string const& title, platform::ViewController& screen) const;

    // The one view a finger can reach that shows exactly `text`; else absent
    // with `problem` naming the candidates.
    std::optional<platform::TouchDriver::TextOnScreen> uniqueText(std::string const& text, std::string& problem) const;
    bool anyTextHolds(std::string const& text) const;
    // Tries `attempt` until it answers true or the patience runs out.
    bool patiently(std::function<bool()> const& attempt) const;
    bool pressBarButton(std::string const& title);
    bool swipeRow(std::string const& text, std::string& problem);
    bool scrollToText(std::string const& text);
    void settleList(platform::ScrollView const& list) const;
    void revealWholly(platform::ScrollView& list, platform::Rect const& listArea, std::string const& text);

    platform::TouchDriver& m_driver;
    std::filesystem::path m_shots;
    std::ostream& m_out;
    std::function<void()> m_afterEach;
    bool m_shootEveryScreen { false };
    double m_patience { 0 };
    std::string m_lastScreenKey;
    int m_shotCount { 0 };
    // When the screen last came to rest with nothing loading, as settle
    // found it, and when the last shot would have been written from then.
    std::chrono::steady_clock::time_point m_settledAt;
    std::optional<std::chrono::steady_clock::time_point> m_shotCompleteAt;
    // How long the first drawing after the last rest took: the one that
    // has every picture in, and the first to decode the bundle pictures the
    // screen shows (they are decoded when first drawn). The shot drawn after
    // it finds them decoded, so it is that drawing, not the shot's, that a
    // person waits for.
    std::chrono::steady_clock::duration m_firstDrawingAtRest {};
    // How long the last shot took to write its picture, once drawn.
    std::chrono::steady_clock::duration m_lastShotWriting {};

    // The gallery's list as written to shots.txt, and the screen of its
    // last entry.
    struct Listed {
        std::string file;
        std::string caption;
        std::string fingerprint;
    };
    std::vector<Listed> m_listed;
    std::string m_lastListedKey;
    bool m_lastListedIsAutomatic { false };
};

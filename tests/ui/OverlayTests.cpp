/*
 * Tests the status-bar message overlay, the progress overlay, bundle sounds, URL opening, the
 * pasteboard, the status bar's layout and its fixed shot time. Each test runs against a fresh
 * window that the fixture makes key and visible. The tests move time by advancing the fixture's
 * clock, so timers and fades finish without real waiting. Several objects are shared singletons
 * (the status-bar overlay, sounds, URL opener, pasteboard, application). A test that swaps out one
 * of their parts, such as the process launcher, puts it back before it ends.
 */
#include "UiFixture.h"

#include "platform/foundation/ProcessLauncher.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/StatusBarOverlay.h"
#include "platform/ui/SystemSounds.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/URLOpener.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace platform;

namespace {

class OverlayTest : public ::testing::Test {
protected:
    // Declared first, so it is constructed before the window and the driver; members initialize in
    // declaration order.
    testing_support::UiFixture ui;
    std::shared_ptr<Window> window = std::make_shared<Window>();
    // Touches and text lookups go through this window only, so views must be added to it to be
    // found or tapped.
    TouchDriver driver { window };

    // Text can only be found as visible once the window itself is shown.
    OverlayTest() { window->makeKeyAndVisible(); }
};

}

TEST_F(OverlayTest, AFinishMessageReplacesTheRunningOneAndGoesAfterItsTime)
{
    auto overlay = StatusBarOverlay::shared();
    overlay->postMessage("Installing Themes... 1 of 2");
    EXPECT_TRUE(driver.isTextVisible("Installing Themes... 1 of 2"));
    // Ten seconds on, the plain message is still up, so a message posted without a time has no
    // timeout.
    ui.clock().advance(10);
    EXPECT_TRUE(overlay->isShowingMessage()) << "a running message stays";

    overlay->postFinishMessage("All Transfers Finished", 2.0);
    EXPECT_TRUE(driver.isTextVisible("All Transfers Finished"));
    EXPECT_FALSE(driver.isTextVisible("Installing Themes... 1 of 2"));
    // The finish message's time is 2.0 s: after 1.9 s it is still showing, and after 0.1 s more it
    // is not.
    ui.clock().advance(1.9);
    EXPECT_TRUE(overlay->isShowingMessage());
    ui.clock().advance(0.1);
    EXPECT_FALSE(overlay->isShowingMessage());
    // The message stops counting as showing at once, but its text stays drawn until the hide
    // animation has run.
    ui.clock().advance(StatusBarOverlay::kAnimationDuration);
    EXPECT_FALSE(driver.isTextVisible("All Transfers Finished"));
}

TEST_F(OverlayTest, ANewMessageCancelsTheFinishMessagesTimer)
{
    auto overlay = StatusBarOverlay::shared();
    // The finish timer would fire at t = 2; the new message comes at t = 1, and the check at t = 6
    // shows that the timer was dropped rather than clearing the new text.
    overlay->postFinishMessage("All Transfers Finished", 2.0, false);
    ui.clock().advance(1);
    overlay->postMessage("Installing Themes... 1 of 1", false);
    ui.clock().advance(5);
    EXPECT_EQ(overlay->message(), "Installing Themes... 1 of 1");
}

TEST_F(OverlayTest, TheProgressOverlayCoversTheWindowWhileShown)
{
    auto overlay = std::make_shared<ProgressOverlay>(window->bounds());
    overlay->setLabelText("Uploading...");
    overlay->setMode(ProgressOverlay::Mode::Determinate);
    overlay->setDimsBackground(true);
    auto button = std::make_shared<Button>(Rect { 100, 300, 120, 40 });
    button->setTitle("Save");
    int presses = 0;
    button->addTarget({}, TouchUpInside, [&](Control&) { ++presses; });
    window->addSubview(button);
    // Added after the button, so the overlay lies above it and receives the tap at (160, 320),
    // which falls inside the button's 100..220 by 300..340 area.
    window->addSubview(overlay);
    // The label is not visible until the overlay is shown.
    EXPECT_FALSE(driver.isTextVisible("Uploading..."));

    overlay->show(true);
    // The overlay is used through its ProgressReceiver interface, and the value set there is the
    // one progress() reports.
    std::weak_ptr<ProgressReceiver> receiver = overlay;
    receiver.lock()->setProgress(0.4);
    EXPECT_EQ(overlay->progress(), 0.4);
    // The label only counts as visible after the fade-in time has passed.
    ui.clock().advance(ProgressOverlay::kFadeDuration);
    EXPECT_TRUE(driver.isTextVisible("Uploading..."));
    driver.tap(Point { 160, 320 });
    EXPECT_EQ(presses, 0) << "the overlay takes the touches";

    overlay->hide(true);
    // isShowing() turns false at once, while isHidden() turns true only after the fade-out, and
    // only then do taps reach the button again.
    EXPECT_FALSE(overlay->isShowing());
    ui.clock().advance(ProgressOverlay::kFadeDuration);
    EXPECT_TRUE(overlay->isHidden());
    driver.tap(Point { 160, 320 });
    EXPECT_EQ(presses, 1);
}

TEST_F(OverlayTest, SoundsAreRecordedAndPlayedFromTheBundleOnly)
{
    auto bundle = ui.root() / "bundle";
    std::filesystem::create_directories(bundle);
    // The file holds only a few bytes because the player below is replaced and never reads it.
    std::ofstream(bundle / "tick.wav") << "RIFF";
    Settings settings = Settings::shared();
    settings.bundlePath = bundle;
    // The bundle path is changed on a copy of the settings, and the copy is then installed as the
    // shared one.
    Settings::install(settings);
    std::vector<std::filesystem::path> played;
    SystemSounds::shared().setPlayer([&](std::filesystem::path const& file) { played.push_back(file); });

    EXPECT_TRUE(SystemSounds::shared().play("tick", "wav"));
    EXPECT_FALSE(SystemSounds::shared().play("missing", "wav"));
    EXPECT_FALSE(SystemSounds::shared().play("../tick", "wav"));
    // The player is called only for the sound that was found in the bundle.
    EXPECT_EQ(played, (std::vector<std::filesystem::path> { bundle / "tick.wav" }));
    // All three requests are recorded, including the two that were refused, in the order they were
    // made.
    EXPECT_EQ(SystemSounds::shared().played().size(), 3u);
    EXPECT_EQ(SystemSounds::shared().played().front(), (SystemSounds::Played { "tick", "wav" }));
}

TEST_F(OverlayTest, OnlyWebAndMailAddressesGoToTheDesktopAsOneArgument)
{
    auto launcher = std::make_shared<RecordingLauncher>();
    ProcessLauncher::replaceForTesting(launcher);
    URLOpener::shared().setHandler(URLOpener::openWithDesktop);
    struct Case {
        std::string url;
        bool opened;
    };
    // Three cases open: plain http, https with a space and a semicolon, and mailto. A line break
    // or carriage return, the file, javascript and unknown schemes, and an upper-case MAILTO are
    // all refused.
    std::vector<Case> cases {
        { "http://127.0.0.1:8080/themes/12", true },
        { "https://example.com/a b;rm -rf", true },
        { "file:///etc/passwd", false },
        { "quorvalent://theme/12", false },
        { "javascript:alert(1)", false },
        { "http://example.com/\nsecond", false },
        { "mailto:?body=Check%20out%0A%0Ahttp%3A%2F%2F127.0.0.1", true },
        { "mailto:?body=a\rb", false },
        { "MAILTO:x", false },
    };
    for (auto const& test : cases)
        EXPECT_EQ(URLOpener::shared().open(test.url), test.opened) << test.url;
    // started[0] is the first http case; the checks below show that each started call is xdg-open
    // with the whole URL as its single argument.
    ASSERT_EQ(launcher->started.size(), 3u);
    EXPECT_EQ(launcher->started[1], (RecordingLauncher::Call { "xdg-open", { "https://example.com/a b;rm -rf" } }));
    EXPECT_EQ(launcher->started[2], (RecordingLauncher::Call { "xdg-open", { "mailto:?body=Check%20out%0A%0Ahttp%3A%2F%2F127.0.0.1" } }));
    // Refused URLs are recorded as well, so the count is all nine cases.
    EXPECT_EQ(URLOpener::shared().openedURLs().size(), cases.size()) << "every request is recorded";
    ProcessLauncher::replaceForTesting(nullptr);
}

TEST_F(OverlayTest, ThePasteboardCountsChanges)
{
    auto& board = Pasteboard::general();
    std::string mirrored;
    board.setOnChange([&](std::string const& text) { mirrored = text; });
    board.setString("http://127.0.0.1:8080/themes/7");
    EXPECT_EQ(board.string(), "http://127.0.0.1:8080/themes/7");
    // A count of 1 after a single set means the general board starts this test at zero.
    EXPECT_EQ(board.changeCount(), 1);
    EXPECT_EQ(mirrored, board.string());
}

// The handset's status bar runs across the top of the window, and every
// screen lies below it, as on the handset, whose frames assume it.
TEST_F(OverlayTest, TheStatusBarTopsTheWindowAndTheScreensLieBelowIt)
{
    // The window is 320 by 480; the status bar takes its top 20 points, leaving 460 for the
    // screens.
    EXPECT_EQ(window->statusBar()->frame(), (Rect { 0, 0, 320, 20 }));
    auto root = NavigationController::withRoot(std::make_shared<ViewController>());
    window->setRootViewController(root);
    EXPECT_EQ(root->view()->frame(), (Rect { 0, 20, 320, 460 }));
    // Converted with no target view, the navigation bar sits at y 20, directly under the status
    // bar, with a height of 44.
    EXPECT_EQ(root->navigationBar().convertRect(root->navigationBar().bounds(), nullptr), (Rect { 0, 20, 320, 44 }));
    auto presented = std::make_shared<ViewController>();
    root->present(presented, false);
    EXPECT_EQ(presented->view()->frame(), (Rect { 0, 20, 320, 460 }));

    // The time, in white on black; a headless shot shows it too.
    auto shot = Renderer::render(*window, 1);
    ASSERT_TRUE(shot);
    // The corner of the bar renders opaque black at scale 1.
    EXPECT_EQ(shot->pixelAt(2, 2), (Pixel { 0, 0, 0, 255 }));
    int white = 0;
    // This area is 80 by 14 pixels around the time text; more than 20 of them with red above 200
    // means light glyphs were drawn.
    for (int x = 120; x < 200; ++x) {
        for (int y = 3; y < 17; ++y)
            white += shot->pixelAt(x, y).red > 200;
    }
    EXPECT_GT(white, 20) << window->statusBar()->timeText();
    // The time text holds an A or a P, as in a 12-hour AM/PM time.
    EXPECT_NE(window->statusBar()->timeText().find_first_of("AP"), std::string::npos);

    // The network spinner follows what the application asks.
    Application::shared().setNetworkActivityIndicatorVisible(true);
    EXPECT_TRUE(window->statusBar()->isNetworkActivityIndicatorVisible());
    Application::shared().setNetworkActivityIndicatorVisible(false);
    EXPECT_FALSE(window->statusBar()->isNetworkActivityIndicatorVisible());

    // Without it, the screens take the whole window.
    window->setStatusBarHidden(true);
    // Hiding the bar gives both the root screen and the presented screen the full 480-point
    // height, starting at y 0.
    EXPECT_EQ(root->view()->frame(), (Rect { 0, 0, 320, 480 }));
    EXPECT_EQ(presented->view()->frame(), (Rect { 0, 0, 320, 480 }));
}

// A shot taken now and one taken minutes later show the same time, so a
// gallery's picture changes only when its screen does.
TEST_F(OverlayTest, AFixedTimeStaysWhileTheClockMovesOn)
{
    auto const& bar = *window->statusBar();
    // Read before the fixed time is set, so the failure message can show the running clock.
    auto const clockTime = bar.timeText();
    StatusBar::setFixedTime(StatusBar::kShotTime);
    EXPECT_EQ(bar.timeText(), "9:41 AM");
    auto const before = Renderer::render(*window, 1);
    // The clock moves 187 seconds, yet the text and every pixel of the shot stay the same.
    ui.clock().advance(3 * 60 + 7);
    EXPECT_EQ(bar.timeText(), "9:41 AM");
    auto const after = Renderer::render(*window, 1);
    EXPECT_EQ(before->argbPixels(), after->argbPixels());

    StatusBar::setFixedTime("");
    // The failure message prints the time that was read 187 seconds before this check.
    EXPECT_NE(bar.timeText(), "9:41 AM") << "the clock again, three minutes on from " << clockTime;
}

// The running install's message covers the status bar, never the
// navigation bar with its title and buttons.
TEST_F(OverlayTest, TheInstallMessageCoversTheStatusBarAndNotTheNavigationBar)
{
    auto root = NavigationController::withRoot(std::make_shared<ViewController>());
    window->setRootViewController(root);
    auto overlay = StatusBarOverlay::shared();
    overlay->postMessage("Installing Themes... 1 of 2", false);
    // The message is posted without animation, and half a second is waited before its frame is
    // read.
    TouchDriver::wait(0.5);
    ASSERT_TRUE(overlay->isShowingMessage());
    Rect const shown = overlay->convertRect(overlay->bounds(), nullptr);
    // In window coordinates the message occupies exactly the status bar's 0, 0, 320, 20, and the
    // navigation bar begins at y 20, so the two areas do not intersect.
    EXPECT_EQ(shown, window->statusBar()->frame());
    Rect const bar = root->navigationBar().convertRect(root->navigationBar().bounds(), nullptr);
    EXPECT_TRUE(shown.intersection(bar).isEmpty());
    // The overlay is the window's last subview, so it is drawn on top of the status bar.
    EXPECT_EQ(window->subviews().back(), overlay) << "drawn over the status bar";
    overlay->hide(false);
    // The shared overlay is hidden and then reset, so that later tests start with a new one.
    StatusBarOverlay::resetForTesting();
}

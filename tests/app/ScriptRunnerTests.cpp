// The script language by what the screen shows: texts found anywhere in a
// label, taps and bar buttons by their titles, lists scrolled to a text, and
// failures that say what the screen showed.

#include "tests/ui/UiFixture.h"

#include "app/ScriptRunner.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Animator.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenUpdates.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <chrono>
#include <iterator>
#include <set>
#include <sstream>
#include <thread>

using namespace platform;

namespace {

class ScriptRunnerTest : public ::testing::Test {
protected:
    testing_support::UiFixture ui;
    testing_support::TemporaryFolder shots;
    std::shared_ptr<ViewController> screen = std::make_shared<ViewController>();
    std::shared_ptr<NavigationController> navigation;
    std::shared_ptr<Window> window = std::make_shared<Window>();
    TouchDriver driver { window };
    std::ostringstream printed;
    ScriptRunner runner { driver, shots.path(), printed };

    ScriptRunnerTest()
    {
        screen->setTitle("Home");
        navigation = NavigationController::withRoot(screen);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        RunLoop::main().runPending();
    }

    std::shared_ptr<Button> addButton(std::string const& title, Rect const& frame, int& presses)
    {
        auto button = std::make_shared<Button>(frame);
        button->setTitle(title);
        button->addTarget({}, TouchUpInside, [&presses](Control&) { ++presses; });
        screen->view()->addSubview(button);
        return button;
    }

    std::shared_ptr<Label> addLabel(std::string const& text, Rect const& frame, std::shared_ptr<View> const& into = nullptr)
    {
        auto label = std::make_shared<Label>(frame);
        label->setText(text);
        (into ? into : screen->view())->addSubview(label);
        return label;
    }

    int run(std::string const& script)
    {
        int status = 0;
        int lineNumber = 0;
        std::istringstream lines(script);
        std::string line;
        while (!status && std::getline(lines, line))
            status = runner.runLine(line, ++lineNumber);
        return status;
    }
};

}

TEST_F(ScriptRunnerTest, ExpectTextFindsAWordInsideALabelAndExpectNoTextIsItsOpposite)
{
    auto alert = std::make_shared<AlertView>("Sign In Failed", "The service did not answer.\nTry again later.", std::weak_ptr<AlertViewDelegate> {}, "OK");
    alert->show();
    addLabel("Aurora Glass by demo", { 10, 100, 300, 20 });
    struct Case {
        std::string line;
        int status;
    };
    std::vector<Case> const cases {
        { "expect-text Try again later.", 0 },
        { "expect-text Aurora Glass", 0 },
        { "expect-text Sign In Failed", 0 },
        { "expect-text Paper Cranes", 1 },
        { "expect-no-text Paper Cranes", 0 },
        { "expect-no-text did not answer", 1 },
        { "expect-no-text Glass", 1 },
        { "expect-text", 2 },
    };
    for (auto const& test : cases) {
        printed.str("");
        EXPECT_EQ(runner.runLine(test.line, 1), test.status) << test.line << "\n"
                                                             << printed.str();
        if (test.status == 1) {
            EXPECT_NE(printed.str().find("the screen shows:\n"), std::string::npos) << printed.str();
            EXPECT_NE(printed.str().find("Aurora Glass by demo\n"), std::string::npos) << printed.str();
        }
    }
}

TEST_F(ScriptRunnerTest, TapTextTapsTheOneViewAFingerCanReachOrNamesTheCandidates)
{
    int signIns = 0, saves = 0, others = 0;
    addButton("Sign In", { 20, 100, 120, 40 }, signIns);
    // The same words on a plain label: a finger is after the button.
    addLabel("Sign In", { 20, 300, 120, 20 });
    addButton("Save", { 20, 160, 120, 40 }, saves);
    addButton("Save", { 160, 160, 120, 40 }, saves);
    addButton("Save All", { 20, 220, 120, 40 }, others);

    EXPECT_EQ(run("tap-text Sign In"), 0) << printed.str();
    EXPECT_EQ(signIns, 1);

    printed.str("");
    EXPECT_EQ(run("tap-text Save"), 1);
    EXPECT_EQ(saves, 0);
    EXPECT_NE(printed.str().find("2 views read \"Save\":\n  at 80 244\n  at 220 244"), std::string::npos) << printed.str();

    printed.str("");
    EXPECT_EQ(run("tap-text Sav"), 1);
    EXPECT_NE(printed.str().find("a text holding it: \"Save All\""), std::string::npos) << printed.str();
    EXPECT_EQ(others, 0);
}

namespace {

// A clear view a row lays over its own label, which takes the touch for the
// row.
class RowCover : public View {
public:
    using View::View;
    void touchesBegan(Touch const&) override { ++touches; }
    int touches { 0 };
};

}

// A finger on a row's label reaches the row, whatever of the row's own lies
// over the label; a button on the row over it is not the row.
TEST_F(ScriptRunnerTest, TapTextReachesARowsLabelUnderAClearViewOfTheRowButNotUnderAButton)
{
    auto row = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "row");
    row->setFrame({ 0, 100, 320, 44 });
    screen->view()->addSubview(row);
    addLabel("Themes", { 20, 0, 100, 44 }, row);
    auto cover = std::make_shared<RowCover>(Rect { 0, 0, 320, 44 });
    row->addSubview(cover);
    RunLoop::main().runPending();
    EXPECT_EQ(run("tap-text Themes"), 0) << printed.str();
    EXPECT_EQ(cover->touches, 1);

    int presses = 0;
    auto button = std::make_shared<Button>(Rect { 0, 0, 320, 44 });
    button->addTarget({}, TouchUpInside, [&presses](Control&) { ++presses; });
    row->addSubview(button);
    printed.str("");
    EXPECT_EQ(run("tap-text Themes"), 1);
    EXPECT_NE(printed.str().find("no view a finger can reach reads \"Themes\""), std::string::npos) << printed.str();
    EXPECT_EQ(presses, 0);
}

TEST_F(ScriptRunnerTest, TapTextNeverReachesUnderAnAlert)
{
    int presses = 0;
    addButton("Delete", { 20, 100, 120, 40 }, presses);
    auto alert = std::make_shared<AlertView>("Sure?", "", std::weak_ptr<AlertViewDelegate> {}, "Cancel");
    alert->show();
    RunLoop::main().runPending();
    EXPECT_EQ(run("tap-text Delete"), 1);
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(run("tap-text Cancel"), 0) << printed.str();
    TouchDriver::wait(1);
    EXPECT_TRUE(TouchDriver::alerts().empty());
    EXPECT_EQ(run("tap-text Delete"), 0) << printed.str();
    EXPECT_EQ(presses, 1);
}

TEST_F(ScriptRunnerTest, PressButtonTapsBarButtonsByTitleOrByTheirSide)
{
    int edits = 0, accounts = 0;
    auto const target = std::make_shared<int>(0);
    screen->navigationItem().setRightBarButtonItem(std::make_shared<BarButtonItem>("Edit", target, [&edits](Control&) { ++edits; }));
    auto account = std::make_shared<Button>(Rect { 0, 0, 31, 31 });
    account->addTarget({}, TouchUpInside, [&accounts](Control&) { ++accounts; });
    screen->navigationItem().setLeftBarButtonItem(std::make_shared<BarButtonItem>(account));
    // A button with the same title off the bar is not a bar button.
    int elsewhere = 0;
    addButton("Done", { 20, 300, 120, 40 }, elsewhere);
    RunLoop::main().runPending();

    EXPECT_EQ(run("press-button Edit"), 0) << printed.str();
    EXPECT_EQ(run("press-button <left>"), 0) << printed.str();
    EXPECT_EQ(run("press-button Done"), 1);
    EXPECT_EQ(run("press-button <right>"), 0) << printed.str();
    EXPECT_EQ(edits, 2);
    EXPECT_EQ(accounts, 1);
    EXPECT_EQ(elsewhere, 0);
}

// A list scrolling itself to a row (an animation of its offset, not a
// glide) is moving: a touch waits for it to stop.
TEST_F(ScriptRunnerTest, ATouchWaitsForAListScrollingItselfToStop)
{
    auto list = std::make_shared<ScrollView>(Rect { 0, 64, 320, 300 });
    list->setContentSize({ 320, 3000 });
    screen->view()->addSubview(list);
    int presses = 0;
    addButton("Below", { 20, 400, 120, 40 }, presses);
    RunLoop::main().runPending();
    list->setContentOffset({ 0, 1000 }, true);
    EXPECT_EQ(run("tap-text Below"), 0) << printed.str();
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(list->contentOffset().y, 1000) << "the finger came down while the list still scrolled";
}

TEST_F(ScriptRunnerTest, ATouchWaitsForAGlideThatStartsAsASlideEnds)
{
    // As a form does when its picker has slid in: the slide's end sends the
    // list to a row with an animation, which has not moved in the frame it
    // starts. A tap judged at that frame found the field where it was about
    // to leave.
    auto list = std::make_shared<ScrollView>(Rect { 0, 64, 320, 300 });
    list->setContentSize({ 320, 3000 });
    screen->view()->addSubview(list);
    int presses = 0;
    auto inside = std::make_shared<Button>(Rect { 20, 200, 120, 40 });
    inside->setTitle("Inside");
    inside->addTarget({}, TouchUpInside, [&presses](Control&) { ++presses; });
    list->addSubview(inside);
    auto sliding = std::make_shared<View>(Rect { 0, 480, 320, 216 });
    screen->view()->addSubview(sliding);
    RunLoop::main().runPending();
    Animator::animate(
        0.3, [&] { sliding->setFrame({ 0, 264, 320, 216 }); }, [list](bool) { list->setContentOffset({ 0, 100 }, true); });

    EXPECT_EQ(run("tap-text Inside"), 0) << printed.str();
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(list->contentOffset().y, 100) << "the finger came down before the list had reached its row";
}

TEST_F(ScriptRunnerTest, ScrollToTextDragsTheListEitherWayUntilTheTextShows)
{
    auto list = std::make_shared<ScrollView>(Rect { 0, 64, 320, 300 });
    list->setContentSize({ 320, 3000 });
    screen->view()->addSubview(list);
    addLabel("Near the top", { 10, 20, 200, 20 }, list);
    addLabel("Far down", { 10, 2500, 200, 20 }, list);

    EXPECT_EQ(run("scroll-to-text Far down"), 0) << printed.str();
    EXPECT_GT(list->contentOffset().y, 2000);
    EXPECT_EQ(run("scroll-to-text Near the top"), 0) << printed.str();
    EXPECT_LT(list->contentOffset().y, 20);
    EXPECT_EQ(run("scroll-to-text Nowhere"), 1);
    EXPECT_NE(printed.str().find("without meeting \"Nowhere\""), std::string::npos) << printed.str();
}

TEST_F(ScriptRunnerTest, SwipeRowWantsATextOnATableRow)
{
    addLabel("Loose text", { 10, 100, 200, 20 });
    EXPECT_EQ(run("swipe-row Loose text"), 1);
    EXPECT_NE(printed.str().find("\"Loose text\" is not on a table row"), std::string::npos) << printed.str();
}

TEST_F(ScriptRunnerTest, WaitTextWaitsOnTheRealClockForATextAndGivesUpAfterItsBound)
{
    auto label = addLabel("Loading...", { 10, 100, 300, 20 });
    std::thread later([label] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        RunLoop::main().post([label] { label->setText("3 themes found"); });
    });
    EXPECT_EQ(run("wait-text 30 themes found"), 0) << printed.str();
    later.join();

    auto const start = std::chrono::steady_clock::now();
    EXPECT_EQ(run("wait-text 0.3 Nothing like this"), 1);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_NE(printed.str().find("no text \"Nothing like this\" after 0.3 seconds\nthe screen shows:"), std::string::npos) << printed.str();
    // The bound comes first, as in every command that waits: a text that
    // ends in a number is read whole.
    EXPECT_EQ(run("wait-text 0.3 3 themes found"), 0) << printed.str();
    EXPECT_EQ(run("wait-text 5"), 2) << "a text is wanted";
    EXPECT_EQ(run("wait-text soon Loading..."), 2);
    EXPECT_EQ(run("wait-text themes found 5"), 2) << "the bound goes first";
}

TEST_F(ScriptRunnerTest, WithPatienceACommandWaitsForWhatItNeedsAndWithoutItFailsAtOnce)
{
    struct Case {
        char const* line;
        char const* appears; // the text that shows a moment after the command starts
    };
    Case const cases[] = {
        { "expect-text Ready to go", "Ready to go" },
        { "tap-text Tap me", "Tap me" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.line);
        auto label = addLabel("Loading...", { 10, 100, 300, 20 });
        runner.setPatience(0);
        EXPECT_EQ(run(c.line), 1) << "no patience, no waiting";

        runner.setPatience(30);
        std::thread later([label, text = std::string(c.appears)] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            RunLoop::main().post([label, text] { label->setText(text); });
        });
        EXPECT_EQ(run(c.line), 0) << printed.str();
        later.join();
        label->removeFromSuperview();
    }
    runner.setPatience(0);
}

TEST_F(ScriptRunnerTest, TheGalleryListsEachScreenOnceUnderTheNameItWasGivenAndNoPictureTwiceInARow)
{
    runner.setShootEveryScreen(true);
    auto page = std::make_shared<ViewController>();
    page->setTitle("Aurora Glass");
    EXPECT_EQ(run("wait 0.1"), 0);
    navigation->pushViewController(page, false);
    EXPECT_EQ(run("wait 0.1\nwait 0.1"), 0);
    // A named shot of the screen takes the place of the one taken as it
    // came; the same picture again is shot but not listed.
    EXPECT_EQ(run("shot page Theme page: Aurora Glass\nshot page-again"), 0) << printed.str();
    auto alert = std::make_shared<AlertView>("Installed", "Apply now?", std::weak_ptr<AlertViewDelegate> {}, "Close");
    alert->show();
    EXPECT_EQ(run("wait 0.1"), 0);
    alert->dismissWithClickedButtonIndex(0, false);
    auto sheet = std::make_shared<ActionSheet>("", std::weak_ptr<ActionSheetDelegate> {}, "Cancel", "Sign Out", std::vector<std::string> { "View Profile" });
    sheet->showInView(screen->view());
    EXPECT_EQ(run("wait 0.5"), 0);
    // Each line: file, caption and the picture's fingerprint.
    std::istringstream lines(platform::files::readFile(shots.path() / "shots.txt").value_or(""));
    std::string list;
    std::set<std::string> fingerprints;
    for (std::string line; std::getline(lines, line);) {
        auto const fingerprintAt = line.rfind('\t');
        ASSERT_NE(fingerprintAt, std::string::npos) << line;
        EXPECT_EQ(line.size() - fingerprintAt - 1, 16u) << line;
        fingerprints.insert(line.substr(fingerprintAt + 1));
        list += line.substr(0, fingerprintAt) + "\n";
    }
    EXPECT_EQ(fingerprints.size(), 4u);
    EXPECT_EQ(list,
        "screen-001-home.png\tHome\n"
        "page.png\tTheme page: Aurora Glass\n"
        "screen-003-alert-installed-apply-now.png\tAlert: Installed: Apply now?\n"
        "screen-004-sheet-sign-out-or-view-profile.png\tSheet: Sign Out or View Profile\n");
    for (auto const* file : { "screen-002-aurora-glass.png", "page-again.png", "page-again.txt" })
        EXPECT_TRUE(std::filesystem::exists(shots.path() / file)) << file;
}

TEST_F(ScriptRunnerTest, AScreenMetOnTheWayIsCaptionedWithWhatItShowsNotWithAButtonOrAPlaceholder)
{
    runner.setShootEveryScreen(true);
    int presses = 0;
    auto page = std::make_shared<ViewController>();
    page->setTitle("Move and Scale");
    navigation->pushViewController(page, false);
    auto cancel = std::make_shared<Button>(Rect { 10, 70, 80, 30 });
    cancel->setTitle("Cancel");
    cancel->addTarget({}, TouchUpInside, [&presses](Control&) { ++presses; });
    page->view()->addSubview(cancel);
    auto search = std::make_shared<TextField>(Rect { 10, 110, 300, 30 });
    search->setPlaceholder("Search apps...");
    page->view()->addSubview(search);
    auto name = std::make_shared<Label>(Rect { 10, 150, 300, 30 });
    name->setText("Sunset over hills");
    page->view()->addSubview(name);
    EXPECT_EQ(run("wait 0.1"), 0);

    // A pressed segment, not enabled while its list shows, names the list.
    auto list = std::make_shared<ViewController>();
    list->setTitle("Browse");
    navigation->pushViewController(list, false);
    auto pressed = std::make_shared<Button>(Rect { 100, 70, 80, 30 });
    pressed->setTitle("Popular");
    pressed->setEnabled(false);
    list->view()->addSubview(pressed);
    EXPECT_EQ(run("wait 0.1"), 0);

    std::istringstream lines(platform::files::readFile(shots.path() / "shots.txt").value_or(""));
    std::vector<std::string> captions;
    for (std::string line; std::getline(lines, line);) {
        auto const from = line.find('\t') + 1;
        captions.push_back(line.substr(from, line.find('\t', from) - from));
    }
    EXPECT_EQ(captions, (std::vector<std::string> { "Move and Scale: Sunset over hills", "Browse: Popular" }));
    EXPECT_EQ(presses, 0);
}

TEST_F(ScriptRunnerTest, AShotWaitsForThePicturesOnScreenAndAMarkIsAFileOfItsOwn)
{
    // A picture load under way shows as the status bar's network spinner.
    Application::shared().setNetworkActivityIndicatorVisible(true);
    bool arrived = false;
    std::thread later([&arrived] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        RunLoop::main().post([&arrived] {
            arrived = true;
            Application::shared().setNetworkActivityIndicatorVisible(false);
        });
    });
    EXPECT_EQ(run("shot loaded"), 0) << printed.str();
    later.join();
    EXPECT_TRUE(arrived) << "the shot was taken before the picture came";
    EXPECT_TRUE(std::filesystem::exists(shots.path() / "loaded.png"));

    EXPECT_EQ(run("mark ready"), 0) << printed.str();
    EXPECT_TRUE(std::filesystem::exists(shots.path() / "ready.mark"));
    EXPECT_FALSE(std::filesystem::exists(shots.path() / "ready.png"));
    EXPECT_NE(printed.str().find("mark ready\n"), std::string::npos) << printed.str();
    EXPECT_EQ(run("mark ../ready"), 2);
    EXPECT_EQ(run("shot"), 2);
}

// A mark is answered by taking it away: the script goes on once whoever
// drives the app has acted, however long that takes, and says so when
// nobody does.
TEST_F(ScriptRunnerTest, WaitForNoMarkGoesOnOnceTheMarkIsTakenAway)
{
    EXPECT_EQ(run("mark fault-set"), 0) << printed.str();
    auto const mark = shots.path() / "fault-set.mark";
    std::thread driver([mark] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::filesystem::remove(mark);
    });
    EXPECT_EQ(run("wait-for-no-mark 30 fault-set"), 0) << printed.str();
    driver.join();
    EXPECT_FALSE(std::filesystem::exists(mark));

    EXPECT_EQ(run("mark unanswered"), 0);
    EXPECT_EQ(run("wait-for-no-mark 0.2 unanswered"), 1);
    EXPECT_NE(printed.str().find("nobody took"), std::string::npos) << printed.str();
    EXPECT_EQ(run("wait-for-no-mark 1 ../unanswered"), 2);
    EXPECT_EQ(run("wait-for-no-mark unanswered"), 2);
}

// Quiet is no picture on its way and no request unanswered; a picture that
// keeps loading past the bound fails the command.
TEST_F(ScriptRunnerTest, WaitForQuietWaitsForPicturesToArriveAndGivesUpAfterItsBound)
{
    Application::shared().setNetworkActivityIndicatorVisible(true);
    bool arrived = false;
    std::thread later([&arrived] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        RunLoop::main().post([&arrived] {
            arrived = true;
            Application::shared().setNetworkActivityIndicatorVisible(false);
        });
    });
    EXPECT_EQ(run("wait-for-quiet 30"), 0) << printed.str();
    later.join();
    EXPECT_TRUE(arrived) << "quiet came before the picture did";

    Application::shared().setNetworkActivityIndicatorVisible(true);
    EXPECT_EQ(run("wait-for-quiet 0.2"), 1);
    EXPECT_NE(printed.str().find("still on their way after 0.2 seconds"), std::string::npos) << printed.str();
    Application::shared().setNetworkActivityIndicatorVisible(false);
    EXPECT_EQ(run("wait-for-quiet soon"), 2);
}

// A small view's animation is no reason for a shot to wait, but a script
// that wants it ended (a transfer's bar sliding to where its download is
// held) waits for stillness, and says so when it does not come.
TEST_F(ScriptRunnerTest, WaitForStillWaitsForASmallViewsAnimationToEnd)
{
    auto bar = std::make_shared<View>(Rect { 20, 200, 10, 10 });
    screen->view()->addSubview(bar);
    RunLoop::main().runPending();
    Animator::animate(0.4, [&] { bar->setFrame({ 20, 200, 107, 10 }); });
    ASSERT_TRUE(bar->layer().isAnimating());
    EXPECT_EQ(run("wait-for-still 30"), 0) << printed.str();
    EXPECT_FALSE(bar->layer().isAnimating()) << "went on while the bar still slid";

    Animator::animate(600, [&] { bar->setFrame({ 20, 200, 10, 10 }); });
    EXPECT_EQ(run("wait-for-still 0.2"), 1);
    EXPECT_NE(printed.str().find("still moved after 0.2 seconds"), std::string::npos) << printed.str();
    EXPECT_EQ(run("wait-for-still soon"), 2);
}

// A shot waits through a run of animations with pauses between them (the
// tab bar's install look, its blink, a thumbnail flying to it) while the run
// holds the screen's movement.
TEST_F(ScriptRunnerTest, AShotWaitsUntilARunOfAnimationsLetsGoOfTheScreen)
{
    auto hold = std::make_shared<std::shared_ptr<void>>(ScreenUpdates::holdMovement());
    auto ended = std::make_shared<bool>(false);
    std::thread later([hold, ended] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        RunLoop::main().post([hold, ended] {
            hold->reset();
            *ended = true;
        });
    });
    EXPECT_EQ(run("shot still"), 0) << printed.str();
    later.join();
    EXPECT_TRUE(*ended) << "the shot was taken in a pause of the run";
    EXPECT_FALSE(ScreenUpdates::isMovementHeld());
}

namespace {

// A list row's picture is asked for when the row is laid out, and rows are
// laid out as they are drawn: until the first draw nothing is loading.
class AsksForItsPictureWhenLaidOut : public View {
public:
    std::shared_ptr<bool> arrived = std::make_shared<bool>(false);
    std::thread answer;

    ~AsksForItsPictureWhenLaidOut() override
    {
        if (answer.joinable())
            answer.join();
    }

    void layoutSubviews() override
    {
        if (answer.joinable())
            return;
        Application::shared().setNetworkActivityIndicatorVisible(true);
        answer = std::thread([arrived = arrived] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            RunLoop::main().post([arrived] {
                *arrived = true;
                Application::shared().setNetworkActivityIndicatorVisible(false);
            });
        });
    }
};

}

TEST_F(ScriptRunnerTest, AShotWaitsForPicturesThatAViewAsksForOnlyOnceItIsLaidOut)
{
    auto row = std::make_shared<AsksForItsPictureWhenLaidOut>();
    row->setFrame({ 0, 100, 320, 44 });
    screen->view()->addSubview(row);
    row->setNeedsLayout();

    EXPECT_EQ(run("shot laid-out"), 0) << printed.str();
    EXPECT_TRUE(*row->arrived) << "the shot was taken while the row's picture was on its way";
    if (row->answer.joinable())
        row->answer.join();
    RunLoop::main().runPending();
    Application::shared().setNetworkActivityIndicatorVisible(false);
}

TEST_F(ScriptRunnerTest, CommandsByTextRefuseALineWithoutTheText)
{
    for (auto const* line : { "tap-text", "press-button", "swipe-row", "scroll-to-text", "expect-text", "expect-no-text", "wait-text 3", "wait-for-text 3", "wait-for-no-text 3" }) {
        printed.str("");
        EXPECT_EQ(runner.runLine(line, 7), 2) << line;
        EXPECT_NE(printed.str().find("script line 7: "), std::string::npos) << printed.str();
        EXPECT_NE(printed.str().find("TEXT"), std::string::npos) << printed.str();
    }
}

// Whoever drives the app waits for this line: it must come after what the
// command before it did (in a window, drawn there by the after-each hook),
// at once, and whole.
TEST_F(ScriptRunnerTest, SayPrintsItsTextAfterTheCommandBeforeItWasDone)
{
    std::vector<std::string> seen;
    runner.setAfterEachCommand([&] { seen.push_back(printed.str()); });
    EXPECT_EQ(run("wait 0\nsay Home shown, drawn"), 0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "");
    EXPECT_EQ(printed.str(), "Home shown, drawn\n");
}

// Whoever measures the app from outside is told when the last shot's frame
// was complete, on the monotonic clock: within the shot command, never
// before it began (a moment never set reads as long ago), and nothing
// before a shot was taken.
TEST_F(ScriptRunnerTest, SayShotTimeTellsWhenTheLastShotsFrameWasComplete)
{
    EXPECT_EQ(run("say-shot-time"), 1);
    EXPECT_EQ(printed.str().find("shot-time"), std::string::npos);
    auto const seconds = [](std::chrono::steady_clock::time_point moment) { return std::chrono::duration<double>(moment.time_since_epoch()).count(); };
    double const before = seconds(std::chrono::steady_clock::now());
    EXPECT_EQ(run("shot home\nsay-shot-time"), 0);
    double const after = seconds(std::chrono::steady_clock::now());
    auto const text = printed.str();
    auto const at = text.find("shot-time ");
    ASSERT_NE(at, std::string::npos) << text;
    double const said = std::stod(text.substr(at + 10));
    EXPECT_GE(said, before - 1e-6);
    EXPECT_LE(said, after + 1e-6);
}

// The usage at the top of ScriptRunner.h is what a script's author reads:
// every command the runner takes is there, with its arguments as the runner
// reads them.
// One shot of the gallery is drawn as the desktop window draws the screen,
// so that a fault of the window's scale shows there too.
TEST_F(ScriptRunnerTest, AWindowShotIsDrawnAtTheWindowsScale)
{
    ASSERT_EQ(run("shot handset\nwindow-shot window The window's scale"), 0) << printed.str();
    auto const handset = Image::load(shots.path() / "handset.png");
    auto const desktop = Image::load(shots.path() / "window.png");
    ASSERT_TRUE(handset && desktop);
    EXPECT_EQ(handset->pixelWidth(), int(std::round(window->bounds().width() * Screen::scale())));
    EXPECT_NEAR(desktop->pixelWidth(), window->bounds().width() * (768.0 / 568.0), 1);
    EXPECT_NEAR(desktop->pixelHeight(), window->bounds().height() * (768.0 / 568.0), 1);
    std::ifstream listing(shots.path() / "shots.txt");
    std::string const listed { std::istreambuf_iterator<char>(listing), std::istreambuf_iterator<char>() };
    EXPECT_NE(listed.find("window.png\tThe window's scale\t"), std::string::npos) << listed;
}

TEST_F(ScriptRunnerTest, TheUsageInTheHeaderNamesEveryCommandWithItsArguments)
{
    std::ifstream file(QV_SOURCE_DIR "/app/ScriptRunner.h");
    std::string const header { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
    ASSERT_FALSE(header.empty());
    auto const usages = ScriptRunner::commandUsages();
    EXPECT_GE(usages.size(), 19u);
    for (auto const& usage : usages) {
        auto const at = header.find("//   " + usage);
        ASSERT_NE(at, std::string::npos) << usage;
        char const after = header[at + 5 + usage.size()];
        EXPECT_TRUE(after == ' ' || after == '\n') << usage;
    }
}

// Every control must lie wholly within a finger's reach: inside the window,
// under the status bar and under nothing else, such as a bar over the
// bottom of the screen. Hidden and clipped-away controls do not count.
TEST_F(ScriptRunnerTest, ExpectControlsPlacedNamesEachControlOutOfReach)
{
    int presses = 0;
    Rect const screenArea = window->bounds();
    auto bottomBar = std::make_shared<View>(Rect { 0, screenArea.height() - 50, screenArea.width(), 50 });
    window->addSubview(bottomBar);
    struct Case {
        char const* name;
        Rect frame;
        // What the failure says; empty where the control is in reach.
        char const* why;
    };
    // The screen's view starts under the status bar and the navigation bar.
    double const top = 64;
    Case const cases[] {
        { "clear", { 20, 100, 120, 40 }, "" },
        { "half-under-the-bar", { 20, screenArea.height() - top - 70, 120, 44 }, "lies under a view at (0, " },
        { "off-the-side", { 250, 100, 120, 40 }, "runs off the window" },
        // Put on the window itself, at its top.
        { "over-the-status-bar", { 20, 5, 120, 30 }, "lies under the status bar" },
        // Wholly under the bar: out of sight.
        { "behind-the-bar", { 20, screenArea.height() - top - 45, 120, 40 }, "" },
    };
    for (auto const& test : cases) {
        auto button = addButton(test.name, test.frame, presses);
        if (std::string(test.name) == "over-the-status-bar")
            window->addSubview(button);
        printed.str("");
        int const status = run("expect-controls-placed");
        if (*test.why) {
            EXPECT_EQ(status, 1) << test.name;
            EXPECT_NE(printed.str().find(std::string("\"") + test.name + "\""), std::string::npos) << printed.str();
            EXPECT_NE(printed.str().find(test.why), std::string::npos) << printed.str();
        } else {
            EXPECT_EQ(status, 0) << test.name << "\n"
                                 << printed.str();
        }
        button->setHidden(true);
        EXPECT_EQ(run("expect-controls-placed"), 0) << test.name << " hidden\n"
                                                    << printed.str();
        button->removeFromSuperview();
    }
    EXPECT_EQ(presses, 0);
}

// The desktop window around the handset, opened on SDL's dummy video driver
// and driven with the events a desktop would send it.

#include "tests/ui/UiFixture.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestPictures.h"

#include "app/WindowHost.h"
#include "tests/support/WindowEvents.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/ProcessLauncher.h"
#include "platform/net/FormBody.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/PhotoCropViewController.h"
#include "platform/ui/PhotoLibrary.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ScreenUpdates.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/URLOpener.h"
#include "platform/ui/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace platform;

namespace {

using Journal = std::vector<std::string>;

// Writes each application callback as a word in journal, so tests can compare what was heard.
// onTerminate lets a test run code at the moment the application terminates.
class RecordingDelegate : public ApplicationDelegate {
public:
    Journal journal;
    std::function<void()> onTerminate;

    void didBecomeActive(Application&) override { journal.push_back("active"); }
    void willResignActive(Application&) override { journal.push_back("resign"); }
    bool openURL(Application&, std::string const& url) override
    {
        journal.push_back("open " + url);
        // Reports every address as handled; the journal keeps the address, so the drop tests can
        // see what was opened.
        return true;
    }
    void willTerminate(Application&) override
    {
        journal.push_back("terminate");
        if (onTerminate)
            onTerminate();
    }
};

// Each test gets the UiFixture's tall screen, a recording delegate, a window made key and a
// WindowHost opened on SDL's dummy drivers around it; the driver and the host share that window.
class WindowHostTest : public ::testing::Test {
protected:
    // A tall handset screen at twice the pixels: 640 x 1136, taller than
    // the dummy display's 1024 x 768.
    testing_support::UiFixture ui { 568, 2 };
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::unique_ptr<TouchDriver> driver;
    std::unique_ptr<WindowHost> host;

    void SetUp() override
    {
        // Both variables are set before the host starts SDL, so no real display or sound device is
        // needed.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        window->makeKeyAndVisible();
        Application::shared().setDelegate(delegate);
        // The application is launched before the window opens, so the first focus event finds it
        // already active and is heard as nothing.
        Application::shared().launch();
        driver = std::make_unique<TouchDriver>(window);
        openHost();
    }

    // A fresh window for an application that runs again.
    void openHost()
    {
        host.reset(); // one SDL at a time
        // After a test closes the window the application is NotRunning, so it is launched again
        // before a fresh host opens.
        if (Application::shared().state() == Application::State::NotRunning)
            Application::shared().launch();
        host = std::make_unique<WindowHost>(driver->window());
        ASSERT_TRUE(host->open());
        // What the desktop says of a window it just opened.
        host->pumpOnce();
        // The journal is cleared after the first pump, so the events a desktop sends a newly
        // opened window are not counted by any test.
        delegate->journal.clear();
    }

    void TearDown() override
    {
        host.reset();
    }

    static void push(SDL_Event event)
    {
        // SDL_PushEvent returns 1 when the event was queued; the host's next pumpOnce reads it
        // from that queue.
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    // data1 and data2 carry the new width and height for SDL_WINDOWEVENT_SIZE_CHANGED, as the
    // resize test uses; other events leave them 0.
    static SDL_Event windowEvent(SDL_WindowEventID id, int first = 0, int second = 0)
    {
        SDL_Event event {};
        event.type = SDL_WINDOWEVENT;
        event.window.event = Uint8(id);
        event.window.data1 = first;
        event.window.data2 = second;
        return event;
    }

    // y holds the whole notches and preciseY the exact value. With SDL_MOUSEWHEEL_NORMAL, positive
    // is away from the user. mouseX and mouseY are window pixels, so callers pass pixelOf results.
    static SDL_Event wheel(Point at, float notches)
    {
        SDL_Event event {};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.y = int(notches);
        event.wheel.preciseY = notches;
        event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        event.wheel.mouseX = int(at.x);
        event.wheel.mouseY = int(at.y);
        return event;
    }

    // The window pixel that shows a point of the handset's screen.
    Point pixelOf(Point point) const { return testing_support::windowPixel(*host, point); }

    // The photo chooser presented over a bare screen, with one photo of
    // `width` x `height` in the folder, picked: its square to move and scale
    // is up.
    std::shared_ptr<ImagePickerController> openMoveAndScale(std::shared_ptr<ViewController> const& root, int width, int height)
    {
        // Writes the picture into the handset's import folder, which the chooser lists, before it
        // is presented.
        auto folder = handsetPath(PhotoLibrary::kImportFolder);
        EXPECT_TRUE(files::createFolder(folder));
        EXPECT_TRUE(files::writeAtomically(folder / "IMG_0001.PNG", testing_support::coordinatePicture(width, height)));
        window->setRootViewController(root);
        auto chooser = std::make_shared<ImagePickerController>();
        chooser->setAllowsEditing(true);
        root->present(chooser, false);
        host->pumpOnce();
        // The path is relative to the handset's root. Advancing the clock by a second lets the
        // push to Move and Scale finish.
        chooser->pickPicture(std::string(PhotoLibrary::kImportFolder) + "/IMG_0001.PNG");
        ui.clock().advance(1);
        return chooser;
    }
};

}

TEST_F(WindowHostTest, TheWindowsComingsAndGoingsReachTheApplicationOnceEach)
{
    struct Step {
        SDL_WindowEventID event;
        Journal heard;
    };
    // Focus lost, minimized and hidden each make an active application resign; focus gained and
    // shown each make an inactive one active. An event that leaves the state as it was is heard as
    // nothing, such as a minimize after focus was already lost.
    std::vector<Step> steps {
        { SDL_WINDOWEVENT_FOCUS_GAINED, {} }, // active since launch
        { SDL_WINDOWEVENT_FOCUS_LOST, { "resign" } },
        { SDL_WINDOWEVENT_MINIMIZED, {} },
        { SDL_WINDOWEVENT_HIDDEN, {} },
        { SDL_WINDOWEVENT_SHOWN, { "active" } },
        { SDL_WINDOWEVENT_FOCUS_GAINED, {} },
        { SDL_WINDOWEVENT_HIDDEN, { "resign" } },
        { SDL_WINDOWEVENT_FOCUS_GAINED, { "active" } },
        { SDL_WINDOWEVENT_MINIMIZED, { "resign" } },
        { SDL_WINDOWEVENT_SHOWN, { "active" } },
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        push(windowEvent(steps[i].event));
        EXPECT_TRUE(host->pumpOnce());
        EXPECT_EQ(delegate->journal, steps[i].heard) << "step " << i;
        delegate->journal.clear();
    }

    // Closing queues both a window close and a quit, yet the delegate hears terminate once, and
    // pumpOnce returns false to end the loop.
    push(windowEvent(SDL_WINDOWEVENT_CLOSE));
    push(SDL_Event { .type = SDL_QUIT });
    EXPECT_FALSE(host->pumpOnce());
    EXPECT_EQ(delegate->journal, (Journal { "terminate" })) << "closing ends the application once";
    EXPECT_EQ(Application::shared().state(), Application::State::NotRunning);
    EXPECT_FALSE(host->isOpen());
}

TEST_F(WindowHostTest, ControlQAndControlWCloseTheWindowAsClosingItDoes)
{
    // A fresh host for each key, because the pass before closed the window.
    for (auto code : { SDLK_q, SDLK_w }) {
        openHost();
        push(testing_support::keyEvent(code));
        EXPECT_TRUE(host->pumpOnce()) << "without Control the key is only typed";
        push(testing_support::keyEvent(code, KMOD_LCTRL));
        EXPECT_FALSE(host->pumpOnce()) << SDL_GetKeyName(code);
        EXPECT_EQ(delegate->journal, (Journal { "terminate" })) << SDL_GetKeyName(code);
    }
}

TEST_F(WindowHostTest, ClosingWaitsForTheLastReportToBeAnsweredButNotForEver)
{
    struct Case {
        // Seconds until the answer; a negative number holds it until the
        // window has closed.
        double answerAfter;
        bool answered;
    };
    // In the 0.3 case the answer comes within the host's wait. In the -1 case it never comes while
    // the window is open.
    for (auto test : { Case { 0.3, true }, Case { -1, false } }) {
        testing_support::LoopbackServer server;
        std::atomic<int> statusReports { 0 };
        std::atomic<bool> closed { false };
        // Counts only the form this test sends. For the held case it pauses 10 ms at a time until
        // the test marks the window closed or pause returns false.
        server.server().Post("/status", [&](httplib::Request const& request, httplib::Response& response) {
            if (request.body == "status=2")
                ++statusReports;
            if (test.answerAfter >= 0)
                server.pause(test.answerAfter);
            while (test.answerAfter < 0 && !closed && server.pause(0.01)) { }
            response.set_content("{}", "application/json");
        });
        server.start();
        std::shared_ptr<HttpRequest> report;
        // The report starts from willTerminate, so it is the last request in flight when the host
        // closes the window.
        delegate->onTerminate = [&] {
            report = HttpRequest::create(server.url("/status"));
            FormBody body;
            body.addField("status", "2");
            report->setFormBody(std::move(body));
            report->start();
        };
        openHost();
        auto started = std::chrono::steady_clock::now();
        push(windowEvent(SDL_WINDOWEVENT_CLOSE));
        // An answer held until the window has closed: the program ends
        // without it, never hanging on a slow service.
        EXPECT_FALSE(host->pumpOnce());
        double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // Set only after the wait is measured, so the held handler lets go once pumpOnce has
        // returned.
        closed = true;
        ASSERT_TRUE(report);
        EXPECT_EQ(report->isDone(), test.answered) << "answer after " << test.answerAfter;
        EXPECT_EQ(statusReports.load(), 1);
        if (!test.answered) {
            // Unanswered, the host still waited about kLastRequestsWait before returning; 0.1
            // second is left for timing.
            EXPECT_GE(waited, WindowHost::kLastRequestsWait - 0.1);
        }
        // The request, the shared HTTP client and the server are all cleared, so the next case
        // starts with none of them.
        report->cancel();
        HttpClient::resetSharedForTesting();
        server.stop();
    }
}

TEST_F(WindowHostTest, EscapeGoesBackWhereTheBackButtonWould)
{
    auto root = std::make_shared<ViewController>();
    root->setTitle("Categories");
    auto navigation = NavigationController::withRoot(root);
    window->setRootViewController(navigation);
    host->pumpOnce();

    push(testing_support::keyEvent(SDLK_ESCAPE));
    host->pumpOnce();
    // Escape on a stack's only screen neither pops nor closes anything.
    EXPECT_EQ(navigation->viewControllers().size(), 1u) << "the root has nowhere to go back to";

    auto page = std::make_shared<ViewController>();
    navigation->pushViewController(page, false);
    // With the back button hidden, Escape must leave this screen on top.
    page->navigationItem().setHidesBackButton(true);
    push(testing_support::keyEvent(SDLK_ESCAPE));
    host->pumpOnce();
    EXPECT_EQ(navigation->topViewController(), page) << "a screen without a back button stays";

    page->navigationItem().setHidesBackButton(false);
    // An alert with only a Cancel button; while it shows, Escape must not pop the screen behind
    // it.
    auto alert = std::make_shared<AlertView>("Delete?", "", std::weak_ptr<AlertViewDelegate> {}, "Cancel", std::vector<std::string> {});
    alert->show();
    push(testing_support::keyEvent(SDLK_ESCAPE));
    host->pumpOnce();
    EXPECT_EQ(navigation->topViewController(), page) << "an open alert waits for its answer first";
    TouchDriver::pressAlertButton("Cancel");
    // Lets the alert's closing finish before Escape is tried again.
    ui.clock().advance(1);

    push(testing_support::keyEvent(SDLK_ESCAPE));
    host->pumpOnce();
    // The pop is animated, so the clock is advanced by the transition's length before the top
    // screen is read.
    ui.clock().advance(ViewController::kTransitionDuration);
    EXPECT_EQ(navigation->topViewController(), root);
    // Escape only goes back; it never closes the window.
    EXPECT_TRUE(host->isOpen());
}

TEST_F(WindowHostTest, TheScreenFitsTheDisplayAndKeepsItsShapeWhenTheWindowIsResized)
{
    struct Fit {
        Size room;
        Size window;
    };
    for (auto fit : {
             // fittedSize keeps the screen's shape, never grows past the handset's full pixel size
             // at scale 2 and rounds down. For room 1366 × 738, 320 × 738 / 568 = 415.8, so 415 ×
             // 738. For 300 × 2000 the width limits it: 568 × 300 / 320 = 532.5, so 300 × 532.
             Fit { { 1366, 768 - 30 }, { 415, 738 } },
             Fit { { 1920, 1080 - 30 }, { 591, 1050 } },
             Fit { { 2560, 1440 }, { 640, 1136 } },
             Fit { { 300, 2000 }, { 300, 532 } },
         })
        EXPECT_EQ(WindowHost::fittedSize({ 320, 568 }, 2, fit.room), fit.window) << fit.room.width << " x " << fit.room.height;

    // The dummy display is 1024 x 768: the window is 432 x 768, and whole
    // pixels leave a line over and under the screen.
    EXPECT_DOUBLE_EQ(host->drawingScale(), 432.0 / 320);
    // The screen is 568 × 432 / 320 = 766.8 tall, rounded down to 766, leaving two spare rows on
    // the 768-pixel window, one above and one below.
    EXPECT_EQ(host->screenArea(), (Rect { 0, 1, 432, 766 }));

    push(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1000, 600));
    host->pumpOnce();
    // At 1000 × 600 the height limits the scale to 600 / 568. The width is floor(338.03) = 338,
    // and the area starts at floor((1000 - 338) / 2) = 331.
    double scale = 600.0 / 568;
    EXPECT_DOUBLE_EQ(host->drawingScale(), scale);
    double width = std::floor(320 * scale);
    EXPECT_EQ(host->screenArea(), (Rect { std::floor((1000 - width) / 2), 0, width, 600 })) << "centred, dark at the sides";
    // The area's left edge maps back to handset x 0, and window row 300 maps to 300 / scale
    // points.
    EXPECT_EQ(host->screenPoint(int(host->screenArea().x()), 300), (Point { 0, 300 / scale }));
}

TEST_F(WindowHostTest, AMousePressShowsThePressedLookUntilItIsLetGo)
{
    auto button = std::make_shared<Button>(Rect { 100, 400, 120, 44 });
    button->setTitle("Install");
    int presses = 0;
    button->addTarget({}, TouchUpInside, [&](Control&) { ++presses; });
    window->addSubview(button);
    host->pumpOnce();

    // The button's middle in handset points, turned into the window pixel that the mouse events
    // carry.
    Point middle = pixelOf({ 160, 422 });
    push(testing_support::mouseEvent(SDL_MOUSEBUTTONDOWN, middle));
    host->pumpOnce();
    EXPECT_TRUE(button->isHighlighted()) << "held down, before it is let go";
    EXPECT_EQ(presses, 0);

    push(testing_support::mouseEvent(SDL_MOUSEBUTTONUP, middle));
    host->pumpOnce();
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(presses, 1);
}

namespace {

// Records when dragging begins and ends, and the vertical offset where it ended, for the wheel
// test.
struct DragJournal : ScrollViewDelegate {
    std::vector<std::string> events;
    double endedAt { 0 };
    void scrollViewWillBeginDragging(ScrollView&) override { events.push_back("begin"); }
    void scrollViewDidEndDragging(ScrollView& view, bool) override
    {
        events.push_back("end");
        endedAt = view.contentOffset().y;
    }
};

}

namespace {

// Rows that swipe to delete, as the transfers list's do, and a journal of
// what the table told.
class DeletableRows final : public TableViewDataSource, public TableViewDelegate {
public:
    std::vector<std::string> heard;

    // Twenty rows of 44 points are more than the 400-point table shows, so the list can scroll.
    int numberOfRowsInSection(TableView&, int) override { return 20; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, IndexPath const& indexPath) override
    {
        // Reuses a cell when the table has one with the identifier "Row" and makes one otherwise.
        auto cell = table.dequeueReusableCellWithIdentifier("Row");
        if (!cell)
            cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "Row");
        cell->textLabel()->setText("Row " + std::to_string(indexPath.row));
        return cell;
    }
    bool canEditRowAtIndexPath(TableView&, IndexPath const&) override { return true; }
    void commitEditingStyle(TableView&, TableViewCellEditingStyle, IndexPath const& indexPath) override
    {
        heard.push_back("delete " + std::to_string(indexPath.row));
    }
    void didSelectRowAtIndexPath(TableView& table, IndexPath const& indexPath) override
    {
        heard.push_back("select " + std::to_string(indexPath.row));
        // Deselects at once, so a later click on the same row is heard as a new selection.
        table.deselectRowAtIndexPath(indexPath, false);
    }
};

}

class WindowHostInputTest : public WindowHostTest {
protected:
    std::shared_ptr<DeletableRows> rows = std::make_shared<DeletableRows>();
    // Placed at y 64, so row n's text is centred at 64 + 44n + 22, as rowPoint gives.
    std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect { 0, 64, 320, 400 }, TableViewStyle::Plain);

    void SetUp() override
    {
        WindowHostTest::SetUp();
        table->setDataSource(rows);
        table->setDelegate(rows);
        window->addSubview(table);
        table->reloadData();
        host->pumpOnce();
    }

    // The middle of a row's text, on the screen.
    Point rowPoint(int row) const { return { 160, 64 + 44.0 * row + 22 }; }
};

TEST_F(WindowHostInputTest, AClickOfAnyLengthOnARowSelectsIt)
{
    testing_support::Mouse mouse(*host);
    // Holds of 0, 20 ms and 100 ms must all select, so even a press and release in one instant
    // counts as a tap.
    for (double hold : { 0.0, 0.02, 0.1 }) {
        SCOPED_TRACE(hold);
        rows->heard.clear();
        mouse.click(rowPoint(2), hold);
        // Gives the table time to report the selection before the journal is read.
        TouchDriver::wait(0.3);
        EXPECT_EQ(rows->heard, std::vector<std::string> { "select 2" });
    }
}

// A swipe shows Delete once it has gone far enough sideways, whether the
// mouse moves a little at a time or a lot, early or late.
TEST_F(WindowHostInputTest, ASwipeAtAnySpeedShowsDeleteAndDeleteDeletes)
{
    testing_support::Mouse mouse(*host);
    for (double step : { 3.0, 8.0, 20.0, 60.0 }) {
        SCOPED_TRACE(step);
        rows->heard.clear();
        Point const start = rowPoint(3);
        // Moves 60 points left and only 2 down, so the table sees a sideways swipe, whatever the
        // step size.
        mouse.drag(start, { start.x - 60, start.y + 2 }, step);
        TouchDriver::wait(0.5);
        ASSERT_EQ(table->editingRow(), IndexPath::forRow(3, 0)) << driver->describeScreen();
        EXPECT_TRUE(driver->isTextVisible("Delete"));
        EXPECT_TRUE(rows->heard.empty()) << "a swipe is no tap";
        // The swipe must not scroll the list, even with its 2 points of downward movement.
        EXPECT_EQ(table->contentOffset(), (Point { 0, 0 }));
        // The next click only puts the button away.
        mouse.click(rowPoint(6), 0);
        // Gives the Delete button time to go away before the next pass swipes again.
        TouchDriver::wait(0.5);
        EXPECT_FALSE(table->editingRow());
    }
    Point const start = rowPoint(4);
    // A longer swipe on row 4. Then a click on the Delete button's middle, in window coordinates,
    // commits the delete of that row only.
    mouse.drag(start, { start.x - 80, start.y }, 3);
    TouchDriver::wait(0.5);
    auto deleteButton = driver->viewsWithText("Delete");
    ASSERT_FALSE(deleteButton.empty());
    // The last view showing "Delete" is used, and its bounds are converted to window coordinates
    // for the click.
    Rect const shown = deleteButton.back()->convertRect(deleteButton.back()->bounds(), nullptr);
    mouse.click({ shown.midX(), shown.midY() }, 0.05);
    EXPECT_EQ(rows->heard, std::vector<std::string> { "delete 4" });
}

// Going up or down is no swipe: the list scrolls and no row is chosen.
TEST_F(WindowHostInputTest, ADragUpScrollsTheListAndChoosesNothing)
{
    testing_support::Mouse mouse(*host);
    // From row 6 to row 2 is 176 points straight up, so the table takes it as a scroll and not a
    // swipe.
    mouse.drag(rowPoint(6), rowPoint(2), 8);
    TouchDriver::wait(1);
    EXPECT_GT(table->contentOffset().y, 100);
    EXPECT_TRUE(rows->heard.empty());
    EXPECT_FALSE(table->editingRow());
}

namespace {

// A page of a paging view with a slider on it, which keeps its thumb's drags
// as the builder's options card does.
class SliderPages final : public ScrollView {
public:
    using ScrollView::ScrollView;
    // Hands a touch to paging only when it is in a slider away from the thumb. A thumb drag stays
    // with the slider, and touches in other views are kept by their views.
    bool touchesShouldCancelInContentView(View& view) override
    {
        auto slider = dynamic_cast<Slider*>(&view);
        return slider && !slider->isDraggingThumb();
    }
};

}

TEST_F(WindowHostTest, ADragThatTakesASlidersThumbMovesItAndADragBesideItPages)
{
    auto pages = std::make_shared<SliderPages>(Rect { 0, 100, 300, 100 });
    pages->setPagingEnabled(true);
    pages->setContentSize({ 900, 100 });
    auto slider = std::make_shared<Slider>(Rect { 20, 40, 260, 30 });
    // Value 1 puts the thumb at the right end of the track.
    slider->setValue(1);
    pages->addSubview(slider);
    window->addSubview(pages);
    host->pumpOnce();
    testing_support::Mouse mouse(*host);

    // The thumb stands at the right end: taken there and dragged left, at
    // any speed.
    for (double step : { 3.0, 20.0, 60.0 }) {
        SCOPED_TRACE(step);
        slider->setValue(1);
        // thumbCentre is along the slider, and y 15 is the middle of its 30-point height; the
        // point is converted to window coordinates for the mouse.
        Point const thumb = slider->convertPoint({ slider->thumbCentre(), 15 }, nullptr);
        // 118.5 points left takes the value from 1 to about 0.5 at every step size, and the page
        // must not move.
        mouse.drag(thumb, { thumb.x - 118.5, thumb.y }, step);
        TouchDriver::wait(1);
        EXPECT_NEAR(slider->value(), 0.5, 0.01);
        EXPECT_EQ(pages->contentOffset().x, 0) << "the page stays";
    }

    // Taken on the track, away from the thumb, a drag turns the page.
    Point const track = slider->convertPoint({ 20, 15 }, nullptr);
    double const before = slider->value();
    // A 200-point drag left, started away from the thumb, goes more than half of the 300-point
    // page, so paging turns to the second page.
    mouse.drag({ track.x + 200, track.y }, { track.x, track.y }, 20);
    TouchDriver::wait(1.5);
    EXPECT_EQ(pages->contentOffset().x, 300);
    // The value is unchanged, because the drag never took the thumb.
    EXPECT_EQ(slider->value(), before);
}

TEST_F(WindowHostTest, TheMouseWheelDragsTheListUnderThePointerAndLetsGoWhenItRests)
{
    auto list = std::make_shared<ScrollView>(Rect { 0, 100, 320, 300 });
    list->setContentSize({ 320, 2000 });
    auto journal = std::make_shared<DragJournal>();
    list->setDelegate(journal);
    window->addSubview(list);
    host->pumpOnce();
    Point over = pixelOf({ 160, 250 });

    push(wheel(over, -1));
    push(wheel(over, -1));
    host->pumpOnce();
    // Each notch is 40 points. Turning towards the user scrolls the content up, so two notches
    // give an offset of 80, and both are heard as one drag.
    EXPECT_DOUBLE_EQ(list->contentOffset().y, 2 * 40) << "two notches towards the user";
    EXPECT_EQ(journal->events, (std::vector<std::string> { "begin" })) << "one drag while the wheel turns";

    // Once the wheel has rested for kWheelRest the drag ends, which the journal hears as "end".
    TouchDriver::wait(TouchDriver::kWheelRest + 0.05);
    EXPECT_EQ(journal->events, (std::vector<std::string> { "begin", "end" }));

    // Turned away past the top: the list is pulled down, as a finger pulls
    // it to reload, and springs back when the wheel rests.
    for (int notch = 0; notch < 6; ++notch)
        push(wheel(over, 1));
    // Six notches away from the user take the list from 80 past its top; the offset goes below
    // -65.
    host->pumpOnce();
    EXPECT_LT(list->contentOffset().y, -65);
    TouchDriver::wait(TouchDriver::kWheelRest + 0.05);
    // The drag ends where the pull reached, not at the top.
    EXPECT_LT(journal->endedAt, -65) << "let go where the pull reached";
    TouchDriver::wait(1);
    // A second later the list has sprung back to an offset of 0.
    EXPECT_DOUBLE_EQ(list->contentOffset().y, 0);

    // Outside any list the wheel does nothing.
    push(wheel(pixelOf({ 160, 40 }), -3));
    host->pumpOnce();
    TouchDriver::wait(TouchDriver::kWheelRest + 0.05);
    // Still four events: the two begin-and-end pairs from the turns above. The turn outside the
    // list added none.
    EXPECT_EQ(journal->events.size(), 4u);
}

// The desktop's events and the tests' generated ones go through one
// dispatch, the window's: a press the host handed over is the touch the
// driver sees, and the wheel leaves a list that the pressed mouse holds.
TEST_F(WindowHostTest, TheMouseAndTheDriverShareTheWindowsOneTouch)
{
    auto list = std::make_shared<ScrollView>(Rect { 0, 100, 320, 300 });
    list->setContentSize({ 320, 2000 });
    window->addSubview(list);
    host->pumpOnce();
    Point over = pixelOf({ 160, 250 });

    // The mouse press becomes the window's one touch, which the driver reports as touching.
    push(testing_support::mouseEvent(SDL_MOUSEBUTTONDOWN, over));
    host->pumpOnce();
    EXPECT_TRUE(driver->isTouching());
    push(wheel(over, -2));
    host->pumpOnce();
    // While the mouse is pressed on the list, a wheel turn over it moves nothing.
    EXPECT_EQ(list->contentOffset().y, 0) << "the pressed mouse holds the list";

    push(testing_support::mouseEvent(SDL_MOUSEBUTTONUP, over));
    host->pumpOnce();
    EXPECT_FALSE(driver->isTouching());
    push(wheel(over, -2));
    host->pumpOnce();
    // After the release, the same two notches scroll by 2 × 40 points.
    EXPECT_DOUBLE_EQ(list->contentOffset().y, 2 * 40);
}

TEST_F(WindowHostTest, AStillWindowSleepsUntilItsNextTimerAndDrawsOnlyAfterAChange)
{
    host->pumpOnce(true);
    EXPECT_FALSE(driver->screenNeedsDrawing());
    // Nothing moves and only the status bar's clock waits, for its minute.
    EXPECT_GT(host->sleepTime(), 1) << "a still window does not wake every second";
    EXPECT_LE(host->sleepTime(), WindowHost::kLongestSleep);

    // timerOwner is the owner handed to the run loop with the 0.25-second timer.
    auto timerOwner = std::make_shared<int>(0);
    RunLoop::main().after(0.25, timerOwner, [] {});
    EXPECT_DOUBLE_EQ(host->sleepTime(), 0.25) << "the loop's next timer wakes it";

    auto label = std::make_shared<Label>(Rect { 10, 10, 200, 20 });
    window->addSubview(label);
    // Adding a view needs drawing, so the host does not sleep at all.
    EXPECT_EQ(host->sleepTime(), 0) << "a change is drawn at once";
    host->pumpOnce();
    // After that frame is drawn, the sleep goes back to the timer's 0.25 seconds.
    EXPECT_DOUBLE_EQ(host->sleepTime(), 0.25);
    label->setText("Downloading");
    EXPECT_TRUE(driver->screenNeedsDrawing());
    host->pumpOnce();
    EXPECT_FALSE(driver->screenNeedsDrawing());
}

TEST_F(WindowHostTest, AFrameDrawnOnlyWhereTheScreenChangedShowsWhatAWholeFrameWould)
{
    window->setBackgroundColor(Color::white(0.9));
    auto label = std::make_shared<Label>(Rect { 20, 100, 200, 20 });
    label->setText("Waiting");
    window->addSubview(label);
    auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorView::Style::Gray);
    spinner->setFrame({ 250, 100, 20, 20 });
    window->addSubview(spinner);
    spinner->startAnimating();
    host->pumpOnce(true);

    SDL_Window* shown = nullptr;
    // Finds the host's SDL window by trying window ids from 1 upward until one exists.
    for (Uint32 id = 1; !shown && id < 1000; ++id)
        shown = SDL_GetWindowFromID(id);
    ASSERT_TRUE(shown);
    SDL_Surface* surface = SDL_GetWindowSurface(shown);
    // The pixel accessor reads 32-bit words, so the surface must hold 4 bytes per pixel.
    ASSERT_TRUE(surface && surface->format->BytesPerPixel == 4);
    Rect const area = host->screenArea();
    // Addresses the window surface in screen-area coordinates: the area's origin is added, and
    // rows are stepped by the surface's pitch.
    auto pixel = [&](int x, int y) -> std::uint32_t& {
        return *reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(surface->pixels) + std::size_t(int(area.y()) + y) * std::size_t(surface->pitch)
            + std::size_t(int(area.x()) + x) * 4);
    };
    // A pixel far from the changes, marked: a frame drawn whole would paint
    // over it.
    Point const far { 10, 400 };
    // The far point in handset points, turned into surface pixels at the current drawing scale.
    int const farX = int(far.x * host->drawingScale());
    int const farY = int(far.y * host->drawingScale());
    std::uint32_t const farPixel = pixel(farX, farY);
    // A marker value: a frame drawn whole would paint over it, so finding it afterwards shows that
    // only the changed parts were drawn.
    pixel(farX, farY) = 0x00123456;

    label->setText("Downloading");
    // Advancing one spinner frame makes the spinner change as well as the label.
    ui.clock().advance(ScreenUpdates::kSpinnerFrame);
    host->pumpOnce();
    EXPECT_EQ(pixel(farX, farY), 0x00123456u) << "only the label and the spinner were drawn again";
    // Puts the real pixel back before the whole-frame comparison.
    pixel(farX, farY) = farPixel;

    int const width = int(area.width());
    int const height = int(area.height());
    std::vector<std::uint32_t> whole(std::size_t(width) * std::size_t(height));
    // Renders the whole window into a separate buffer of the area's size with a row pitch of width
    // × 4 bytes.
    Renderer::renderInto(*window, host->drawingScale(), reinterpret_cast<unsigned char*>(whole.data()), width, height, width * 4);
    // Counts pixels that differ in their low 24 bits, so the top byte is left out of the
    // comparison.
    long differing = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            differing += (pixel(x, y) & 0xFFFFFF) != (whole[std::size_t(y) * std::size_t(width) + std::size_t(x)] & 0xFFFFFF);
    }
    EXPECT_EQ(differing, 0) << "pixels that differ from a whole frame";
}

TEST_F(WindowHostTest, CopiedTextReachesTheDesktopClipboardAndOnlyWebAndMailAddressesReachXdgOpen)
{
    Pasteboard::general().setString("http://127.0.0.1:8080/themes/101");
    char* clipboard = SDL_GetClipboardText();
    ASSERT_NE(clipboard, nullptr);
    // While the host is open, text put on the handset's pasteboard reaches the desktop clipboard.
    EXPECT_STREQ(clipboard, "http://127.0.0.1:8080/themes/101");
    SDL_free(clipboard);

    auto launcher = std::make_shared<RecordingLauncher>();
    // RecordingLauncher takes the place of ProcessLauncher, so launches are recorded instead of
    // run.
    ProcessLauncher::replaceForTesting(launcher);
    EXPECT_TRUE(URLOpener::shared().open("https://example.com/themes/7"));
    EXPECT_TRUE(URLOpener::shared().open("mailto:?body=Look%20here"));
    EXPECT_FALSE(URLOpener::shared().open("file:///etc/passwd"));
    // file: addresses and the application's own scheme are refused, and the launcher never sees
    // them; only the web and mail ones reach xdg-open.
    EXPECT_FALSE(URLOpener::shared().open("quorvalent://theme/7"));
    ProcessLauncher::replaceForTesting(nullptr);
    ASSERT_EQ(launcher->started.size(), 2u);
    EXPECT_EQ(launcher->started[0], (RecordingLauncher::Call { "xdg-open", { "https://example.com/themes/7" } }));
    EXPECT_EQ(launcher->started[1], (RecordingLauncher::Call { "xdg-open", { "mailto:?body=Look%20here" } }));

    // Closed, the window gives the board and the opener back to the handset.
    host.reset();
    Pasteboard::general().setString("kept here");
    // With the host gone, the pasteboard and the opener still take text and addresses.
    EXPECT_TRUE(URLOpener::shared().open("http://example.com/"));
}

TEST_F(WindowHostTest, AFileDroppedWhileThePhotoChooserShowsGoesIntoThePhotoFolder)
{
    auto desktop = ui.root() / "desktop";
    ASSERT_TRUE(files::createFolder(desktop));
    auto picture = desktop / "holiday.png";
    ASSERT_TRUE(files::writeAtomically(picture, testing_support::coordinatePicture(50, 40)));
    auto notes = desktop / "notes.txt";
    ASSERT_TRUE(files::writeAtomically(notes, "words"));
    auto root = std::make_shared<ViewController>();
    window->setRootViewController(root);

    // With no chooser on screen a dropped file is an address to open.
    push(testing_support::dropEvent(SDL_DROPFILE, picture.c_str()));
    host->pumpOnce();
    // With no chooser shown, a dropped file's path goes to openURL, and no import folder is made.
    EXPECT_EQ(delegate->journal, (Journal { "open " + picture.string() }));
    EXPECT_FALSE(files::exists(handsetPath(PhotoLibrary::kImportFolder)));

    auto chooser = std::make_shared<ImagePickerController>();
    root->present(chooser, false);
    host->pumpOnce();
    delegate->journal.clear();
    push(testing_support::dropEvent(SDL_DROPFILE, picture.c_str()));
    host->pumpOnce();
    EXPECT_TRUE(delegate->journal.empty()) << "nothing is opened";
    // With the chooser shown, the picture is copied under its own name into the import folder, and
    // the chooser lists it.
    EXPECT_EQ(chooser->shownPicturePaths(), (std::vector<std::string> { std::string(PhotoLibrary::kImportFolder) + "/holiday.png" }));

    push(testing_support::dropEvent(SDL_DROPFILE, notes.c_str()));
    host->pumpOnce();
    // A file that is not a picture gets a "Not Added" alert, and the chooser still lists one
    // picture.
    ASSERT_EQ(TouchDriver::alerts().size(), 1u);
    EXPECT_EQ(TouchDriver::alerts().front()->title(), "Not Added");
    EXPECT_EQ(chooser->shownPicturePaths().size(), 1u);

    // Dropped text is never a file to copy.
    TouchDriver::pressAlertButton("OK");
    push(testing_support::dropEvent(SDL_DROPTEXT, "quorvalent://theme/7"));
    host->pumpOnce();
    // Dropped text goes to openURL even while the chooser is shown.
    EXPECT_EQ(delegate->journal, (Journal { "open quorvalent://theme/7" }));
}

TEST_F(WindowHostTest, EscapeLeavesThePhotoChooserTheWayItsButtonsWould)
{
    auto root = std::make_shared<ViewController>();
    auto chooser = openMoveAndScale(root, 40, 30);
    // The chooser's stack holds the grid and the Move and Scale screen.
    ASSERT_EQ(chooser->viewControllers().size(), 2u) << "the square to move is up";

    push(testing_support::keyEvent(SDLK_ESCAPE));
    host->pumpOnce();
    ui.clock().advance(1);
    // The first Escape pops back to the grid and leaves the chooser presented.
    EXPECT_EQ(chooser->viewControllers().size(), 1u) << "back to the grid";
    EXPECT_EQ(root->presentedViewController(), chooser);

    push(testing_support::keyEvent(SDLK_ESCAPE));
    host->pumpOnce();
    ui.clock().advance(1);
    // The second Escape dismisses the chooser, as its Cancel button would.
    EXPECT_EQ(root->presentedViewController(), nullptr) << "out of the chooser, as its Cancel";
}

namespace {

// Hears which button of an alert or a sheet was pressed.
class PanelAnswers final : public AlertViewDelegate, public ActionSheetDelegate {
public:
    // Keeps the titles of the pressed buttons, in order, for either kind of panel.
    std::vector<std::string> pressed;
    void alertViewClickedButton(AlertView& alert, int index) override { pressed.push_back(alert.buttonTitleAtIndex(index)); }
    void actionSheetClickedButton(ActionSheet& sheet, int index) override { pressed.push_back(sheet.buttonTitleAtIndex(index)); }
};

}

// Keys typed while an alert or a sheet waits for its answer never reach the
// field behind it: Return presses the default button, Escape the cancel
// button where whoever showed the panel says it only closes it, and every
// other key does nothing.
TEST_F(WindowHostTest, AnOpenAlertOrSheetTakesEveryKey)
{
    // Two fields, so that a Tab reaching the window would have a next field to move the focus to.
    auto root = std::make_shared<ViewController>();
    auto field = std::make_shared<TextField>(Rect { 20, 100, 280, 31 });
    root->view()->addSubview(field);
    auto second = std::make_shared<TextField>(Rect { 20, 150, 280, 31 });
    root->view()->addSubview(second);
    window->setRootViewController(root);
    host->pumpOnce();
    ASSERT_TRUE(field->becomeFirstResponder());
    // With text on the pasteboard, a Control+V reaching the field would paste into it.
    Pasteboard::general().setString("pasted");

    struct Case {
        char const* panel;
        SDL_Keycode key;
        // What was pressed; empty when the panel stays open.
        char const* pressed;
        // Its cancel button said to do nothing but close it.
        bool onlyCloses { true };
    };
    Case const cases[] {
        { "error alert", SDLK_RETURN, "OK" },
        { "error alert", SDLK_ESCAPE, "OK" },
        // Retrying is for a tap to choose, as every choice but a plain
        // dismissal is.
        { "retry alert", SDLK_RETURN, "" },
        { "retry alert", SDLK_KP_ENTER, "" },
        { "retry alert", SDLK_ESCAPE, "Cancel" },
        { "alert without cancel", SDLK_ESCAPE, "" },
        { "sheet", SDLK_ESCAPE, "Cancel" },
        { "sheet", SDLK_RETURN, "Cancel" },
        // A cancel button whose answer lasts ("Don't Show Again") is for a
        // tap to choose.
        { "error alert", SDLK_ESCAPE, "", false },
        { "error alert", SDLK_RETURN, "", false },
        { "retry alert", SDLK_ESCAPE, "", false },
        { "sheet", SDLK_ESCAPE, "", false },
    };
    for (auto const& test : cases) {
        std::string const name = std::string(test.panel) + " / " + SDL_GetKeyName(test.key) + (test.onlyCloses ? "" : " / cancel lasts");
        auto answers = std::make_shared<PanelAnswers>();
        std::shared_ptr<ButtonPanel> panel;
        std::string const kind = test.panel;
        if (kind == "sheet") {
            auto sheet = std::make_shared<ActionSheet>("", answers, "Cancel", "Delete", std::vector<std::string> { "Share" });
            sheet->setCancelButtonOnlyCloses(test.onlyCloses);
            sheet->showInView(root->view());
            panel = sheet;
        } else {
            // The error alert has only OK, as its cancel button. The retry alert has Cancel and
            // Retry. The alert without cancel has only Retry.
            std::string const cancel = kind == "error alert" ? "OK" : kind == "retry alert" ? "Cancel"
                                                                                            : "";
            auto buttons = kind == "error alert" ? std::vector<std::string> {} : std::vector<std::string> { "Retry" };
            auto alert = std::make_shared<AlertView>("Error", "It failed.", answers, cancel, buttons);
            alert->setCancelButtonOnlyCloses(test.onlyCloses);
            alert->show();
            panel = alert;
        }
        host->pumpOnce();
        // Text events go straight to handleEvent, while the keys below are queued and pumped one
        // at a time.
        for (auto const* letters : { "abc", "\n" })
            host->handleEvent(testing_support::textEvent(letters));
        for (auto const code : { SDLK_BACKSPACE, SDLK_TAB, SDLK_v }) {
            push(testing_support::keyEvent(code, code == SDLK_v ? KMOD_CTRL : KMOD_NONE));
            host->pumpOnce();
        }
        EXPECT_EQ(field->text(), "") << name;
        EXPECT_EQ(driver->firstResponder(), field) << name << ": Tab stays in the panel";
        EXPECT_TRUE(answers->pressed.empty()) << name;
        EXPECT_TRUE(panel->isVisible()) << name;

        push(testing_support::keyEvent(test.key));
        host->pumpOnce();
        ui.clock().advance(1);
        // An empty pressed means no button was heard and the panel must still be visible.
        EXPECT_EQ(answers->pressed, test.pressed[0] ? std::vector<std::string> { test.pressed } : std::vector<std::string> {}) << name;
        EXPECT_EQ(panel->isVisible(), !test.pressed[0]) << name;
        if (panel->isVisible())
            panel->dismissWithClickedButtonIndex(0, false);
        ui.clock().advance(1);
    }
    // With every panel gone, the keys reach the field again.
    host->handleEvent(testing_support::textEvent("abc"));
    EXPECT_EQ(field->text(), "abc");
}

// "Move and Scale" zooms with the wheel around the pointer: the part of the
// picture under it stays there, between the whole height and a quarter of it.
TEST_F(WindowHostTest, TheWheelZoomsMoveAndScaleAroundThePointer)
{
    auto root = std::make_shared<ViewController>();
    auto chooser = openMoveAndScale(root, 200, 100);
    auto crop = std::dynamic_pointer_cast<PhotoCropViewController>(chooser->topViewController());
    ASSERT_TRUE(crop);
    window->layoutTree();
    // A 200 × 100 picture starts with the centred 100 × 100 square chosen.
    ASSERT_EQ(crop->cropRect(), (PixelRect { 50, 0, 100, 100 }));
    Rect const square = crop->cropArea()->convertRect(crop->cropArea()->bounds(), nullptr);
    // The pointer stands a quarter of the way in from the square's top-left corner.
    Point const pointer { square.x() + square.width() / 4, square.y() + square.height() / 4 };
    // The picture's pixel under the pointer, as the square now shows it.
    auto underPointer = [&] {
        // Maps the pointer's place in the square to a picture pixel, using the crop rectangle
        // shown now.
        PixelRect const shown = crop->cropRect();
        return Point { shown.x + (pointer.x - square.x()) / square.width() * shown.width,
            shown.y + (pointer.y - square.y()) / square.height() * shown.height };
    };
    Point const before = underPointer();
    // Each notch is its own event and pump; the clock then advances a second so the zoom settles.
    auto turn = [&](int notches) {
        for (int notch = 0; notch < std::abs(notches); ++notch) {
            push(wheel(pixelOf(pointer), notches > 0 ? 1 : -1));
            host->pumpOnce();
        }
        ui.clock().advance(1);
    };

    // Five notches away from the user double the picture.
    turn(int(Window::kWheelPointsPerDoubling / WindowHost::kWheelNotch));
    // Doubling halves the crop from 100 to 50 in both sides.
    EXPECT_EQ(crop->cropRect().width, 50);
    EXPECT_EQ(crop->cropRect().height, 50);
    Point const after = underPointer();
    // The picture pixel under the pointer stays within one pixel of where it was.
    EXPECT_NEAR(after.x, before.x, 1);
    EXPECT_NEAR(after.y, before.y, 1);

    turn(30);
    // Thirty more notches stop at 25, a quarter of the picture's 100-pixel height.
    EXPECT_EQ(crop->cropRect().width, 25) << "no further than the largest zoom";
    turn(-60);
    // Sixty notches back out stop at the whole 100-pixel height, square.
    EXPECT_EQ(crop->cropRect().width, 100) << "never less than the whole height";
    EXPECT_EQ(crop->cropRect().height, 100);
}

// The spinner image view and its darkening subclass: where the spinner sits,
// when it turns, the darkened snapshot, and touches passing through.

#include "Classes/shell/QVDarkeningNetworkImageView.h"
#include "NetworkImageFixture.h"
#include "ShellPictures.h"
#include "platform/ui/Application.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"

#include <atomic>

using namespace platform;
using shell_testing::NetworkImageFixture;

namespace {

// Serves two extra routes whose answers wait on a flag. This lets a test observe the loading state
// for as long as it likes before the response arrives.
class SpinnerImageViewTest : public NetworkImageFixture {
protected:
    // "/held/plain.png" and "/held/missing.png" answer as their namesakes,
    // but only once the test lets them go, so the spinner can be seen
    // turning however fast the answer would otherwise arrive.
    std::atomic<bool> answersLetGo { false };

    void SetUp() override
    {
        // A 300×200 picture, served as the body of the held "found" route.
        std::string const plain = testing_support::coordinatePicture(300, 200);
        // Builds a route handler that captures body, status and type by value. The handler loops
        // in 10 ms pauses until answersLetGo is set or loopback.pause returns false, then answers.
        // The handler runs on the server's thread while the test flips the flag, hence the atomic.
        auto held = [this](std::string body, int status, std::string type) {
            return [this, body, status, type](httplib::Request const&, httplib::Response& response) {
                while (!answersLetGo && loopback.pause(0.01)) { }
                response.status = status;
                response.set_content(body, type);
            };
        };
        // The held routes are added to the loopback server before the base fixture's SetUp runs.
        loopback.server().Get("/held/plain.png", held(plain, 200, "image/png"));
        loopback.server().Get("/held/missing.png", held("<html><body>Not here</body></html>", 404, "text/html"));
        NetworkImageFixture::SetUp();
    }

    void TearDown() override
    {
        NetworkImageFixture::TearDown();
    }
};

}

// Worked numbers for the 20×20 spinner: in a 64×43 frame it sits at ((64−20)/2, (43−20)/2) = (22,
// 11.5). After the frame becomes 50×50 it moves to (15, 15). Both classes must also make the
// spinner white, hidden at first and their first subview.
TEST_F(SpinnerImageViewTest, TheSpinnerStaysCentredWhenTheFrameChanges)
{
    struct Case {
        char const* name;
        std::function<std::shared_ptr<QVNetworkImageView>()> make;
    };
    std::vector<Case> const cases {
        { "spinner view", [] { return std::make_shared<QVNetworkImageView>(Rect { 5, 5, 64, 43 }); } },
        { "darkening view", [] { return std::make_shared<QVDarkeningNetworkImageView>(Rect { 5, 5, 64, 43 }); } },
    };
    for (auto const& test : cases) {
        auto view = test.make();
        auto& spinner = view->activityIndicator();
        EXPECT_EQ(spinner.frame(), (Rect { 22, 11.5, 20, 20 })) << test.name;
        EXPECT_EQ(spinner.style(), ActivityIndicatorView::Style::White) << test.name;
        EXPECT_TRUE(spinner.isHidden()) << test.name;
        EXPECT_EQ(view->subviews().front().get(), &spinner) << test.name;
        view->setFrame({ 0, 0, 50, 50 });
        EXPECT_EQ(spinner.frame(), (Rect { 15, 15, 20, 20 })) << test.name;
    }
    // The overlay button covers the view's bounds, so its origin is 0,0 and not the frame's 5,5.
    // It is the last subview, and it follows frame changes just as the spinner does.
    auto darkening = std::make_shared<QVDarkeningNetworkImageView>(Rect { 5, 5, 64, 43 });
    EXPECT_EQ(darkening->button().frame(), (Rect { 0, 0, 64, 43 }));
    EXPECT_EQ(darkening->subviews().back().get(), &darkening->button()) << "the overlay lies above the spinner";
    darkening->setFrame({ 0, 0, 50, 50 });
    EXPECT_EQ(darkening->button().frame(), (Rect { 0, 0, 50, 50 }));
}

TEST_F(SpinnerImageViewTest, TheSpinnerTurnsWhileARequestRuns)
{
    struct Case {
        char const* path;
        bool shown;
    };
    // A found picture and a 404 both turn the spinner and then stop it; only the found one leaves
    // an image.
    for (auto const& test : { Case { "/held/plain.png", true }, Case { "/held/missing.png", false } }) {
        // Closed again for each case, because the previous case opened the gate.
        answersLetGo = false;
        auto view = makeView<QVNetworkImageView>();
        view->setPathToNetworkImage(url(test.path));
        // At once, before the client has even begun: whoever waits for the
        // pictures on a screen sees this one coming.
        EXPECT_TRUE(Application::shared().isNetworkActivityIndicatorVisible()) << test.path;
        // Waits up to 5 s for the spinner to animate. The server is still holding the answer, so
        // the request cannot have finished yet.
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return view->activityIndicator().isAnimating(); }, 5)) << test.path;
        EXPECT_FALSE(view->activityIndicator().isHidden()) << test.path;
        EXPECT_TRUE(Application::shared().isNetworkActivityIndicatorVisible()) << test.path << ": the status bar shows the request";
        // Releasing the answer lets the load end, by success or failure, so waitForLoad covers
        // both cases.
        answersLetGo = true;
        ASSERT_TRUE(waitForLoad(*view)) << test.path;
        EXPECT_FALSE(Application::shared().isNetworkActivityIndicatorVisible()) << test.path;
        EXPECT_FALSE(view->activityIndicator().isAnimating()) << test.path;
        EXPECT_TRUE(view->activityIndicator().isHidden()) << test.path;
        EXPECT_EQ(view->image() != nullptr, test.shown) << test.path;
    }
}

// A second view asking for an address already loaded gets the very same image object. Running the
// loop for 0.2 s gives any deferred spinner start time to show, and none does.
TEST_F(SpinnerImageViewTest, APictureFromMemoryNeverTurnsTheSpinner)
{
    auto first = makeView<QVNetworkImageView>();
    first->setPathToNetworkImage(url("/plain.png"));
    ASSERT_TRUE(waitForLoad(*first));

    auto second = makeView<QVNetworkImageView>();
    second->setPathToNetworkImage(url("/plain.png"));
    runLoopFor(0.2);
    EXPECT_FALSE(second->activityIndicator().isAnimating());
    EXPECT_TRUE(second->activityIndicator().isHidden());
    EXPECT_EQ(second->image(), first->image());
}

TEST_F(SpinnerImageViewTest, AReusedViewWhosePictureComesFromMemoryStopsTheSpinnerOfTheLoadItDropped)
{
    auto first = makeView<QVNetworkImageView>();
    first->setPathToNetworkImage(url("/plain.png"));
    ASSERT_TRUE(waitForLoad(*first));

    // A grid cell still loading one item is handed another that is in memory.
    auto reused = makeView<QVNetworkImageView>();
    // Held, so the dropped load is still out however fast the server is.
    reused->setPathToNetworkImage(url("/held/missing.png"));
    // The held 404 keeps the first load outstanding while the spinner turns.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return reused->activityIndicator().isAnimating(); }, 60));
    reused->setPathToNetworkImage(url("/plain.png"));
    // Checked without running the loop, so the stop must happen inside setPathToNetworkImage
    // itself, and the dropped load must not restart the spinner.
    EXPECT_FALSE(reused->activityIndicator().isAnimating());
    EXPECT_EQ(reused->image(), first->image());
}

TEST_F(SpinnerImageViewTest, DarkeningLaysASnapshotOfThePictureOverTheView)
{
    auto view = makeView<QVDarkeningNetworkImageView>();
    // Darkening with no picture yet shows the overlay with no background image. Undarkening hides
    // it again.
    view->setDarkened(true);
    EXPECT_FALSE(view->button().isHidden());
    EXPECT_FALSE(view->button().backgroundImage()) << "nothing shown yet, nothing laid over";
    view->setDarkened(false);
    EXPECT_TRUE(view->button().isHidden());

    view->setPathToNetworkImage(url("/plain.png"));
    ASSERT_TRUE(waitForLoad(*view));
    auto first = view->image();
    // Darkening now takes the current image as the overlay's background and highlights the
    // overlay; the highlighted state is what draws darker.
    view->setDarkened(true);
    EXPECT_EQ(view->button().backgroundImage(), first);
    EXPECT_TRUE(view->button().isHighlighted());

    // A darkened picture draws darker than the plain one.
    auto plain = std::make_shared<LMNetworkImageView>(first);
    plain->setFrame({ 0, 0, 64, 43 });
    auto const darkened = Renderer::render(*view, 1)->pixelAt(32, 21);
    auto const shown = Renderer::render(*plain, 1)->pixelAt(32, 21);
    EXPECT_LT(darkened.blue, shown.blue);

    // A new picture loaded while darkened changes the view's image but not the overlay. The
    // snapshot is taken when setDarkened is called, not refreshed on load.
    view->setSizeForDisplay(false);
    view->setPathToNetworkImage(url("/small.png"));
    ASSERT_TRUE(waitForLoad(*view));
    EXPECT_NE(view->image(), first);
    EXPECT_EQ(view->button().backgroundImage(), first) << "the overlay keeps its snapshot";
    view->setDarkened(false);
    EXPECT_TRUE(view->button().isHidden());
}

// The darkened view at 10,10 overlaps the button beneath it. A tap at (40, 30) falls inside both,
// yet the button beneath must record exactly one tap.
TEST_F(SpinnerImageViewTest, TapsOnADarkenedViewReachTheButtonUnderIt)
{
    auto window = std::make_shared<Window>(Rect { 0, 0, 320, 480 });
    auto under = std::make_shared<Button>(Rect { 0, 0, 100, 100 });
    int taps = 0;
    under->addTarget({}, TouchUpInside, [&](Control&) { ++taps; });
    window->addSubview(under);
    auto view = makeView<QVDarkeningNetworkImageView>(Rect { 10, 10, 64, 43 });
    window->addSubview(view);
    view->setDarkened(true);
    window->makeKeyAndVisible();
    TouchDriver driver(window);
    EXPECT_TRUE(driver.tap({ 40, 30 }));
    EXPECT_EQ(taps, 1);
}

TEST_F(SpinnerImageViewTest, TheLoadedPictureFillsTheViewAndTheSpinnerShowsInItsMiddleWhileLoading)
{
    // Rendering at scale 2 doubles pixel coordinates. The view's centre is (48 + 64/2, 38 + 43/2)
    // = (80, 59.5) in points, which is pixel (160, 119).
    shell_testing::ScreenScale screen(2);
    auto holder = std::make_shared<View>(Rect { 0, 0, 160, 120 });
    holder->setBackgroundColor(Color::rgb(0.2, 0.3, 0.4));
    auto view = makeView<QVNetworkImageView>(Rect { 48, 38, 64, 43 });
    view->setBackgroundColor(Color::black());
    view->setBorderRadius(6);
    holder->addSubview(view);

    view->setPathToNetworkImage(url("/plain.png"));
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return view->activityIndicator().isAnimating(); }, 5));
    auto loading = Renderer::render(*holder, 2);
    ASSERT_TRUE(waitForLoad(*view));
    auto loaded = Renderer::render(*holder, 2);
    // Writes both renders when QV_SHOT_DIR is set, so a person can inspect them.
    if (char const* folder = std::getenv("QV_SHOT_DIR")) {
        loading->writePNG(std::filesystem::path(folder) / "network-image-loading.png");
        loaded->writePNG(std::filesystem::path(folder) / "network-image-loaded.png");
    }

    // Middle of the view: the spinner's light spokes while loading, the
    // picture's blue afterwards; outside the view the holder's colour.
    Pixel const middleLoading = loading->pixelAt(160, 119);
    Pixel const middleLoaded = loaded->pixelAt(160, 119);
    EXPECT_EQ(middleLoaded.blue, 255);
    EXPECT_NE(middleLoading, middleLoaded);
    // Pixel (10, 10) is point (5, 5), outside the view, so it shows the holder colour. That colour
    // must be unchanged by loading, and its blue of 0.4 × 255 ≈ 102 stays under 200.
    EXPECT_EQ(loaded->pixelAt(10, 10), loading->pixelAt(10, 10));
    EXPECT_LT(loaded->pixelAt(10, 10).blue, 200);
}

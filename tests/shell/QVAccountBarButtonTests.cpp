// The account button: the avatar it shows, how it follows the avatar
// notifications, and the darkening under a finger. Avatars come from a real
// HTTP server on loopback.

#include "Classes/shell/QVAccountBarButton.h"
#include "ScreenFixture.h"

#include "platform/foundation/RunLoop.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <regex>

using namespace platform;

namespace {

// A server of avatar pictures that writes down every address asked for.
class QVAccountBarButtonTest : public shell_testing::BundleFixture {
protected:
    // A new server for each test, so ports and request logs never carry over.
    testing_support::LoopbackServer loopback;
    std::mutex lock;
    // Filled from the server's handler thread and read from the test, always under `lock`.
    // `askedSoFar` hands back a copy.
    std::vector<std::string> asked;

    void SetUp() override
    {
        BundleFixture::SetUp();
        loopback.server().Get(R"(/avatars/.*)", [this](httplib::Request const& request, httplib::Response& response) {
            {
                std::lock_guard guard(lock);
                // `target` keeps the query string, unlike `path`, so the suffixes the button adds
                // show up in the log.
                asked.push_back(request.target);
            }
            // Every avatar address, whatever its name or query, is answered with the same 60 x 60
            // PNG.
            response.set_content(testing_support::coordinatePicture(60, 60), "image/png");
        });
        loopback.start();
    }

    void TearDown() override
    {
        // The server stops before the base fixture tears down, so no handler is still appending to
        // `asked` as the test ends.
        loopback.stop();
        BundleFixture::TearDown();
    }

    std::vector<std::string> askedSoFar()
    {
        std::lock_guard guard(lock);
        return asked;
    }

    std::string avatar(char const* name) const { return loopback.url(std::string("/avatars/") + name); }

    static void post(char const* name, std::any object = {})
    {
        NotificationCenter::shared().post(name, std::move(object));
        // Runs main-loop work the notification queued, so the button has reacted before the test
        // looks.
        RunLoop::main().runPending();
    }

    static bool waitForPicture(QVAccountBarButton const& button)
    {
        // Done once the image view holds any picture. Gives up after 10 seconds and returns false.
        return RunLoop::main().runUntil([&] { return button.imageView()->image() != nullptr; }, 10);
    }
};

}

TEST_F(QVAccountBarButtonTest, TheButtonSizesItselfAndStacksFrameAvatarShadeAndGloss)
{
    QVAccountBarButton button(Rect { 40, 40, 200, 200 });
    // The frame passed in is ignored: the button always sets itself to 31 x 31 at the origin.
    EXPECT_EQ(button.frame(), (Rect { 0, 0, 31, 31 }));
    EXPECT_TRUE(button.backgroundImage());
    EXPECT_FALSE(button.adjustsImageWhenHighlighted());
    auto const& layers = button.subviews();
    // The index in `subviews` gives stacking order from back to front: avatar, then shade, then
    // gloss.
    auto position = [&](std::shared_ptr<View> const& view) { return std::find(layers.begin(), layers.end(), view) - layers.begin(); };
    EXPECT_LT(position(button.imageView()), position(button.selectedView()));
    EXPECT_LT(position(button.selectedView()), position(button.overlayView()));
    for (auto const& view : std::vector<std::shared_ptr<View>> { button.imageView(), button.selectedView(), button.overlayView() })
        EXPECT_EQ(view->frame(), (Rect { 3, 2, 25, 25 }));
    EXPECT_EQ(button.imageView()->borderRadius(), 2);
    EXPECT_EQ(button.imageView()->contentMode(), ContentMode::ScaleAspectFill);
    EXPECT_FALSE(button.imageView()->isUserInteractionEnabled());
    // The shade starts invisible. A finger raises it to 0.4, as the last test shows.
    EXPECT_EQ(button.selectedView()->alpha(), 0);
    EXPECT_TRUE(button.overlayView()->image());
}

TEST_F(QVAccountBarButtonTest, WithoutAKnownAvatarTheButtonShowsNoneUntilOneIsAnnounced)
{
    auto button = std::make_shared<QVAccountBarButton>(Rect {});
    // With no stored user icon, no address is set and no request is made.
    EXPECT_EQ(button->imageView()->lastPathToNetworkImage(), "");
    EXPECT_FALSE(button->imageView()->image());

    post(QVAccountBarButton::kAvatarUpdated, avatar("kim.png"));
    // Builds a pattern from the avatar address by putting a backslash before each "." and "?",
    // then requires "?" and digits after it. So ".../avatars/kim.png?1234" matches.
    EXPECT_TRUE(std::regex_match(button->imageView()->lastPathToNetworkImage(), std::regex(std::regex_replace(avatar("kim.png"), std::regex(R"([.?])"), R"(\$&)") + R"(\?\d+)")))
        << button->imageView()->lastPathToNetworkImage();
    ASSERT_TRUE(waitForPicture(*button));
    // Exactly one request reaches the server for one announcement.
    ASSERT_EQ(askedSoFar().size(), 1u);
    EXPECT_TRUE(askedSoFar()[0].starts_with("/avatars/kim.png?")) << askedSoFar()[0];
}

TEST_F(QVAccountBarButtonTest, AnAnnouncedAvatarReplacesTheStoredOneUnderANewAddressEveryTime)
{
    // Stored before the button is built, so the constructor loads the plain address, with no
    // suffix.
    source().setUserIcon(avatar("kim.png"));
    auto button = std::make_shared<QVAccountBarButton>(Rect {});
    EXPECT_EQ(button->imageView()->lastPathToNetworkImage(), avatar("kim.png"));
    ASSERT_TRUE(waitForPicture(*button));

    // The same address as loaded: the old picture goes at once.
    post(QVAccountBarButton::kAvatarUpdated, avatar("kim.png"));
    // Announcing the address already loaded clears the picture at once and sets `maxAge` to 0.
    EXPECT_FALSE(button->imageView()->image());
    EXPECT_EQ(button->imageView()->maxAge(), 0);
    std::string const first = button->imageView()->lastPathToNetworkImage();
    ASSERT_TRUE(waitForPicture(*button));

    // The last load carried a suffix, so the same address again keeps the
    // picture up while the next one comes, under a new suffix.
    post(QVAccountBarButton::kAvatarUpdated, avatar("kim.png"));
    EXPECT_TRUE(button->imageView()->image());
    std::string const second = button->imageView()->lastPathToNetworkImage();
    EXPECT_NE(second, first);

    // A different address.
    post(QVAccountBarButton::kAvatarUpdated, avatar("new.png?size=50"));
    EXPECT_TRUE(button->imageView()->image());
    EXPECT_TRUE(button->imageView()->lastPathToNetworkImage().starts_with(avatar("new.png?size=50&")));
    // The load the new address cut short may never have reached the server,
    // or reached it after the new one: the two were out at once.
    auto const askedForNew = [&] {
        auto const paths = askedSoFar();
        return std::any_of(paths.begin(), paths.end(), [](std::string const& path) { return path.starts_with("/avatars/new.png?size=50&"); });
    };
    // Waits up to 10 seconds for the new address to reach the server. On failure, it prints the
    // last address asked for.
    ASSERT_TRUE(RunLoop::main().runUntil(askedForNew, 10)) << askedSoFar().back();
    auto const paths = askedSoFar();
    // Only the first two entries are certain: the constructor's plain load, then the first
    // suffixed address.
    EXPECT_EQ(paths[0], "/avatars/kim.png");
    // Rebuilds the full address from the logged target, to compare it with the first announced
    // address.
    EXPECT_EQ("http://127.0.0.1:" + std::to_string(loopback.port()) + paths[1], first);
    ASSERT_TRUE(waitForPicture(*button));
}

TEST_F(QVAccountBarButtonTest, SuffixesNeverRepeatAndAnEmptyAddressGetsNone)
{
    std::set<std::string> seen;
    // 2000 calls on one address must give 2000 different results.
    for (int i = 0; i < 2000; ++i)
        EXPECT_TRUE(seen.insert(QVAccountBarButton::freshAddress("http://host/a.png")).second);
    EXPECT_EQ(QVAccountBarButton::freshAddress(""), "");
    EXPECT_TRUE(QVAccountBarButton::freshAddress("http://host/a.png?v=2").starts_with("http://host/a.png?v=2&"));
}

TEST_F(QVAccountBarButtonTest, AClearedAvatarLeavesOnlyTheFrameAndGlossAndStaysOutOfMemory)
{
    source().setUserIcon(avatar("kim.png"));
    auto button = std::make_shared<QVAccountBarButton>(Rect {});
    ASSERT_TRUE(waitForPicture(*button));
    post(QVAccountBarButton::kAvatarCleared);
    EXPECT_FALSE(button->imageView()->image());
    // After a clear, `maxAge` is -1, while the frame background and the gloss stay.
    EXPECT_EQ(button->imageView()->maxAge(), -1);
    EXPECT_TRUE(button->backgroundImage());
    EXPECT_TRUE(button->overlayView()->image());
}

TEST_F(QVAccountBarButtonTest, AnAnnouncementThatIsNotAnAddressIsIgnored)
{
    auto button = std::make_shared<QVAccountBarButton>(Rect {});
    // An int, no object at all, and an empty string. None of them is taken as an address, and no
    // request is made.
    post(QVAccountBarButton::kAvatarUpdated, 42);
    post(QVAccountBarButton::kAvatarUpdated);
    post(QVAccountBarButton::kAvatarUpdated, std::string());
    EXPECT_EQ(button->imageView()->lastPathToNetworkImage(), "");
    EXPECT_TRUE(askedSoFar().empty());
}

TEST_F(QVAccountBarButtonTest, AButtonThatHasGoneHearsNothing)
{
    // A weak pointer shows the button is freed once its scope ends. Notifications posted after
    // that must reach nothing and start no load.
    std::weak_ptr<QVAccountBarButton> gone;
    {
        auto button = std::make_shared<QVAccountBarButton>(Rect {});
        gone = button;
    }
    EXPECT_TRUE(gone.expired());
    post(QVAccountBarButton::kAvatarUpdated, avatar("kim.png"));
    post(QVAccountBarButton::kAvatarCleared);
    EXPECT_TRUE(askedSoFar().empty());
}

TEST_F(QVAccountBarButtonTest, AFingerOnTheButtonDarkensTheAvatarUntilItLifts)
{
    auto window = std::make_shared<Window>(Screen::bounds());
    auto button = std::make_shared<QVAccountBarButton>(Rect {});
    button->setFrame({ 5, 30, 31, 31 });
    int opened = 0;
    button->addTarget({}, TouchUpInside, [&](Control&) { ++opened; });
    window->addSubview(button);
    window->makeKeyAndVisible();
    TouchDriver driver(window);
    // (20, 45) lies inside the frame, which spans x 5 to 36 and y 30 to 61.
    driver.touchDown({ 20, 45 });
    // DOUBLE_EQ because 0.4 has no exact binary value.
    EXPECT_DOUBLE_EQ(button->selectedView()->alpha(), 0.4);
    driver.touchUp({ 20, 45 });
    EXPECT_EQ(button->selectedView()->alpha(), 0);
    EXPECT_EQ(opened, 1);
    // Clears the key window so it does not reach the next test.
    Window::resetForTesting();
}

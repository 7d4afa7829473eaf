#include "UiFixture.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Animator.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScreenUpdates.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace platform;

namespace {

class ScreenUpdatesTest : public ::testing::Test {
protected:
    testing_support::UiFixture ui;
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<Label> label = std::make_shared<Label>(Rect { 10, 10, 200, 20 });

    ScreenUpdatesTest()
    {
        window->makeKeyAndVisible();
        window->addSubview(label);
    }
};

}

TEST_F(ScreenUpdatesTest, EveryChangeThatShowsAsksForADrawingAndADrawingClearsIt)
{
    struct Case {
        std::string name;
        std::function<void()> change;
    };
    std::vector<Case> cases {
        { "new text", [&] { label->setText("Installing"); } },
        { "asked to draw", [&] { label->setNeedsDisplay(); } },
        { "asked to lay out", [&] { window->setNeedsLayout(); } },
        { "moved", [&] { label->setFrame({ 10, 40, 200, 20 }); } },
        { "centred elsewhere", [&] { label->setCenter({ 50, 50 }); } },
        { "faded", [&] { label->setAlpha(0.5); } },
        { "hidden", [&] { label->setHidden(!label->isHidden()); } },
        { "rounded", [&] { label->setCornerRadius(label->cornerRadius() + 1); } },
        { "a view added", [&] { window->addSubview(std::make_shared<View>(Rect { 0, 0, 5, 5 })); } },
        { "a view taken away", [&] { window->subviews().back()->removeFromSuperview(); } },
        { "a view brought to the front", [&] { window->bringSubviewToFront(*window->subviews().front()); } },
        { "a view sent to the back", [&] { window->sendSubviewToBack(*window->subviews().back()); } },
    };
    for (auto const& test : cases) {
        ScreenUpdates::didDraw();
        test.change();
        EXPECT_TRUE(ScreenUpdates::hasChanges()) << test.name;
    }
    ScreenUpdates::didDraw();
    EXPECT_FALSE(ScreenUpdates::hasChanges());
    label->setFrame(label->frame());
    label->setAlpha(label->alpha());
    label->setHidden(label->isHidden());
    EXPECT_FALSE(ScreenUpdates::hasChanges()) << "setting what is already there changes nothing on screen";
}

TEST_F(ScreenUpdatesTest, OnlyWhatMovesOnScreenAsksForFrames)
{
    EXPECT_FALSE(ScreenUpdates::frameInterval(*window)) << "a still screen needs no frames";

    Animator::animate(0.5, [&] { label->setFrame({ 10, 200, 200, 20 }); });
    EXPECT_EQ(ScreenUpdates::frameInterval(*window), (1.0 / 60));
    ScreenUpdates::didDraw();
    ui.clock().advance(0.5);
    EXPECT_TRUE(ScreenUpdates::hasChanges()) << "the end of a move is drawn";
    EXPECT_FALSE(ScreenUpdates::frameInterval(*window));

    // An animation that holds its last value stays on the layer but moves
    // nothing more.
    auto fade = std::make_shared<BasicAnimation>("opacity");
    fade->to = 0.2;
    fade->duration = 0.3;
    fade->fillMode = FillMode::Forwards;
    fade->removedOnCompletion = false;
    label->layer().addAnimation(fade, "fade");
    EXPECT_EQ(ScreenUpdates::frameInterval(*window), (1.0 / 60));
    ui.clock().advance(0.3);
    ASSERT_FALSE(label->layer().animationKeys().empty());
    EXPECT_FALSE(ScreenUpdates::frameInterval(*window)) << "a held animation asks for no frames";

    auto spinner = std::make_shared<ActivityIndicatorView>();
    auto overlay = std::make_shared<View>(Rect { 0, 0, 100, 100 });
    overlay->addSubview(spinner);
    window->addSubview(overlay);
    spinner->startAnimating();
    EXPECT_EQ(ScreenUpdates::frameInterval(*window), (1.0 / 12));
    overlay->setHidden(true);
    EXPECT_FALSE(ScreenUpdates::frameInterval(*window)) << "a spinner nobody sees needs no frames";
    overlay->setHidden(false);
    spinner->stopAnimating();
    EXPECT_FALSE(ScreenUpdates::frameInterval(*window));
}

// Shots want the same picture whenever they are taken: a wheel held still
// shows one frame however the clock moves, and so asks for no frames; let
// turn again, it moves with the clock.
TEST_F(ScreenUpdatesTest, AWheelHeldStillShowsOneFrameWhateverTheTime)
{
    auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorView::Style::Gray);
    spinner->setFrame({ 20, 40, 37, 37 });
    window->addSubview(spinner);
    spinner->startAnimating();
    auto const pictureAfter = [&](double seconds) {
        ui.clock().advance(seconds);
        spinner->setNeedsDisplay();
        return Renderer::render(*window, 1)->argbPixels();
    };

    ActivityIndicatorView::setTurns(false);
    EXPECT_FALSE(ScreenUpdates::frameInterval(*window));
    auto const held = pictureAfter(0);
    EXPECT_EQ(pictureAfter(0.25), held);
    EXPECT_EQ(pictureAfter(0.5), held);

    ActivityIndicatorView::setTurns(true);
    EXPECT_EQ(ScreenUpdates::frameInterval(*window), (1.0 / 12));
    EXPECT_NE(pictureAfter(0.25), pictureAfter(0.25)) << "a turning wheel moves on a twelfth of a turn a twelfth of a second";
}

/*
 * Tests ScreenUpdates, which records whether and where the screen needs drawing. hasChanges turns
 * on when a visible change is made and off at didDraw; frameInterval asks for frames only while
 * something seen is moving; damage names the changed areas, which Renderer::drawFrameInto can
 * redraw alone. The fixture is a key, visible window holding one label. The partial-drawing test
 * applies each change, redraws only the damaged areas of a kept frame and compares the result,
 * pixel for pixel, with a frame drawn whole. The last test checks that drawing a screen again, or
 * setting a value it already has, notes no change.
 */
#include "UiFixture.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Animator.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScreenUpdates.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Each test gets a fresh fixture, window and label, so changes noted in one test are not carried
// into the next.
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
    // Hidden and corner radius are set from their current values so each case changes something
    // whatever ran before; the last four cases rely on their order, since the added 5 by 5 view is
    // the window's last subview when it is sent back and then removed.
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
        { "a view sent to the back", [&] { window->sendSubviewToBack(*window->subviews().back()); } },
        { "a view brought to the front", [&] { window->bringSubviewToFront(*window->subviews().front()); } },
        { "a view taken away", [&] { window->subviews().back()->removeFromSuperview(); } },
    };
    for (auto const& test : cases) {
        // didDraw first clears what earlier cases noted, so each case is judged only by its own
        // change.
        ScreenUpdates::didDraw();
        test.change();
        EXPECT_TRUE(ScreenUpdates::hasChanges()) << test.name;
    }
    ScreenUpdates::didDraw();
    EXPECT_FALSE(ScreenUpdates::hasChanges());
    // Setting the frame, alpha and hidden state they already have must not note a change.
    label->setFrame(label->frame());
    label->setAlpha(label->alpha());
    label->setHidden(label->isHidden());
    EXPECT_FALSE(ScreenUpdates::hasChanges()) << "setting what is already there changes nothing on screen";
}

TEST_F(ScreenUpdatesTest, OnlyWhatMovesOnScreenAsksForFrames)
{
    // With nothing moving, frameInterval gives no value at all rather than an interval.
    EXPECT_FALSE(ScreenUpdates::frameInterval(*window)) << "a still screen needs no frames";

    Animator::animate(0.5, [&] { label->setFrame({ 10, 200, 200, 20 }); });
    // While a view is moving the screen is asked for sixty frames a second.
    EXPECT_EQ(ScreenUpdates::frameInterval(*window), (1.0 / 60));
    ScreenUpdates::didDraw();
    // Advancing the clock by the full half-second ends the move; its last position must still be
    // drawn once, but no further frames are asked for.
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
    // While the fade runs, during its 0.3 seconds, it asks for sixty frames a second like any
    // other animation.
    EXPECT_EQ(ScreenUpdates::frameInterval(*window), (1.0 / 60));
    ui.clock().advance(0.3);
    // removedOnCompletion is false, so the animation is still attached after it ends, and
    // frameInterval must tell a held animation from a running one.
    ASSERT_FALSE(label->layer().animationKeys().empty());
    EXPECT_FALSE(ScreenUpdates::frameInterval(*window)) << "a held animation asks for no frames";

    auto spinner = std::make_shared<ActivityIndicatorView>();
    auto overlay = std::make_shared<View>(Rect { 0, 0, 100, 100 });
    overlay->addSubview(spinner);
    window->addSubview(overlay);
    spinner->startAnimating();
    // A turning spinner asks for twelve frames a second, slower than an animation.
    EXPECT_EQ(ScreenUpdates::frameInterval(*window), (1.0 / 12));
    overlay->setHidden(true);
    // Hiding the spinner's parent is enough to stop the frames; the spinner itself stays
    // animating.
    EXPECT_FALSE(ScreenUpdates::frameInterval(*window)) << "a spinner nobody sees needs no frames";
    overlay->setHidden(false);
    spinner->stopAnimating();
    // A stopped spinner asks for no frames, even with its parent shown again.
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
        // setNeedsDisplay makes the spinner draw again for the clock's new time, so the picture
        // reflects the current time and not an earlier drawing.
        spinner->setNeedsDisplay();
        return Renderer::render(*window, 1)->argbPixels();
    };

    // setTurns is called on the class, not on one spinner, which is why the test turns it back on
    // before it ends.
    ActivityIndicatorView::setTurns(false);
    EXPECT_FALSE(ScreenUpdates::frameInterval(*window));
    auto const held = pictureAfter(0);
    EXPECT_EQ(pictureAfter(0.25), held);
    EXPECT_EQ(pictureAfter(0.5), held);

    ActivityIndicatorView::setTurns(true);
    EXPECT_EQ(ScreenUpdates::frameInterval(*window), (1.0 / 12));
    // Whichever argument is evaluated first, the two pictures are taken a quarter second apart,
    // three twelfths of a second, so a turning wheel must differ between them.
    EXPECT_NE(pictureAfter(0.25), pictureAfter(0.25)) << "a turning wheel moves on a twelfth of a turn a twelfth of a second";
}

namespace {

// The window host's pixels: a frame drawn whole, or only where it changed
// over the one before.
struct Frame {
    // A scale that is not a whole number puts many view edges partway across pixels, so a partial
    // redraw must match the whole frame even along such edges.
    static constexpr double kScale = 1.35;
    int width;
    int height;
    std::vector<std::uint32_t> pixels;

    // Sizes are truncated; for example 320 by 480 points gives 432 by 648 pixels. Every pixel
    // starts at one fixed value, so an area that is never drawn shows up in the comparison.
    explicit Frame(View const& window)
        : width(int(window.bounds().width() * kScale))
        , height(int(window.bounds().height() * kScale))
        , pixels(std::size_t(width) * std::size_t(height), 0xDEADBEEF)
    {
    }

    // Each pixel takes four bytes, so a row is width × 4 bytes; no areas means draw the whole
    // frame, and the areas actually drawn are returned.
    std::vector<PixelRect> draw(View& window, std::optional<std::vector<Rect>> const& areas)
    {
        return Renderer::drawFrameInto(
            window, kScale, reinterpret_cast<unsigned char*>(pixels.data()), width, height, width * 4, areas);
    }
};

// Reports the first differing pixel as x = index mod width and y = index div width, or "none";
// both frames must be the same size.
std::string firstDifference(Frame const& one, Frame const& other)
{
    for (std::size_t i = 0; i < one.pixels.size(); ++i) {
        if (one.pixels[i] != other.pixels[i])
            return "first at (" + std::to_string(i % std::size_t(one.width)) + ", " + std::to_string(i / std::size_t(one.width)) + ")";
    }
    return "none";
}

}

TEST_F(ScreenUpdatesTest, AFrameDrawnOnlyWhereTheScreenChangedIsTheFrameDrawnWhole)
{
    // A transfer's row: a name, a spinner, a progress bar over its track,
    // and beside them a badge whose shadow reaches past it.
    window->setBackgroundColor(Color::gray());
    auto row = std::make_shared<View>(Rect { 0, 100, 320, 60 });
    row->setBackgroundColor(Color::white(0.9, 1));
    window->addSubview(row);
    label->setText("Aurora Glass");
    label->setFrame({ 60, 8, 180, 20 });
    row->addSubview(label);
    auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorView::Style::Gray);
    spinner->setFrame({ 285, 10, 20, 20 });
    row->addSubview(spinner);
    spinner->startAnimating();
    auto track = std::make_shared<View>(Rect { 60, 37, 220, 13 });
    track->setBackgroundColor(Color::lightGray());
    track->setCornerRadius(6);
    row->addSubview(track);
    auto bar = std::make_shared<View>(Rect { 62, 39, 40, 9 });
    bar->setBackgroundColor(Color::rgb(0.1, 0.3, 0.9));
    bar->setCornerRadius(4);
    row->addSubview(bar);
    auto badge = std::make_shared<View>(Rect { 10, 10, 40, 40 });
    badge->setBackgroundColor(Color::rgb(0.9, 0.1, 0.1));
    auto badgeShadow = std::make_shared<View>(Rect { 30, 30, 16, 16 });
    badgeShadow->setBackgroundColor(Color::white(0, 0.5));
    badge->addSubview(badgeShadow);
    row->addSubview(badge);

    struct Case {
        std::string name;
        std::function<void()> change;
    };
    std::vector<Case> const cases {
        { "the spinner turns a spoke", [&] { ui.clock().advance(ScreenUpdates::kSpinnerFrame); } },
        { "the progress bar grows", [&] { bar->setFrame({ 62, 39, 120, 9 }); } },
        { "the progress bar grows, animated (mid-way)",
            [&] {
                Animator::animate(0.4, [&] { bar->setFrame({ 62, 39, 200, 9 }); });
                ui.clock().advance(0.1);
            } },
        { "the progress bar's animation ends", [&] { ui.clock().advance(0.4); } },
        { "the name changes", [&] { label->setText("Midnight Chrome"); } },
        { "the badge hidden", [&] { badge->setHidden(true); } },
        { "the badge shown", [&] { badge->setHidden(false); } },
        { "the badge moved (its shadow reaching past it)", [&] { badge->setFrame({ 20, 4, 40, 40 }); } },
        { "the badge faded", [&] { badge->setAlpha(0.5); } },
        { "a view added",
            [&] {
                auto added = std::make_shared<View>(Rect { 250, 5, 10, 10 });
                added->setBackgroundColor(Color::black());
                row->addSubview(added);
            } },
        { "that view taken away", [&] { row->subviews().back()->removeFromSuperview(); } },
        { "the bar sent behind the track", [&] { row->insertSubviewBelow(bar, *track); } },
    };
    // The kept frame is drawn whole once and didDraw clears what was noted, so the first case
    // starts from a complete, current picture.
    Frame shown(*window);
    shown.draw(*window, std::nullopt);
    ScreenUpdates::didDraw();
    for (auto const& test : cases) {
        // A copy from before the change lets the test check at the end that the change really
        // altered pixels.
        Frame const before = shown;
        test.change();
        // Every case must give known areas; no value would mean the whole screen has to be drawn.
        auto damage = ScreenUpdates::damage(*window);
        ASSERT_TRUE(damage) << test.name << ": where it changed is known";
        // didDraw comes before drawing, so the check below confirms that the drawing itself notes
        // no new change.
        ScreenUpdates::didDraw();
        auto const drawn = shown.draw(*window, damage);
        long drawnPixels = 0;
        for (auto const& area : drawn)
            drawnPixels += long(area.width) * area.height;
        // The areas drawn must total less than a quarter of the frame's pixels, or the partial
        // draw would save little.
        EXPECT_LT(drawnPixels, long(shown.pixels.size()) / 4) << test.name << ": only a part is drawn";
        EXPECT_FALSE(ScreenUpdates::hasChanges()) << test.name;

        Frame whole(*window);
        whole.draw(*window, std::nullopt);
        ScreenUpdates::didDraw();
        // The patched frame must equal a frame drawn whole after the same change.
        EXPECT_TRUE(whole.pixels == shown.pixels) << test.name << ": the difference " << firstDifference(whole, shown);
        EXPECT_FALSE(before.pixels == whole.pixels) << test.name << ": the change shows";
    }

    // Where a change shows is not always known: then all of it is drawn.
    ScreenUpdates::noteChange();
    // noteChange records a change with no area, so damage gives no value and the whole screen must
    // be drawn.
    EXPECT_FALSE(ScreenUpdates::damage(*window));
    ScreenUpdates::didDraw();
    // What is in no window, or under a hidden view, is not on screen.
    auto loose = std::make_shared<View>(Rect { 0, 0, 50, 50 });
    // The loose view is in no window, so neither its colour nor its frame change is noted.
    loose->setBackgroundColor(Color::rgb(0.9, 0.1, 0.1));
    loose->setFrame({ 5, 5, 60, 60 });
    row->setHidden(true);
    // This clears the change that hiding the row itself noted, leaving only the changes under it
    // to be tested.
    ScreenUpdates::didDraw();
    label->setText("Unseen");
    bar->setFrame({ 62, 39, 10, 9 });
    // The label and bar sit inside the hidden row, and the loose view is in no window, so none of
    // these changes notes anything.
    EXPECT_FALSE(ScreenUpdates::hasChanges());
}

// A button sets its title's text and colours each time it draws: a screen
// drawn again as it was must note no change, or the next frame would be
// drawn twice (once where it changed, then whole for what drawing noted).
TEST_F(ScreenUpdatesTest, DrawingAScreenThatDidNotChangeNotesNoChange)
{
    auto button = std::make_shared<Button>(Rect { 20, 60, 120, 40 });
    button->setTitle("Featured");
    button->setTitleShadowColor(Color::black());
    window->addSubview(button);
    auto picture = std::make_shared<ImageView>(Rect { 20, 120, 40, 40 });
    auto const image = Image::blank(40, 40);
    picture->setImage(image);
    window->addSubview(picture);
    label->setText("Aurora Glass");
    window->addSubview(label);
    Frame shown(*window);
    shown.draw(*window, std::nullopt);
    // didDraw clears what building the screen noted, so only what the next drawing notes is
    // counted.
    ScreenUpdates::didDraw();

    // The button sets its title's text and colours again while drawing; those settings must match
    // what is already there and so note nothing.
    shown.draw(*window, std::nullopt);
    EXPECT_FALSE(ScreenUpdates::hasChanges()) << "drawing again changed nothing";

    struct Case {
        std::string name;
        std::function<void()> same;
        std::function<void()> other;
    };
    // The picture has no tint to begin with, so setting none is the same value.
    std::vector<Case> const cases {
        { "a label's text", [&] { label->setText("Aurora Glass"); }, [&] { label->setText("Paper Cranes"); } },
        { "a label's colour", [&] { label->setTextColor(label->textColor()); }, [&] { label->setTextColor(Color::rgb(0.9, 0.1, 0.1)); } },
        { "a label's font", [&] { label->setFont(label->font()); }, [&] { label->setFont(Font::boldSystem(22)); } },
        { "a picture", [&] { picture->setImage(image); }, [&] { picture->setImage(Image::blank(40, 40)); } },
        { "a picture's tint", [&] { picture->setTint(std::nullopt); }, [&] { picture->setTint(Color::white(0, 0.3)); } },
    };
    for (auto const& test : cases) {
        // Setting the value already there must note nothing; setting another must note a change;
        // didDraw then clears it so the next case starts clean.
        test.same();
        EXPECT_FALSE(ScreenUpdates::hasChanges()) << test.name << " set as it was";
        test.other();
        EXPECT_TRUE(ScreenUpdates::hasChanges()) << test.name << " changed";
        ScreenUpdates::didDraw();
    }
}

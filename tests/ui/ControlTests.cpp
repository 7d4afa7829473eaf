/*
 * Drives buttons, a switch and labels directly, without a window's event loop, to pin down how
 * controls answer touches, pick a look per state, lay out their picture and title, and size their
 * text. The fixture puts one 100 x 30 button at (20, 40) in a 320 x 480 root view and records each
 * action it sends as a word, so a test compares the whole sequence at once. The label checks use
 * fixed metrics where a character is half the font size wide and a line is 1.2 times the size
 * high. The one test that swaps the text measurer puts a fixed one back before it ends.
 */
#include "UiFixture.h"

#include "platform/foundation/DisplayText.h"
#include "platform/foundation/UTF8.h"
#include "platform/graphics/FixedTextMeasurer.h"
#include "tests/support/CountingMeasurer.h"
#include "platform/graphics/ImageCanvas.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class ControlTest : public ::testing::Test {
protected:
    testing_support::UiFixture ui;
    std::shared_ptr<View> root = std::make_shared<View>(Rect { 0, 0, 320, 480 });
    std::shared_ptr<Button> button = std::make_shared<Button>(Rect { 20, 40, 100, 30 });
    // Each action the button sends appends its word here in the order sent, so one expectation
    // checks the whole sequence.
    std::vector<std::string> events;

    // Putting the button inside root makes its frame offset of (20, 40) part of the conversion
    // that touchAt does.
    ControlTest() { root->addSubview(button); }

    // Takes a point in the button's own coordinates and converts it with a null target view; (50,
    // 15) lies inside the 100 x 30 button and (150, 15) lies to its right.
    Touch touchAt(Point inButton) const { return Touch { button->convertPoint(inButton, nullptr) }; }

    // All three actions are registered under the same owner, so dropping that owner's last shared
    // pointer silences them together.
    void listen(std::shared_ptr<void> const& owner)
    {
        button->addTarget(owner, TouchDown, [this](Control&) { events.push_back("down"); });
        button->addTarget(owner, TouchUpInside, [this](Control&) { events.push_back("up inside"); });
        button->addTarget(owner, TouchUpOutside, [this](Control&) { events.push_back("up outside"); });
    }
};

}

TEST_F(ControlTest, ATouchEndingInsideSendsUpInsideAndOneEndingOutsideDoesNot)
{
    auto owner = std::make_shared<int>(0);
    listen(owner);

    // A touch that begins and ends inside highlights the button only while it is down, then sends
    // TouchDown followed by TouchUpInside.
    button->touchesBegan(touchAt({ 50, 15 }));
    EXPECT_TRUE(button->isHighlighted());
    button->touchesEnded(touchAt({ 50, 15 }));
    EXPECT_FALSE(button->isHighlighted());

    button->touchesBegan(touchAt({ 50, 15 }));
    // Moving to x = 150, past the button's 100-point width, makes the touch that ends there count
    // as outside.
    button->touchesMoved(touchAt({ 150, 15 }));
    EXPECT_FALSE(button->isHighlighted()) << "dragging out takes the highlight away";
    button->touchesEnded(touchAt({ 150, 15 }));
    EXPECT_EQ(events, (std::vector<std::string> { "down", "up inside", "down", "up outside" }));
}

TEST_F(ControlTest, ActionsOfAGoneTargetAndOfADisabledControlDoNotRun)
{
    auto owner = std::make_shared<int>(0);
    listen(owner);
    int unowned = 0;
    // An empty owner marks an action that belongs to nobody, so no owner going away can silence
    // it.
    button->addTarget({}, TouchUpInside, [&](Control&) { ++unowned; });

    // While disabled, a tap sends nothing, not even to the unowned action: unowned reads 1 after
    // both taps, so only the enabled tap reached it.
    button->setEnabled(false);
    button->tap();
    EXPECT_TRUE(events.empty());

    button->setEnabled(true);
    // Resetting the only shared pointer to owner ends its life; the next tap skips its three
    // actions but still runs the unowned one.
    owner.reset();
    button->tap();
    EXPECT_TRUE(events.empty()) << "the screen that asked has gone";
    EXPECT_EQ(unowned, 1) << "an action that belongs to nobody still runs";
}

TEST_F(ControlTest, ButtonStatesFallBackToTheNormalState)
{
    auto normal = Image::blank(2, 2);
    auto pressed = Image::blank(3, 3);
    button->setTitle("Build");
    button->setTitleColor(Color::white(0.8235));
    button->setTitleColor(Color::gray(), Highlighted);
    button->setTitleColor(Color::gray(), Disabled);
    button->setBackgroundImage(normal);
    button->setBackgroundImage(pressed, Highlighted);
    // The image is set only for the combined Selected | Highlighted state, so it appears only when
    // both flags are on.
    button->setImage(pressed, Selected | Highlighted);

    struct Case {
        std::string name;
        bool highlighted;
        bool enabled;
        bool selected;
        Color titleColor;
        std::shared_ptr<Image> background;
        std::shared_ptr<Image> image;
    };
    // A state with a value of its own uses it, and any other falls back to the normal state's
    // value. So selected and highlighted together take the combined image, but their title colour
    // and background come from the normal state, not from the highlighted gray and pressed
    // picture, because the combined state was given neither.
    std::vector<Case> cases {
        { "normal", false, true, false, Color::white(0.8235), normal, nullptr },
        { "highlighted", true, true, false, Color::gray(), pressed, nullptr },
        { "disabled", false, false, false, Color::gray(), normal, nullptr },
        { "selected", false, true, true, Color::white(0.8235), normal, nullptr },
        { "selected and highlighted", true, true, true, Color::white(0.8235), normal, pressed },
    };
    for (auto const& test : cases) {
        // All three flags are set on every pass, so no case inherits a flag from the one before.
        button->setEnabled(test.enabled);
        button->setHighlighted(test.highlighted);
        button->setSelected(test.selected);
        EXPECT_EQ(button->currentTitle(), "Build") << test.name;
        EXPECT_EQ(button->currentTitleColor(), test.titleColor) << test.name;
        EXPECT_EQ(button->currentBackgroundImage(), test.background) << test.name;
        EXPECT_EQ(button->currentImage(), test.image) << test.name;
    }
}

TEST_F(ControlTest, AButtonsPictureStaysWithinTheButton)
{
    // A dock slot is 202 x 59 points; an uploaded picture may be far larger.
    struct Case {
        char const* name;
        int width, height;
        Rect expected;
    };
    // In the 202 x 59 slot a 20 x 10 picture keeps its size and is centred: x = (202 - 20) / 2 =
    // 91, y = (59 - 10) / 2 = 24.5. A 120 x 400 picture has its height cut to 59 while its width
    // stays 120, centred at (202 - 120) / 2 = 41. A 600 x 300 picture fills the frame.
    std::vector<Case> const cases {
        { "smaller: its own size, centred", 20, 10, { 91, 24.5, 20, 10 } },
        { "taller: squeezed to the height", 120, 400, { 41, 0, 120, 59 } },
        { "larger both ways: the whole button", 600, 300, { 0, 0, 202, 59 } },
    };
    button->setFrame({ 0, 0, 202, 59 });
    for (auto const& test : cases) {
        button->setImage(Image::blank(test.width, test.height));
        button->layoutIfNeeded();
        EXPECT_EQ(button->imageView().frame(), test.expected) << test.name;
    }
}

// A disabled button looks it: without a look of its own for the state its
// pictures and its title fade; a look of its own (a chosen segment's) is
// drawn as it is.
TEST_F(ControlTest, ADisabledButtonFadesUnlessItHasItsOwnDisabledLook)
{
    // Starts as a blank picture and is replaced by a solid blue one painted at scale 1; the
    // assertion below stops the test if the canvas gives nothing back.
    auto blue = Image::blank(40, 20);
    {
        ImageCanvas canvas({ 40, 20 }, 1);
        canvas.painter().fill({ 0, 0, 40, 20 }, Color::rgb(0, 0, 1));
        blue = canvas.finish();
    }
    ASSERT_TRUE(blue);
    button->setFrame({ 0, 0, 40, 20 });
    button->setBackgroundImage(blue);
    button->setTitle("Go");
    button->setTitleColor(Color::whiteColor());
    // Renders the button at scale 1 and reads the alpha of pixel (2, 2), which lies inside the
    // background; -1 stands for a failed render.
    auto backgroundAlpha = [&] {
        auto shot = Renderer::render(*button, 1);
        return shot ? int(shot->pixelAt(2, 2).alpha) : -1;
    };
    EXPECT_EQ(backgroundAlpha(), 255);
    EXPECT_FALSE(button->looksDisabled());

    // Layout runs after the state change, before the title colour is read.
    button->setEnabled(false);
    button->layoutIfNeeded();
    EXPECT_TRUE(button->looksDisabled());
    EXPECT_LT(backgroundAlpha(), 160);
    EXPECT_LT(button->titleLabel().textColor().alpha, 0.6);

    // A disabled look of its own stays whole.
    button->setBackgroundImage(blue, Disabled);
    // Once a Disabled background is set, looksDisabled turns false, and neither the background nor
    // the white title fades.
    button->layoutIfNeeded();
    EXPECT_FALSE(button->looksDisabled());
    EXPECT_EQ(backgroundAlpha(), 255);
    EXPECT_EQ(button->titleLabel().textColor().alpha, 1);

    // And a button that is disabled only to take no touches can keep its
    // colours.
    auto badge = std::make_shared<Button>(Rect { 0, 0, 40, 20 });
    badge->setBackgroundImage(blue);
    badge->setEnabled(false);
    // Turning off the adjustment keeps the badge's look even though it is disabled and has no
    // disabled look of its own.
    badge->setAdjustsImageWhenDisabled(false);
    EXPECT_FALSE(badge->looksDisabled());
}

TEST_F(ControlTest, TitleInsetsMoveTheTitle)
{
    // Fixed metrics: "Back" in bold 12 is 24 points wide and 14.4 high.
    button->setFrame({ 0, 0, 60, 31 });
    // With the fixed metrics, "Back" at bold 12 is 24 wide, so in a 60-wide frame it is centred at
    // (60 - 24) / 2 = 18.
    button->titleLabel().setFont(Font::boldSystem(12));
    button->setTitle("Back");
    button->layoutIfNeeded();
    EXPECT_EQ(button->titleLabel().frame().x(), 18);

    // The second value acts as a left inset and moves the title from 18 to 25, the full 7 points.
    button->setTitleEdgeInsets({ 0, 7, 0, 0 });
    button->layoutIfNeeded();
    EXPECT_EQ(button->titleLabel().frame().x(), 25);
    EXPECT_EQ(button->titleLabel().text(), "Back");

    // Replacing the insets drops the left one; a bottom inset of 1 moves the title's middle from
    // 31 / 2 = 15.5 to 14.5.
    button->setTitleEdgeInsets({ 0, 0, 1, 0 });
    button->layoutIfNeeded();
    EXPECT_NEAR(button->titleLabel().frame().midY(), 15.5 - 1, 1e-9) << "a bottom inset lifts the title";
}

TEST_F(ControlTest, ASwitchFlipsAndReportsTheChange)
{
    auto toggle = std::make_shared<Switch>();
    root->addSubview(toggle);
    std::vector<bool> values;
    // The handler reads the state through the sender, so each recorded value is the state after
    // the change.
    toggle->addTarget({}, ValueChanged, [&](Control& sender) { values.push_back(static_cast<Switch&>(sender).isOn()); });
    toggle->tap();
    toggle->tap();
    // After two taps the switch is off, so setOn(true) does change it, yet no value is recorded.
    toggle->setOn(true);
    EXPECT_EQ(values, (std::vector<bool> { true, false })) << "setting from code reports nothing";
    EXPECT_TRUE(toggle->isOn());
}

TEST_F(ControlTest, ALabelShrinksItsFontToFitButNotBelowTheMinimum)
{
    // Fixed metrics: each character half the font size wide.
    auto label = std::make_shared<Label>(Rect { 0, 0, 100, 20 });
    // Twenty characters at half the font size each fill exactly 100 points at size 10, since 20 x
    // 5 = 100.
    label->setText("twenty characters!!!");
    label->setFont(Font::boldSystem(18));
    EXPECT_EQ(label->effectiveFont().size, 18) << "no shrinking unless asked";

    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumFontSize(6);
    // Allowed to shrink, 18 comes down to 10, which is above the minimum of 6.
    EXPECT_EQ(label->effectiveFont(), Font::boldSystem(10));

    // With the minimum raised to 14, the text no longer fits, and 14 is used anyway.
    label->setMinimumFontSize(14);
    EXPECT_EQ(label->effectiveFont().size, 14);

    // Zero lines means as many as needed; the font then stays at 18, and the text rect is cut to
    // the label's 20-point height.
    label->setNumberOfLines(0);
    EXPECT_EQ(label->effectiveFont().size, 18) << "multi-line labels wrap instead";
    Rect text = label->textRect(label->bounds());
    EXPECT_EQ(text.height(), 20) << "clipped to the label";
}

// A text from outside can be a megabyte of combining accents and direction
// marks: the label lays out only what its place shows, with a few marks per
// character, and shrinks to fit in a handful of measurements; with fixed
// metrics and with the real fonts, which took seconds over such a text.
TEST_F(ControlTest, ALabelOfAHugeOutsideTextLaysOutAShortTextInAFewMeasurements)
{
    // The installed measurer is cleared before the pair is built, and a fixed one is put back at
    // the end so later tests again see fixed metrics.
    TextMeasurer::replaceForTesting(nullptr);
    std::shared_ptr<TextMeasurer> const measurers[] = { std::make_shared<FixedTextMeasurer>(), TextMeasurer::forAnotherThread() };
    std::string accents;
    std::string kept;
    // The marks alternate: even i gives U+200F, a right-to-left mark, and odd i gives U+0301, a
    // combining acute. Only the first kMostMarksPerCharacter go into kept, the prefix the label
    // should still hold.
    for (std::size_t i = 0; i < 50'000; ++i) {
        char const* mark = i % 2 ? "\u0301" : "\u200F";
        accents += mark;
        if (i < kMostMarksPerCharacter)
            kept += mark;
    }
    // One base letter carrying 50,000 marks, followed by 200,000 ordinary characters.
    std::string const hostile = "a" + accents + std::string(200'000, 'x');
    for (auto const& measurer : measurers) {
        // Wraps each measurer so the test can count calls and see the longest text measured.
        auto counting = std::make_shared<testing_support::CountingMeasurer>(measurer);
        TextMeasurer::replaceForTesting(counting);

        auto label = std::make_shared<Label>(Rect { 0, 0, 100, 20 });
        label->setFont(Font::system(100));
        label->setAdjustsFontSizeToFitWidth(true);
        label->setText(hostile);
        EXPECT_LE(utf16Length(label->text()), kLongestText);
        // The label keeps the base letter and its first marks, then goes straight on to the x run,
        // so marks past the limit are dropped rather than the text being cut after them.
        EXPECT_EQ(label->text().substr(0, 2 + kept.size()), "a" + kept + "x") << "the first marks stay, the rest of the run goes";

        EXPECT_LT(label->effectiveFont().size, 100);
        // A halving search over whole sizes below 100 needs about seven steps, where stepping down
        // one point at a time could need dozens.
        EXPECT_LE(counting->measurements, 8) << "shrinking halves the sizes left rather than trying each";
        EXPECT_LE(counting->longest, kLongestLine * 3) << "a label of one line measures a line's worth";
        // The count is taken here so the next textRect, with nothing changed, can be held to at
        // most one more measurement.
        int const measured = counting->measurements;
        label->textRect(label->bounds());
        EXPECT_LE(counting->measurements, measured + 1) << "the shrunk font is kept while nothing changes";

        // Allowing any number of lines widens what is measured, but only up to a bounded text.
        label->setNumberOfLines(0);
        label->textRect(label->bounds());
        EXPECT_LE(counting->longest, kLongestText * 3) << "a label of many lines measures a bounded text";
    }
    TextMeasurer::replaceForTesting(std::make_shared<FixedTextMeasurer>());
}

// Shrinking finds the same size as trying every point down from the font's.
TEST_F(ControlTest, ALabelShrinksToTheLargestSizeThatFits)
{
    // The reference search steps down one point at a time from 23.5, never below the larger of the
    // minimum and 1, until characters x size x 0.5 fits in 100. For 15 characters, 23.5 gives
    // 176.25, and stepping down reaches 12.5, which gives 93.75. A minimum of 30 leaves 23.5
    // untouched because the loop's first check fails.
    for (double minimum : { 0.0, 6.0, 9.5, 30.0 }) {
        for (int characters = 1; characters <= 60; characters += 7) {
            auto label = std::make_shared<Label>(Rect { 0, 0, 100, 20 });
            label->setFont(Font::system(23.5));
            label->setAdjustsFontSizeToFitWidth(true);
            label->setMinimumFontSize(minimum);
            label->setText(std::string(std::size_t(characters), 'w'));
            double expected = 23.5;
            while (expected > std::max(minimum, 1.0) && characters * expected * 0.5 > 100)
                expected = std::max(expected - 1, std::max(minimum, 1.0));
            EXPECT_EQ(label->effectiveFont().size, expected) << characters << " characters, minimum " << minimum;
        }
    }
}

TEST_F(ControlTest, ALabelCentresItsTextVertically)
{
    auto label = std::make_shared<Label>(Rect { 0, 0, 200, 60 });
    label->setFont(Font::system(10));
    label->setText("one line");
    // At size 10 a line is 12 high, so one line in the 60-point label sits at (60 - 12) / 2 = 24
    // and spans the label's width.
    EXPECT_EQ(label->textRect(label->bounds()), (Rect { 0, 24, 200, 12 }));
    label->setNumberOfLines(0);
    label->setText("a much longer text that wraps onto lines");
    // In a 100-point width the text wraps to three 12-point lines, 36 high, centred at (60 - 36) /
    // 2 = 12.
    Rect wrapped = label->textRect({ 0, 0, 100, 60 });
    EXPECT_EQ(wrapped.height(), 36);
    EXPECT_EQ(wrapped.y(), 12);
}

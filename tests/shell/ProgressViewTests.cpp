// The transfer row's progress bar: its width for a progress, cut down to
// hundredths of a point, and how it moves there.

#include "Classes/shell/ProgressView.h"
#include "ScreenFixture.h"

#include <gtest/gtest.h>

#include <limits>

using namespace platform;

namespace {

class ProgressViewTest : public shell_testing::BundleFixture {
protected:
    // Starts at x 91, y 39, with zero width and height 10. Every case checks that the origin and
    // height stay put while the width changes.
    std::shared_ptr<ProgressView> bar = std::make_shared<ProgressView>(Rect { 91, 39, 0, 10 });
};

}

TEST_F(ProgressViewTest, TheWidthIsTheProductCutDownToHundredthsAndNeverClamped)
{
    struct Case {
        float fullWidth;
        float progress;
        double width;
    };
    float const notANumber = std::numeric_limits<float>::quiet_NaN();
    // Worked examples: 214 x 0.333 = 71.262, cut down to 71.26; 150 x 0.333f is just over 49.95,
    // so it gives 49.95. Values above 1 or below 0 pass through unclamped (321, -53.5), and NaN or
    // infinity gives 0.
    Case const cases[] = {
        { 214, 0.5f, 107 },
        { 214, 0.333f, 71.26 },
        { 214, 1, 214 },
        { 214, 0, 0 },
        { 150, 0.5f, 75 },
        { 150, 0.333f, 49.95 },
        { 214, 1.5f, 321 },
        { 214, -0.25f, -53.5 },
        { 214, notANumber, 0 },
        { 214, std::numeric_limits<float>::infinity(), 0 },
    };
    for (auto const& test : cases) {
        // EXPECT_FLOAT_EQ allows a few units of float rounding, so 71.26 need not be exact.
        EXPECT_FLOAT_EQ(ProgressView::widthFor(test.fullWidth, test.progress), float(test.width)) << test.fullWidth << " x " << test.progress;
        bar->setFullWidth(test.fullWidth);
        // The view's frame must agree with the static `widthFor` for every case, including NaN and
        // infinity.
        bar->setProgressWithoutAnimating(test.progress);
        EXPECT_FLOAT_EQ(float(bar->frame().width()), float(test.width)) << test.fullWidth << " x " << test.progress;
        EXPECT_EQ(bar->frame().origin, (Point { 91, 39 }));
        EXPECT_EQ(bar->frame().height(), 10);
    }
}

TEST_F(ProgressViewTest, AProgressMovesTheBarOverFourTenthsOfASecond)
{
    bar->setFullWidth(214);
    bar->setProgress(0.5f);
    EXPECT_EQ(bar->currentProgress(), 0.5f);
    // The model frame jumps to 107 at once. Only `presentedFrame` moves over time.
    EXPECT_EQ(bar->frame().width(), 107) << "the model takes the width at once";
    // At 0.2 s into a 0.4 s move, the bar is between 0 and 107. At 0.45 s the move has finished.
    TouchDriver::wait(0.2);
    EXPECT_GT(bar->presentedFrame().width(), 0);
    EXPECT_LT(bar->presentedFrame().width(), 107);
    TouchDriver::wait(0.25);
    EXPECT_EQ(bar->presentedFrame().width(), 107);
}

TEST_F(ProgressViewTest, ANewFullWidthRescalesTheStoredProgress)
{
    bar->setFullWidth(214);
    bar->setProgressWithoutAnimating(0.5f);
    // With one argument, the new full width is only stored. The frame keeps 0.5 x 214 = 107.
    bar->setFullWidth(150);
    EXPECT_EQ(bar->frame().width(), 107) << "storing the width alone leaves the frame";

    // `true` rescales at once to 0.5 x 150 = 75 and animates the shrink from 107. So at 0.1 s the
    // presented width is still above 75.
    bar->setFullWidth(150, true);
    EXPECT_EQ(bar->frame().width(), 75);
    TouchDriver::wait(0.1);
    EXPECT_GT(bar->presentedFrame().width(), 75);
    TouchDriver::wait(0.1);
    EXPECT_EQ(bar->presentedFrame().width(), 75) << "over 0.15 s";

    // `false` jumps back to 0.5 x 214 = 107 with no animation: even the presented frame holds it
    // at once.
    bar->setFullWidth(214, false);
    EXPECT_EQ(bar->presentedFrame().width(), 107);
}

/*
 * Tests value controls on a key window through the touch driver. A picker wheel steps one row per
 * tap and tells its delegate only of choices a person makes. A slider maps its thumb's position
 * into its range and reports either continuously or once when the finger lifts. Thumb and track
 * pictures set the slider's geometry and drawing, and a page control steps toward the side that is
 * tapped.
 */
#include "UiFixture.h"

#include "platform/ui/Renderer.h"

#include "platform/graphics/ImageCanvas.h"

#include "platform/ui/PageControl.h"
#include "platform/ui/PickerView.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Same setup as the touch driver tests: fixture settings first, then a window the driver is bound
// to, made key in the constructor.
class ValueControlTest : public ::testing::Test {
protected:
    testing_support::UiFixture ui;
    std::shared_ptr<Window> window = std::make_shared<Window>();
    TouchDriver driver { window };

    ValueControlTest() { window->makeKeyAndVisible(); }
};

// Acts as both data source and delegate for a wheel of three titles. It keeps each row the
// delegate is told of, so a test can tell a person's choice from one set in code.
class Fonts final : public PickerViewDataSource, public PickerViewDelegate {
public:
    std::vector<std::string> titles { "Helvetica", "Georgia", "Courier" };
    std::vector<int> chosen;
    int numberOfRowsInComponent(PickerView&, int) override { return int(titles.size()); }
    std::string titleForRow(PickerView&, int row, int) override { return titles[std::size_t(row)]; }
    void didSelectRow(PickerView&, int row, int) override { chosen.push_back(row); }
};

}

TEST_F(ValueControlTest, APickerTurnsARowAtATapAndTellsWhichSettled)
{
    auto fonts = std::make_shared<Fonts>();
    auto picker = std::make_shared<PickerView>(Rect { 0, 200, 320, 216 });
    picker->setDataSource(fonts);
    picker->setDelegate(fonts);
    window->addSubview(picker);
    picker->selectRow(1, 0, false);
    EXPECT_TRUE(fonts->chosen.empty()) << "a choice from code is not reported";
    EXPECT_TRUE(driver.isTextVisible("Georgia"));

    // The picker covers y 200–416, so y 308 is its centre row. A tap one row height below it turns
    // the wheel one row on, from 1 to 2. The second tap, made at the last row, leaves 2 and adds
    // no report.
    driver.tap(Point { 160, 308 + PickerView::kRowHeight });
    driver.tap(Point { 160, 308 + PickerView::kRowHeight });
    EXPECT_EQ(picker->selectedRowInComponent(0), 2) << "the last row stops the wheel";
    // Two rows above the centre takes the wheel from row 2 straight to row 0, which is reported as
    // the second choice.
    driver.tap(Point { 160, 308 - 2 * PickerView::kRowHeight });
    EXPECT_EQ(fonts->chosen, (std::vector<int> { 2, 0 }));
}

TEST_F(ValueControlTest, ASliderFollowsTheThumbWithinItsRange)
{
    auto slider = std::make_shared<Slider>(Rect { 10, 100, 223, 23 });
    slider->setMinimumValue(10);
    slider->setMaximumValue(20);
    std::vector<double> values;
    slider->addTarget({}, ValueChanged, [&](Control& sender) { values.push_back(static_cast<Slider&>(sender).value()); });
    window->addSubview(slider);
    // The thumb's centre travels from 11.5 to 211.5 within the slider.
    driver.drag(Point { 10 + 11.5, 111 }, Point { 10 + 111.5, 111 }, 0.1);
    // The centre moved from 11.5 to 111.5, half of its 200-point travel, so the value is halfway
    // through 10..20, which is 15.
    EXPECT_NEAR(slider->value(), 15, 1e-9);
    // A drag past the end of travel stops at the maximum, 20.
    driver.drag(Point { 120, 111 }, Point { 400, 111 }, 0.1);
    EXPECT_EQ(slider->value(), 20);
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.back(), 20);

    slider->setContinuous(false);
    values.clear();
    // Slider-local 11.5 is the start of travel. With continuous off, the whole drag gives a single
    // ValueChanged, carrying the minimum, 10.
    driver.drag(Point { 200, 111 }, Point { 21.5, 111 }, 0.1);
    EXPECT_EQ(values, (std::vector<double> { 10 })) << "one report when the finger lifts";
}

TEST_F(ValueControlTest, ASliderWithPicturesPlacesItsThumbAndTrackByThem)
{
    auto slider = std::make_shared<Slider>(Rect { 10, 100, 260, 30 });
    auto thumb = Image::blank(26, 26);
    auto pressed = Image::blank(26, 26);
    auto track = Image::blank(31, 10);
    ASSERT_TRUE(thumb && pressed && track);
    slider->setThumbImage(thumb);
    slider->setThumbImage(pressed, Highlighted);
    slider->setMinimumTrackImage(track->stretchable(15, 0));
    EXPECT_EQ(slider->thumbImage(Highlighted), pressed);
    EXPECT_EQ(slider->thumbImage(Disabled), thumb) << "a state without its own picture shows the normal one";
    EXPECT_FALSE(slider->maximumTrackImage());

    Rect const bounds = slider->bounds();
    Rect const trackRect = slider->trackRectForBounds(bounds);
    // The 10-point track picture is centred in the 30-point height: (30 − 10) / 2 = 10.
    EXPECT_EQ(trackRect, (Rect { 0, 10, 260, 10 }));
    // The thumb is centred vertically at (30 − 26) / 2 = 2. Its x runs over 260 − 26 = 234 points,
    // so x = value × 234: 0, 234, and 117 for 0.5.
    EXPECT_EQ(slider->thumbRectForBounds(bounds, trackRect, 0), (Rect { 0, 2, 26, 26 }));
    EXPECT_EQ(slider->thumbRectForBounds(bounds, trackRect, 1), (Rect { 234, 2, 26, 26 }));
    EXPECT_EQ(slider->thumbRectForBounds(bounds, trackRect, 0.5), (Rect { 117, 2, 26, 26 }));

    // The finger follows the picture's centre: 13 to 247 points in.
    window->addSubview(slider);
    // In slider coordinates, 247 = 234 + 13 is the thumb centre at the maximum and 130 = 117 + 13
    // is its centre at 0.5.
    driver.drag(Point { 10 + 247, 115 }, Point { 10 + 130, 115 }, 0.1);
    EXPECT_NEAR(slider->value(), 0.5, 1e-9);
}

// A strip of values (a spectrum) as both tracks spans the thumb centre's
// travel: at either end of the slider the strip ends under the thumb's
// centre, and nothing of it shows past the thumb.
TEST_F(ValueControlTest, OneStripOnBothSidesSpansTheThumbsTravel)
{
    ImageCanvas canvas({ 260, 10 }, 1);
    canvas.painter().fill(Rect { 0, 0, 130, 10 }, Color::rgb(1, 0, 0));
    canvas.painter().fill(Rect { 130, 0, 130, 10 }, Color::rgb(0, 0, 1));
    auto const strip = canvas.finish();
    auto const thumb = Image::blank(26, 26);
    ASSERT_TRUE(strip && thumb);
    auto slider = std::make_shared<Slider>(Rect { 0, 0, 260, 30 });
    slider->setThumbImage(thumb);
    slider->setMinimumTrackImage(strip);
    slider->setMaximumTrackImage(strip);
    // At either end of the value range the checks must hold. The strip is laid over the thumb
    // centre's travel, 13 to 247, whichever track draws a given part. So x 5 and 255 are clear, x
    // 15 falls in the red half and x 244 in the blue half.
    for (double value : { 0.0, 1.0 }) {
        SCOPED_TRACE(value);
        slider->setValue(float(value));
        auto const shot = Renderer::render(*slider, 1);
        ASSERT_TRUE(shot);
        EXPECT_EQ(shot->pixelAt(5, 15).alpha, 0) << "nothing before the thumb centre's first place";
        EXPECT_EQ(shot->pixelAt(255, 15).alpha, 0) << "nothing past its last";
        EXPECT_GT(shot->pixelAt(15, 15).red, 200);
        EXPECT_GT(shot->pixelAt(244, 15).blue, 200);
    }
}

TEST_F(ValueControlTest, APageControlStepsTowardTheTappedSide)
{
    auto pages = std::make_shared<PageControl>(Rect { 0, 400, 320, 36 });
    pages->setNumberOfPages(3);
    int changes = 0;
    pages->addTarget({}, ValueChanged, [&](Control&) { ++changes; });
    window->addSubview(pages);
    // Three right-side taps step through pages 0 → 1 → 2. The third is already at the last page,
    // so it changes nothing, and only two ValueChanged reports arrive.
    driver.tap(Point { 300, 418 });
    driver.tap(Point { 300, 418 });
    driver.tap(Point { 300, 418 });
    EXPECT_EQ(pages->currentPage(), 2);
    EXPECT_EQ(changes, 2);
    driver.tap(Point { 10, 418 });
    EXPECT_EQ(pages->currentPage(), 1);

    // With hiding turned on, dropping to one page hides the control.
    pages->setHidesForSinglePage(true);
    pages->setNumberOfPages(1);
    EXPECT_TRUE(pages->isHidden());
}

/*
 * Tests the icon options card, a 290 x 150 cell whose paging scroll view holds three pages (icon
 * transparency, undocked label colour and docked label colour), each with a caption and a slider
 * tagged 1 to 3. The fixture puts the card in a key window with a TouchDriver and records every
 * (tag, value) the card sends through its setIconOptionSet callback in reports. slider and caption
 * map a tag to index tag - 1 of the card's arrays, and stripText reads the bundled colour strip at
 * kStripRow as "#RRGGBB" to build expected colours. The tests cover layout, transparency text,
 * colours picked from the strip, reading strips stored in other PNG formats, applying stored
 * values, paging, and how touches are split between slider and page swipe.
 */
#include "Classes/builder/grid/DesignerCollectionViewIconOptionsCell.h"
#include "platform/foundation/Files.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageRegistry.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"
#include "tests/shell/ScreenFixture.h"
#include "tests/support/TestPictures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

using namespace platform;

namespace {

using Card = DesignerCollectionViewIconOptionsCell;

// The card as the Backgrounds tab shows it, 290 x 150, alone in a window,
// reporting into `reports`.
class IconOptionsCard : public shell_testing::BundleFixture {
protected:
    std::shared_ptr<Window> window;
    std::shared_ptr<Card> card;
    std::unique_ptr<TouchDriver> driver;
    // Each callback call in order: the slider's tag and the text it reported.
    std::vector<std::pair<int, std::string>> reports;

    void SetUp() override
    {
        BundleFixture::SetUp();
        window = std::make_shared<Window>(Screen::bounds());
        window->makeKeyAndVisible();
        card = Card::make({ 15, 100, 290, 150 });
        card->setIconOptionSet([this](int tag, std::string const& value) { reports.emplace_back(tag, value); });
        window->addSubview(card);
        driver = std::make_unique<TouchDriver>(window);
    }
    void TearDown() override
    {
        driver.reset();
        card.reset();
        window.reset();
        BundleFixture::TearDown();
    }

    // Tags 1 to 3 map to indices 0 to 2.
    DesignerCollectionViewIconOptionsSlider& slider(int tag) { return *card->sliders()[tag - 1]; }
    Label& caption(int tag) { return *card->labels()[tag - 1]; }
    // The slider moved to `value`, as its thumb reports while it moves.
    void move(int tag, double value)
    {
        slider(tag).setValue(value);
        // setValue alone reports nothing; sending ValueChanged runs the card's handler as a moving
        // thumb would.
        slider(tag).sendActions(ValueChanged);
    }
    static std::shared_ptr<Image> strip() { return ImageRegistry::shared().named(Card::kColorStripName); }
    static std::string stripText(int column)
    {
        auto const pixel = strip()->pixelAt(column, Card::kStripRow);
        char text[8];
        // Upper-case hex; the 8-byte buffer fits '#', six digits and the terminator.
        std::snprintf(text, sizeof text, "#%02X%02X%02X", pixel.red, pixel.green, pixel.blue);
        return text;
    }
};

TEST_F(IconOptionsCard, ShowsThreePagesWithCaptionsAndSlidersAtTheirRightEnd)
{
    EXPECT_EQ(card->scrollView()->frame(), (Rect { 2, 36, 286, 100 }));
    // Three pages of 286 points give a content width of 858.
    EXPECT_EQ(card->scrollView()->contentSize(), (Size { 858, 100 }));
    EXPECT_TRUE(card->scrollView()->pagingEnabled());
    EXPECT_FALSE(card->scrollView()->showsHorizontalScrollIndicator());
    // A card 150 points high has its dots 35 points above its foot.
    EXPECT_EQ(card->pageControl()->frame(), (Rect { 2, 115, 286, 10 }));
    EXPECT_EQ(card->pageControl()->numberOfPages(), 3);
    EXPECT_EQ(card->pageControl()->currentPage(), 0);
    EXPECT_EQ(card->cellView()->frame(), card->contentView()->bounds());

    char const* captions[] = { "Icon Transparency", "Undocked Label Color", "Docked Label Color" };
    for (int tag = 1; tag <= 3; ++tag) {
        SCOPED_TRACE(tag);
        // Page start in content, for example 572 for tag 3.
        double const pageX = (tag - 1) * 286;
        EXPECT_EQ(caption(tag).text(), captions[tag - 1]);
        EXPECT_EQ(caption(tag).frame(), (Rect { pageX, 15, 286, 15 }));
        EXPECT_EQ(caption(tag).textColor(), Color::rgb(158 / 255.0, 162 / 255.0, 168 / 255.0));
        // Each slider is inset 12 points in its page and 260 wide.
        EXPECT_EQ(slider(tag).frame(), (Rect { pageX + 12, 40, 260, 30 }));
        EXPECT_EQ(slider(tag).tag(), tag);
        // Every slider starts at its right end, value 1.
        EXPECT_EQ(slider(tag).value(), 1);
        EXPECT_TRUE(slider(tag).thumbImage(Normal));
        EXPECT_NE(slider(tag).thumbImage(Highlighted), slider(tag).thumbImage(Normal));
        EXPECT_TRUE(slider(tag).minimumTrackImage(Normal));
        EXPECT_TRUE(slider(tag).maximumTrackImage(Normal));
    }
    // At its right end the thumb sits against the track's end.
    EXPECT_EQ(slider(1).thumbRect().maxX(), 260);
    EXPECT_TRUE(driver->isTextVisible("Icon Transparency"));
}

TEST_F(IconOptionsCard, TransparencyIsReportedInHundredthsWithSixDecimals)
{
    struct Case {
        double value;
        char const* text;
    };
    // Values are rounded to hundredths and printed with six decimals: 0.734 gives 0.730000, while
    // 0.735 and 0.005 round up to 0.740000 and 0.010000.
    Case const cases[] = { { 0.734, "0.730000" }, { 0.735, "0.740000" }, { 0, "0.000000" }, { 1, "1.000000" }, { 0.005, "0.010000" } };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.value);
        reports.clear();
        move(1, c.value);
        EXPECT_EQ(reports, (std::vector<std::pair<int, std::string>> { { 1, c.text } }));
    }
}

TEST_F(IconOptionsCard, ColourSlidersReportTheStripColourAndColourTheirCaption)
{
    ASSERT_TRUE(strip());
    // Column 518 is read, so the strip needs at least 519 columns.
    ASSERT_GE(strip()->pixelWidth(), 519);
    ASSERT_GE(strip()->pixelHeight(), 11);
    struct Case {
        char const* name;
        double value;
        std::string text;
        Color shadow;
        double shadowY;
    };
    float const largestBelowOne = std::nextafter(1.0f, 0.0f);
    // Value 1 reports pure white, not a strip column; 0.04 reports black with a dark grey shadow 1
    // below; from 0.05 on, the strip column is reported with a black shadow 1 above.
    Case const cases[] = {
        { "right end", 1, "#FFFFFF", Color::black(), -1 },
        { "just below the dark threshold", 0.04, "#000000", Color::darkGray(), 1 },
        { "at the threshold", 0.05, stripText(28), Color::black(), -1 },
        { "middle", 0.5, stripText(260), Color::black(), -1 },
        { "0.999", 0.999, stripText(517), Color::black(), -1 },
        { "largest below 1", largestBelowOne, stripText(518), Color::black(), -1 },
    };
    // Neighbouring columns differ, so a column off by one would show.
    ASSERT_NE(stripText(517), stripText(518));
    ASSERT_NE(stripText(27), stripText(28));
    // Both colour sliders, tags 2 and 3, behave alike.
    for (int tag : { 2, 3 }) {
        for (auto const& c : cases) {
            SCOPED_TRACE(std::to_string(tag) + " " + c.name);
            reports.clear();
            move(tag, c.value);
            EXPECT_EQ(reports, (std::vector<std::pair<int, std::string>> { { tag, c.text } }));
            // The caption takes the reported colour; hexText carries no leading '#'.
            EXPECT_EQ(caption(tag).textColor().hexText(), c.text.substr(1));
            EXPECT_EQ(caption(tag).shadowColor(), c.shadow);
            EXPECT_EQ(caption(tag).shadowOffset(), (Point { 0, c.shadowY }));
        }
    }
    // The other pages' captions keep their grey.
    move(2, 0.5);
    // Caption 3 keeps the colour from its last case, column 518, and caption 1 keeps its grey.
    EXPECT_EQ(caption(3).textColor().hexText(), stripText(518).substr(1));
    EXPECT_EQ(caption(1).textColor(), Color::rgb(158 / 255.0, 162 / 255.0, 168 / 255.0));
}

TEST_F(IconOptionsCard, TheStripColumnFollowsTheSliderInSinglePrecision)
{
    struct Case {
        float value;
        int column;
    };
    // Both the largest float below 1 and 1 itself map to the last column, 518.
    Case const cases[] = { { 0.05f, 28 }, { 0.5f, 260 }, { 0.999f, 517 }, { std::nextafter(1.0f, 0.0f), 518 }, { 1.0f, 518 } };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Card::colorStripColumn(c.value), c.column);
    }
}

TEST_F(IconOptionsCard, AStripOfAnyPixelFormatIsReadAsEightBitColourAndNeverOutsideItself)
{
    testing_support::TemporaryFolder folder;
    struct Case {
        char const* name;
        testing_support::PNGLayout layout;
        char const* expected;
    };
    // The same red in other forms than 8-bit RGBA.
    Case const cases[] = {
        { "16-bit RGB", testing_support::PNGLayout::RGB16, "FF0000" },
        { "palette", testing_support::PNGLayout::Palette8, "FF0000" },
        { "grey", testing_support::PNGLayout::Grey8, nullptr },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const file = folder / (std::string(c.name) + ".png");
        // A solid 520 x 24 image written to a temporary file and loaded like a bundle picture.
        ASSERT_TRUE(platform::files::writeAtomically(file, testing_support::solidPNG(520, 24, 255, 0, 0, c.layout)));
        auto image = Image::load(file);
        ASSERT_TRUE(image);
        // (518, 10) lies inside, and the colour read there is fully opaque.
        Color const inside = Card::colorOnImage(*image, { 518, 10 });
        EXPECT_EQ(inside.alpha, 1);
        if (c.expected)
            EXPECT_EQ(inside.hexText(), c.expected);
        else
            EXPECT_EQ(inside.red, inside.green);
        // Points at the width or height, negative points and very large ones all give the clear
        // colour.
        for (Point outside : { Point { 520, 10 }, Point { 10, 24 }, Point { -1, 0 }, Point { 1e9, 1e9 } })
            EXPECT_EQ(Card::colorOnImage(*image, outside), Color::clear());
    }
}

TEST_F(IconOptionsCard, StoredValuesAreShownWithoutBeingReported)
{
    // A stored colour recolours the caption but leaves the colour slider where it was.
    slider(2).setValue(0.3);
    card->setSliderValue(2, "#FF0000");
    EXPECT_EQ(caption(2).textColor(), Color::rgb(1, 0, 0));
    EXPECT_EQ(slider(2).value(), 0.3);
    // The same shadow as bright strip colours: black, one point above.
    EXPECT_EQ(caption(2).shadowOffset(), (Point { 0, -1 }));

    // Lower-case hex is accepted.
    card->setSliderValue(3, "#00ff00");
    EXPECT_EQ(caption(3).textColor(), Color::rgb(0, 1, 0));

    struct Case {
        char const* text;
        double value;
    };
    // The leading number of the text is used ("0.75x" and " 0.75" give 0.75), text with no number
    // gives 0, and 7 is clamped to 1.
    for (auto const& c : { Case { "0.5", 0.5 }, Case { "0.250000", 0.25 }, Case { "not a number", 0 }, Case { " 0.75x", 0.75 }, Case { "7", 1 } }) {
        SCOPED_TRACE(c.text);
        card->setSliderValue(1, c.text);
        EXPECT_EQ(slider(1).value(), c.value);
    }

    auto const before = caption(2).textColor();
    // Text that is not "#RRGGBB" is ignored, as are tags 4 and 0; slider 1 stays at 1 from the
    // last case.
    card->setSliderValue(2, "red");
    EXPECT_EQ(caption(2).textColor(), before);
    card->setSliderValue(4, "#0000FF");
    card->setSliderValue(0, "0.1");
    EXPECT_EQ(slider(1).value(), 1);
    // Stored values are applied silently: none of these calls reported anything.
    EXPECT_TRUE(reports.empty());
}

TEST_F(IconOptionsCard, WithoutAReceiverAMovedSliderChangesNothingElse)
{
    card->setIconOptionSet({});
    auto const grey = caption(2).textColor();
    move(2, 0.5);
    move(1, 0.2);
    // Without a receiver the slider still moves, but its caption is not recoloured.
    EXPECT_EQ(caption(2).textColor(), grey);
    EXPECT_EQ(slider(2).value(), 0.5);
}

TEST_F(IconOptionsCard, ATouchOnASliderReportsAsItMoves)
{
    // x 130 is the middle of the 260-point slider, so the tap reports 0.500000.
    Point const middle = slider(1).convertPoint({ 130, 15 }, nullptr);
    driver->tap(middle);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), (std::pair<int, std::string> { 1, "0.500000" }));
}

TEST_F(IconOptionsCard, ThePageControlAndThePagesFollowEachOther)
{
    // Choosing page 2 and sending ValueChanged scrolls to 2 x 286 = 572.
    card->pageControl()->setCurrentPage(2);
    card->pageControl()->sendActions(ValueChanged);
    TouchDriver::wait(0.6);
    EXPECT_EQ(card->scrollView()->contentOffset(), (Point { 572, 0 }));

    // A tap left of the lit dot goes a page back.
    driver->tap(card->pageControl()->convertPoint({ 100, 5 }, nullptr));
    TouchDriver::wait(0.6);
    EXPECT_EQ(card->pageControl()->currentPage(), 1);
    EXPECT_EQ(card->scrollView()->contentOffset(), (Point { 286, 0 }));

    // A swipe over a caption pages; the dots follow once it comes to rest.
    Point const start = caption(2).convertPoint({ 200, 7 }, nullptr);
    // A 200-point drag left over the second page's caption moves on to page 2.
    driver->drag(start, { start.x - 200, start.y }, 0.2);
    TouchDriver::wait(1.5);
    EXPECT_EQ(card->scrollView()->contentOffset(), (Point { 572, 0 }));
    EXPECT_EQ(card->pageControl()->currentPage(), 2);

    card->scrollView()->setContentOffset({ 286, 0 });
    // Called directly, this derives the page from the offset: 286 / 286 gives page 1.
    card->scrollViewDidEndDecelerating(*card->scrollView());
    EXPECT_EQ(card->pageControl()->currentPage(), 1);
}

TEST_F(IconOptionsCard, OnlyASliderNotHeldByItsThumbGivesItsTouchUpToAPageSwipe)
{
    // The scroll view cancels touches inside a slider but not inside a caption or inside itself.
    EXPECT_TRUE(card->scrollView()->touchesShouldCancelInContentView(slider(3)));
    EXPECT_FALSE(card->scrollView()->touchesShouldCancelInContentView(caption(3)));
    EXPECT_FALSE(card->scrollView()->touchesShouldCancelInContentView(*card->scrollView()));
}

TEST_F(IconOptionsCard, ADragThatTakesTheThumbMovesItAndADragBesideItPagesTheCard)
{
    // The first slider rests at its right end; its thumb is taken there and
    // dragged to the middle, quickly or slowly.
    for (double seconds : { 0.05, 0.5 }) {
        SCOPED_TRACE(seconds);
        slider(1).setValue(1);
        reports.clear();
        Point const thumb = slider(1).convertPoint({ slider(1).thumbRect().midX(), 15 }, nullptr);
        // Starts at the thumb's centre and moves left by its distance from x 130, so the drag ends
        // at the middle, about 0.5.
        driver->drag(thumb, { thumb.x - (slider(1).thumbRect().midX() - 130), thumb.y }, seconds);
        TouchDriver::wait(1);
        EXPECT_NEAR(slider(1).value(), 0.5, 0.02);
        EXPECT_EQ(card->scrollView()->contentOffset(), (Point { 0, 0 })) << "the card keeps its page";
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.back().first, 1);
    }

    // Taken on the track left of the thumb, the drag turns the page and the
    // slider stays where it was.
    double const before = slider(1).value();
    // x 40 is on the track left of the thumb, which now sits near x 130.
    Point const track = slider(1).convertPoint({ 40, 15 }, nullptr);
    driver->drag(track, { track.x - 200, track.y }, 0.2);
    TouchDriver::wait(1.5);
    EXPECT_EQ(card->scrollView()->contentOffset(), (Point { 286, 0 }));
    EXPECT_EQ(slider(1).value(), before);
}

}

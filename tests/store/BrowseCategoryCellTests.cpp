/*
 * Checks BrowseCategoryCell's background, which swaps between the plain and lit bundle images as
 * the cell is highlighted or selected, and the fixed frames and font of its label and chevron.
 */
#include "Classes/store/BrowseCategoryCell.h"

#include "platform/graphics/ImageRegistry.h"
#include "tests/shell/ScreenFixture.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class BrowseCategoryCellTest : public shell_testing::BundleFixture { };

}

TEST_F(BrowseCategoryCellTest, TheBackgroundLightsWhileHighlightedOrSelected)
{
    BrowseCategoryCell cell(TableViewCellStyle::Default, "CategoryCell");
    auto plain = bundleImage("cellBack.png");
    auto lit = bundleImage("cellBackSelected.png");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(lit, nullptr);
    EXPECT_EQ(cell.rowBG()->image(), plain);

    struct Step {
        // Each step calls one of two setters through a member pointer and passes false as the
        // second argument.
        void (BrowseCategoryCell::*change)(bool, bool);
        bool on;
        std::shared_ptr<Image> shown;
    };
    Step const steps[] = {
        { &BrowseCategoryCell::setHighlighted, true, lit },
        { &BrowseCategoryCell::setHighlighted, false, plain },
        { &BrowseCategoryCell::setSelected, true, lit },
        { &BrowseCategoryCell::setSelected, false, plain },
    };
    for (auto const& step : steps) {
        (cell.*step.change)(step.on, false);
        // Each step undoes the previous one, so the background must go back to plain after every
        // change to lit.
        EXPECT_EQ(cell.rowBG()->image(), step.shown) << step.on;
    }
}

TEST_F(BrowseCategoryCellTest, ALongNameIsCutAtItsEndWithoutShrinking)
{
    BrowseCategoryCell cell(TableViewCellStyle::Default, "CategoryCell");
    auto const& label = cell.categoryLabel();
    EXPECT_EQ(label->frame(), (Rect { 15, 10, 305, 40 }));
    EXPECT_EQ(label->lineBreakMode(), LineBreakMode::TailTruncation);
    EXPECT_FALSE(label->adjustsFontSizeToFitWidth());
    EXPECT_EQ(label->font(), Font::boldSystem(18));
    EXPECT_EQ(cell.chevron()->frame(), (Rect { 285, 17, 25, 25 }));
    // The content view holds exactly three subviews.
    EXPECT_EQ(cell.contentView()->subviews().size(), 3u);
}

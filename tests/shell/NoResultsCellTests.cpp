// The row an empty list shows: its look, its text over the whole row at any
// height, and the shadow under the text.

#include "Classes/shell/NoResultsCell.h"
#include "ScreenFixture.h"

#include "platform/ui/Renderer.h"
#include "platform/ui/TableView.h"

#include <algorithm>

#include <gtest/gtest.h>

using namespace platform;

namespace {

using NoResultsCellTest = shell_testing::BundleFixture;

// How many pixels of a label drawn on white are darker than `level`.
int darkPixels(Label& label, int level)
{
    // The backdrop takes the label's size and the label is moved to the origin, so the label
    // exactly covers the white area. Rendering at scale 1 makes one pixel one point.
    auto backdrop = std::make_shared<View>(label.frame());
    backdrop->setBackgroundColor(Color::whiteColor());
    label.setFrame({ 0, 0, label.frame().width(), label.frame().height() });
    // `shared_from_this` needs the label to be owned by a shared_ptr already; both callers pass
    // labels made with `make_shared`.
    backdrop->addSubview(std::static_pointer_cast<Label>(label.shared_from_this()));
    auto shot = Renderer::render(*backdrop, 1);
    int dark = 0;
    for (int y = 0; y < shot->pixelHeight(); ++y) {
        for (int x = 0; x < shot->pixelWidth(); ++x) {
            // White, the grey text and a black shadow have equal red, green and blue, so green
            // alone stands for brightness. A pixel counts as dark when its green is below `level`.
            if (shot->pixelAt(x, y).green < level)
                ++dark;
        }
    }
    return dark;
}

}

TEST_F(NoResultsCellTest, TheRowIsClearUnselectableAndItsTextIsCentredGreyOnAnyNumberOfLines)
{
    // Checks the state the constructor alone sets, before any layout or text.
    NoResultsCell cell(TableViewCellStyle::Default, "NoResultsCell");
    EXPECT_EQ(cell.reuseIdentifier(), "NoResultsCell");
    EXPECT_EQ(cell.backgroundColor(), Color::clear());
    EXPECT_EQ(cell.selectionStyle(), TableViewCellSelectionStyle::None);
    auto const& label = *cell.noResultsLabel();
    EXPECT_EQ(label.superview(), cell.contentView());
    EXPECT_EQ(label.font(), Font::system(15));
    // A grey of 165 out of 255. The shadow test's threshold of 120 is chosen below this, so grey
    // text by itself is never counted as dark.
    EXPECT_EQ(label.textColor(), Color::white(165.0 / 255.0));
    // Zero lines means no limit, so text with "\n" in it, like the next test's, shows every line.
    EXPECT_EQ(label.numberOfLines(), 0);
    EXPECT_EQ(label.backgroundColor(), Color::clear());
    EXPECT_EQ(label.textAlignment(), TextAlignment::Center);
}

TEST_F(NoResultsCellTest, TheTextCoversTheWholeRowWhateverHeightTheListGivesIt)
{
    // A fresh cell for each height, from a standard row up to a tall one, so no layout from an
    // earlier height carries over.
    for (double height : { 44.0, 120.0, 367.0 }) {
        auto cell = std::make_shared<NoResultsCell>(TableViewCellStyle::Default, "NoResultsCell");
        cell->noResultsLabel()->setText("No themes yet.\nCreate one with Build.");
        cell->setFrame({ 0, 0, 320, height });
        cell->layoutIfNeeded();
        EXPECT_EQ(cell->noResultsLabel()->frame(), (Rect { 0, 0, 320, height })) << height;
        // A redraw asked for by a list screen lays the label out at once.
        cell->setFrame({ 0, 0, 300, height + 10 });
        // There is no `layoutIfNeeded` here: `setNeedsDisplay` by itself must bring the label to
        // the new 300-point width and 10-point taller height.
        cell->setNeedsDisplay();
        EXPECT_EQ(cell->noResultsLabel()->frame(), (Rect { 0, 0, 300, height + 10 })) << height;
    }
}

TEST_F(NoResultsCellTest, AReplacedLabelTakesThePlaceOfTheOldOne)
{
    NoResultsCell cell(TableViewCellStyle::Default, "NoResultsCell");
    auto old = cell.noResultsLabel();
    auto replacement = std::make_shared<NoResultsLabel>();
    cell.setNoResultsLabel(replacement);
    // The old label must be detached from the content view, not left behind the new one.
    EXPECT_EQ(old->superview(), nullptr);
    EXPECT_EQ(replacement->superview(), cell.contentView());
    EXPECT_EQ(cell.noResultsLabel(), replacement);
}

TEST_F(NoResultsCellTest, TheTextCastsADarkShadowThatAPlainLabelDoesNot)
{
    auto setUp = [](Label& label) {
        label.setFrame({ 0, 0, 200, 40 });
        label.setText("No pending transfers.");
        label.setFont(Font::system(15));
        label.setTextColor(Color::white(165.0 / 255.0));
        label.setBackgroundColor(Color::clear());
    };
    auto shadowed = std::make_shared<NoResultsLabel>();
    auto plain = std::make_shared<Label>();
    setUp(*shadowed);
    setUp(*plain);
    // The grey text alone never goes below 165; the shadow is black at 0.8.
    EXPECT_EQ(darkPixels(*plain, 120), 0);
    // More than 20 pixels darker than 120, which only the shadow can produce.
    EXPECT_GT(darkPixels(*shadowed, 120), 20);
}

TEST_F(NoResultsCellTest, AnEmptyListShowsTheRowTextToAPerson)
{
    struct EmptyList : TableViewDataSource {
        // Always one row, the no-results row, so an empty list still shows its message.
        int numberOfRowsInSection(TableView&, int) override { return 1; }
        std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, IndexPath const&) override
        {
            // The dequeue may return nothing or a cell of another type. The dynamic cast turns
            // both into null, and a new cell is made.
            auto cell = std::dynamic_pointer_cast<NoResultsCell>(table.dequeueReusableCellWithIdentifier("NoResultsCell"));
            if (!cell)
                cell = std::make_shared<NoResultsCell>(TableViewCellStyle::Default, "NoResultsCell");
            cell->noResultsLabel()->setText("No pending transfers.");
            // Asks for a redraw, which (as the layout test shows) lays the label out across the
            // row's bounds at once.
            cell->setNeedsDisplay();
            return cell;
        }
    };
    auto window = std::make_shared<Window>(Screen::bounds());
    auto table = std::make_shared<TableView>(Screen::bounds(), TableViewStyle::Plain);
    auto source = std::make_shared<EmptyList>();
    table->setDataSource(source);
    // The label's height is checked against this 120 below, proving it covers the whole row.
    table->setRowHeight(120);
    window->addSubview(table);
    window->makeKeyAndVisible();
    table->reloadData();
    TouchDriver driver(window);
    auto texts = driver.textsOnScreen();
    auto found = std::find_if(texts.begin(), texts.end(), [](auto const& text) { return text.text == "No pending transfers."; });
    ASSERT_NE(found, texts.end()) << driver.describeScreen();
    EXPECT_EQ(found->view->frame().height(), 120);
    // Clears the key window so the next test starts with no window left on screen.
    Window::resetForTesting();
}

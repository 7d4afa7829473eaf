/*
 * Tests for the collection grid and its flow layout. The fixture builds a 320 by 367 grid in a key
 * window and backs it with an Items object that is both data source and flow-layout delegate.
 * Items supplies per-section counts, item sizes, insets, spacings and a header size, which each
 * test sets before reloading. It also records highlight and selection callbacks as text.
 * NumberCell and HeaderView are the registered reusable views, and cells count how many were made
 * and how often each was reused. Touch tests go through TouchDriver at item centres the fixture
 * computes, and PinningLayout tests a layout subclass that moves the section header.
 */
#include "UiFixture.h"

#include "platform/foundation/DeviceLog.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

using namespace platform;

namespace {

// Frames are compared as text, so a failing EXPECT_EQ prints both rectangles in full.
std::string describe(Rect const& rect)
{
    std::ostringstream text;
    text << "(" << rect.x() << ", " << rect.y() << ", " << rect.width() << ", " << rect.height() << ")";
    return text.str();
}

// A cell showing its item's number, counting how often the grid handed it
// out again.
class NumberCell final : public CollectionViewCell {
public:
    // The label fills the content view. made counts every NumberCell ever built, across the whole
    // test, and the fixture resets it.
    explicit NumberCell(Rect const& frame)
        : CollectionViewCell(frame)
        , label(std::make_shared<Label>(Rect { {}, frame.size }))
    {
        contentView()->addSubview(label);
        ++made;
    }
    // Each reuse bumps this cell's reuses and clears its label, so text from the cell's previous
    // item cannot linger.
    void prepareForReuse() override
    {
        CollectionViewCell::prepareForReuse();
        ++reuses;
        label->setText({});
    }
    std::shared_ptr<Label> label;
    int reuses { 0 };
    static inline int made = 0;
};

// The header of a section: a field to type in, as a search header has.
class HeaderView final : public CollectionReusableView {
public:
    explicit HeaderView(Rect const& frame)
        : CollectionReusableView(frame)
        , field(std::make_shared<TextField>(Rect { 0, 0, frame.width(), frame.height() }))
    {
        addSubview(field);
    }
    std::shared_ptr<TextField> field;
};

// One or more sections of numbered items, with the flow metrics a test sets.
class Items : public CollectionViewDataSource, public CollectionViewDelegateFlowLayout {
public:
    // Defaults: one section of 40 items sized 80 by 95, no insets, no gap between items and 5
    // between lines. A zero header size means no header.
    std::vector<int> counts { 40 };
    // Overrides size by item number alone, so an entry applies to that item number in every
    // section.
    std::map<int, Size> sizes;
    Size size { 80, 95 };
    EdgeInsets insets;
    double spacing { 0 };
    double lineSpacing { 5 };
    Size header;
    std::vector<std::string> events;
    // Overrides the default "Item section.item" text for the given index paths.
    std::map<IndexPath, std::string> names;

    int numberOfSectionsInCollectionView(CollectionView&) override { return int(counts.size()); }
    int numberOfItemsInSection(CollectionView&, int section) override { return counts[std::size_t(section)]; }
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& grid, IndexPath const& path) override
    {
        // Casts without a check, so it relies on "Number" being registered as NumberCell, as the
        // fixture does.
        auto cell = std::static_pointer_cast<NumberCell>(grid.dequeueReusableCellWithReuseIdentifier("Number", path));
        auto name = names.find(path);
        cell->label->setText(name != names.end() ? name->second : "Item " + std::to_string(path.section) + "." + std::to_string(path.item()));
        return cell;
    }
    std::shared_ptr<CollectionReusableView> viewForSupplementaryElementOfKind(CollectionView& grid, std::string const& kind, IndexPath const& path) override
    {
        return grid.dequeueReusableSupplementaryViewOfKind(kind, "Header", path);
    }
    std::optional<Size> sizeForItemAtIndexPath(CollectionView&, CollectionViewLayout const&, IndexPath const& path) override
    {
        auto found = sizes.find(path.item());
        return found != sizes.end() ? found->second : size;
    }
    std::optional<EdgeInsets> insetForSectionAtIndex(CollectionView&, CollectionViewLayout const&, int) override { return insets; }
    std::optional<double> minimumInteritemSpacingForSectionAtIndex(CollectionView&, CollectionViewLayout const&, int) override { return spacing; }
    std::optional<double> minimumLineSpacingForSectionAtIndex(CollectionView&, CollectionViewLayout const&, int) override { return lineSpacing; }
    std::optional<Size> referenceSizeForHeaderInSection(CollectionView&, CollectionViewLayout const&, int) override { return header; }

    void didHighlightItemAtIndexPath(CollectionView&, IndexPath const& path) override { events.push_back("highlight " + std::to_string(path.item())); }
    void didUnhighlightItemAtIndexPath(CollectionView&, IndexPath const& path) override { events.push_back("unhighlight " + std::to_string(path.item())); }
    void didSelectItemAtIndexPath(CollectionView&, IndexPath const& path) override { events.push_back("select " + std::to_string(path.item())); }
    void didDeselectItemAtIndexPath(CollectionView&, IndexPath const& path) override { events.push_back("deselect " + std::to_string(path.item())); }
};

// Pins the section header to the top of the visible area while searching,
// and keeps it at the top edge when the grid is pulled down past its top.
class PinningLayout final : public CollectionViewFlowLayout {
public:
    bool isSearching { false };

    // Returning true makes any bounds change re-run the layout, so the pinned frame is recomputed
    // as the content offset changes.
    bool shouldInvalidateLayoutForBoundsChange(Rect const&) const override { return true; }
    // Takes the flow layout's result, drops the header it placed, and adds its own section 0
    // header whenever the header height is positive, even where the header's normal place lies
    // outside rect.
    std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(Rect const& rect) const override
    {
        auto attributes = CollectionViewFlowLayout::layoutAttributesForElementsInRect(rect);
        auto header = std::find_if(attributes.begin(), attributes.end(), [](auto const& element) {
            return element.isSupplementaryView(kCollectionElementKindSectionHeader);
        });
        if (header != attributes.end())
            attributes.erase(header);
        auto grid = collectionView();
        Size size = headerReferenceSizeForSection(0);
        // With no grid or a zero header height, no header is added at all.
        if (!grid || size.height <= 0)
            return attributes;
        double offset = grid->contentOffset().y;
        auto pinned = CollectionViewLayoutAttributes::forSupplementaryView(kCollectionElementKindSectionHeader, IndexPath::forItem(0, 0));
        // y is the offset while searching, which keeps the header at the top of the visible area.
        // It is also the offset when the grid is pulled above its top (a negative offset), and 0
        // otherwise, so the header scrolls away. For example, at offset 200 the header sits at 0
        // when not searching and at 200 when searching.
        pinned.frame = { 0, isSearching || offset < 0 ? offset : 0, size.width, size.height };
        // The high zIndex puts the header above the cells it overlaps. The pinning test checks
        // that it comes after them in subview order.
        pinned.zIndex = 1024;
        attributes.push_back(pinned);
        return attributes;
    }
};

class CollectionViewTest : public ::testing::Test {
protected:
    testing_support::UiFixture ui;
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<Items> items = std::make_shared<Items>();
    std::shared_ptr<CollectionViewFlowLayout> layout = std::make_shared<CollectionViewFlowLayout>();
    std::shared_ptr<CollectionView> grid;
    TouchDriver driver { window };

    CollectionViewTest()
    {
        // made is static, so it is reset before use() lays out the first cells.
        NumberCell::made = 0;
        window->makeKeyAndVisible();
        use(layout);
    }

    // Replaces the whole grid, not just its layout. The old grid leaves the window, and a new one
    // is built with the new layout, the registrations and the current items, then loaded. A test
    // that swaps items must call this so the new grid uses them.
    void use(std::shared_ptr<CollectionViewFlowLayout> const& newLayout)
    {
        if (grid)
            grid->removeFromSuperview();
        layout = newLayout;
        grid = std::make_shared<CollectionView>(Rect { 0, 20, 320, 367 }, layout);
        grid->registerCellClass<NumberCell>("Number");
        grid->registerSupplementaryViewClass<HeaderView>(kCollectionElementKindSectionHeader, "Header");
        grid->setDataSource(items);
        grid->setDelegate(items);
        window->addSubview(grid);
        grid->reloadData();
    }

    std::string textOf(IndexPath const& path)
    {
        auto cell = std::static_pointer_cast<NumberCell>(grid->cellForItemAtIndexPath(path));
        // "(no cell)" stands for an item that has no visible cell.
        return cell ? cell->label->text() : "(no cell)";
    }

    Rect frameOf(IndexPath const& path)
    {
        auto attributes = grid->layoutAttributesForItemAtIndexPath(path);
        // A -1 rectangle marks missing attributes, so a mismatch shows plainly in the describe()
        // output.
        return attributes ? attributes->frame : Rect { -1, -1, -1, -1 };
    }

    // The middle of an item, in the window.
    Point centreOf(IndexPath const& path)
    {
        Rect frame = frameOf(path);
        // Converted with a null target into window coordinates, for the TouchDriver's touches.
        return grid->convertPoint({ frame.midX(), frame.midY() }, nullptr);
    }

    std::shared_ptr<CollectionReusableView> header()
    {
        return grid->supplementaryViewForElementKind(kCollectionElementKindSectionHeader, IndexPath::forItem(0, 0));
    }
};

}

TEST_F(CollectionViewTest, FlowLayoutPlacesItemsInLinesBetweenTheInsets)
{
    struct Case {
        char const* name;
        int count;
        Size size;
        std::map<int, Size> sizes;
        EdgeInsets insets;
        double spacing;
        double lineSpacing;
        Size header;
        std::vector<std::pair<int, Rect>> expected;
        Size content;
    };
    // Worked numbers: four 80-wide items fill 320 exactly, so item 4 opens the second line at y 95
    // + 5 = 100. It stands alone there and is centred at (320 - 80) / 2 = 120. A 45 header pushes
    // everything down 45. Cards follow at 15 + 205 + 12 = 232. In a line with a tall item, the
    // 40-high items sit at (80 - 40) / 2 = 20. With no items, the content is 45 + 15 + 15 = 75.
    std::vector<Case> const cases {
        { "four to a line, no room left", 5, { 80, 95 }, {}, {}, 0, 5, {}, { { 0, { 0, 0, 80, 95 } }, { 3, { 240, 0, 80, 95 } }, { 4, { 120, 100, 80, 95 } } },
            { 320, 195 } },
        { "a header above the lines", 8, { 80, 95 }, {}, {}, 0, 5, { 320, 45 }, { { 0, { 0, 45, 80, 95 } }, { 4, { 0, 145, 80, 95 } }, { 7, { 240, 145, 80, 95 } } },
            { 320, 240 } },
        { "insets and spacing", 5, { 60, 60 }, {}, { 20, 15, 15, 15 }, 5, 20, {},
            // 4 fit in 290 (255 used); the 35 left widen the three gaps.
            { { 0, { 15, 20, 60, 60 } }, { 1, { 15 + 60 + 5 + 35.0 / 3, 20, 60, 60 } }, { 3, { 245, 20, 60, 60 } }, { 4, { 130, 100, 60, 60 } } }, { 320, 175 } },
        { "one card to a line, in the middle", 3, { 290, 205 }, { { 1, { 290, 135 } }, { 2, { 290, 150 } } }, { 15, 0, 15, 0 }, 0, 12, {},
            { { 0, { 15, 15, 290, 205 } }, { 1, { 15, 232, 290, 135 } }, { 2, { 15, 379, 290, 150 } } }, { 320, 544 } },
        { "a line as tall as its tallest item, smaller ones centred on it", 3, { 100, 40 }, { { 1, { 100, 80 } } }, {}, 10, 0, {},
            { { 0, { 0, 20, 100, 40 } }, { 1, { 110, 0, 100, 80 } }, { 2, { 220, 20, 100, 40 } } }, { 320, 80 } },
        { "an item wider than the room stands alone at the left inset", 2, { 400, 50 }, {}, { 0, 10, 0, 10 }, 0, 0, {},
            { { 0, { 10, 0, 400, 50 } }, { 1, { 10, 50, 400, 50 } } }, { 320, 100 } },
        { "no items: the header and insets only", 0, { 80, 95 }, {}, { 15, 0, 15, 0 }, 0, 5, { 320, 45 }, {}, { 320, 75 } },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        items->counts = { test.count };
        items->size = test.size;
        items->sizes = test.sizes;
        items->insets = test.insets;
        items->spacing = test.spacing;
        items->lineSpacing = test.lineSpacing;
        items->header = test.header;
        grid->reloadData();
        for (auto const& [item, frame] : test.expected)
            EXPECT_EQ(describe(frameOf(IndexPath::forItem(item, 0))), describe(frame)) << "item " << item;
        EXPECT_EQ(grid->contentSize(), test.content);
        // The header must exist exactly when the case's header height is positive, and it must
        // span the full width at the top of the section.
        auto headerAttributes = layout->layoutAttributesForSupplementaryViewOfKind(kCollectionElementKindSectionHeader, IndexPath::forItem(0, 0));
        EXPECT_EQ(headerAttributes.has_value(), test.header.height > 0);
        if (headerAttributes) {
            EXPECT_EQ(describe(headerAttributes->frame), describe({ 0, 0, 320, test.header.height }));
        }
    }
}

TEST_F(CollectionViewTest, OnColumnsAShortLineKeepsTheSpacingOfAFullOneFromTheLeftInset)
{
    // With kept columns, a short last line is not centred. With 75-wide items, 4 insets and 4
    // spacing, a full line is 4 + 4 × 75 + 3 × 4 + 4 = 320, so the columns start at 4, 83, 162 and
    // 241. Item 4 of 6 opens line two at y 4 + 75 + 4 = 83.
    layout->setKeepsColumns(true);
    items->size = { 75, 75 };
    items->insets = { 4, 4, 4, 4 };
    items->spacing = 4;
    items->lineSpacing = 4;
    struct Case {
        int count;
        std::vector<std::pair<int, Rect>> expected;
    };
    std::vector<Case> const cases {
        { 1, { { 0, { 4, 4, 75, 75 } } } },
        { 2, { { 1, { 83, 4, 75, 75 } } } },
        { 6, { { 3, { 241, 4, 75, 75 } }, { 4, { 4, 83, 75, 75 } }, { 5, { 83, 83, 75, 75 } } } },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.count);
        items->counts = { test.count };
        grid->reloadData();
        for (auto const& [item, frame] : test.expected)
            EXPECT_EQ(describe(frameOf(IndexPath::forItem(item, 0))), describe(frame)) << "item " << item;
    }
}

TEST_F(CollectionViewTest, SectionsFollowOneAnotherEachUnderItsHeader)
{
    items->counts = { 2, 3 };
    items->header = { 320, 30 };
    items->insets = { 10, 0, 10, 0 };
    grid->reloadData();
    // Section 0: header 0-30, inset to 40, one line of 95, inset to 145.
    EXPECT_EQ(describe(frameOf(IndexPath::forItem(1, 0))), describe({ 240, 40, 80, 95 }));
    // Section 1's header starts where section 0 ended, at 145. Its first line sits below the
    // header and the top inset, at 145 + 30 + 10 = 185.
    auto second = layout->layoutAttributesForSupplementaryViewOfKind(kCollectionElementKindSectionHeader, IndexPath::forItem(0, 1));
    ASSERT_TRUE(second);
    EXPECT_EQ(describe(second->frame), describe({ 0, 145, 320, 30 }));
    EXPECT_EQ(describe(frameOf(IndexPath::forItem(0, 1))), describe({ 0, 185, 80, 95 }));
    EXPECT_EQ(textOf(IndexPath::forItem(2, 1)), "Item 1.2");
    // The header view shown for section 1 must carry the frame the layout gave it.
    ASSERT_TRUE(grid->supplementaryViewForElementKind(kCollectionElementKindSectionHeader, IndexPath::forItem(0, 1)));
    EXPECT_EQ(describe(grid->supplementaryViewForElementKind(kCollectionElementKindSectionHeader, IndexPath::forItem(0, 1))->frame()),
        describe(second->frame));
}

TEST_F(CollectionViewTest, WithoutADelegateTheLayoutsOwnMetricsHold)
{
    struct Plain final : CollectionViewDataSource {
        int numberOfItemsInSection(CollectionView&, int) override { return 3; }
        std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& grid, IndexPath const& path) override
        {
            return grid.dequeueReusableCellWithReuseIdentifier("Number", path);
        }
    };
    auto plain = std::make_shared<Plain>();
    // Plain answers only the item count. With the delegate cleared, size, spacing and insets come
    // from the layout's own setters. Three 100-wide items with 5 between them fill the 310 inside
    // the insets, putting the third at 5 + 2 × 105 = 215.
    grid->setDelegate(std::weak_ptr<CollectionViewDelegate> {});
    grid->setDataSource(plain);
    layout->setItemSize({ 100, 100 });
    layout->setMinimumInteritemSpacing(5);
    layout->setSectionInset({ 0, 5, 0, 5 });
    grid->reloadData();
    EXPECT_EQ(describe(frameOf(IndexPath::forItem(0, 0))), describe({ 5, 0, 100, 100 }));
    EXPECT_EQ(describe(frameOf(IndexPath::forItem(2, 0))), describe({ 215, 0, 100, 100 }));
    EXPECT_EQ(grid->visibleCells().size(), 3u);
}

TEST_F(CollectionViewTest, OnlyItemsInViewHaveCellsAndScrolledAwayCellsAreReused)
{
    // 40 items, four to a line of 100 points: the 367-point grid shows lines
    // 0 to 3 (rows starting at 0, 100, 200, 300).
    EXPECT_EQ(grid->visibleCells().size(), 16u);
    EXPECT_EQ(grid->cellForItemAtIndexPath(IndexPath::forItem(16, 0)), nullptr);
    int madeAtFirst = NumberCell::made;
    // Scrolling from 0 to 600 in 10-point steps may make at most one extra line of four cells. The
    // rest must be cells that left at the top and are reused at the bottom.
    for (double y = 0; y <= 600; y += 10)
        grid->setContentOffset({ 0, y });
    EXPECT_LE(NumberCell::made, madeAtFirst + 4) << "scrolling makes at most a line of new cells";
    EXPECT_EQ(grid->cellForItemAtIndexPath(IndexPath::forItem(0, 0)), nullptr);
    EXPECT_EQ(textOf(IndexPath::forItem(39, 0)), "Item 0.39");
    int reuses = 0;
    for (auto const& cell : grid->visibleCells()) {
        reuses += std::static_pointer_cast<NumberCell>(cell)->reuses;
        EXPECT_EQ(cell->superview(), grid);
    }
    EXPECT_GT(reuses, 0);
    // Cells put aside are not left lying in the grid.
    std::size_t cellsInGrid = 0;
    for (auto const& child : grid->subviews())
        cellsInGrid += std::dynamic_pointer_cast<CollectionViewCell>(child) ? 1 : 0;
    EXPECT_EQ(cellsInGrid, grid->visibleCells().size());
}

TEST_F(CollectionViewTest, AnUnregisteredIdentifierGivesNoCellAndSaysSo)
{
    // Both calls return null for an unregistered identifier, and each writes a log line. The
    // earlier of the two lines, from the cell call, must name the identifier in quotes.
    EXPECT_EQ(grid->dequeueReusableCellWithReuseIdentifier("Nothing", IndexPath::forItem(0, 0)), nullptr);
    EXPECT_EQ(grid->dequeueReusableSupplementaryViewOfKind(kCollectionElementKindSectionHeader, "Nothing", IndexPath::forItem(0, 0)), nullptr);
    auto lines = DeviceLog::shared().recentLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[lines.size() - 2].find("\"Nothing\""), std::string::npos);
}

TEST_F(CollectionViewTest, ReloadingAnItemAsksForItAgainAndLeavesTheOthers)
{
    auto other = grid->cellForItemAtIndexPath(IndexPath::forItem(1, 0));
    items->names[IndexPath::forItem(2, 0)] = "Renamed";
    // Asks the data source for item 2 again, picking up its new name. Item 1 must keep the very
    // same cell object.
    grid->reloadItemsAtIndexPaths({ IndexPath::forItem(2, 0) });
    EXPECT_EQ(textOf(IndexPath::forItem(2, 0)), "Renamed");
    EXPECT_EQ(grid->cellForItemAtIndexPath(IndexPath::forItem(1, 0)), other);
}

TEST_F(CollectionViewTest, InsertingAndDeletingMovesTheCellsAndTheSelection)
{
    auto third = grid->cellForItemAtIndexPath(IndexPath::forItem(2, 0));
    grid->selectItemAtIndexPath(IndexPath::forItem(2, 0), false, CollectionViewScrollPosition::None);

    // The data source's count already includes the new item when insertItemsAtIndexPaths is
    // called. A change that does not match the count is refused, as the next test shows.
    items->counts = { 41 };
    items->names[IndexPath::forItem(0, 0)] = "New first";
    grid->insertItemsAtIndexPaths({ IndexPath::forItem(0, 0) });
    EXPECT_EQ(textOf(IndexPath::forItem(0, 0)), "New first");
    // The old item 2 is now item 3 with the same cell. Its model frame is the fourth column at x
    // 240, while its presented frame starts from its old column at x 160 and slides across over
    // kChangeDuration.
    EXPECT_EQ(grid->cellForItemAtIndexPath(IndexPath::forItem(3, 0)), third) << "the old third item moved on by one, keeping its cell";
    EXPECT_EQ(describe(third->frame()), describe({ 240, 0, 80, 95 }));
    // It slides there from where it stood, and the new item fades in.
    EXPECT_EQ(describe(third->presentedFrame()), describe({ 160, 0, 80, 95 }));
    // The inserted cell starts almost transparent and fades to full alpha over the same time.
    EXPECT_LT(grid->cellForItemAtIndexPath(IndexPath::forItem(0, 0))->presentedAlpha(), 0.01);
    TouchDriver::wait(CollectionView::kChangeDuration / 2);
    EXPECT_GT(third->presentedFrame().x(), 160);
    EXPECT_LT(third->presentedFrame().x(), 240);
    TouchDriver::wait(CollectionView::kChangeDuration);
    EXPECT_EQ(describe(third->presentedFrame()), describe({ 240, 0, 80, 95 }));
    EXPECT_EQ(grid->cellForItemAtIndexPath(IndexPath::forItem(0, 0))->presentedAlpha(), 1);
    // The selection moved with the item from index 2 to 3.
    EXPECT_EQ(grid->indexPathsForSelectedItems(), std::vector { IndexPath::forItem(3, 0) });
    EXPECT_TRUE(third->isSelected());

    items->counts = { 39 };
    items->names.clear();
    // Deleting items 0 and 1 moves the selected item from 3 to 1, still with the same cell.
    grid->deleteItemsAtIndexPaths({ IndexPath::forItem(0, 0), IndexPath::forItem(1, 0) });
    EXPECT_EQ(grid->cellForItemAtIndexPath(IndexPath::forItem(1, 0)), third);
    EXPECT_EQ(grid->indexPathsForSelectedItems(), std::vector { IndexPath::forItem(1, 0) });

    items->counts = { 38 };
    // Deleting the selected item itself empties the selection, and index 1 now holds a different
    // cell.
    grid->deleteItemsAtIndexPaths({ IndexPath::forItem(1, 0) });
    EXPECT_TRUE(grid->indexPathsForSelectedItems().empty()) << "the selected item is gone";
    EXPECT_NE(grid->cellForItemAtIndexPath(IndexPath::forItem(1, 0)), third);
    EXPECT_EQ(grid->numberOfItemsInSection(0), 38);
}

TEST_F(CollectionViewTest, AChangeThatDoesNotAddUpReloadsFromTheDataSource)
{
    struct Case {
        char const* name;
        int countAfter;
        bool insert;
        IndexPath path;
    };
    // Each case disagrees with the data source's counts. The first inserts while the count stays
    // 40. The second deletes index 45 of 40 items. The third inserts at 41 while the new count of
    // 41 allows only indexes up to 40. The grid must log a refusal and reload, matching the data
    // source afterwards.
    std::vector<Case> const cases {
        { "an insert the data source did not make", 40, true, IndexPath::forItem(0, 0) },
        { "a delete of an item that is not there", 39, false, IndexPath::forItem(45, 0) },
        { "an insert past the end", 41, true, IndexPath::forItem(41, 0) },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        items->counts = { 40 };
        grid->reloadData();
        // The log size before the change, so the check below looks only at lines the change wrote.
        auto logged = DeviceLog::shared().recentLines().size();
        items->counts = { test.countAfter };
        if (test.insert)
            grid->insertItemsAtIndexPaths({ test.path });
        else
            grid->deleteItemsAtIndexPaths({ test.path });
        auto lines = DeviceLog::shared().recentLines();
        ASSERT_GT(lines.size(), logged);
        EXPECT_NE(lines.back().find("refused an item change"), std::string::npos) << lines.back();
        EXPECT_EQ(grid->numberOfItemsInSection(0), test.countAfter);
        EXPECT_EQ(textOf(IndexPath::forItem(0, 0)), "Item 0.0");
    }
}

TEST_F(CollectionViewTest, ATapHighlightsThenSelectsOneItemAtATime)
{
    auto first = grid->cellForItemAtIndexPath(IndexPath::forItem(1, 0));
    driver.touchDown(centreOf(IndexPath::forItem(1, 0)));
    // The highlight shows while the finger is still down, here 0.2 s in. Lifting the finger
    // unhighlights the item, then selects it.
    TouchDriver::wait(0.2);
    EXPECT_TRUE(first->isHighlighted());
    driver.touchUp(centreOf(IndexPath::forItem(1, 0)));
    EXPECT_FALSE(first->isHighlighted());
    EXPECT_TRUE(first->isSelected());
    EXPECT_EQ(items->events, (std::vector<std::string> { "highlight 1", "unhighlight 1", "select 1" }));

    items->events.clear();
    // With single selection, a tap on another item deselects the old one before selecting the new
    // one.
    driver.tap(centreOf(IndexPath::forItem(6, 0)));
    EXPECT_EQ(items->events, (std::vector<std::string> { "highlight 6", "unhighlight 6", "deselect 1", "select 6" }));
    EXPECT_FALSE(first->isSelected());
    EXPECT_EQ(grid->indexPathsForSelectedItems(), std::vector { IndexPath::forItem(6, 0) });

    grid->deselectItemAtIndexPath(IndexPath::forItem(6, 0), false);
    EXPECT_FALSE(grid->cellForItemAtIndexPath(IndexPath::forItem(6, 0))->isSelected());
}

TEST_F(CollectionViewTest, MultipleSelectionTogglesItems)
{
    // With multiple selection, a second tap on an item deselects it while the other selections
    // stay.
    grid->setAllowsMultipleSelection(true);
    driver.tap(centreOf(IndexPath::forItem(0, 0)));
    driver.tap(centreOf(IndexPath::forItem(2, 0)));
    EXPECT_EQ(grid->indexPathsForSelectedItems(), (std::vector { IndexPath::forItem(0, 0), IndexPath::forItem(2, 0) }));
    driver.tap(centreOf(IndexPath::forItem(0, 0)));
    EXPECT_EQ(grid->indexPathsForSelectedItems(), std::vector { IndexPath::forItem(2, 0) });
}

TEST_F(CollectionViewTest, ADragScrollsTheGridAndSelectsNothing)
{
    Point start = centreOf(IndexPath::forItem(9, 0));
    // A 150-point upward drag over 1.5 s, then a 3 s wait for the scrolling after release to
    // settle. No item may end up selected or highlighted. The rfind at 0 checks that no event
    // starts with "select", which still lets "deselect" entries pass.
    driver.drag(start, { start.x, start.y - 150 }, 1.5);
    TouchDriver::wait(3);
    EXPECT_GT(grid->contentOffset().y, 100);
    EXPECT_TRUE(grid->indexPathsForSelectedItems().empty());
    for (auto const& event : items->events)
        EXPECT_EQ(event.rfind("select", 0), std::string::npos) << event;
    for (auto const& cell : grid->visibleCells())
        EXPECT_FALSE(cell->isHighlighted());
    // What came into view has cells, where a person would tap them.
    EXPECT_EQ(textOf(IndexPath::forItem(16, 0)), "Item 0.16");
    driver.tap(centreOf(IndexPath::forItem(16, 0)));
    EXPECT_EQ(grid->indexPathsForSelectedItems(), std::vector { IndexPath::forItem(16, 0) });
}

TEST_F(CollectionViewTest, SelectionIsRefusedWhereTheDelegateSaysSoOrTheGridTakesNone)
{
    struct Picky final : Items {
        // Refuses highlight and selection for item 3 only. The fixture's items is replaced, and
        // use() rebuilds the grid so it takes the new object as data source and delegate.
        bool shouldSelectItemAtIndexPath(CollectionView&, IndexPath const& path) override { return path.item() != 3; }
        bool shouldHighlightItemAtIndexPath(CollectionView&, IndexPath const& path) override { return path.item() != 3; }
    };
    auto picky = std::make_shared<Picky>();
    items = picky;
    use(layout);
    // Tapping the refused item must give no events at all, not even a highlight.
    driver.tap(centreOf(IndexPath::forItem(3, 0)));
    EXPECT_TRUE(grid->indexPathsForSelectedItems().empty());
    EXPECT_TRUE(picky->events.empty());
    // With selection off for the whole grid, even an allowed item is not selected.
    grid->setAllowsSelection(false);
    driver.tap(centreOf(IndexPath::forItem(2, 0)));
    EXPECT_TRUE(grid->indexPathsForSelectedItems().empty());
}

TEST_F(CollectionViewTest, ScrollingToAnItemBringsItIntoView)
{
    grid->scrollToItemAtIndexPath(IndexPath::forItem(36, 0), CollectionViewScrollPosition::Top, false);
    EXPECT_EQ(grid->contentOffset().y, std::min(900.0, grid->maximumOffset().y));
    EXPECT_EQ(textOf(IndexPath::forItem(36, 0)), "Item 0.36");
    // Position None scrolls only as far as needed to show item 0, which here brings the offset
    // back to 0.
    grid->scrollToItemAtIndexPath(IndexPath::forItem(0, 0), CollectionViewScrollPosition::None, false);
    EXPECT_EQ(grid->contentOffset().y, 0);
}

TEST_F(CollectionViewTest, ReloadingTheSectionKeepsAHeaderBeingTypedIn)
{
    items->header = { 320, 45 };
    grid->reloadData();
    auto shown = std::static_pointer_cast<HeaderView>(header());
    ASSERT_TRUE(shown);
    // The header's field takes focus. The section is then reloaded with 3 items, and later the
    // whole grid is reloaded. Each time the same header view must come back, still holding focus.
    ASSERT_TRUE(shown->field->becomeFirstResponder());
    items->counts = { 3 };
    grid->reloadSections({ 0 });
    EXPECT_EQ(header(), shown) << "the same header view is handed out again";
    EXPECT_TRUE(shown->field->isFirstResponder());
    EXPECT_EQ(grid->visibleCells().size(), 3u);
    grid->reloadData();
    EXPECT_EQ(header(), shown);
    EXPECT_TRUE(shown->field->isFirstResponder());
}

TEST_F(CollectionViewTest, APinningLayoutKeepsTheHeaderAtTheTopWhileSearching)
{
    auto pinning = std::make_shared<PinningLayout>();
    items->header = { 320, 45 };
    use(pinning);
    struct Case {
        bool searching;
        double offset;
        double headerY;
    };
    // The expected header y follows PinningLayout: the offset while searching or when the offset
    // is negative, and 0 otherwise.
    std::vector<Case> const cases {
        { false, 0, 0 },
        { false, -30, -30 },
        { false, 200, 0 },
        { true, 0, 0 },
        { true, -30, -30 },
        { true, 200, 200 },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(std::string(test.searching ? "searching" : "not searching") + " at " + std::to_string(test.offset));
        pinning->isSearching = test.searching;
        grid->setContentOffset({ 0, test.offset });
        grid->layoutIfNeeded();
        auto shown = header();
        ASSERT_TRUE(shown) << "the pinned header is always given";
        EXPECT_EQ(describe(shown->frame()), describe({ 0, test.headerY, 320, 45 }));
    }
    // Over the cells it covers.
    pinning->isSearching = true;
    grid->setContentOffset({ 0, 200 });
    grid->layoutIfNeeded();
    auto const& order = grid->subviews();
    auto headerAt = std::find(order.begin(), order.end(), header());
    auto cellAt = std::find(order.begin(), order.end(), grid->cellForItemAtIndexPath(IndexPath::forItem(8, 0)));
    ASSERT_NE(cellAt, order.end());
    EXPECT_GT(headerAt, cellAt);
    // A tap on the pinned header reaches the header, not the item under it.
    driver.tap(grid->convertPoint({ 100, 220 }, nullptr));
    EXPECT_TRUE(grid->indexPathsForSelectedItems().empty());
}

TEST_F(CollectionViewTest, APinningLayoutGivesNoHeaderWhenItsHeightIsZero)
{
    auto pinning = std::make_shared<PinningLayout>();
    items->header = {};
    // With a zero header height, PinningLayout adds no header and no room is kept for one, so item
    // 0 sits at the very top.
    use(pinning);
    pinning->isSearching = true;
    grid->setContentOffset({ 0, 100 });
    grid->layoutIfNeeded();
    EXPECT_EQ(header(), nullptr);
    EXPECT_EQ(describe(frameOf(IndexPath::forItem(0, 0))), describe({ 0, 0, 80, 95 }));
}

TEST_F(CollectionViewTest, ANarrowerGridLaysItsItemsOutAgain)
{
    // At 240 wide only three 80-wide items fit on a line. Item 3 therefore moves to the second
    // line at y 100, and its visible cell is moved to match.
    grid->setFrame({ 0, 20, 240, 367 });
    grid->layoutIfNeeded();
    EXPECT_EQ(describe(frameOf(IndexPath::forItem(3, 0))), describe({ 0, 100, 80, 95 })) << "three to a line now";
    EXPECT_EQ(textOf(IndexPath::forItem(3, 0)), "Item 0.3");
    EXPECT_EQ(describe(grid->cellForItemAtIndexPath(IndexPath::forItem(3, 0))->frame()), describe({ 0, 100, 80, 95 }));
}

/*
 * Tests the designer's flow layout on a 320 x 367 collection view holding 40 items of 80 x 95 with
 * 5-point line spacing. Grid is both the data source and the flow delegate, and its header field
 * decides the header size the delegate reports. visibleElements prepares the layout and asks for
 * the attributes inside the rect currently scrolled into view, and headersIn keeps only section
 * headers. The tests check where the header is placed for each offset with searching on or off,
 * and that a tab without a header gets none.
 */
#include "Classes/builder/grid/DesignerCollectionViewFlowLayout.h"
#include "platform/ui/CollectionView.h"
#include "tests/ui/UiFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace platform;

namespace {

// A grid of 40 Icons-sized items under a 320 x 45 header, or, as in the
// Backgrounds tab, under no header at all.
class Grid : public CollectionViewDataSource, public CollectionViewDelegateFlowLayout {
public:
    // None: the delegate leaves the header to the layout's own size.
    std::optional<Size> header = Size { 320, 45 };

    // Every section has 40 items.
    int numberOfItemsInSection(CollectionView&, int) override { return 40; }
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& grid, IndexPath const& path) override
    {
        return grid.dequeueReusableCellWithReuseIdentifier("Cell", path);
    }
    std::shared_ptr<CollectionReusableView> viewForSupplementaryElementOfKind(CollectionView& grid, std::string const& kind, IndexPath const& path) override
    {
        return grid.dequeueReusableSupplementaryViewOfKind(kind, "Header", path);
    }
    // Every item is 80 x 95, with no interitem gap and 5 points between lines.
    std::optional<Size> sizeForItemAtIndexPath(CollectionView&, CollectionViewLayout const&, IndexPath const&) override { return Size { 80, 95 }; }
    std::optional<double> minimumInteritemSpacingForSectionAtIndex(CollectionView&, CollectionViewLayout const&, int) override { return 0; }
    std::optional<double> minimumLineSpacingForSectionAtIndex(CollectionView&, CollectionViewLayout const&, int) override { return 5; }
    std::optional<Size> referenceSizeForHeaderInSection(CollectionView&, CollectionViewLayout const&, int) override { return header; }
};

class DesignerCollectionViewFlowLayoutTest : public ::testing::Test {
protected:
    testing_support::UiFixture ui;
    std::shared_ptr<Grid> items = std::make_shared<Grid>();
    // Members initialize in declaration order, so the layout exists before the grid that is built
    // with it.
    std::shared_ptr<DesignerCollectionViewFlowLayout> layout = std::make_shared<DesignerCollectionViewFlowLayout>();
    std::shared_ptr<CollectionView> grid = std::make_shared<CollectionView>(Rect { 0, 0, 320, 367 }, layout);

    // Connects the data source and delegate, registers the "Cell" and "Header" identifiers the
    // dequeue calls use, and lays the grid out once.
    DesignerCollectionViewFlowLayoutTest()
    {
        grid->setDataSource(items);
        grid->setDelegate(items);
        grid->registerCellClass<CollectionViewCell>("Cell");
        grid->registerSupplementaryViewClass<CollectionReusableView>(kCollectionElementKindSectionHeader, "Header");
        grid->setAlwaysBounceVertical(true);
        grid->layoutIfNeeded();
    }

    std::vector<CollectionViewLayoutAttributes> headersIn(std::vector<CollectionViewLayoutAttributes> const& elements)
    {
        std::vector<CollectionViewLayoutAttributes> headers;
        std::copy_if(elements.begin(), elements.end(), std::back_inserter(headers),
            [](auto const& element) { return element.isSupplementaryView(kCollectionElementKindSectionHeader); });
        return headers;
    }
    std::vector<CollectionViewLayoutAttributes> visibleElements()
    {
        // Prepares the layout again so the result reflects the current offset and searching state.
        layout->prepareLayout();
        // The queried rect is the visible area: 320 x 367 from the current vertical offset.
        return layout->layoutAttributesForElementsInRect({ 0, grid->contentOffset().y, 320, 367 });
    }
};

TEST_F(DesignerCollectionViewFlowLayoutTest, TheHeaderStaysAtTheTopEdgeAndWhileSearchingAtTheTopOfTheView)
{
    struct Case {
        bool searching;
        double offset;
        double headerY;
    };
    // When not searching, the header follows negative offsets (-30) but stays at y 0 once scrolled
    // down (200); when searching, it follows the offset, reaching y 200.
    Case const cases[] = {
        { false, 0, 0 },
        { false, -30, -30 },
        { false, 200, 0 },
        { true, 0, 0 },
        { true, -30, -30 },
        { true, 200, 200 },
    };
    // A bounds change invalidates the layout, so the header is placed again as the grid scrolls.
    EXPECT_TRUE(layout->shouldInvalidateLayoutForBoundsChange({ 0, 1, 320, 367 }));
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.searching ? "searching" : "not searching") + " at " + std::to_string(c.offset));
        layout->setIsSearching(c.searching);
        grid->setContentOffset({ 0, c.offset }, false);
        auto headers = headersIn(visibleElements());
        // Exactly one header must come back, whatever the base layout returned.
        ASSERT_EQ(headers.size(), 1u) << "one header, whatever was offered";
        EXPECT_EQ(headers[0].frame, (Rect { 0, c.headerY, 320, 45 }));
        EXPECT_EQ(headers[0].zIndex, DesignerCollectionViewFlowLayout::kHeaderZIndex);
        EXPECT_EQ(headers[0].indexPath, IndexPath::forItem(0, 0));

        // What the grid shows follows the layout.
        grid->layoutIfNeeded();
        auto shown = grid->supplementaryViewForElementKind(kCollectionElementKindSectionHeader, IndexPath::forItem(0, 0));
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->frame().y(), c.headerY);
    }
}

TEST_F(DesignerCollectionViewFlowLayoutTest, ATabWithoutAHeaderGetsNoneEvenWhenTheBaseLayoutOffersOne)
{
    layout->setIsSearching(true);
    grid->setContentOffset({ 0, 200 }, false);
    // A zero size from the delegate means the tab has no header.
    items->header = Size { 0, 0 };
    layout->invalidateLayout();
    EXPECT_TRUE(headersIn(visibleElements()).empty());

    // The base layout's own header size offers one; the delegate gives none.
    items->header = std::nullopt;
    layout->setHeaderReferenceSize({ 320, 45 });
    layout->prepareLayout();
    // The qualified call bypasses the override to show that the base layout alone does produce a
    // header.
    ASSERT_FALSE(headersIn(layout->CollectionViewFlowLayout::layoutAttributesForElementsInRect({ 0, 0, 320, 367 })).empty());
    EXPECT_TRUE(headersIn(visibleElements()).empty());
}

}

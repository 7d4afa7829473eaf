/*
 * Tests a table view fed by a data source and a delegate. It covers which rows get cells, how
 * scrolled-away cells are reused, and how batch row updates are checked against the data source's
 * counts in strict and lenient modes. It also covers row geometry with fractional heights,
 * selection, swipe-to-delete, grouped layout, value-cell layout, and which touches reach the
 * table. The fixture's Rows object is both data source and delegate: it hands out CountingCell
 * instances by dequeue-or-create and logs callbacks into events. Tests change Rows fields (counts,
 * height, editable) and then call reloadData or an update method so the table reads them again.
 */
#include "UiFixture.h"

#include "platform/foundation/DeviceLog.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <cmath>

#include <map>

using namespace platform;

namespace {

// A cell that counts how often the table handed it out again.
class CountingCell final : public TableViewCell {
public:
    // A Default-style cell under the given reuse identifier.
    explicit CountingCell(std::string identifier)
        : TableViewCell(TableViewCellStyle::Default, std::move(identifier))
    {
    }
    // Runs the base preparation first and then counts. A nonzero count shows that a cell came back
    // through the reuse queue rather than being made new.
    void prepareForReuse() override
    {
        TableViewCell::prepareForReuse();
        ++reuses;
    }
    int reuses { 0 };
};

class Rows final : public TableViewDataSource, public TableViewDelegate {
public:
    // One entry per section, giving that section's row count. The default is a single section of
    // 30 rows.
    std::vector<int> counts { 30 };
    double height { 44 };
    // Number of cells created rather than dequeued.
    int made { 0 };
    std::vector<std::string> events;
    bool editable { false };

    int numberOfSectionsInTableView(TableView&) override { return int(counts.size()); }
    int numberOfRowsInSection(TableView&, int section) override { return counts[std::size_t(section)]; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, IndexPath const& path) override
    {
        // The static_pointer_cast holds only as long as every cell queued under "Row" is a
        // CountingCell, as it is when this method makes them.
        auto cell = std::static_pointer_cast<CountingCell>(table.dequeueReusableCellWithIdentifier("Row"));
        if (!cell) {
            cell = std::make_shared<CountingCell>("Row");
            ++made;
        }
        // For example, section 0 row 9 gives "Row 0.9", the text textOf compares against.
        cell->textLabel()->setText("Row " + std::to_string(path.section) + "." + std::to_string(path.row));
        return cell;
    }
    double heightForRowAtIndexPath(TableView&, IndexPath const&) override { return height; }
    void didSelectRowAtIndexPath(TableView&, IndexPath const& path) override { events.push_back("select " + std::to_string(path.row)); }
    bool canEditRowAtIndexPath(TableView&, IndexPath const&) override { return editable; }
    void willBeginEditingRowAtIndexPath(TableView&, IndexPath const& path) override { events.push_back("will edit " + std::to_string(path.row)); }
    void didEndEditingRowAtIndexPath(TableView&, IndexPath const& path) override { events.push_back("did end " + std::to_string(path.row)); }
    // The model count is lowered before the table is told to delete, so the table's check after
    // the deletion sees a matching count: 30 becomes 29.
    void commitEditingStyle(TableView& table, TableViewCellEditingStyle, IndexPath const& path) override
    {
        events.push_back("commit " + std::to_string(path.row));
        counts[std::size_t(path.section)] -= 1;
        table.deleteRowsAtIndexPaths({ path }, TableViewRowAnimation::None);
    }
};

class TableViewTest : public ::testing::Test {
protected:
    testing_support::UiFixture ui;
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    // 440 points high with 44-point rows, so exactly rows 0 to 9 fit at offset 0.
    std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect { 0, 0, 320, 440 }, TableViewStyle::Plain);
    TouchDriver driver { window };

    TableViewTest()
    {
        window->makeKeyAndVisible();
        window->addSubview(table);
        table->setDataSource(rows);
        table->setDelegate(rows);
        // Called after both roles are set, so the first cells already come from Rows.
        table->reloadData();
    }

    // Returns "(no cell)" when the row has no cell, so a failed comparison prints something
    // readable.
    std::string textOf(IndexPath const& path)
    {
        auto cell = table->cellForRowAtIndexPath(path);
        return cell ? cell->textLabel()->text() : "(no cell)";
    }
};

}

TEST_F(TableViewTest, OnlyRowsOnScreenHaveCells)
{
    // 440 points of 44-point rows: rows 0 to 9.
    EXPECT_EQ(table->visibleCells().size(), 10u);
    EXPECT_EQ(textOf({ 0, 9 }), "Row 0.9");
    EXPECT_EQ(table->cellForRowAtIndexPath({ 0, 10 }), nullptr);
    EXPECT_EQ(table->cellForRowAtIndexPath({ 0, 29 }), nullptr);

    // The visible range becomes 22 to 462. Row 0 (0 to 44) still shows half, and row 10 (440 to
    // 484) comes in.
    table->setContentOffset({ 0, 22 });
    EXPECT_EQ(textOf({ 0, 10 }), "Row 0.10");
    EXPECT_EQ(textOf({ 0, 0 }), "Row 0.0") << "row 0 still half shows";
    // The offset becomes 880, showing 880 to 1320, which is rows 20 to 29. 1320 is also the
    // content height, 44 * 30.
    table->setContentOffset({ 0, 44 * 20 });
    EXPECT_EQ(table->cellForRowAtIndexPath({ 0, 0 }), nullptr);
    EXPECT_EQ(textOf({ 0, 29 }), "Row 0.29");
    EXPECT_EQ(table->contentSize().height, 44 * 30);
}

TEST_F(TableViewTest, ScrolledAwayCellsAreReusedAndHearOfIt)
{
    int madeAtFirst = rows->made;
    // Steps of 11 points from 0 to 880 let rows leave and enter many times. At most two cells may
    // be made beyond the first screenful, so the rest must be reused.
    for (double y = 0; y <= 44 * 20; y += 11)
        table->setContentOffset({ 0, y });
    EXPECT_LE(rows->made, madeAtFirst + 2) << "scrolling makes hardly any new cells";
    int reuses = 0;
    for (auto const& cell : table->visibleCells())
        reuses += std::static_pointer_cast<CountingCell>(cell)->reuses;
    EXPECT_GT(reuses, 0);
    EXPECT_EQ(textOf({ 0, 25 }), "Row 0.25");
}

TEST_F(TableViewTest, ACellKeptByTheScreenIsNeverOfferedWhileItShows)
{
    // A form keeps one cell per row and returns it each time.
    struct Form final : TableViewDataSource {
        std::vector<std::shared_ptr<TableViewCell>> cells;
        int numberOfRowsInSection(TableView&, int) override { return 20; }
        std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath const& path) override
        {
            // Indexed without a bounds check; resize(20) below makes the vector match the 20 rows
            // reported.
            auto& cell = cells[std::size_t(path.row)];
            if (!cell)
                cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "Field");
            return cell;
        }
    };
    auto form = std::make_shared<Form>();
    form->cells.resize(20);
    table->setDataSource(form);
    table->reloadData();
    // The offsets 440, 0, 220, 0 end at the top. Rows 0 to 9 then show the form's own cells, and
    // rows 10 to 19 have been shown and scrolled away.
    for (double y : { 44.0 * 10, 0.0, 44.0 * 5, 0.0 })
        table->setContentOffset({ 0, y });
    for (int row = 0; row < 10; ++row)
        EXPECT_EQ(table->cellForRowAtIndexPath({ 0, row }), form->cells[std::size_t(row)]);
    int offeredWhileShown = 0;
    int offered = 0;
    // Drains the "Field" queue until it returns null. This relies on dequeue removing what it
    // hands out. Each cell offered must be off screen, and rows 10 to 19 must each appear exactly
    // once.
    while (auto cell = table->dequeueReusableCellWithIdentifier("Field")) {
        ++offered;
        if (table->indexPathForCell(*cell))
            ++offeredWhileShown;
    }
    EXPECT_EQ(offeredWhileShown, 0);
    EXPECT_EQ(offered, 10) << "each of rows 10 to 19 once";
}

TEST_F(TableViewTest, BatchUpdatesWithAWrongRowCountAreRefusedLoudly)
{
    // countAfter is the row count the data source reports once the update runs; accepted says
    // whether the table must take it.
    struct Case {
        std::string name;
        int countAfter;
        std::function<void()> update;
        bool accepted;
    };
    // Arithmetic per case, from 30 rows: an insert or delete without a change in the data leaves a
    // mismatch. 30 + 1 = 31 matches. 30 - 1 + 2 = 31 matches. 30 + 1 = 31 against 32 does not. Row
    // 30 is past the last row, 29.
    std::vector<Case> cases {
        { "insert without a new row in the data", 30, [this] { table->insertRowsAtIndexPaths({ { 0, 0 } }, TableViewRowAnimation::Fade); }, false },
        { "delete while the data keeps the row", 30, [this] { table->deleteRowsAtIndexPaths({ { 0, 3 } }, TableViewRowAnimation::None); }, false },
        { "insert matching the data", 31, [this] { table->insertRowsAtIndexPaths({ { 0, 0 } }, TableViewRowAnimation::Fade); }, true },
        { "a batch whose changes add up", 31,
            [this] {
                table->beginUpdates();
                table->deleteRowsAtIndexPaths({ { 0, 1 } }, TableViewRowAnimation::None);
                table->insertRowsAtIndexPaths({ { 0, 0 }, { 0, 5 } }, TableViewRowAnimation::None);
                table->endUpdates();
            },
            true },
        { "a batch that inserts one row too many", 32,
            [this] {
                table->beginUpdates();
                table->insertRowsAtIndexPaths({ { 0, 0 } }, TableViewRowAnimation::None);
                table->endUpdates();
            },
            false },
        { "reloading a row that is not there", 30, [this] { table->reloadRowsAtIndexPaths({ { 0, 30 } }, TableViewRowAnimation::Fade); }, false },
    };
    for (auto const& test : cases) {
        rows->counts = { 30 };
        table->reloadData();
        // The data changes after the reload, as it would before a real update call.
        rows->counts = { test.countAfter };
        if (test.accepted) {
            EXPECT_NO_THROW(test.update()) << test.name;
            EXPECT_EQ(table->numberOfRowsInSection(0), test.countAfter) << test.name;
        } else {
            // In strict mode a refused update throws TableUpdateError and leaves the table at the
            // 30 rows it showed.
            EXPECT_THROW(test.update(), TableUpdateError) << test.name;
            EXPECT_EQ(table->numberOfRowsInSection(0), 30) << test.name << ": the table kept what it showed";
        }
    }

    // The program runs lenient: the same faults are logged and the table
    // shows what its data source holds, and nothing ends.
    ASSERT_TRUE(TableView::strictUpdates()) << "tests run strict unless they say otherwise";
    // Turns strict checking off for the rest of this scope and back on in the destructor, so later
    // tests run strict however this scope is left.
    struct Lenient {
        Lenient() { TableView::setStrictUpdates(false); }
        ~Lenient() { TableView::setStrictUpdates(true); }
    } lenient;
    for (auto const& test : cases) {
        rows->counts = { 30 };
        table->reloadData();
        rows->counts = { test.countAfter };
        // Taken before the update, so only lines this update adds are counted.
        auto logged = DeviceLog::shared().recentLines().size();
        EXPECT_NO_THROW(test.update()) << test.name;
        // Lenient mode ends every case at the data source's count, whether the update was refused
        // or not, with the first row still on screen.
        EXPECT_EQ(table->numberOfRowsInSection(0), test.countAfter) << test.name;
        EXPECT_EQ(driver.isTextVisible("Row 0.0"), true) << test.name;
        auto lines = DeviceLog::shared().recentLines();
        // A refusal counts only if a new line appeared and the last line carries the refusal text.
        // Accepted cases must log no refusal.
        bool refusalLogged = lines.size() > logged && lines.back().find("TableView: refused an update") != std::string::npos;
        EXPECT_EQ(refusalLogged, !test.accepted) << test.name;
    }
}

TEST_F(TableViewTest, InsertingARowKeepsTheOtherCellsAndFadesTheNewOneIn)
{
    auto second = table->cellForRowAtIndexPath({ 0, 1 });
    rows->counts = { 31 };
    // Inserting at row 0 moves the old row-1 cell to row 2 as the same object. The new row-0 cell
    // starts transparent and reaches full alpha within 0.3 s.
    table->insertRowsAtIndexPaths({ { 0, 0 } }, TableViewRowAnimation::Fade);
    EXPECT_EQ(table->cellForRowAtIndexPath({ 0, 2 }), second);
    auto arrived = table->cellForRowAtIndexPath({ 0, 0 });
    ASSERT_NE(arrived, nullptr);
    EXPECT_LT(arrived->presentedAlpha(), 0.01);
    ui.clock().advance(0.3);
    EXPECT_NEAR(arrived->presentedAlpha(), 1, 0.01);
    EXPECT_EQ(table->lastRowAnimation(), TableViewRowAnimation::Fade);
}

TEST_F(TableViewTest, FractionalRowHeightsAddUpWithoutRounding)
{
    rows->height = 60.5;
    table->reloadData();
    // Row 3 starts at 3 * 60.5 = 181.5 with no rounding. A point at 181.4 is still in row 2, and
    // 60.5 * 30 = 1815 is the content's end, where no row is hit.
    EXPECT_EQ(table->rectForRowAtIndexPath({ 0, 3 }), (Rect { 0, 181.5, 320, 60.5 }));
    EXPECT_EQ(table->indexPathForRowAtPoint({ 10, 181.4 }), (IndexPath { 0, 2 }));
    EXPECT_EQ(table->indexPathForRowAtPoint({ 10, 181.5 }), (IndexPath { 0, 3 }));
    EXPECT_EQ(table->indexPathForRowAtPoint({ 10, 60.5 * 30 }), std::nullopt);
    auto cell = table->cellForRowAtIndexPath({ 0, 3 });
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(table->indexPathForCell(*cell), (IndexPath { 0, 3 }));
}

TEST_F(TableViewTest, ATappedRowIsSelectedUntilDeselectedWithAFade)
{
    // y = 108 falls in row 2, which covers 88 to 132.
    driver.tap(Point { 100, 44 * 2 + 20 });
    EXPECT_EQ(rows->events, (std::vector<std::string> { "select 2" }));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath { 0, 2 }));
    auto cell = table->cellForRowAtIndexPath({ 0, 2 });
    ASSERT_TRUE(cell->isSelected());
    ASSERT_NE(cell->selectedBackgroundView(), nullptr);

    // An animated deselect clears the selected state and the selected row at once. The selected
    // background stays visible until the fade ends, shortly after 0.3 s.
    table->deselectRowAtIndexPath({ 0, 2 }, true);
    EXPECT_FALSE(cell->isSelected());
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
    EXPECT_FALSE(cell->selectedBackgroundView()->isHidden()) << "still fading out";
    ui.clock().advance(0.31);
    EXPECT_TRUE(cell->selectedBackgroundView()->isHidden());
}

TEST_F(TableViewTest, ASidewaysSwipeOffersDeleteAndConfirmingItCommits)
{
    rows->editable = true;
    // A 100-point leftward drag drifting 2 points down, at y 152 to 154, inside row 3 (132 to
    // 176). Because rows are editable, it opens the delete confirmation on that row.
    driver.drag(Point { 250, 44 * 3 + 20 }, Point { 150, 44 * 3 + 22 }, 0.2);
    EXPECT_EQ(table->editingRow(), (IndexPath { 0, 3 }));
    auto cell = table->cellForRowAtIndexPath({ 0, 3 });
    ASSERT_TRUE(cell->showingDeleteConfirmation());
    EXPECT_TRUE(driver.isTextVisible("Delete"));

    // Order: "will edit", then the commit that removes the row in Rows, then "did end". Old row 4
    // becomes row 3.
    driver.tapText("Delete");
    EXPECT_EQ(rows->events, (std::vector<std::string> { "will edit 3", "commit 3", "did end 3" }));
    EXPECT_EQ(table->numberOfRowsInSection(0), 29);
    EXPECT_EQ(textOf({ 0, 3 }), "Row 0.4");
}

TEST_F(TableViewTest, ATouchElsewherePutsTheDeleteButtonAwayWithoutSelecting)
{
    rows->editable = true;
    table->showDeleteConfirmationForRowAtIndexPath({ 0, 1 });
    // A tap at y 230, in row 5, only puts the confirmation away. events gets no "select" entry.
    driver.tap(Point { 100, 44 * 5 + 10 });
    EXPECT_EQ(rows->events, (std::vector<std::string> { "will edit 1", "did end 1" }));
    EXPECT_EQ(table->editingRow(), std::nullopt);
    EXPECT_FALSE(table->cellForRowAtIndexPath({ 0, 1 })->showingDeleteConfirmation());
}

TEST_F(TableViewTest, RowsWithoutEditingIgnoreSwipes)
{
    // The same swipe with editable false opens nothing and selects nothing.
    driver.drag(Point { 250, 44 * 3 + 20 }, Point { 150, 44 * 3 + 22 }, 0.2);
    EXPECT_EQ(table->editingRow(), std::nullopt);
    EXPECT_TRUE(rows->events.empty()) << "a swipe is no tap either";
}

TEST_F(TableViewTest, GroupedSectionsStackWithTitlesAndInsetRows)
{
    struct Grouped final : TableViewDataSource {
        int numberOfSectionsInTableView(TableView&) override { return 2; }
        int numberOfRowsInSection(TableView&, int section) override { return section == 0 ? 1 : 2; }
        std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath const&) override
        {
            return std::make_shared<TableViewCell>(TableViewCellStyle::Value1, "Cell");
        }
        // Only section 1 gets a title. Section 0's empty string goes with the shorter untitled
        // header in the sum checked below.
        std::string titleForHeaderInSection(TableView&, int section) override { return section == 1 ? "Password" : ""; }
    };
    auto source = std::make_shared<Grouped>();
    auto grouped = std::make_shared<TableView>(Rect { 0, 0, 320, 400 }, TableViewStyle::Grouped);
    window->addSubview(grouped);
    grouped->setDataSource(source);
    grouped->reloadData();
    // 10 header, 44 row, 10 footer, 34 titled header, two rows.
    EXPECT_EQ(grouped->rectForRowAtIndexPath({ 1, 0 }).y(), 10 + 44 + 10 + 34);
    // Grouped rows sit 10 points in from the table's left edge.
    EXPECT_EQ(grouped->cellForRowAtIndexPath({ 1, 1 })->frame().x(), 10);
    EXPECT_TRUE(driver.isTextVisible("Password"));
}

TEST_F(TableViewTest, AValueCellsTitleTakesTheRoomItsTextNeedsAndTheDetailTheRest)
{
    // Value1 layout: the title is as wide as its fitted text rounded up. The detail starts where
    // the title ends. The detail ends as far from the content view's right edge as the title
    // starts from its left.
    TableViewCell cell(TableViewCellStyle::Value1, "Cell");
    cell.setFrame({ 0, 0, 300, 44 });
    cell.textLabel()->setText("Username");
    cell.detailTextLabel()->setText("kim");
    cell.layoutIfNeeded();
    double const needed = std::ceil(cell.textLabel()->sizeThatFits({ 300, 44 }).width);
    Rect const title = cell.textLabel()->frame();
    EXPECT_EQ(title.width(), needed);
    EXPECT_EQ(cell.detailTextLabel()->frame().x(), title.maxX());
    EXPECT_EQ(cell.detailTextLabel()->frame().maxX(), cell.contentView()->bounds().width() - (title.x()));
}

namespace {

// Records the touches a table receives, as a table that tracks swipes would.
class TouchRecordingTable final : public TableView {
public:
    using TableView::TableView;
    // One entry per phase, in arrival order.
    std::vector<std::string> touches;
    void touchesBegan(Touch const& touch) override
    {
        touches.push_back("began");
        TableView::touchesBegan(touch);
    }
    void touchesMoved(Touch const& touch) override
    {
        // Consecutive moves collapse into one entry, so the expected sequence does not depend on
        // how many move events a drag produces. This assumes a "began" entry is already there.
        if (touches.back() != "moved")
            touches.push_back("moved");
        TableView::touchesMoved(touch);
    }
    void touchesEnded(Touch const& touch) override
    {
        touches.push_back("ended");
        // Each override records and then forwards to TableView, so scrolling and row handling
        // still happen.
        TableView::touchesEnded(touch);
    }
    void touchesCancelled(Touch const& touch) override
    {
        touches.push_back("cancelled");
        TableView::touchesCancelled(touch);
    }
};

}

TEST_F(TableViewTest, TouchesOnRowsReachTheTableAndAScrollCancelsThem)
{
    auto tracking = std::make_shared<TouchRecordingTable>(Rect { 0, 0, 320, 440 }, TableViewStyle::Plain);
    // Takes the fixture's table out of the window so touches hit the recording table.
    table->removeFromSuperview();
    window->addSubview(tracking);
    tracking->setDataSource(rows);
    tracking->setDelegate(rows);
    // Without the delay the table sees the touch as soon as it lands, before the gesture is known.
    tracking->setDelaysContentTouches(false);
    tracking->reloadData();

    // Mostly sideways: 50 points across, 4 down. The touch stays with the row and ends normally.
    driver.drag(Point { 200, 100 }, Point { 150, 104 }, 0.2);
    EXPECT_EQ(tracking->touches, (std::vector<std::string> { "began", "moved", "ended" })) << "a sideways move stays with the row";
    EXPECT_EQ(tracking->touches.size(), 3u);

    tracking->touches.clear();
    // A 200-point upward drag becomes a scroll. The table gets "cancelled" instead of "ended" and
    // the offset passes 100.
    driver.drag(Point { 200, 300 }, Point { 200, 100 }, 0.3);
    EXPECT_EQ(tracking->touches, (std::vector<std::string> { "began", "cancelled" })) << "scrolling takes the touch";
    EXPECT_GT(tracking->contentOffset().y, 100);
}

#pragma once

#include "IndexPath.h"
#include "ScrollView.h"
#include "TableViewCell.h"

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

class TableView;

enum class TableViewStyle { Plain,
    Grouped };
enum class TableViewRowAnimation { Fade,
    Right,
    Left,
    Top,
    Bottom,
    None,
    Middle,
    Automatic };
enum class TableViewScrollPosition { None,
    Top,
    Middle,
    Bottom };

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView&) { return 1; }
    virtual int numberOfRowsInSection(TableView&, int section) = 0;
    // Usually a cell from dequeueReusableCellWithIdentifier(), else a new one.
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath const&) = 0;
    virtual std::string titleForHeaderInSection(TableView&, int /*section*/) { return {}; }
    virtual std::string titleForFooterInSection(TableView&, int /*section*/) { return {}; }
    // Rows offer the delete button on a sideways swipe only when this says so.
    virtual bool canEditRowAtIndexPath(TableView&, IndexPath const&) { return false; }
    virtual void commitEditingStyle(TableView&, TableViewCellEditingStyle, IndexPath const&) { }
};

// Heights left at their defaults take the table's rowHeight, and a section
// header or footer the table's default for its style (none in a plain table
// without a title).
class TableViewDelegate : public ScrollViewDelegate {
public:
    static constexpr double kAutomatic = -1;

    virtual double heightForRowAtIndexPath(TableView&, IndexPath const&);
    virtual double heightForHeaderInSection(TableView&, int /*section*/) { return kAutomatic; }
    virtual double heightForFooterInSection(TableView&, int /*section*/) { return kAutomatic; }
    virtual std::shared_ptr<View> viewForHeaderInSection(TableView&, int /*section*/) { return nullptr; }
    virtual std::shared_ptr<View> viewForFooterInSection(TableView&, int /*section*/) { return nullptr; }
    virtual void willDisplayCell(TableView&, TableViewCell&, IndexPath const&) { }
    // Answers the row to select instead, or none to select nothing.
    virtual std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, IndexPath const& indexPath) { return indexPath; }
    virtual void didSelectRowAtIndexPath(TableView&, IndexPath const&) { }
    virtual void didDeselectRowAtIndexPath(TableView&, IndexPath const&) { }
    virtual TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView&, IndexPath const&) { return TableViewCellEditingStyle::Delete; }
    virtual std::string titleForDeleteConfirmationButtonForRowAtIndexPath(TableView&, IndexPath const&) { return "Delete"; }
    virtual void willBeginEditingRowAtIndexPath(TableView&, IndexPath const&) { }
    virtual void didEndEditingRowAtIndexPath(TableView&, IndexPath const&) { }
};

// Thrown by an update whose row counts do not add up: after inserting and
// deleting, each section must hold what the data source now says. Such an
// update is a programming fault, and the table refuses it rather than show
// rows that are not there. Only strict tables throw (see
// TableView::setStrictUpdates); the others log it and reload.
class TableUpdateError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Rows in sections, one column, scrolling vertically. Only rows on screen
// have cells; a row scrolled away gives its cell back for reuse under the
// cell's identifier. Changes of rows inside beginUpdates()/endUpdates() (or
// a single insert, delete or reload outside) are checked against the data
// source's counts.
class TableView : public ScrollView {
public:
    TableView(Rect const& frame, TableViewStyle style);

    TableViewStyle style() const { return m_style; }

    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    std::shared_ptr<TableViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);
    std::shared_ptr<TableViewDelegate> delegate() const { return m_delegate.lock(); }

    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height);
    double sectionHeaderHeight() const { return m_sectionHeaderHeight; }
    void setSectionHeaderHeight(double height) { m_sectionHeaderHeight = height; }
    double sectionFooterHeight() const { return m_sectionFooterHeight; }
    void setSectionFooterHeight(double height) { m_sectionFooterHeight = height; }
    TableViewCellSeparatorStyle separatorStyle() const { return m_separatorStyle; }
    void setSeparatorStyle(TableViewCellSeparatorStyle style);
    Color separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(Color const& color);
    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }
    // Above the first section and below the last, scrolling with the rows.
    std::shared_ptr<View> const& tableHeaderView() const { return m_tableHeaderView; }
    void setTableHeaderView(std::shared_ptr<View> view);
    std::shared_ptr<View> const& tableFooterView() const { return m_tableFooterView; }
    void setTableFooterView(std::shared_ptr<View> view);

    // Asks the data source for everything again; every cell goes back for reuse.
    void reloadData();
    int numberOfSections() const { return int(m_sections.size()); }
    int numberOfRowsInSection(int section) const;

    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(std::string const& identifier);

    // The cell of a row on screen; null for a row that is not.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(IndexPath const& indexPath);
    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    std::optional<IndexPath> indexPathForCell(TableViewCell const& cell);
    // The row under a point in the table's (content) coordinates.
    std::optional<IndexPath> indexPathForRowAtPoint(Point point) const;
    Rect rectForRowAtIndexPath(IndexPath const& indexPath) const;
    Rect rectForSection(int section) const;
    Rect rectForHeaderInSection(int section) const;
    Rect rectForFooterInSection(int section) const;
    void scrollToRowAtIndexPath(IndexPath const& indexPath, TableViewScrollPosition position, bool animated);

    std::optional<IndexPath> indexPathForSelectedRow() const { return m_selected; }
    // From code: the delegate is not told.
    void selectRowAtIndexPath(IndexPath const& indexPath, bool animated, TableViewScrollPosition position);
    void deselectRowAtIndexPath(IndexPath const& indexPath, bool animated);

    void beginUpdates();
    void endUpdates();
    void insertRowsAtIndexPaths(std::vector<IndexPath> const& indexPaths, TableViewRowAnimation animation);
    void deleteRowsAtIndexPaths(std::vector<IndexPath> const& indexPaths, TableViewRowAnimation animation);
    void reloadRowsAtIndexPaths(std::vector<IndexPath> const& indexPaths, TableViewRowAnimation animation);
    void insertSections(std::vector<int> const& sections, TableViewRowAnimation animation);
    void deleteSections(std::vector<int> const& sections, TableViewRowAnimation animation);
    // The animation kind of the last row change, for tests.
    std::optional<TableViewRowAnimation> lastRowAnimation() const { return m_lastAnimation; }

    // Swipe to delete: the row showing its delete button, if any.
    std::optional<IndexPath> editingRow() const { return m_editingRow; }
    void showDeleteConfirmationForRowAtIndexPath(IndexPath const& indexPath);
    // Whether a sideways swipe on the row brings out its delete button.
    bool canSwipeToDelete(IndexPath const& indexPath);
    // Puts the delete button away (the delegate hears the editing ended).
    void endSwipeEditing();

    void layoutSubviews() override;

    // Touches on rows arrive here (a cell passes its touches up); a subclass
    // that tracks swipes overrides these and calls the base for the rows it
    // leaves to the table.
    void touchesBegan(Touch const& touch) override;
    void touchesMoved(Touch const& touch) override;
    void touchesEnded(Touch const& touch) override;
    void touchesCancelled(Touch const& touch) override;

    // Process-wide. Strict (the default, and what tests run under) throws
    // TableUpdateError at an update that does not add up, so the fault is
    // found; lenient, for the program, logs it and reloads the table from
    // its data source, so a person sees the right rows and the app carries on.
    static void setStrictUpdates(bool strict);
    static bool strictUpdates();

    static constexpr double kDefaultRowHeight = 44;
    static constexpr double kSwipeToDeleteDistance = 20;
    static constexpr double kGroupedMargin = 10;

protected:
    bool measuredContent() const override { return m_loaded; }
    void didScroll() override;

private:
    struct Section {
        double headerTop { 0 };
        double headerHeight { 0 };
        std::vector<double> rowTops;
        std::vector<double> rowHeights;
        double footerTop { 0 };
        double footerHeight { 0 };
        std::shared_ptr<View> headerView;
        std::shared_ptr<View> footerView;
    };
    struct PendingUpdate {
        enum class Kind { InsertRow,
            DeleteRow,
            ReloadRow,
            InsertSection,
            DeleteSection } kind;
        IndexPath indexPath;
        TableViewRowAnimation animation;
    };

    void computeGeometry();
    void layoutVisibleCells();
    void recycle(std::shared_ptr<TableViewCell> const& cell);
    void recycleAll();
    void placeCell(TableViewCell& cell, IndexPath const& indexPath);
    void applyUpdates(std::vector<PendingUpdate> const& updates);
    void applyCheckedUpdates(std::vector<PendingUpdate> const& updates);
    void record(PendingUpdate::Kind kind, IndexPath indexPath, TableViewRowAnimation animation);
    std::shared_ptr<View> sectionDecoration(int section, bool header);
    void fadeIn(std::vector<IndexPath> const& rows, TableViewRowAnimation animation);
    void selectFromTouch(IndexPath const& indexPath);

    TableViewStyle m_style;
    std::weak_ptr<TableViewDataSource> m_dataSource;
    std::weak_ptr<TableViewDelegate> m_delegate;
    double m_rowHeight { kDefaultRowHeight };
    double m_sectionHeaderHeight;
    double m_sectionFooterHeight;
    TableViewCellSeparatorStyle m_separatorStyle { TableViewCellSeparatorStyle::SingleLine };
    Color m_separatorColor { Color::white(0.88) };
    bool m_allowsSelection { true };
    std::shared_ptr<View> m_tableHeaderView;
    std::shared_ptr<View> m_tableFooterView;

    bool m_loaded { false };
    std::vector<Section> m_sections;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> m_visible;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> m_reusable;
    bool m_layingOut { false };

    int m_updateDepth { 0 };
    std::vector<PendingUpdate> m_pending;
    std::optional<TableViewRowAnimation> m_lastAnimation;

    std::optional<IndexPath> m_selected;
    std::optional<IndexPath> m_touchedRow;
    Point m_touchStart;
    bool m_touchSwallowed { false };
    // Set once a touch on a row that swipes to delete went sideways: it is
    // no tap any more, though it keeps the row.
    bool m_touchIsSwipe { false };
    std::optional<IndexPath> m_editingRow;
};

}

#pragma once

#include "Classes/core/Records.h"
#include "Classes/shell/QVSwipeableTableView.h"

#include <memory>

class SwipableCell;
class SwipableCellDelegate;

// How every theme list fills its swipeable rows: a theme's row, and the
// last "Show more..." row while a further page exists.
class ThemeRow {
public:
    static constexpr char const* kShowMore = "Show more...";
    // The "Show more..." row after its page failed to come.
    static constexpr char const* kShowMoreFailed = "Loading failed. Tap to retry.";

    // A list of theme rows at `frame`, told to `screen` (its table data
    // source and delegate, and the rows' swipe delegate): clear, with no
    // separators until it has themes, at its top and not scrollable.
    template <typename Screen>
    static std::shared_ptr<QVSwipeableTableView> makeList(platform::Rect const& frame, std::shared_ptr<Screen> const& screen)
    {
        auto table = std::make_shared<QVSwipeableTableView>(frame, platform::TableViewStyle::Plain);
        table->setDelegate(std::weak_ptr<platform::TableViewDelegate>(screen));
        table->setDataSource(std::weak_ptr<platform::TableViewDataSource>(screen));
        table->setSwipeDelegate(std::weak_ptr<QVSwipeableTableViewDelegate>(screen));
        setUpList(*table);
        return table;
    }

    // A theme row of `table` whose buttons tell `delegate`: a free one
    // again, or a new one; prepared either way. A new row's first button is
    // the like, or with `hidesTrash` false the trash of one's own lists.
    static std::shared_ptr<SwipableCell> dequeue(std::shared_ptr<QVSwipeableTableView> const& table,
        std::shared_ptr<SwipableCellDelegate> const& delegate, bool hidesTrash = true);
    // Before either fill: a reused row forgets the picture it showed.
    static void prepare(SwipableCell& cell);
    static void showTheme(SwipableCell& cell, Theme const& theme);
    static void showTheme(SwipableCell& cell, Theme const& theme, std::string const& dateLine);
    // The last row, reading "Show more...", or with `failed` the failure of
    // its page (its spinner stopped, a tap asks again).
    static void showMore(SwipableCell& cell, bool failed = false);
    // A tap on the "Show more..." row at `indexPath`: starts its spinner and
    // answers true, or false while it turns, its page being asked already.
    static bool startLoadingMore(QVSwipeableTableView& table, platform::IndexPath const& indexPath);
    static void setUpList(QVSwipeableTableView& table);
    // A shorter list shown after a long one scrolled far down would otherwise
    // leave the table looking past its last row, at nothing.
    static void keepOffsetWithinList(QVSwipeableTableView& table);
    // The line under the theme's name: "MMMM d, y - user", or the date
    // alone when the theme names no creator.
    static std::string dateLine(Theme const& theme);
};

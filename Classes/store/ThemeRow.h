#pragma once

#include "Classes/shell/QVSwipeableTableView.h"
#include "platform/foundation/Json.h"

#include <memory>

class SwipableCell;
class SwipableCellDelegate;

// How every theme list fills its swipeable rows: a theme's row, and the
// last "Show more..." row while a further page exists.
class ThemeRow {
public:
    static constexpr char const* kShowMore = "Show more...";

    // A list of theme rows at `frame`, told to `screen` (its table data
    // source and delegate, and the rows' swipe delegate): clear, with no
    // separators until it has themes, at its top and not scrollable.
    template<typename Screen>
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
    static void showTheme(SwipableCell& cell, platform::Json const& record);
    static void showMore(SwipableCell& cell);
    static void setUpList(QVSwipeableTableView& table);
    // The name under the thumbnail's row and date line: "MMMM d, y - user".
    static std::string dateLine(platform::Json const& record);
};

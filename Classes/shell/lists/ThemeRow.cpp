/*
 * Fills the swipeable theme rows that each theme list shares. dequeue reuses or makes a row and
 * clears its picture. showTheme and showMore each set the hidden views, name alignment, name frame
 * and swiping that the other one changes, so a reused row can switch between the two roles.
 * startLoadingMore and keepOffsetWithinList act on the table itself, and setUpList gives a new
 * list its fixed look.
 */
#include "ThemeRow.h"

#include "Classes/shell/QVSwipeableTableView.h"
#include "Classes/shell/SwipableCell.h"
#include "platform/foundation/DisplayText.h"
#include "platform/ui/Screen.h"

#include <algorithm>

using namespace platform;

namespace {

constexpr char const* kThemeCell = "ThemeCell";

}

void ThemeRow::setUpList(QVSwipeableTableView& table)
{
    table.setRowHeight(QVSwipeableTableViewCell::kRowHeight);
    table.setSeparatorColor(Color::clear());
    table.setBackgroundColor(Color::clear());
    table.setShowsVerticalScrollIndicator(true);
    table.setScrollIndicatorInsets({ 0, 0, 2, 0 });
    table.setContentOffset({ 0, 0 }, false);
    // Scrolling starts off; the list screen turns it on once a list shows.
    table.setScrollEnabled(false);
}

void ThemeRow::keepOffsetWithinList(QVSwipeableTableView& table)
{
    // For example, content 1200 tall in a 400-tall frame gives lowest 800, so an offset of 1000
    // moves to 800; content shorter than the frame gives 0. Only offsets below that lowest point
    // move.
    double const lowest = std::max(0.0, table.contentSize().height - table.frame().height());
    Point offset = table.contentOffset();
    if (offset.y > lowest)
        table.setContentOffset({ offset.x, lowest }, false);
}

bool ThemeRow::startLoadingMore(QVSwipeableTableView& table, IndexPath const& indexPath)
{
    auto cell = std::dynamic_pointer_cast<SwipableCell>(table.cellForRowAtIndexPath(indexPath));
    // A turning spinner means the page was asked for already. With no cell found, the ask still
    // goes ahead.
    if (cell && cell->loadMore()->isAnimating())
        return false;
    if (cell) {
        cell->setTitle(kShowMore, "");
        cell->loadMore()->startAnimating();
    }
    return true;
}

std::shared_ptr<SwipableCell> ThemeRow::dequeue(std::shared_ptr<QVSwipeableTableView> const& table, std::shared_ptr<SwipableCellDelegate> const& delegate,
    bool hidesTrash)
{
    auto cell = std::dynamic_pointer_cast<SwipableCell>(table->dequeueReusableCellWithIdentifier(kThemeCell));
    if (!cell) {
        // Only a new row takes the delegate, the table and hidesTrash; a reused row keeps what it
        // was made with.
        cell = std::make_shared<SwipableCell>(TableViewCellStyle::Default, kThemeCell, hidesTrash);
        cell->setCellDelegate(delegate);
        cell->setTableView(table);
    }
    prepare(*cell);
    return cell;
}

void ThemeRow::prepare(SwipableCell& cell)
{
    // Clears the old picture before the next network image arrives, so a reused row never shows
    // its previous theme.
    cell.themeImageView()->setImage(nullptr);
    cell.themeImageView()->setHidden(true);
}

std::string ThemeRow::dateLine(Theme const& theme)
{
    // A dangling " - " would read as a name gone missing.
    if (theme.creator.username.empty())
        return longDateText(theme.created);
    return longDateText(theme.created) + " - " + theme.creator.username;
}

void ThemeRow::showTheme(SwipableCell& cell, Theme const& theme)
{
    showTheme(cell, theme, dateLine(theme));
}

void ThemeRow::showTheme(SwipableCell& cell, Theme const& theme, std::string const& date)
{
    cell.themeImageView()->setHidden(false);
    cell.thumbnailImageView()->setHidden(false);
    cell.dateLabel()->setHidden(false);
    cell.chevron()->setHidden(false);
    cell.themeNameLabel()->setTextAlignment(TextAlignment::Left);
    cell.setDisableSwiping(false);
    cell.loadMore()->stopAnimating();

    // The like button mirrors the theme's liked flag.
    cell.button1()->setSelected(theme.liked);
    cell.setTitle(decodingHTMLEntities(theme.name), date);
    // With no date line the name moves down to y 18, alone in the row; with a date line it sits at
    // y 9, above the date.
    cell.themeNameLabel()->setFrame(date.empty() ? Rect { 88, 18, 205, 20 } : Rect { 88, 9, 205, 20 });

    cell.themeImageView()->setPathToNetworkImage(theme.thumb);
    cell.setHidden(false);
    cell.setNeedsDisplay();
}

void ThemeRow::showMore(SwipableCell& cell, bool failed)
{
    cell.themeImageView()->setHidden(true);
    cell.thumbnailImageView()->setHidden(true);
    cell.dateLabel()->setHidden(true);
    // When the page has not failed, the spinner is left as it is, so a row still loading keeps
    // turning.
    if (failed)
        cell.loadMore()->stopAnimating();
    cell.setTitle(failed ? kShowMoreFailed : kShowMore, "");
    cell.themeNameLabel()->setTextAlignment(TextAlignment::Center);
    // The name label spans the full screen width, so the centered text is centered across the row.
    cell.themeNameLabel()->setFrame({ 0, 10, Screen::bounds().width(), 40 });
    cell.chevron()->setHidden(true);
    cell.setDisableSwiping(true);
}

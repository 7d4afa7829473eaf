/*
 * Shows a theme's content sources as a grouped list; a tap pushes a web page for the source's
 * address through the current Navigator. Source k sits in row 2k, with a 2-point separator row
 * between neighbours. The static rowCountFor, positionOf and heightOf do all the row arithmetic,
 * and the table callbacks pass them the current source count. Each source row reuses a
 * ThemeViewerCell whose pictures are picked by its position, with every element but title,
 * subtitle and accessory hidden.
 */
#include "ContentFromViewController.h"

#include "Classes/shell/Navigator.h"
#include "Classes/shell/lists/GroupedRowPictures.h"

#include "platform/ui/Screen.h"

#include <cmath>

using namespace platform;

namespace {

// Maps a row's position to the picture set. A lone source (Single) uses Both, which is also what
// any unlisted value falls back to.
GroupedRowPictures::Position groupPosition(ContentFromViewController::Position position)
{
    switch (position) {
    case ContentFromViewController::Position::Top:
        return GroupedRowPictures::Position::Top;
    case ContentFromViewController::Position::Middle:
        return GroupedRowPictures::Position::Middle;
    case ContentFromViewController::Position::Bottom:
        return GroupedRowPictures::Position::Bottom;
    case ContentFromViewController::Position::Single:
        break;
    }
    return GroupedRowPictures::Position::Both;
}

}

ContentFromViewController::ContentFromViewController()
{
    setHideDefaultButtons(true);
    // The width is kept in a static, so every Sources screen uses the width measured when the
    // newest one was constructed.
    s_screenWidth = Screen::bounds().width();
}

void ContentFromViewController::viewDidLoad()
{
    QVViewController::viewDidLoad();
    Rect const area = view()->bounds();
    // The table leaves 44 points free at the bottom of the view's bounds.
    m_infoTableView = std::make_shared<TableView>(Rect { 0, 0, area.width(), area.height() - 44 }, TableViewStyle::Plain);
    auto self = std::dynamic_pointer_cast<ContentFromViewController>(shared_from_this());
    m_infoTableView->setDelegate(std::weak_ptr<TableViewDelegate>(self));
    m_infoTableView->setDataSource(std::weak_ptr<TableViewDataSource>(self));
    m_infoTableView->setBackgroundColor(Color::clear());
    m_infoTableView->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    m_infoTableView->setContentInset({ 8, 0, 0, 0 });
    view()->addSubview(m_infoTableView);
    setTitle("Sources");
}

void ContentFromViewController::viewWillAppear(bool animated)
{
    QVViewController::viewWillAppear(animated);
    if (!m_infoTableView)
        return;
    // A row still selected when a web page was pushed is deselected, animated, on the way back.
    if (auto selected = m_infoTableView->indexPathForSelectedRow())
        m_infoTableView->deselectRowAtIndexPath(*selected, true);
}

int ContentFromViewController::rowCountFor(int sources)
{
    // n sources give 2n - 1 rows, e.g. 3 give 5. Zero or fewer give none rather than -1.
    return sources > 0 ? 2 * sources - 1 : 0;
}

ContentFromViewController::Position ContentFromViewController::positionOf(int row, int rowCount)
{
    // Meant for source rows; a row that is both first and last is Single.
    bool const last = row == rowCount - 1;
    if (row == 0 && last)
        return Position::Single;
    if (last)
        return Position::Bottom;
    if (row == 0)
        return Position::Top;
    return Position::Middle;
}

double ContentFromViewController::heightOf(int row, int rowCount)
{
    // Odd rows are separators, 2 points high. Source rows are 54 on top, 50 in the middle, 58 at
    // the bottom and 60 alone, so 3 sources give 54, 2, 50, 2, 58.
    if (row % 2 == 1)
        return 2;
    switch (positionOf(row, rowCount)) {
    case Position::Single:
        return 60;
    case Position::Top:
        return 54;
    case Position::Bottom:
        return 58;
    case Position::Middle:
        break;
    }
    return 50;
}

int ContentFromViewController::sourceCount() const
{
    return int(m_themeList.size());
}

int ContentFromViewController::numberOfRowsInSection(TableView&, int)
{
    return rowCountFor(sourceCount());
}

double ContentFromViewController::heightForRowAtIndexPath(TableView&, IndexPath const& indexPath)
{
    return heightOf(indexPath.row, rowCountFor(sourceCount()));
}

std::shared_ptr<TableViewCell> ContentFromViewController::cellForRowAtIndexPath(TableView& table, IndexPath const& indexPath)
{
    if (indexPath.row % 2 == 1)
        return GroupedRowPictures::separatorCell(table);
    return sourceCell(table, indexPath.row);
}

std::shared_ptr<TableViewCell> ContentFromViewController::sourceCell(TableView& table, int row)
{
    auto cell = std::dynamic_pointer_cast<ThemeViewerCell>(table.dequeueReusableCellWithIdentifier(kSourceCell));
    if (!cell) {
        auto self = std::static_pointer_cast<ContentFromViewController>(shared_from_this());
        cell = std::make_shared<ThemeViewerCell>(TableViewCellStyle::Default, kSourceCell, std::weak_ptr<ThemeViewerCellDelegate>(self));
        cell->setClipsToBounds(true);
        // The background holders are sized once, for the row the cell is first built for;
        // showSource passes each row's own frame on every fill.
        GroupedRowPictures::addBackgroundHolders(*cell, { s_screenWidth, std::floor(heightOf(row, rowCountFor(sourceCount()))) });
    }
    showSource(*cell, row);
    return cell;
}

void ContentFromViewController::showSource(ThemeViewerCell& cell, int row)
{
    int const rows = rowCountFor(sourceCount());
    cell.setSelectionStyle(TableViewCellSelectionStyle::Blue);
    GroupedRowPictures::show(cell, groupPosition(positionOf(row, rows)), { 0, 0, s_screenWidth, std::floor(heightOf(row, rows)) }, true);

    // Nothing of the theme page's rows shows here, so the cell never calls
    // back for a like or an install.
    cell.hideAllElements();
    // Row 2k shows source k.
    ContentSource const& source = m_themeList[std::size_t(row / 2)];
    // The first row's labels sit 3 points lower than the other rows' labels.
    cell.titleLabel()->setFrame({ 20, row == 0 ? 8.0 : 5.0, 240, 20 });
    cell.titleLabel()->setHidden(false);
    cell.titleLabel()->setText(source.name);
    cell.subtitleLabel()->setFrame({ 20, row == 0 ? 27.0 : 24.0, 240, 20 });
    cell.subtitleLabel()->setHidden(false);
    cell.subtitleLabel()->setText("by " + source.creator);
    cell.accessory()->setFrame({ 286, 18, 11, 15 });
    cell.accessory()->setHidden(false);
}

void ContentFromViewController::didSelectRowAtIndexPath(TableView&, IndexPath const& indexPath)
{
    // row - row / 2 undoes the 2k layout, e.g. row 4 gives 4 - 2 = 2. Results outside the list are
    // ignored.
    int const source = indexPath.row - indexPath.row / 2;
    if (source < 0 || source >= sourceCount())
        return;
    if (auto navigator = Navigator::current())
        pushPage(navigator->makeWebPage(m_themeList[std::size_t(source)].url));
}

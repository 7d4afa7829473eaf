#include "ContentFromViewController.h"

#include "Classes/shell/lists/GroupedRowPictures.h"
#include "InternetViewController.h"

#include "platform/graphics/ImageRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

#include <cmath>

using namespace platform;

namespace {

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

std::shared_ptr<Label> sourceLabel(int tag, Font const& font, Color const& colour)
{
    auto label = std::make_shared<Label>();
    label->setTag(tag);
    label->setFont(font);
    label->setTextColor(colour);
    label->setBackgroundColor(Color::clear());
    return label;
}

}

ContentFromViewController::ContentFromViewController()
{
    setHideDefaultButtons(true);
}

void ContentFromViewController::viewDidLoad()
{
    QVViewController::viewDidLoad();
    Rect const area = view()->bounds();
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
    if (auto selected = m_infoTableView->indexPathForSelectedRow())
        m_infoTableView->deselectRowAtIndexPath(*selected, true);
}

int ContentFromViewController::rowCountFor(int sources)
{
    return sources > 0 ? 2 * sources - 1 : 0;
}

ContentFromViewController::Position ContentFromViewController::positionOf(int row, int rowCount)
{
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
    double const height = std::floor(heightOf(row, rowCountFor(sourceCount())));
    double const width = Screen::bounds().width();
    auto cell = table.dequeueReusableCellWithIdentifier(kSourceCell);
    if (!cell) {
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, kSourceCell);
        cell->setClipsToBounds(true);
        // The row pictures are rounded and inset; the list shows around them.
        cell->setOpaque(false);
        cell->setBackgroundColor(Color::clear());
        cell->setBackgroundView(GroupedRowPictures::backgroundHolder({ 0, 0, width, height }, kBackgroundImageTag));
        cell->setSelectedBackgroundView(GroupedRowPictures::backgroundHolder({ 0, 0, width, height }, kSelectedBackgroundImageTag));
        cell->contentView()->addSubview(sourceLabel(kTitleLabelTag, Font::boldSystem(15), Color::whiteColor()));
        cell->contentView()->addSubview(sourceLabel(kSubtitleLabelTag, Font::system(13), Color::lightGray()));
        auto chevron = std::make_shared<ImageView>(ImageRegistry::shared().named("chevron.png"));
        chevron->setTag(kAccessoryTag);
        cell->contentView()->addSubview(chevron);
    }
    showSource(*cell, row);
    return cell;
}

void ContentFromViewController::showSource(TableViewCell& cell, int row)
{
    double const height = std::floor(heightOf(row, rowCountFor(sourceCount())));
    Rect const imageFrame { 0, 0, Screen::bounds().width(), height };
    cell.setSelectionStyle(TableViewCellSelectionStyle::Blue);
    GroupedRowPictures::show(cell, groupPosition(positionOf(row, rowCountFor(sourceCount()))), imageFrame, true);

    ContentSource const& source = m_themeList[std::size_t(row / 2)];
    auto title = std::static_pointer_cast<Label>(cell.contentView()->viewWithTag(kTitleLabelTag));
    title->setFrame({ 20, row == 0 ? 8.0 : 5.0, 240, 20 });
    title->setHidden(false);
    title->setText(source.name);
    auto subtitle = std::static_pointer_cast<Label>(cell.contentView()->viewWithTag(kSubtitleLabelTag));
    subtitle->setFrame({ 20, row == 0 ? 27.0 : 24.0, 240, 20 });
    subtitle->setHidden(false);
    subtitle->setText("by " + source.creator);
    auto accessory = cell.contentView()->viewWithTag(kAccessoryTag);
    accessory->setHidden(false);
    accessory->setFrame({ 286, 18, 11, 15 });
}

void ContentFromViewController::didSelectRowAtIndexPath(TableView&, IndexPath const& indexPath)
{
    int const source = indexPath.row - indexPath.row / 2;
    if (source < 0 || source >= sourceCount())
        return;
    auto browser = std::make_shared<InternetViewController>();
    browser->setLoadWithURL(m_themeList[std::size_t(source)].url);
    pushPage(browser);
}

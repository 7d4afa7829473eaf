/*
 * Lays out a category row once in its constructor, with the row background image, the title label
 * and a chevron on the right. It then swaps the background image whenever the cell's selected or
 * highlighted state changes.
 */
#include "BrowseCategoryCell.h"

#include "Classes/shell/QVSwipeableTableViewCell.h"
#include "platform/graphics/ImageRegistry.h"
#include "platform/ui/Screen.h"

using namespace platform;

BrowseCategoryCell::BrowseCategoryCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier))
{
    auto& images = ImageRegistry::shared();
    m_rowBG = std::make_shared<ImageView>(Rect { 0, 0, Screen::bounds().width(), 60 });
    m_rowBG->setImage(images.named("cellBack.png"));
    m_rowBG->setOpaque(false);
    m_rowBG->setBackgroundColor(Color::clear());
    m_rowBG->setUserInteractionEnabled(false);
    contentView()->addSubview(m_rowBG);

    // The label runs to x 320, under the chevron at 285 to 310, which is added after it and so is
    // drawn on top.
    m_categoryLabel = std::make_shared<Label>(Rect { 15, 10, 305, 40 });
    QVSwipeableTableViewCell::giveRowTitleLook(*m_categoryLabel);
    contentView()->addSubview(m_categoryLabel);

    m_chevron = std::make_shared<ImageView>(Rect { 285, 17, 25, 25 });
    m_chevron->setImage(images.named("chevron.png"));
    contentView()->addSubview(m_chevron);
}

void BrowseCategoryCell::setCategoryLabel(std::shared_ptr<Label> label)
{
    m_categoryLabel = std::move(label);
}

void BrowseCategoryCell::setSelected(bool selected, bool animated)
{
    TableViewCell::setSelected(selected, animated);
    // Selection and highlight share the one background image, so whichever of the two was set last
    // decides which image shows.
    showBackground(selected);
}

void BrowseCategoryCell::setHighlighted(bool highlighted, bool animated)
{
    TableViewCell::setHighlighted(highlighted, animated);
    showBackground(highlighted);
}

void BrowseCategoryCell::showBackground(bool lit)
{
    m_rowBG->setImage(ImageRegistry::shared().named(lit ? "cellBackSelected.png" : "cellBack.png"));
}

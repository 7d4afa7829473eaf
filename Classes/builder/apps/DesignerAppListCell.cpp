/*
 * Builds a list row from two subviews: a drawn face spanning the cell's width at kHeight, and a
 * loading icon view above it at iconFrame. Title, subtitle, selection and press changes are passed
 * to the face, which is then marked for redraw.
 */
#include "DesignerAppListCell.h"

using namespace platform;

DesignerAppListCell::DesignerAppListCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier))
{
    setSelectionStyle(TableViewCellSelectionStyle::None);
    // The face takes the cell's width at construction time and a fixed 56 point height.
    m_cellView = std::make_shared<DesignerAppListCellView>(Rect { 0, 0, bounds().width(), kHeight });
    addSubview(m_cellView);
    // The icon view is added after the face, so it draws on top of it.
    m_iconView = std::make_shared<QVNetworkImageView>(iconFrame());
    addSubview(m_iconView);
}

void DesignerAppListCell::setAppIcon(AppIcon const& icon)
{
    showAppIcon(*m_iconView, icon);
}

void DesignerAppListCell::setAppTitle(std::string title)
{
    m_cellView->setAppTitle(std::move(title));
    m_cellView->setNeedsDisplay();
}

void DesignerAppListCell::setAppSubtitle(std::string subtitle)
{
    m_cellView->setAppSubtitle(std::move(subtitle));
    m_cellView->setNeedsDisplay();
}

void DesignerAppListCell::setSelected(bool selected, bool animated)
{
    TableViewCell::setSelected(selected, animated);
    showSelected(selected);
}

void DesignerAppListCell::setHighlighted(bool highlighted, bool animated)
{
    TableViewCell::setHighlighted(highlighted, animated);
    // A press shows the same face as a selection.
    showSelected(highlighted);
}

// The base cell may call these while it is being made.
void DesignerAppListCell::showSelected(bool selected)
{
    // The base constructor runs before m_cellView is made, so a call from it finds the pointer
    // null.
    if (!m_cellView)
        return;
    m_cellView->setSelected(selected);
    m_cellView->setNeedsDisplay();
}

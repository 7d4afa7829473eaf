/*
 * Makes the Backgrounds tab's icon options cell: a drawn card view filling the cell, plus the
 * values the builder stores by tag.
 */
#include "DesignerIconOptionsCardStandIn.h"

using namespace platform;

DesignerIconOptionsCardStandIn::DesignerIconOptionsCardStandIn(Rect const& frame)
    : CollectionViewCell(frame)
    , m_cellView(std::make_shared<DesignerCollectionViewWidgetCellView>(Rect { {}, frame.size }))
{
    m_cellView->setWidgetType(DesignerCollectionViewWidgetCellView::IconOptions);
    contentView()->addSubview(m_cellView);
}

void DesignerIconOptionsCardStandIn::prepareForReuse()
{
    CollectionViewCell::prepareForReuse();
    // A reused cell starts with no stored values.
    m_values.clear();
}

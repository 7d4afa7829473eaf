/*
 * The pager may take over a touch only from a slider and never from other content.
 */
#include "DesignerCollectionViewIconOptionsView.h"

#include "platform/ui/Slider.h"

bool DesignerCollectionViewIconOptionsView::touchesShouldCancelInContentView(platform::View& view)
{
    return dynamic_cast<platform::Slider*>(&view) != nullptr;
}

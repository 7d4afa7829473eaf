#include "DesignerCollectionViewIconOptionsView.h"

#include "platform/ui/Slider.h"

bool DesignerCollectionViewIconOptionsView::touchesShouldCancelInContentView(platform::View& view)
{
    // A drag that took hold of a slider's thumb moves the thumb; anywhere
    // else on a slider, the drag pages the card.
    auto slider = dynamic_cast<platform::Slider*>(&view);
    return slider && !slider->isDraggingThumb();
}

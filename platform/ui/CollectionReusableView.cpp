/*
 * Gives grid views a clear background when they are made, and applies the frame, alpha and hidden
 * state that a layout hands them.
 */
#include "CollectionReusableView.h"

namespace platform {

CollectionReusableView::CollectionReusableView()
    : View()
{
    setBackgroundColor(Color::clear());
}

CollectionReusableView::CollectionReusableView(Rect const& frame)
    : View(frame)
{
    setBackgroundColor(Color::clear());
}

void CollectionReusableView::applyLayoutAttributes(CollectionViewLayoutAttributes const& attributes)
{
    setFrame(attributes.frame);
    setAlpha(attributes.alpha);
    setHidden(attributes.hidden);
}

}

/*
 * Finds the thumb's rectangle from the bounds, the track and the current value.
 */
#include "DesignerCollectionViewIconOptionsSlider.h"

platform::Rect DesignerCollectionViewIconOptionsSlider::thumbRect() const
{
    return thumbRectForBounds(bounds(), trackRectForBounds(bounds()), value());
}

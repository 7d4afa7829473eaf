#pragma once

#include "platform/ui/Slider.h"

// A slider of the icon options card, which can tell where its thumb is.
class DesignerCollectionViewIconOptionsSlider : public platform::Slider {
public:
    using platform::Slider::Slider;

    // In the slider's own coordinates, for its current value.
    platform::Rect thumbRect() const;
};

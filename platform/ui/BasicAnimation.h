#pragma once

#include "PropertyAnimation.h"

namespace platform {

// From one value to another. A missing `from` is filled in when the
// animation is added: the value the property had before its last change.
class BasicAnimation : public PropertyAnimation {
public:
    using PropertyAnimation::PropertyAnimation;

    std::optional<AnimatedValue> from;
    std::optional<AnimatedValue> to;

    void apply(std::string_view property, double localTime, AnimatedValue& value) const override;
};

}

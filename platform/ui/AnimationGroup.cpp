#include "AnimationGroup.h"

#include <cmath>

namespace platform {

// Turns the group's local time into one clock for its children, then hands each child that time
// minus its beginTime. The child's own timing then decides whether and how it applies.
void AnimationGroup::apply(std::string_view property, double localTime, AnimatedValue& value) const
{
    double d = effectiveDuration();
    double groupTime = localTime;
    if (localTime < 0) {
        if (fillMode != FillMode::Backwards && fillMode != FillMode::Both)
            return;
        groupTime = 0;
    } else if (localTime >= activeDuration()) {
        if (fillMode != FillMode::Forwards && fillMode != FillMode::Both)
            return;
        // A held end gives children the group's full duration.
        groupTime = d;
    } else {
        // With duration 2 and localTime 5, children see 1, so they restart each pass.
        groupTime = std::fmod(localTime, d);
    }
    for (auto const& animation : animations)
        animation->apply(property, groupTime - animation->beginTime, value);
}

}

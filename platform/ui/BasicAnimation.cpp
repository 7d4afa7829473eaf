/*
 * Writes the value interpolated between from and to into the animated property, using the current
 * value for either end that is unset. Nothing is written while there is no progress.
 */
#include "BasicAnimation.h"

namespace platform {

void BasicAnimation::apply(std::string_view property, double localTime, AnimatedValue& value) const
{
    if (!concerns(property))
        return;
    auto progress = progressAt(localTime);
    if (!progress)
        return;
    AnimatedValue current = part(value);
    store(property, interpolate(from.value_or(current), to.value_or(current), *progress), value);
}

}

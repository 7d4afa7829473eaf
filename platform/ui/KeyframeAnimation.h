#pragma once

#include "PropertyAnimation.h"

#include "platform/graphics/Path.h"

#include <vector>

namespace platform {

enum class CalculationMode { Linear,
    Discrete,
    Paced };

// Through a list of values (at `keyTimes`, or evenly), or along a path for a
// point property. Paced mode moves at an even speed; along a path the other
// modes follow the curves' own parameter.
class KeyframeAnimation : public PropertyAnimation {
public:
    using PropertyAnimation::PropertyAnimation;

    std::vector<AnimatedValue> values;
    std::vector<double> keyTimes;
    std::optional<Path> path;
    CalculationMode calculationMode { CalculationMode::Linear };

    void apply(std::string_view property, double localTime, AnimatedValue& value) const override;

private:
    AnimatedValue valueAt(double fraction) const;
    Point pointAlongPath(double fraction) const;
};

}

#pragma once

#include "Animation.h"

#include <memory>
#include <vector>

namespace platform {

// Runs its animations together; each child's beginTime counts from the
// group's start, and a child applies only within its own active time. The
// group's clock runs evenly: only the children's timing curves apply.
class AnimationGroup : public Animation {
public:
    std::vector<std::shared_ptr<Animation>> animations;

    void apply(std::string_view property, double localTime, AnimatedValue& value) const override;
};

}

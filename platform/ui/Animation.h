#pragma once

#include "TimingFunction.h"

#include "platform/graphics/Geometry.h"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>

namespace platform {

// A value that an animation moves: a number (opacity, one coordinate), a
// point (position) or a rectangle (bounds).
using AnimatedValue = std::variant<double, Point, Rect>;

AnimatedValue interpolate(AnimatedValue const& from, AnimatedValue const& to, double fraction);

// What an animation does to its property outside its active time.
enum class FillMode { Removed,
    Forwards,
    Backwards,
    Both };

class Animation;

// Told when an animation ends: `finished` is false when it was removed
// before its time was up.
class AnimationDelegate {
public:
    virtual ~AnimationDelegate() = default;
    virtual void animationDidStop(std::shared_ptr<Animation> const&, bool /*finished*/) { }
};

// An animation of layer properties on the main run loop's clock. Added to a
// layer it is frozen: change it before adding.
class Animation {
public:
    virtual ~Animation() = default;

    // Seconds of one pass; 0 means the default of 0.25 s.
    double duration { 0 };
    // Seconds after it is added (or after its group starts) that it begins.
    double beginTime { 0 };
    // Passes to run; 0 runs one.
    double repeatCount { 0 };
    // Each pass runs forwards, then backwards.
    bool autoreverses { false };
    FillMode fillMode { FillMode::Removed };
    bool removedOnCompletion { true };
    TimingFunction timingFunction { TimingFunction::linear() };

    std::weak_ptr<AnimationDelegate> delegate;
    // Called after the delegate, for code that wants a closure instead.
    std::function<void(bool finished)> onStop;

    double effectiveDuration() const { return duration > 0 ? duration : 0.25; }
    // From its begin to its end, all passes.
    double activeDuration() const;

    // Changes `value` (the presented value of the layer property `property`
    // so far) as this animation shows it `localTime` seconds after it began;
    // leaves it alone when the animation does not apply then.
    virtual void apply(std::string_view property, double localTime, AnimatedValue& value) const = 0;

protected:
    // The fraction of change at `localTime`, timing curve applied; absent
    // outside the active time unless the fill mode holds it.
    std::optional<double> progressAt(double localTime) const;
};

}

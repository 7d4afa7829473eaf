#pragma once

#include "Animation.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class Layer;

struct AnimationOptions {
    double duration { 0.2 };
    double delay { 0 };
    TimingFunction curve { TimingFunction::easeInEaseOut() };
    bool autoreverses { false };
    double repeatCount { 0 };
};

// View animations: the changes made to views' frames, bounds, centres and
// alphas inside a block move there over the given time instead of at once.
// The model values change at once; what is on screen follows on the main
// run loop's clock. The completion is told whether every animation ran to
// its end (false when one was replaced or removed early).
class Animator {
public:
    static void animate(AnimationOptions const& options, std::function<void()> const& changes,
        std::function<void(bool finished)> completion = {});
    static void animate(double duration, std::function<void()> const& changes,
        std::function<void(bool finished)> completion = {});

    // The same as a begin ... commit pair, for code that sets the options one
    // by one. Blocks nest; the changes go to the innermost one.
    static void begin(std::string name = {});
    static void setDuration(double seconds);
    static void setDelay(double seconds);
    static void setCurve(TimingFunction curve);
    static void setRepeatCount(double count);
    static void setRepeatAutoreverses(bool autoreverses);
    static void setCompletion(std::function<void(bool finished)> completion);
    static void commit();

    static bool isRecording();
    // Layers report each change of an animatable property with the value
    // shown before it.
    static void record(Layer& layer, std::string_view property, AnimatedValue const& from);
};

}

/*
 * Works out animation timing. interpolate blends two values of the same kind field by field.
 * progressAt turns a time since begin into a curved fraction, folding in repeated passes, reverse
 * halves and fill modes.
 */
#include "Animation.h"

#include <algorithm>
#include <cmath>

namespace platform {

AnimatedValue interpolate(AnimatedValue const& from, AnimatedValue const& to, double fraction)
{
    auto mix = [fraction](double a, double b) { return a + (b - a) * fraction; };
    // Values of different kinds are not blended; the result jumps straight to `to`.
    if (from.index() != to.index())
        return to;
    if (auto const* a = std::get_if<double>(&from))
        return mix(*a, std::get<double>(to));
    if (auto const* a = std::get_if<Point>(&from)) {
        auto const& b = std::get<Point>(to);
        return Point { mix(a->x, b.x), mix(a->y, b.y) };
    }
    // Neither a double nor a Point is left, so both values are rectangles here.
    auto const& a = std::get<Rect>(from);
    auto const& b = std::get<Rect>(to);
    return Rect { mix(a.x(), b.x()), mix(a.y(), b.y()), mix(a.width(), b.width()), mix(a.height(), b.height()) };
}

double Animation::activeDuration() const
{
    double cycle = effectiveDuration() * (autoreverses ? 2 : 1);
    // Duration 0 (so 0.25 s) with autoreverses and repeatCount 3 gives 0.25 × 2 × 3 = 1.5 s.
    return cycle * (repeatCount > 0 ? repeatCount : 1);
}

std::optional<double> Animation::progressAt(double localTime) const
{
    double d = effectiveDuration();
    double cycle = d * (autoreverses ? 2 : 1);
    double active = activeDuration();
    bool holdsBefore = fillMode == FillMode::Backwards || fillMode == FillMode::Both;
    bool holdsAfter = fillMode == FillMode::Forwards || fillMode == FillMode::Both;
    if (localTime < 0) {
        if (!holdsBefore)
            return std::nullopt;
        return timingFunction.apply(0);
    }
    double time = localTime;
    if (time >= active) {
        if (!holdsAfter)
            return std::nullopt;
        time = active;
    }
    double phase = std::fmod(time, cycle);
    // At the exact end of a pass fmod gives 0. Taking the whole cycle instead keeps a held end on
    // the last frame rather than the first.
    if (phase < 1e-9 && time > 0)
        phase = cycle;
    // With d = 1 and autoreverses, phase 1.5 is on the way back, giving raw 1 − 0.5 = 0.5.
    double raw = phase <= d ? phase / d : 1 - (phase - d) / d;
    return timingFunction.apply(raw);
}

}

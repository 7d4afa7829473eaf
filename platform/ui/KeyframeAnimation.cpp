/*
 * Evaluates a keyframe animation at a fraction of its run. apply checks the property and turns
 * local time into progress. It then either places a point along the path or interpolates between
 * keyframe values. valueAt derives key times when keyTimes does not match the values or the mode
 * is Paced. pointAlongPath flattens the path into points and steps across them by index or by arc
 * length.
 */
#include "KeyframeAnimation.h"

#include <algorithm>
#include <cmath>

namespace platform {

Point KeyframeAnimation::pointAlongPath(double fraction) const
{
    auto points = path->flattened();
    if (points.empty())
        return {};
    if (points.size() == 1)
        return points.front();
    if (calculationMode != CalculationMode::Paced) {
        // Points are spaced evenly in fraction: with 5 points, a fraction of 0.6 gives position
        // 2.4, which is 40% of the way from point 2 to point 3. The clamp to size-2 makes a
        // fraction of 1 land at the end of the last segment.
        double position = fraction * double(points.size() - 1);
        std::size_t index = std::min<std::size_t>(std::size_t(position), points.size() - 2);
        double within = position - double(index);
        auto mixed = interpolate(points[index], points[index + 1], within);
        return std::get<Point>(mixed);
    }
    // Paced mode uses cumulative lengths. The first segment whose end reaches the wanted length
    // holds the point, and the last one catches anything beyond; the clamp keeps the point on the
    // path. A zero-length segment gives its start.
    std::vector<double> lengths { 0 };
    for (std::size_t i = 1; i < points.size(); ++i)
        lengths.push_back(lengths.back() + std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y));
    double wanted = fraction * lengths.back();
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (wanted <= lengths[i] || i + 1 == points.size()) {
            double piece = lengths[i] - lengths[i - 1];
            double within = piece > 0 ? (wanted - lengths[i - 1]) / piece : 0;
            return std::get<Point>(interpolate(points[i - 1], points[i], std::clamp(within, 0.0, 1.0)));
        }
    }
    return points.back();
}

namespace {

double distance(AnimatedValue const& a, AnimatedValue const& b)
{
    // Values of different kinds count as no distance. For a rect, the move of its origin is added
    // to the change of its size.
    if (a.index() != b.index())
        return 0;
    if (auto const* x = std::get_if<double>(&a))
        return std::abs(std::get<double>(b) - *x);
    if (auto const* p = std::get_if<Point>(&a)) {
        auto const& q = std::get<Point>(b);
        return std::hypot(q.x - p->x, q.y - p->y);
    }
    auto const& r = std::get<Rect>(a);
    auto const& s = std::get<Rect>(b);
    return std::hypot(s.x() - r.x(), s.y() - r.y()) + std::hypot(s.width() - r.width(), s.height() - r.height());
}

}

AnimatedValue KeyframeAnimation::valueAt(double fraction) const
{
    if (values.size() == 1)
        return values.front();
    std::vector<double> times = keyTimes;
    // keyTimes is used only with one time per value and a mode other than Paced. Otherwise times
    // come from cumulative steps, which are equal for even spacing and distances for Paced. For
    // example, Paced distances of 10 and 30 give times 0, 0.25 and 1. If every distance is zero,
    // the times fall back to even spacing.
    if (calculationMode == CalculationMode::Paced || times.size() != values.size()) {
        times.assign(values.size(), 0);
        double total = 0;
        std::vector<double> steps;
        for (std::size_t i = 1; i < values.size(); ++i) {
            double step = calculationMode == CalculationMode::Paced ? distance(values[i - 1], values[i]) : 1;
            steps.push_back(step);
            total += step;
        }
        double sum = 0;
        for (std::size_t i = 1; i < values.size(); ++i) {
            sum += steps[i - 1];
            times[i] = total > 0 ? sum / total : double(i) / double(values.size() - 1);
        }
    }
    for (std::size_t i = 1; i < values.size(); ++i) {
        // The first key time at or past the fraction picks the segment; the last segment also
        // takes fractions past the end.
        if (fraction <= times[i] || i + 1 == values.size()) {
            if (calculationMode == CalculationMode::Discrete)
                return fraction >= times[i] ? values[i] : values[i - 1];
            double span = times[i] - times[i - 1];
            // A zero-length span jumps to the later value.
            double within = span > 0 ? (fraction - times[i - 1]) / span : 1;
            return interpolate(values[i - 1], values[i], std::clamp(within, 0.0, 1.0));
        }
    }
    return values.back();
}

void KeyframeAnimation::apply(std::string_view property, double localTime, AnimatedValue& value) const
{
    // With neither values nor a path, or with no progress at this time, value is left as it was.
    if (!concerns(property) || (values.empty() && !path))
        return;
    auto progress = progressAt(localTime);
    if (!progress)
        return;
    // The path is used only for the animation's own key path holding a point. Otherwise any values
    // are applied through store.
    if (path && std::holds_alternative<Point>(value) && keyPath() == property) {
        value = pointAlongPath(*progress);
        return;
    }
    if (!values.empty())
        store(property, valueAt(*progress), value);
}

}

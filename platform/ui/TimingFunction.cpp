#include "TimingFunction.h"

#include <algorithm>

namespace platform {

double TimingFunction::apply(double fraction) const
{
    fraction = std::clamp(fraction, 0.0, 1.0);
    auto bezier = [](double t, double p1, double p2) {
        double u = 1 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    // x grows with t for every curve we use, so halving finds it.
    double low = 0, high = 1, t = fraction;
    for (int i = 0; i < 60; ++i) {
        t = (low + high) / 2;
        if (bezier(t, m_x1, m_x2) < fraction)
            low = t;
        else
            high = t;
    }
    return bezier(t, m_y1, m_y2);
}

}

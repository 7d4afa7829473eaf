#pragma once

namespace platform {

// Maps the elapsed fraction of an animation to the fraction of its change,
// as a cubic Bézier curve from (0, 0) to (1, 1).
class TimingFunction {
public:
    static TimingFunction linear() { return { 0, 0, 1, 1 }; }
    static TimingFunction easeIn() { return { 0.42, 0, 1, 1 }; }
    static TimingFunction easeOut() { return { 0, 0, 0.58, 1 }; }
    static TimingFunction easeInEaseOut() { return { 0.42, 0, 0.58, 1 }; }

    TimingFunction(double x1, double y1, double x2, double y2)
        : m_x1(x1)
        , m_y1(y1)
        , m_x2(x2)
        , m_y2(y2)
    {
    }

    double apply(double fraction) const;

private:
    double m_x1, m_y1, m_x2, m_y2;
};

}

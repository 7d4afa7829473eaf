#pragma once

#include "Geometry.h"

#include <vector>

namespace platform {

// An outline made of lines, curves and arcs, for clipping, filling and for
// animations that move along it.
class Path {
public:
    enum class Kind { Move,
        Line,
        Quad,
        Cubic,
        Arc,
        Close };
    struct Element {
        Kind kind;
        Point points[3];
        // Arcs only.
        double radius { 0 };
        double startAngle { 0 };
        double endAngle { 0 };
        bool clockwise { false };
    };

    void moveTo(Point point);
    void lineTo(Point point);
    void quadCurveTo(Point control, Point end);
    void curveTo(Point control1, Point control2, Point end);
    // Angles in radians; `clockwise` false draws with growing angles, as the
    // handset's y-down drawing shows them.
    void arc(Point centre, double radius, double startAngle, double endAngle, bool clockwise = false);
    void close();

    bool isEmpty() const { return m_elements.empty(); }
    std::vector<Element> const& elements() const { return m_elements; }

    // The rectangle with its corners rounded by `radius`, clamped to half the
    // shorter side.
    static Path roundedRect(Rect const& rect, double radius);

    // The path as one run of points, each curve cut into `segments` pieces.
    std::vector<Point> flattened(int segments = 48) const;

private:
    std::vector<Element> m_elements;
};

}

/*
 * Path records outline elements in the order its builder calls append them, with each element
 * keeping only its own points. An arc keeps its radius and angles alongside them. flattened
 * replays the list to turn it into a polyline. It tracks the pen's current point for curves and
 * the start of the latest subpath for close. roundedRect builds a closed outline from these same
 * calls.
 */
#include "Path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

void Path::moveTo(Point point)
{
    m_elements.push_back({ Kind::Move, { point } });
}

void Path::lineTo(Point point)
{
    m_elements.push_back({ Kind::Line, { point } });
}

void Path::quadCurveTo(Point control, Point end)
{
    m_elements.push_back({ Kind::Quad, { control, end } });
}

void Path::curveTo(Point control1, Point control2, Point end)
{
    m_elements.push_back({ Kind::Cubic, { control1, control2, end } });
}

void Path::arc(Point centre, double radius, double startAngle, double endAngle, bool clockwise)
{
    // The arc's centre is its only point. The pen position before the arc is not recorded, so
    // flattened starts the arc's points fresh at startAngle.
    Element element { Kind::Arc, { centre } };
    element.radius = radius;
    element.startAngle = startAngle;
    element.endAngle = endAngle;
    element.clockwise = clockwise;
    m_elements.push_back(element);
}

void Path::close()
{
    m_elements.push_back({ Kind::Close, {} });
}

Path Path::roundedRect(Rect const& rect, double radius)
{
    // The radius is clamped to [0, half the shorter side]. For a 100 x 40 rect, a radius of 30
    // becomes 20, so the two side arcs meet and leave no straight vertical edge.
    double r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    Path path;
    // A zero or negative radius yields a plain four-corner outline instead of degenerate arcs.
    if (r <= 0) {
        path.moveTo({ rect.minX(), rect.minY() });
        path.lineTo({ rect.maxX(), rect.minY() });
        path.lineTo({ rect.maxX(), rect.maxY() });
        path.lineTo({ rect.minX(), rect.maxY() });
        path.close();
        return path;
    }
    constexpr double pi = std::numbers::pi;
    // Each corner arc is centred on a corner of the rect inset by r. The arcs run from the
    // bottom-right corner through bottom-left and top-left to top-right, with y pointing down.
    Rect inner = rect.insetBy(r, r);
    path.arc({ inner.maxX(), inner.maxY() }, r, 0, pi / 2);
    path.arc({ inner.minX(), inner.maxY() }, r, pi / 2, pi);
    path.arc({ inner.minX(), inner.minY() }, r, pi, 3 * pi / 2);
    path.arc({ inner.maxX(), inner.minY() }, r, 3 * pi / 2, 2 * pi);
    path.close();
    return path;
}

std::vector<Point> Path::flattened(int segments) const
{
    std::vector<Point> points;
    Point current;
    Point start;
    // current is where the previous element ended, and each curve starts from it. start is the
    // point of the latest moveTo, for close.
    for (auto const& element : m_elements) {
        switch (element.kind) {
        case Kind::Move:
            current = start = element.points[0];
            points.push_back(current);
            break;
        case Kind::Line:
            current = element.points[0];
            points.push_back(current);
            break;
        case Kind::Quad: {
            Point from = current;
            // Each curve's points start at i = 1, because its t = 0 point is already the last
            // point pushed.
            for (int i = 1; i <= segments; ++i) {
                double t = double(i) / segments;
                double u = 1 - t;
                points.push_back({ u * u * from.x + 2 * u * t * element.points[0].x + t * t * element.points[1].x,
                    u * u * from.y + 2 * u * t * element.points[0].y + t * t * element.points[1].y });
            }
            current = element.points[1];
            break;
        }
        case Kind::Cubic: {
            Point from = current;
            for (int i = 1; i <= segments; ++i) {
                double t = double(i) / segments;
                double u = 1 - t;
                double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
                points.push_back({ a * from.x + b * element.points[0].x + c * element.points[1].x + d * element.points[2].x,
                    a * from.y + b * element.points[0].y + c * element.points[1].y + d * element.points[2].y });
            }
            current = element.points[2];
            break;
        }
        case Kind::Arc: {
            // The sweep's sign is made to match the direction. For start 0 and end π/2 drawn
            // clockwise, the sweep becomes π/2 − 2π = −3π/2.
            double sweep = element.endAngle - element.startAngle;
            if (element.clockwise && sweep > 0)
                sweep -= 2 * std::numbers::pi;
            if (!element.clockwise && sweep < 0)
                sweep += 2 * std::numbers::pi;
            // Both ends of the arc are pushed, which gives segments + 1 points.
            for (int i = 0; i <= segments; ++i) {
                double angle = element.startAngle + sweep * i / segments;
                points.push_back({ element.points[0].x + element.radius * std::cos(angle),
                    element.points[0].y + element.radius * std::sin(angle) });
            }
            current = points.back();
            break;
        }
        case Kind::Close:
            // The subpath's start is appended only if the last point isn't already on it.
            if (!points.empty() && !(points.back() == start))
                points.push_back(start);
            current = start;
            break;
        }
    }
    return points;
}

}

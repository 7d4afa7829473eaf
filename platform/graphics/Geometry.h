/*
 * Defines plain value types for points, sizes, rectangles, insets and pixel rectangles. Rect keeps
 * its origin and size as given, and its edge queries normalise a negative size, so the containment
 * and intersection tests work either way round. PixelRect holds the whole-pixel form that bitmap
 * operations take.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace platform {

// Points are the handset's logical unit; a bitmap has `scale` pixels per point.
struct Point {
    double x { 0 };
    double y { 0 };

    friend bool operator==(Point const&, Point const&) = default;
    Point operator+(Point const& other) const { return { x + other.x, y + other.y }; }
    Point operator-(Point const& other) const { return { x - other.x, y - other.y }; }
};

struct Size {
    double width { 0 };
    double height { 0 };

    friend bool operator==(Size const&, Size const&) = default;
    // A zero or negative side counts as empty.
    bool isEmpty() const { return width <= 0 || height <= 0; }
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(Point origin, Size size)
        : origin(origin)
        , size(size)
    {
    }
    Rect(double x, double y, double width, double height)
        : origin { x, y }
        , size { width, height }
    {
    }

    friend bool operator==(Rect const&, Rect const&) = default;

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    // The min and max handle a negative width or height. Origin x 10 with width −4 gives minX 6
    // and maxX 10.
    double minX() const { return std::min(origin.x, origin.x + size.width); }
    double minY() const { return std::min(origin.y, origin.y + size.height); }
    double maxX() const { return std::max(origin.x, origin.x + size.width); }
    double maxY() const { return std::max(origin.y, origin.y + size.height); }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    bool isEmpty() const { return size.isEmpty(); }

    bool contains(Point point) const
    {
        // The test is half-open: a point on the min edge is inside, and one on the max edge is
        // outside. Adjacent rectangles therefore never both contain a point on their shared edge.
        return point.x >= minX() && point.x < maxX() && point.y >= minY() && point.y < maxY();
    }

    Rect insetBy(double dx, double dy) const
    {
        // A positive inset shrinks every side, and a negative one grows them. Inset (5, 5) of 0,
        // 0, 100, 40 gives 5, 5, 90, 30. Insets larger than half the size leave a negative size.
        return { origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy };
    }

    Rect offsetBy(double dx, double dy) const
    {
        return { origin.x + dx, origin.y + dy, size.width, size.height };
    }

    // The common part, or an empty rectangle at the origin when there is none.
    Rect intersection(Rect const& other) const
    {
        double left = std::max(minX(), other.minX());
        double top = std::max(minY(), other.minY());
        double right = std::min(maxX(), other.maxX());
        double bottom = std::min(maxY(), other.maxY());
        // Rectangles that only touch, with right equal to left, also give the empty result.
        if (right <= left || bottom <= top)
            return {};
        // The result is always normalised, with a non-negative size, even when an input had a
        // negative size.
        return { left, top, right - left, bottom - top };
    }
};

struct EdgeInsets {
    double top { 0 };
    double left { 0 };
    double bottom { 0 };
    double right { 0 };

    friend bool operator==(EdgeInsets const&, EdgeInsets const&) = default;

    Rect apply(Rect const& rect) const
    {
        // Each inset moves its own edge inward. Top 10 and bottom 5 on a height of 100 leave 85,
        // starting 10 lower.
        return { rect.x() + left, rect.y() + top, rect.width() - left - right, rect.height() - top - bottom };
    }
};

// A whole-pixel rectangle of a bitmap.
struct PixelRect {
    int x { 0 };
    int y { 0 };
    int width { 0 };
    int height { 0 };

    friend bool operator==(PixelRect const&, PixelRect const&) = default;
    bool isEmpty() const { return width <= 0 || height <= 0; }
};

}

#pragma once

#include "platform/graphics/Geometry.h"

#include <optional>
#include <string>

// The badge with the number of comments at the right of a comments row, on
// a theme's page and on a profile alike.
class CommentBadge {
public:
    // Its frame for the count `comments` and its title's width, or nothing
    // when there is no comment to count.
    static std::optional<platform::Rect> frameFor(std::string const& comments, double titleWidth);
};

/*
 * Gives the badge's frame, right-aligned at x 280, or nothing when the count is absent or not
 * positive.
 */
#include "CommentBadge.h"

#include "platform/foundation/OutsideNumber.h"

#include <algorithm>

std::optional<platform::Rect> CommentBadge::frameFor(std::string const& comments, double titleWidth)
{
    if (platform::integerFromText<long>(comments).value_or(0) <= 0)
        return std::nullopt;
    // A 40-point title gives a width of 54 and an x of 226; the width is never less than 30.
    double const width = std::max(30.0, titleWidth + 14);
    return platform::Rect { 280 - width, 14, width, 17 };
}

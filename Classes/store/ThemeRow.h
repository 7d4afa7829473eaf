#pragma once

#include "platform/foundation/Json.h"

class SwipableCell;

// How every theme list fills its swipeable rows: a theme's row, and the
// last "Show more..." row while a further page exists.
class ThemeRow {
public:
    static constexpr char const* kShowMore = "Show more...";

    // Before either fill: a reused row forgets the picture it showed.
    static void prepare(SwipableCell& cell);
    static void showTheme(SwipableCell& cell, platform::Json const& record);
    static void showMore(SwipableCell& cell);
    // The name under the thumbnail's row and date line: "MMMM d, y - user".
    static std::string dateLine(platform::Json const& record);
};

/*
 * Parses and prints the hex text form of Color. fromHex reads two hex digits per part into a value
 * from 0 to 1, and hexText rounds each part back to a byte.
 */
#include "Color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The part is clamped before rounding, so 1.2 gives 255 and 0.5 gives lround(127.5), which is 128.
int component(double value)
{
    return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
}

}

std::optional<Color> Color::fromHex(std::string_view text)
{
    if (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8)
        return std::nullopt;
    // Alpha starts at 1, so six digits give an opaque colour and only eight digits set it.
    double parts[4] = { 0, 0, 0, 1 };
    for (std::size_t i = 0; i < text.size() / 2; ++i) {
        int high = hexDigit(text[2 * i]);
        int low = hexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // For example, "80" gives 128 / 255, about 0.502. hexText turns that back into 80.
        parts[i] = (high * 16 + low) / 255.0;
    }
    return Color { parts[0], parts[1], parts[2], parts[3] };
}

std::string Color::hexText() const
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02X%02X%02X", component(red), component(green), component(blue));
    return buffer;
}

}

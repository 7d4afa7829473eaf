#include "Text.h"

#include <algorithm>

namespace platform {

std::string removingEvery(std::string text, std::string_view piece)
{
    if (piece.empty())
        return text;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at))
        text.erase(at, piece.size());
    return text;
}

std::string asciiLowercased(std::string text)
{
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
    return text;
}

std::string joinedPairs(std::span<std::pair<std::string, std::string> const> pairs)
{
    std::string text;
    for (auto const& [name, value] : pairs)
        text += name + "=" + value + "&";
    auto const first = text.find_first_not_of('&');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of('&') - first + 1);
}

}

/*
 * Small text helpers for building requests: removing substrings, ASCII lower-casing, joining
 * name=value pairs, percent-escaping addresses and writing numbers with six fixed decimals. Each
 * takes its input by value or view and returns a new string.
 */
#include "Text.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace platform {

std::string removingEvery(std::string text, std::string_view piece)
{
    if (piece.empty())
        return text;
    // The search resumes at the erase point, so a piece that now begins there also goes: removing
    // "ab" from "abab" leaves "".
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at))
        text.erase(at, piece.size());
    return text;
}

std::string asciiLowercased(std::string text)
{
    // Going through unsigned char leaves every byte above 0x7F as it is.
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
    return text;
}

std::string joinedPairs(std::span<std::pair<std::string, std::string> const> pairs)
{
    std::string text;
    for (auto const& [name, value] : pairs)
        text += name + "=" + value + "&";
    // Trimming the whole text also drops the "&" after the last pair: ("a","1"),("b","2") gives
    // "a=1&b=2&", then "a=1&b=2". No pairs, or only ampersands, give an empty string.
    auto const first = text.find_first_not_of('&');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of('&') - first + 1);
}

namespace {

bool isHexDigit(char character)
{
    return (character >= '0' && character <= '9') || (character >= 'a' && character <= 'f') || (character >= 'A' && character <= 'F');
}

bool standsInAddress(char character)
{
    if ((character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') || (character >= '0' && character <= '9'))
        return true;
    return std::string_view("-._~:/?#[]@!$&'()*+,;=").find(character) != std::string_view::npos;
}

}

std::string percentEscapedAddress(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size());
    for (std::size_t index = 0; index < text.size(); ++index) {
        char const character = text[index];
        // A "%" is kept only when two hex digits follow, and both must exist: "a%2" becomes
        // "a%252", while "a%20" stays as it is.
        bool const validEscape = character == '%' && index + 2 < text.size() && isHexDigit(text[index + 1]) && isHexDigit(text[index + 2]);
        if (standsInAddress(character) || validEscape) {
            escaped += character;
            continue;
        }
        auto const byte = static_cast<unsigned char>(character);
        escaped += '%';
        // High nibble, then low: a space (0x20) becomes "%20".
        escaped += kHex[byte >> 4];
        escaped += kHex[byte & 0xF];
    }
    return escaped;
}

std::string sixDecimalText(double value)
{
    char text[400];
    // to_chars ignores the locale. 400 bytes holds any double in fixed form with six decimals,
    // since the largest has 309 integer digits.
    auto const result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    // Any failure falls back to the text of zero.
    if (result.ec != std::errc())
        return "0.000000";
    return std::string(text, result.ptr);
}

}

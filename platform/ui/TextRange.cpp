/*
 * Converts between counts of UTF-16 units, in which ranges are given, and byte offsets into UTF-8
 * text. Each helper walks from the start one character at a time through characterAt, so cost
 * grows with the text's length. A four-byte sequence counts as two units and any other sequence as
 * one.
 */
#include "TextRange.h"

#include "platform/foundation/UTF8.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace {

// The bytes of the character at `offset` (cut at the end of the text) and
// its UTF-16 units.
std::pair<std::size_t, std::size_t> characterAt(std::string_view text, std::size_t offset)
{
    // Cut at the end of the text, so a truncated sequence never reads past it: a four-byte lead
    // byte with two bytes left gives 2 bytes and 1 unit.
    std::size_t bytes = std::min(utf8SequenceLength(static_cast<unsigned char>(text[offset])), text.size() - offset);
    // Only four-byte sequences lie outside the basic plane and need a surrogate pair.
    std::size_t units = bytes == 4 ? 2 : 1;
    return { bytes, units };
}

}

std::size_t TextRange::utf16Length(std::string_view text)
{
    return platform::utf16Length(text);
}

std::size_t TextRange::byteOffset(std::string_view text, std::size_t units)
{
    std::size_t counted = 0;
    std::size_t offset = 0;
    // For "a😀" and units 2, counted goes 1 then 3, so the offset is 5, past the emoji.
    while (offset < text.size() && counted < units) {
        auto [bytes, width] = characterAt(text, offset);
        offset += bytes;
        counted += width;
    }
    return offset;
}

std::size_t TextRange::fittingByteOffset(std::string_view text, std::size_t units)
{
    std::size_t counted = 0;
    std::size_t offset = 0;
    while (offset < text.size()) {
        auto [bytes, width] = characterAt(text, offset);
        // The same text with units 2 stops before the emoji and gives offset 1.
        if (counted + width > units)
            break;
        offset += bytes;
        counted += width;
    }
    return offset;
}

TextRange TextRange::lastCharacter(std::string_view text)
{
    if (text.empty())
        return {};
    std::size_t offset = 0;
    std::size_t units = 0;
    std::size_t lastUnits = 0;
    while (offset < text.size()) {
        auto [bytes, width] = characterAt(text, offset);
        offset += bytes;
        units += width;
        lastUnits = width;
    }
    // "a😀" gives units 3 and lastUnits 2, so {1, 2}.
    return { units - lastUnits, lastUnits };
}

std::string TextRange::replacing(std::string_view text, TextRange range, std::string_view replacement)
{
    std::size_t start = byteOffset(text, range.location);
    // Both ends go through byteOffset, so a range ending inside a surrogate pair takes the whole
    // character.
    std::size_t end = byteOffset(text, range.end());
    std::string result(text.substr(0, start));
    result += replacement;
    result += text.substr(end);
    return result;
}

}

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// A stretch of text counted in UTF-16 units, as the handset counts it (an
// emoji outside the basic plane is two units).
struct TextRange {
    std::size_t location { 0 };
    std::size_t length { 0 };

    friend bool operator==(TextRange const&, TextRange const&) = default;
    std::size_t end() const { return location + length; }

    // UTF-16 units in UTF-8 text; a broken byte counts as one unit.
    static std::size_t utf16Length(std::string_view text);
    // The byte offset where UTF-16 unit `units` starts, never inside a
    // character (a count that falls inside one moves past it); the text's
    // size when it is shorter.
    static std::size_t byteOffset(std::string_view text, std::size_t units);
    // The byte length of the longest start of `text` that holds at most
    // `units` UTF-16 units: a character that would go past is left out whole.
    static std::size_t fittingByteOffset(std::string_view text, std::size_t units);
    // The last character's range, or an empty range at 0.
    static TextRange lastCharacter(std::string_view text);
    // `text` with `range` replaced by `replacement`; a range past the end is
    // cut to the end.
    static std::string replacing(std::string_view text, TextRange range, std::string_view replacement);
};

}

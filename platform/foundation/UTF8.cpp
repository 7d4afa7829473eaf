/*
 * Checks UTF-8 text for well-formedness and measures it in UTF-16 units. The validator holds to
 * strict lead-byte and second-byte ranges, while the length functions look only at a lead byte's
 * bits and go on through broken input.
 */
#include "UTF8.h"

#include <algorithm>

namespace platform {

bool isValidUTF8(std::string_view text)
{
    std::size_t index = 0;
    while (index < text.size()) {
        auto const lead = static_cast<unsigned char>(text[index]);
        if (lead < 0x80) {
            ++index;
            continue;
        }
        // The range the second byte may take narrows after E0, ED, F0 and F4;
        // that is what rules out overlong forms, surrogates and values past
        // U+10FFFF.
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        // C0 and C1 fall to the final else, since they could only start overlong two-byte forms;
        // so do F5 and above, which would pass U+10FFFF.
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text fails here, before its second byte is read.
        if (text.size() - index < length)
            return false;
        auto const second = static_cast<unsigned char>(text[index + 1]);
        if (second < low || second > high)
            return false;
        for (std::size_t offset = 2; offset < length; ++offset) {
            auto const continuation = static_cast<unsigned char>(text[index + offset]);
            if (continuation < 0x80 || continuation > 0xBF)
                return false;
        }
        index += length;
    }
    return true;
}

std::size_t utf8SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

std::size_t utf16Length(std::string_view text)
{
    std::size_t units = 0;
    for (std::size_t offset = 0; offset < text.size();) {
        // The min keeps a truncated last sequence within the text: a lone F0 at the end counts as
        // one byte and one unit.
        std::size_t const bytes = std::min(utf8SequenceLength(static_cast<unsigned char>(text[offset])), text.size() - offset);
        offset += bytes;
        // Only a four-byte sequence needs a surrogate pair: one sequence each of 1, 2, 3 and 4
        // bytes gives 1+1+1+2 = 5 units.
        units += bytes == 4 ? 2 : 1;
    }
    return units;
}

}

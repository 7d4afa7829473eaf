#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// Whether `text` is well-formed UTF-8: no stray continuation bytes, no
// overlong forms, no UTF-16 surrogates, nothing past U+10FFFF.
bool isValidUTF8(std::string_view text);

// The bytes of the UTF-8 sequence that `lead` starts; 1 for a stray byte.
std::size_t utf8SequenceLength(unsigned char lead);
// UTF-16 units in UTF-8 text, as the handset counts its limits (a character
// outside the basic plane is two); a broken byte counts as one unit.
std::size_t utf16Length(std::string_view text);

}

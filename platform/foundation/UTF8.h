#pragma once

#include <string_view>

namespace platform {

// Whether `text` is well-formed UTF-8: no stray continuation bytes, no
// overlong forms, no UTF-16 surrogates, nothing past U+10FFFF.
bool isValidUTF8(std::string_view text);

}

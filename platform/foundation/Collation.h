#pragma once

#include <string_view>

namespace platform {

// The order of two UTF-8 texts with case and accents set aside and the same
// rules for every handset language, so "éclair", "Eclair" and "eclair" stand
// together wherever a list is shown: below zero when `a` comes first, zero
// when the two count as the same, above zero when `b` does. Ill-formed bytes
// compare as replacement characters.
int compareFolded(std::string_view a, std::string_view b);

// Whether `text` holds `piece` with case set aside in every script ("É" in
// "éclair", "SS" in "straße"); accents still count. An empty piece is held
// by any text. Ill-formed bytes match only themselves as replacement
// characters.
bool containsIgnoringCase(std::string_view text, std::string_view piece);

}

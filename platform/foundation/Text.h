#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// `text` with every `piece` taken out, from the left; an empty piece takes
// nothing.
std::string removingEvery(std::string text, std::string_view piece);

// ASCII letters lower-cased; every other byte, UTF-8 included, kept as it is.
std::string asciiLowercased(std::string text);

// "name=value" for each pair in order, joined by "&", with every "&" at the
// start and end of the whole taken off (a value may bring its own): the text
// that request signatures are computed over. Names and values go in as they
// are, unescaped.
std::string joinedPairs(std::span<std::pair<std::string, std::string> const> pairs);

// An address typed or received as text made fit for a request: every byte
// that may not stand in an address is percent-escaped (UTF-8 included),
// while "%XX" escapes already there are kept, so nothing is escaped twice.
std::string percentEscapedAddress(std::string_view text);

// A number as printf's "%f" writes it in the C locale ("0.500000"): six
// decimals and a full stop whatever locale the program runs under, since
// the texts go to the service and the push host, which read only that form.
std::string sixDecimalText(double value);

}

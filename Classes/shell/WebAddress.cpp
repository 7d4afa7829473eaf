#include "WebAddress.h"

#include "platform/foundation/Text.h"

#include <algorithm>
#include <cctype>

namespace {

// "mailto:", "javascript:" and the like; "localhost:8080/" is a host and
// port, not a scheme.
bool namesScheme(std::string const& address)
{
    auto colon = address.find(':');
    // A colon first, or a first character that is not a letter, such as in "1a:b", means there is
    // no scheme.
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(address[0])))
        return false;
    bool const schemeLetters = std::all_of(address.begin(), address.begin() + colon,
        [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; });
    bool const portFollows = colon + 1 < address.size() && std::isdigit(static_cast<unsigned char>(address[colon + 1]));
    return schemeLetters && !portFollows;
}

}

std::string WebAddress::addressFor(std::string const& given)
{
    if (given.empty() || namesScheme(given))
        return given;
    return "http://" + given;
}

bool WebAddress::opensAddress(std::string const& address)
{
    std::string const start = platform::asciiLowercased(address.substr(0, 8));
    return start.starts_with("http://") || start.starts_with("https://");
}

/*
 * Returns the first header whose name matches ignoring case; lengths are compared first, so a
 * prefix never matches.
 */
#include "HttpResponse.h"

#include <strings.h>

namespace platform {

std::optional<std::string> HttpResponse::header(std::string_view name) const
{
    for (auto const& [key, value] : headers) {
        if (key.size() == name.size() && ::strncasecmp(key.data(), name.data(), name.size()) == 0)
            return value;
    }
    return std::nullopt;
}

}

#pragma once

#include "platform/foundation/Json.h"

#include <optional>
#include <string_view>

namespace platform {
struct HttpResponse;
}

// A service's answer as the model reads it: the JSON the service sent. Only
// the model's own files include this header; the headers a screen includes
// name the type without it, so what a screen is handed is records, never the
// answer.
struct ServiceAnswer {
    platform::Json const& json;

    // The answer the service meant, or nothing: an HTTP error page, a body
    // cut short or text that is no JSON object is no answer of the service's.
    static std::optional<platform::Json> read(platform::HttpResponse const& response);
    static bool hasMember(platform::Json const& answer, std::string_view member);
    // The list a paged answer holds at `outer`.`inner` ("result"."list");
    // null when there is none.
    static platform::Json const* listAt(platform::Json const& answer, std::string_view outer, std::string_view inner);
};

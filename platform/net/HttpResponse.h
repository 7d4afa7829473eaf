#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// What came back for a request: the status, the address after any
// redirects, the headers of the final answer in arrival order and the body
// (empty when the body went into a file).
struct HttpResponse {
    int statusCode { 0 };
    std::string finalUrl;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The first header of that name, compared without regard to case.
    std::optional<std::string> header(std::string_view name) const;
    bool isSuccessStatus() const { return statusCode >= 200 && statusCode < 300; }
};

}

#pragma once

#include "HttpError.h"

#include "platform/foundation/Json.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class HttpClient;
class HttpRequest;

// A client bound to one base address whose answers are JSON: each post takes
// a success and a failure callback instead of a delegate. An answer outside
// 200-299 or one that is no JSON object is a failure. Callbacks run on the
// main loop.
class JsonClient {
public:
    using Parameters = std::vector<std::pair<std::string, std::string>>;
    using Success = std::function<void(std::shared_ptr<HttpRequest> const&, Json const&)>;
    using Failure = std::function<void(std::shared_ptr<HttpRequest> const&, HttpError const&)>;

    explicit JsonClient(std::string baseUrl);
    JsonClient(std::string baseUrl, HttpClient& client);
    virtual ~JsonClient() = default;

    std::string const& baseUrl() const { return m_baseUrl; }
    // The base address with `path` resolved against it as a relative
    // reference: empty is the base itself, "a/b" replaces the base's last
    // segment, "/a" replaces its whole path, and a full address stands alone.
    std::string addressFor(std::string_view path) const;

    void setTimeout(double seconds) { m_timeout = seconds; }
    double timeout() const { return m_timeout; }

    // Posts the parameters, in their order, as a form to the path. The
    // callbacks run only while `receiver` lives, so an answer that arrives
    // after it has gone reaches nobody.
    std::shared_ptr<HttpRequest> post(std::string_view path, Parameters const& parameters, std::weak_ptr<void> receiver, Success success, Failure failure);

private:
    std::string m_baseUrl;
    HttpClient* m_client;
    double m_timeout;
};

}

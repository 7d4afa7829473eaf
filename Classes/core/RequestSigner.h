#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {
class HttpRequest;
}
class AccountSession;

// Turns an action's fields into the form the service accepts: the client's
// key and version, a fresh nonce, the session's token, and the signature
// over all of them in the order they are posted.
class RequestSigner {
public:
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    static constexpr char const* kClientVersion = "2.1.1";

    explicit RequestSigner(AccountSession const& session)
        : m_session(session)
    {
    }

    std::string generateNonce() const;
    // A signed form request to the service, not started.
    std::shared_ptr<platform::HttpRequest> createRequest(Pairs const& pairs) const;

private:
    AccountSession const& m_session;
};

#pragma once

#include "RequestSigner.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class HttpRequest;
struct HttpResponse;
}
class UploadPicture;
// A service's answer as the reply router reads it (ServiceAnswer.h).
struct ServiceAnswer;

// Sends the signed requests and decides what became of them: an answer of
// the service's, or a failure, either because the service was out of reach
// or because what came back was no answer of the service's. The failure's
// texts and the alerts that show them are the same for every request.

class ServiceClient {
public:
    using Pairs = RequestSigner::Pairs;
    using Handler = std::function<void(std::shared_ptr<platform::HttpRequest> const&)>;
    // Starts a built request; the HTTP client by default, a recorder in tests.
    using Transport = std::function<void(std::shared_ptr<platform::HttpRequest> const&)>;

    static constexpr char const* kConnectionFailedMessage = "Could not connect to the server. Please be sure you're connected to the Internet or try again later.";
    static constexpr char const* kUnreadableAnswerMessage = "The server's answer could not be read. Please try again later.";
    static constexpr double kRequestTimeout = 10;
    static constexpr double kImageUploadTimeout = 30;
    // A test whose service makes a huge answer on purpose lengthens the
    // request time-out while it runs, so that a machine busy several times
    // over does not turn the answer under test into a lost connection.
    static void setRequestTimeoutForTesting(double seconds);

    enum class FailureCause { NoConnection,
        UnreadableAnswer };

    explicit ServiceClient(RequestSigner const& signer)
        : m_signer(signer)
    {
    }

    void setTransport(Transport transport) { m_transport = std::move(transport); }

    // A signed request that gives up after the usual quiet time, not started.
    std::shared_ptr<platform::HttpRequest> request(Pairs const& pairs) const;
    // A signed request with a picture part, which the service may take long
    // to receive.
    std::shared_ptr<platform::HttpRequest> upload(Pairs const& pairs, UploadPicture const& picture) const;
    void start(std::shared_ptr<platform::HttpRequest> const& request) const;
    // Starts, handing a finished request to `finished` and one that never
    // reached the service to `failed`.
    void start(std::shared_ptr<platform::HttpRequest> const& request, Handler finished, Handler failed) const;

    // What a failure says; `offlineMessage` replaces the usual text for a
    // service out of reach when it is not empty.
    static std::string failureMessage(FailureCause cause, std::string_view offlineMessage = {});

    static void showAlert(std::string const& title, std::string const& message);
    static void showErrorAlert(std::string const& message) { showAlert("Error", message); }

private:
    RequestSigner const& m_signer;
    Transport m_transport;
};

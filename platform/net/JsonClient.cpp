/*
 * Builds form-encoded POST requests against a base address and turns their answers into callbacks.
 * `addressFor` resolves the path against the base. `post` fills in the request and sets
 * `onFinished`/`onFailed` closures that first check that the receiver still lives. It then hands
 * the request to the client and returns it to the caller. Both constructors keep the client by
 * pointer, so the client has to outlive this object.
 */
#include "JsonClient.h"

#include "HttpClient.h"
#include "HttpRequest.h"

namespace platform {

// Uses the process-wide shared client.
JsonClient::JsonClient(std::string baseUrl)
    : JsonClient(std::move(baseUrl), HttpClient::shared())
{
}

JsonClient::JsonClient(std::string baseUrl, HttpClient& client)
    : m_baseUrl(std::move(baseUrl))
    , m_client(&client)
    , m_timeout(HttpRequest::kDefaultTimeout)
{
}

std::string JsonClient::addressFor(std::string_view path) const
{
    if (path.empty())
        return m_baseUrl;
    if (path.starts_with("http://") || path.starts_with("https://"))
        return std::string(path);

    auto const schemeEnd = m_baseUrl.find("://");
    std::size_t const authorityStart = schemeEnd == std::string::npos ? 0 : schemeEnd + 3;
    std::size_t pathStart = m_baseUrl.find('/', authorityStart);
    if (pathStart == std::string::npos)
        pathStart = m_baseUrl.size();
    // The base's query and fragment never carry over to a relative path.
    std::string base = m_baseUrl.substr(0, std::min(m_baseUrl.find_first_of("?#", pathStart), m_baseUrl.size()));

    if (path.starts_with('/'))
        return base.substr(0, pathStart) + std::string(path);
    auto const lastSlash = base.rfind('/');
    if (lastSlash == std::string::npos || lastSlash < pathStart)
        return base + "/" + std::string(path);
    return base.substr(0, lastSlash + 1) + std::string(path);
}

std::shared_ptr<HttpRequest> JsonClient::post(std::string_view path, Parameters const& parameters, std::weak_ptr<void> receiver, Success success, Failure failure)
{
    auto request = HttpRequest::create(addressFor(path));
    FormBody body;
    for (auto const& [name, value] : parameters)
        body.addField(name, value);
    request->setFormBody(std::move(body));
    request->setTimeout(m_timeout);
    request->setHeader("Accept", "application/json");

    // The request arrives as an argument rather than a capture, so the closure stored on the
    // request holds no shared_ptr to it.
    request->onFinished = [receiver, success, failure](std::shared_ptr<HttpRequest> const& request) {
        auto const alive = receiver.lock();
        // Once the receiver has gone, neither callback runs, whatever the answer.
        if (!alive)
            return;
        auto const& response = request->response();
        // A status outside 200-299 never reaches the body parser; for 404 the message reads "The
        // server answered with status 404."
        if (!response.isSuccessStatus()) {
            if (failure)
                failure(request, { HttpError::Kind::BadStatus, "The server answered with status " + std::to_string(response.statusCode) + "." });
            return;
        }
        // The service answers with an object; anything else, a cut body
        // included, is not its answer.
        auto answer = parseJsonObject(response.body);
        if (!answer) {
            if (failure)
                failure(request, { HttpError::Kind::BadAnswer, "The server's answer could not be read." });
            return;
        }
        if (success)
            success(request, *answer);
    };
    // Transport failures pass the request's own error through unchanged.
    request->onFailed = [receiver, failure](std::shared_ptr<HttpRequest> const& request) {
        auto const alive = receiver.lock();
        if (alive && failure)
            failure(request, request->error());
    };
    // Both callbacks are set before the request starts, so any answer finds them in place.
    m_client->start(request);
    return request;
}

}

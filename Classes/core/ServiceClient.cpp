/*
 * Builds the service's signed requests on RequestSigner, gives each a time-out, and starts them
 * through a transport set on the client or through the request itself. It also reads a finished
 * response as the service's answer and picks the failure text and alert a screen shows. A
 * request's handlers are attached just before it starts.
 */
#include "ServiceClient.h"

#include "Prompts.h"
#include "ServiceAnswer.h"
#include "UploadPicture.h"

#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

using platform::HttpRequest;

namespace {

// Shared by every client. Only request() uses it; an upload always takes kImageUploadTimeout.
double g_requestTimeout = ServiceClient::kRequestTimeout;

}

void ServiceClient::setRequestTimeoutForTesting(double seconds)
{
    g_requestTimeout = seconds;
}

std::shared_ptr<HttpRequest> ServiceClient::request(Pairs const& pairs) const
{
    auto request = m_signer.createRequest(pairs);
    // Read when the request is built, so a change made later reaches only requests built after it.
    request->setTimeout(g_requestTimeout);
    return request;
}

std::shared_ptr<HttpRequest> ServiceClient::upload(Pairs const& pairs, UploadPicture const& picture) const
{
    auto request = m_signer.createRequest(pairs);
    // The file part comes after the signature and is not signed.
    request->formBody().addFile("icon", picture.fileName, picture.contentType, picture.bytes);
    request->setTimeout(kImageUploadTimeout);
    request->allowLongTransfer();
    return request;
}

void ServiceClient::start(std::shared_ptr<HttpRequest> const& request) const
{
    // When a transport is set, it alone starts the request; the request's own start() is not
    // called.
    if (m_transport)
        m_transport(request);
    else
        request->start();
}

void ServiceClient::start(std::shared_ptr<HttpRequest> const& request, Handler finished, Handler failed) const
{
    // Attached before starting, so the handlers are in place whatever the transport does with the
    // request.
    request->onFinished = std::move(finished);
    request->onFailed = std::move(failed);
    start(request);
}

std::optional<platform::Json> ServiceAnswer::read(platform::HttpResponse const& response)
{
    // A status of 400 or more is no answer even when its body is a JSON object.
    if (response.statusCode >= 400)
        return std::nullopt;
    return platform::parseJsonObject(response.body);
}

bool ServiceAnswer::hasMember(platform::Json const& answer, std::string_view member)
{
    return platform::jsonMember(answer, member) != nullptr;
}

platform::Json const* ServiceAnswer::listAt(platform::Json const& answer, std::string_view outer, std::string_view inner)
{
    auto const* page = platform::jsonMember(answer, outer);
    // {"result":{"list":[…]}} gives the array; a "result" that is no object, or a "list" that is
    // no array, gives null.
    auto const* list = page && page->is_object() ? platform::jsonMember(*page, inner) : nullptr;
    return list && list->is_array() ? list : nullptr;
}

std::string ServiceClient::failureMessage(FailureCause cause, std::string_view offlineMessage)
{
    // An unreadable answer ignores `offlineMessage`; failureMessage(NoConnection) with no text
    // gives kConnectionFailedMessage.
    if (cause == FailureCause::UnreadableAnswer)
        return kUnreadableAnswerMessage;
    return offlineMessage.empty() ? std::string(kConnectionFailedMessage) : std::string(offlineMessage);
}

void ServiceClient::showAlert(std::string const& title, std::string const& message)
{
    // With no current Prompts, the alert is dropped.
    if (auto prompts = Prompts::current())
        prompts->showMessage(title, message);
}

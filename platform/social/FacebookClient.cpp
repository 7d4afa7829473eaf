#include "FacebookClient.h"

#include "platform/foundation/SharedResets.h"

namespace platform {

namespace {

FacebookClient& instance()
{
    static FacebookClient client;
    return client;
}

}

FacebookClient& FacebookClient::shared()
{
    static bool const entered = (registerReset(ResetStage::State, "FacebookClient", &FacebookClient::resetForTesting), true);
    (void)entered;
    return instance();
}

void FacebookClient::resetForTesting()
{
    instance() = FacebookClient();
}

bool FacebookClient::handleOpenURL(std::string const& url)
{
    m_handedURLs.push_back(url);
    // Facebook answers a sign-in at "fb<app id>://"; there is no app id here,
    // so no address is ever one of its answers.
    return false;
}

void FacebookClient::handleDidBecomeActive()
{
    ++m_activations;
}

void FacebookClient::closeAndClearTokenInformation()
{
    ++m_closings;
}

}

#pragma once

#include <string>
#include <vector>

namespace platform {

// Stands in for the Facebook session: nothing here reaches Facebook. It keeps
// what it was asked, so the app's hand-offs can be seen and tested.
class FacebookClient {
public:
    static FacebookClient& shared();
    static void resetForTesting();

    // Answers whether the address was one of Facebook's own sign-in answers.
    bool handleOpenURL(std::string const& url);
    void handleDidBecomeActive();
    void closeAndClearTokenInformation();

    std::vector<std::string> const& handedURLs() const { return m_handedURLs; }
    int activations() const { return m_activations; }
    int closings() const { return m_closings; }

private:
    std::vector<std::string> m_handedURLs;
    int m_activations { 0 };
    int m_closings { 0 };
};

}

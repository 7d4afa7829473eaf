#pragma once

#include "fuzz/FuzzHandset.h"

#include "Classes/core/DataSource.h"
#include "Classes/shell/AlertPrompts.h"
#include "platform/net/HttpRequest.h"

#include <memory>
#include <vector>

namespace fuzzing {

// The service client on the fuzzing handset: requests are kept instead of
// sent.
class FuzzSession {
public:
    static FuzzSession& shared()
    {
        static FuzzSession session;
        return session;
    }

    static DataSource& source() { return DataSource::sharedDataSource(); }
    std::vector<std::shared_ptr<platform::HttpRequest>>& sent() { return m_sent; }

    // Signed in as the service would answer a password sign-in.
    void signIn()
    {
        if (source().isLoggedIn())
            return;
        source().loginWithUsername("kim", "hunter2");
        require(!m_sent.empty(), "no sign-in request");
        auto request = m_sent.back();
        request->response().statusCode = 200;
        request->response().body = R"({"success":"TOKEN-1","userID":"42","username":"kim","usericon":"http://i/kim.png","syncapps":"1","syncapps_asked":"1"})";
        source().requestFinished(request);
        m_sent.clear();
    }

private:
    FuzzSession()
    {
        FuzzHandset::shared();
        source().setTransportForTesting([this](std::shared_ptr<platform::HttpRequest> const& request) { m_sent.push_back(request); });
        // The model's prompts open as alerts, as in the app, so that the
        // paths that show them are fed too.
        Prompts::setCurrent(std::make_shared<AlertPrompts>());
    }

    std::vector<std::shared_ptr<platform::HttpRequest>> m_sent;
};

}

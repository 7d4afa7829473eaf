#pragma once

#include "APIClient.h"

#include <memory>
#include <optional>
#include <string>

// The block-based counterpart of DataSource, with a session of its own: each
// call takes a success and a failure callback instead of answering through
// DataSourceDelegate. It is the service's newer client (signed with the 2.1
// scheme against the `api2_base_url` setting), kept ready for screens that
// would rather take callbacks; today no screen calls it and only its tests
// reach it. It shares nothing with DataSource at run time: signing in here
// does not sign in there. Call it from the main loop, as the screens would.
class DataSourceNew : public std::enable_shared_from_this<DataSourceNew> {
public:
    using Success = platform::JsonClient::Success;
    using Failure = platform::JsonClient::Failure;

    static DataSourceNew& sharedDataSource();
    static void resetForTesting();

    DataSourceNew();

    APIClient& httpClient() { return *m_httpClient; }
    std::optional<std::string> const& authToken() const { return m_authToken; }
    bool isLoggedIn() const { return m_authToken.has_value(); }
    bool isJailbroken() const { return false; }

    static std::string deviceModel();
    static std::string deviceUniqueIdentifier();

    void loginWithUsername(std::string const& name, std::string const& password, Success success, Failure failure);
    void loginWithUserID(std::string const& userID, std::string const& token, Success success, Failure failure);
    void getFeaturedThemesOnPage(std::string const& page, std::string const& max, Success success, Failure failure);

private:
    platform::JsonClient::Parameters devicePairs() const;

    std::unique_ptr<APIClient> m_httpClient;
    std::optional<std::string> m_authToken;
};

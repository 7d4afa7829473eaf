/*
 * Sets up the shared DataSourceNew and its calls to the service. Each call builds text pairs and
 * posts them through `m_httpClient`, passing a weak handle to this object along with the caller's
 * success and failure callbacks. The client gets the session token by calling back into
 * `m_authToken`, and only `loginWithUserID` fills that token in. Passwords, tokens and the two
 * settings keys are registered with the device log as the data source receives them.
 */
#include "DataSourceNew.h"

#include "AccountSession.h"

#include "platform/foundation/DeviceFacts.h"
#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/SharedSlot.h"

DataSourceNew& DataSourceNew::sharedDataSource()
{
    return *platform::SharedSlot<DataSourceNew>::instance();
}

void DataSourceNew::resetForTesting()
{
    platform::SharedSlot<DataSourceNew>::reset();
}

DataSourceNew::DataSourceNew()
    // The client lives no longer than this data source, whose token it reads.
    : m_httpClient(std::make_unique<APIClient>(platform::Settings::shared().text("api2_base_url"), [this] { return m_authToken; }))
{
    auto& log = platform::DeviceLog::shared();
    log.registerSecret(platform::Settings::shared().text("api2_client_key"));
    log.registerSecret(platform::Settings::shared().text("api2_signing_secret"));
}

std::string DataSourceNew::deviceModel()
{
    return AccountSession::deviceModel();
}

std::string DataSourceNew::deviceUniqueIdentifier()
{
    return AccountSession::deviceUniqueIdentifier();
}

platform::JsonClient::Parameters DataSourceNew::devicePairs() const
{
    auto const& facts = platform::DeviceFacts::current();
    // `dev_modified` is "1" when `isJailbroken` holds and "2" otherwise; since `isJailbroken`
    // always returns false, it is always "2".
    return {
        { "dev_identifier", deviceUniqueIdentifier() },
        { "dev_model", deviceModel() },
        { "dev_name", facts.name },
        { "dev_version", facts.osVersion },
        { "dev_modified", isJailbroken() ? "1" : "2" },
    };
}

void DataSourceNew::loginWithUsername(std::string const& name, std::string const& password, Success success, Failure failure)
{
    platform::DeviceLog::shared().registerPassword(password);
    auto parameters = devicePairs();
    // The action and credential pairs go before the device pairs, so they lead the parameter list.
    parameters.insert(parameters.begin(), { { "action", "login" }, { "u", name }, { "p", password } });
    m_httpClient->post("", parameters, weak_from_this(), std::move(success), std::move(failure));
}

void DataSourceNew::loginWithUserID(std::string const& userID, std::string const& token, Success success, Failure failure)
{
    platform::DeviceLog::shared().registerSecret(token);
    auto parameters = devicePairs();
    // Signing in again by token sends it as "t" where a password login sends "p".
    parameters.insert(parameters.begin(), { { "action", "login" }, { "u", userID }, { "t", token } });
    m_httpClient->post(
        "", parameters, weak_from_this(),
        [this, success = std::move(success)](std::shared_ptr<platform::HttpRequest> const& request, platform::Json const& answer) {
            // A token is kept only when the answer's `success` member is text; otherwise the old
            // token stays, and the caller's success callback still runs.
            if (auto token = platform::jsonText(answer, "success")) {
                platform::DeviceLog::shared().registerSecret(*token);
                m_authToken = *token;
            }
            if (success)
                success(request, answer);
        },
        std::move(failure));
}

void DataSourceNew::getFeaturedThemesOnPage(std::string const& page, std::string const& max, Success success, Failure failure)
{
    // `page` and `max` go out as the text of `start` and `max`.
    m_httpClient->post("", { { "action", "charts.featured" }, { "start", page }, { "max", max } }, weak_from_this(), std::move(success), std::move(failure));
}

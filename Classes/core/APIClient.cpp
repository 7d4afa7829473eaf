#include "APIClient.h"

#include "DataSourceNew.h"

#include "platform/foundation/Crypto.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"

#include <cmath>
#include <map>

APIClient& APIClient::sharedClient()
{
    static APIClient client(platform::Settings::shared().text("api2_base_url"));
    return client;
}

APIClient::APIClient(std::string baseURL)
    : platform::JsonClient(std::move(baseURL))
{
}

std::string APIClient::signedText(Parameters const& sortedParameters)
{
    std::string text;
    for (auto const& [name, value] : sortedParameters)
        text += name + "=" + value + "&";
    auto const first = text.find_first_not_of('&');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of('&') - first + 1);
}

std::shared_ptr<platform::HttpRequest> APIClient::post(std::string_view path, Parameters const& parameters, std::weak_ptr<void> receiver, Success success, Failure failure)
{
    auto const& settings = platform::Settings::shared();
    // A name given twice keeps its last value, as a dictionary would.
    std::map<std::string, std::string> all;
    for (auto const& [name, value] : parameters)
        all.insert_or_assign(name, value);
    all.insert_or_assign("key", settings.text("api2_client_key"));
    all.insert_or_assign("version", kClientVersion);
    auto const seconds = static_cast<long long>(std::floor(platform::RunLoop::main().unixTime()));
    auto const random = platform::RandomSource::shared().next32() % 1000;
    all.insert_or_assign("nonce", platform::MD5Encode(std::to_string(seconds) + std::to_string(random)));
    if (auto const& token = DataSourceNew::sharedDataSource().authToken())
        all.insert_or_assign("t", *token);

    Parameters sorted(all.begin(), all.end());
    sorted.emplace_back("sig", platform::hmacSha256Hex(settings.text("api2_signing_secret"), signedText(sorted)));
    return platform::JsonClient::post(path, sorted, std::move(receiver), std::move(success), std::move(failure));
}

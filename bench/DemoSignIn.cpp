/*
 * Prepares this process as a signed-in handset. The service's settings are read, four values are
 * overridden, and the result is written atomically, then loaded back and installed. The log's echo
 * is silenced, and finally the demo user signs in. The sign-in sets a temporary delegate on the
 * shared data source and spins the main run loop until the login response arrives or the bound
 * passes. The settings must be installed before the sign-in, since the login uses them.
 */
#include "DemoSignIn.h"

#include "Classes/core/DataSource.h"
#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"

#include <cstdio>

namespace {

class SignInWaiter : public DataSourceDelegate {
public:
    bool answered { false };
    bool success { false };
    // Only the login response is recorded; the message is ignored.
    void didGetLoginResponse(bool ok, std::optional<std::string> const&) override
    {
        answered = true;
        success = ok;
    }
};

}

bool signInAsDemo()
{
    auto waiter = std::make_shared<SignInWaiter>();
    DataSource::sharedDataSource().setDelegate(waiter);
    DataSource::sharedDataSource().loginWithUsername("demo", "themes");
    // If no answer arrives within the bound, answered and success both stay false.
    platform::RunLoop::main().runUntil([&] { return waiter->answered; }, 20);
    // The delegate is cleared so the data source stops holding this waiter.
    DataSource::sharedDataSource().setDelegate({});
    return waiter->success;
}

bool prepareSignedInHandset(std::filesystem::path const& serviceSettings, std::filesystem::path const& handsetRoot,
    std::filesystem::path const& settingsFile, std::filesystem::path const& bundle)
{
    auto settingsText = platform::files::readFile(serviceSettings);
    // A file that cannot be read and text that is not a JSON object both end in the same message.
    auto settingsJson = settingsText ? platform::parseJsonObject(*settingsText) : std::nullopt;
    if (!settingsJson) {
        std::fprintf(stderr, "cannot read the service's settings\n");
        return false;
    }
    (*settingsJson)["handset_root"] = handsetRoot.string();
    (*settingsJson)["bundle_path"] = bundle.string();
    (*settingsJson)["screen_height"] = 568;
    (*settingsJson)["screen_scale"] = 2;
    std::string error;
    // Loading is tried only after the write succeeded. When the write fails, error stays empty.
    auto settings = platform::files::writeAtomically(settingsFile, platform::writeJson(*settingsJson))
        ? platform::Settings::load(settingsFile, &error)
        : std::nullopt;
    if (!settings) {
        std::fprintf(stderr, "cannot write the app's settings: %s\n", error.c_str());
        return false;
    }
    platform::Settings::install(*settings);
    platform::DeviceLog::shared().setEchoToStandardError(false);
    if (!signInAsDemo()) {
        std::fprintf(stderr, "could not sign in\n");
        return false;
    }
    return true;
}

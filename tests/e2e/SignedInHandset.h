#pragma once

#include "AppSettings.h"

#include "Classes/core/DataSource.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/SecureStore.h"
#include "platform/foundation/Settings.h"
#include "tests/service/SignedServiceClient.h"
#include "tests/socketio/PushHostProcess.h"
#include "tests/support/ThemeServiceProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace e2e_testing {

// The local theme service and push host, a settings file for the program
// under test, and the demo account's session kept on the handset as the app
// keeps it after a sign-in, so that --sign-in finds it.
class SignedInHandset : public ::testing::Test {
protected:
    testing_support::TemporaryFolder folder;
    testing_support::PushHostProcess pushHost;
    std::unique_ptr<testing_support::ThemeServiceProcess> service;
    std::unique_ptr<service_tests::SignedServiceClient> client;

    // `extra` settings are laid over the service's own.
    void startSignedIn(platform::Json const& extra)
    {
        std::string error;
        ASSERT_TRUE(pushHost.start({}, &error)) << error;
        service = std::make_unique<testing_support::ThemeServiceProcess>(testing_support::ThemeServiceProcess::Options { pushHost.port(), {} });
        ASSERT_TRUE(service->start(&error)) << error;

        auto settings = appSettings(*service, pushHost, folder.path());
        ASSERT_TRUE(settings);
        (*settings)["killall_path"] = std::string(QV_SOURCE_DIR) + "/tools/restart-recorder/restart-recorder";
        for (auto const& [key, value] : extra.items())
            (*settings)[key] = value;
        ASSERT_TRUE(platform::files::writeAtomically(settingsFile(), platform::writeJson(*settings)));

        // This process reads the same settings, to lay out the handset as an
        // earlier run of the app would have left it.
        auto loaded = platform::Settings::load(settingsFile(), &error);
        ASSERT_TRUE(loaded) << error;
        platform::Settings::install(*loaded);
        client = std::make_unique<service_tests::SignedServiceClient>(*service);
        storeSession();
    }

    std::filesystem::path settingsFile() const { return folder / "settings.json"; }

private:
    void storeSession()
    {
        std::string const token = client->signIn();
        ASSERT_FALSE(client->userID.empty());
        platform::SecureStore::resetForTesting();
        auto& store = platform::SecureStore::shared();
        ASSERT_TRUE(store.set("userID", client->userID));
        ASSERT_TRUE(store.set("username", "demo"));
        ASSERT_TRUE(store.set("userIcon", ""));
        ASSERT_TRUE(store.set("verify", DataSource::sharedDataSource().verificationValue(token, client->userID, "demo")));
        ASSERT_TRUE(store.set("token", token));
    }
};

}

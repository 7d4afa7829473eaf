#pragma once

#include "Classes/core/DataSource.h"
#include "Classes/core/TransferQueue.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/SecureStore.h"
#include "tests/service/SignedServiceClient.h"
#include "tests/support/PushHostProcess.h"
#include "tests/support/ThemeServiceProcess.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace e2e_testing {

// The settings for the program under test: the service's own file, with the
// push host, a handset root in `folder` and the built bundle; absent when the
// service's file does not read.
inline std::optional<platform::Json> appSettings(testing_support::ThemeServiceProcess const& service, testing_support::PushHostProcess const& pushHost,
    std::filesystem::path const& folder)
{
    auto text = platform::files::readFile(service.settingsFile());
    if (!text)
        return std::nullopt;
    auto settings = platform::parseJsonObject(*text);
    if (!settings)
        return std::nullopt;
    (*settings)["push_port"] = pushHost.port();
    (*settings)["push_prefix"] = testing_support::PushHostProcess::kPrefix;
    (*settings)["handset_root"] = (folder / "handset").string();
    (*settings)["bundle_path"] = testing_support::bundleDir().string();
    return settings;
}

// The session of an account, stored under the installed settings' handset
// root as the app stores it after a sign-in, so that the program's first
// request signs in with it.
inline void storeSessionOf(service_tests::SignedServiceClient& client, std::string const& name, std::string const& password)
{
    std::string const token = client.signIn(name, password);
    ASSERT_FALSE(client.userID.empty());
    platform::SecureStore::resetForTesting();
    auto& store = platform::SecureStore::shared();
    ASSERT_TRUE(store.set("userID", client.userID));
    ASSERT_TRUE(store.set("username", name));
    ASSERT_TRUE(store.set("userIcon", ""));
    ASSERT_TRUE(store.set("verify", DataSource::sharedDataSource().verificationValue(token, client.userID, name)));
    ASSERT_TRUE(store.set("token", token));
}

inline void storeDemoSession(service_tests::SignedServiceClient& client) { storeSessionOf(client, "demo", "themes"); }

// The names of WinterBoard's themes under the installed settings' handset
// root, "Name:1" when active.
inline std::vector<std::string> winterBoardThemes()
{
    std::vector<std::string> names;
    auto preferences = platform::readPropertyList(platform::handsetPath(TransferQueue::kWinterBoardPreferences));
    auto const* list = preferences.value ? preferences.value->member("Themes") : nullptr;
    if (!list || !list->array())
        return names;
    for (auto const& entry : *list->array()) {
        auto const* name = entry.member("Name");
        auto const* active = entry.member("Active");
        names.push_back((name && name->string() ? *name->string() : "?") + ":" + (active && active->boolean() && *active->boolean() ? "1" : "0"));
    }
    return names;
}

}

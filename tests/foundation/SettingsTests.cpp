/*
 * Tests how Settings loads a JSON file, checks each value's type and range, resolves relative
 * paths against the file's own folder, and installs itself as the shared instance that also masks
 * its secrets in the device log and sets the handset root. Settings::load gives a falsy result on
 * failure and, when handed a string pointer, fills it with a message. The last test also checks
 * that DeviceFacts reads the system unless a test pins its values.
 */
#include "platform/foundation/DeviceFacts.h"
#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/ProcessLauncher.h"
#include "platform/foundation/Settings.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Reads the settings file kept with the sources, so the test fails as soon as that file lacks any
// key listed here.
TEST(Settings, TheRepositoryFileHoldsEveryKeyTheAppReads)
{
    std::string error;
    // QV_SOURCE_DIR joined with Settings::kDefaultFile names the repository copy; the error text
    // is streamed into the assertion so a failed load says why.
    auto settings = Settings::load(std::filesystem::path(QV_SOURCE_DIR) / Settings::kDefaultFile, &error);
    ASSERT_TRUE(settings) << error;
    for (char const* key : { "api_base_url", "web_base_url", "push_host", "push_port", "push_prefix", "push_secure", "client_key",
             "signing_secret", "verify_salt_1", "verify_salt_2", "staff_usernames", "handset_root", "bundle_path", "screen_height",
             "screen_scale", "image_cache_megabytes", "theme_unpack_megabytes" })
        EXPECT_TRUE(settings->values.contains(key)) << key;

    // The base address must end in a slash.
    EXPECT_EQ(settings->apiBaseURL.back(), '/');
    // The fixed lengths pin the shape of each secret without the test spelling its value out.
    EXPECT_EQ(settings->clientKey.size(), 45u);
    EXPECT_EQ(settings->signingSecret.size(), 45u);
    EXPECT_EQ(settings->verifySalt1.size(), 9u);
    EXPECT_EQ(settings->verifySalt2.size(), 8u);
    EXPECT_EQ(settings->pushPrefix.size(), 63u);
    EXPECT_EQ(settings->staffUsernames.size(), 2u);
    // A relative handset_root would have been joined to the file's folder, so the loaded value is
    // absolute either way.
    EXPECT_TRUE(settings->handsetRoot.is_absolute());
}

TEST(Settings, RelativePathsCountFromTheFileAndBadFilesAreReported)
{
    testing_support::TemporaryFolder folder;
    // later_key has no field of its own, yet text() still finds it among the raw values.
    files::writeAtomically(folder / "good.json", R"({"handset_root": "root", "push_port": 4000, "screen_scale": 2, "later_key": "x"})");
    files::writeAtomically(folder / "wrong-type.json", R"({"push_port": "4000"})");
    files::writeAtomically(folder / "array.json", "[1]");
    // Each of the next files breaks one numeric rule: a port far too large, below zero, at the
    // 64-bit maximum or with a fraction, and a screen height far out of range.
    files::writeAtomically(folder / "huge-port.json", R"({"push_port": 1e10})");
    files::writeAtomically(folder / "negative-port.json", R"({"push_port": -1})");
    files::writeAtomically(folder / "wide-port.json", R"({"push_port": 18446744073709551615})");
    files::writeAtomically(folder / "fractional-port.json", R"({"push_port": 80.5})");
    files::writeAtomically(folder / "huge-height.json", R"({"screen_height": -1e300})");
    files::writeAtomically(folder / "broken.json", "{");
    // A zero-megabyte image cache is refused as a value, and the quoted "64" is refused as the
    // wrong type.
    files::writeAtomically(folder / "no-image-cache.json", R"({"image_cache_megabytes": 0})");
    files::writeAtomically(folder / "text-image-cache.json", R"({"image_cache_megabytes": "64"})");

    auto good = Settings::load(folder / "good.json");
    ASSERT_TRUE(good);
    // "root" is counted from the folder holding good.json, giving folder/root.
    EXPECT_EQ(good->handsetRoot, folder / "root");
    EXPECT_EQ(good->pushPort, 4000);
    EXPECT_EQ(good->text("later_key"), "x");

    // missing.json is never written, so a file that does not exist must also be reported with a
    // message.
    for (char const* name : { "wrong-type.json", "array.json", "broken.json", "missing.json", "huge-port.json", "negative-port.json",
             "wide-port.json", "fractional-port.json", "huge-height.json", "no-image-cache.json", "text-image-cache.json" }) {
        std::string error;
        EXPECT_FALSE(Settings::load(folder / name, &error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
}

// install() makes these settings the shared ones, hands the three secret values to the device log
// for masking and points HandsetRoot at handsetRoot.
TEST(Settings, InstallingSettingsMasksTheirSecretsAndSetsTheHandsetRoot)
{
    testing_support::HandsetFixture handset;
    Settings settings;
    settings.clientKey = "client-key-value";
    settings.signingSecret = "signing-secret-value";
    settings.pushPrefix = "push-prefix-value";
    settings.handsetRoot = handset.root() / "elsewhere";
    Settings::install(settings);

    DeviceLog::shared().log("client-key-value signing-secret-value push-prefix-value");
    // Each secret becomes eight asterisks whatever its length: the 16-character client key and the
    // 20-character signing secret alike.
    EXPECT_EQ(DeviceLog::shared().recentLines().back(), "******** ******** ********");
    EXPECT_EQ(HandsetRoot::get(), handset.root() / "elsewhere");
    EXPECT_EQ(Settings::shared().clientKey, "client-key-value");
}

TEST(DeviceFacts, ComeFromTheSystemUnlessPinned)
{
    EXPECT_FALSE(DeviceFacts::current().machine.empty());
    EXPECT_FALSE(DeviceFacts::current().osVersion.empty());
    // A pinned value replaces what the system reports until it is cleared.
    DeviceFacts::setForTesting(DeviceFacts { "iPhone4,1", "Kim's iPhone", "5.1.1" });
    EXPECT_EQ(DeviceFacts::current().machine, "iPhone4,1");
    DeviceFacts::setForTesting(std::nullopt);
    // Clearing with std::nullopt sends current() back to the system, which reports a different
    // machine.
    EXPECT_NE(DeviceFacts::current().machine, "iPhone4,1");
}

}

namespace {

// path() joins a relative value to the settings file's folder, keeps an absolute one as it is, and
// returns the fallback when the key is missing or its value is empty.
TEST(Settings, PathValuesCountFromTheFilesFolder)
{
    testing_support::TemporaryFolder folder;
    platform::files::writeAtomically(folder / "s.json", R"({"tool": "bin/tool", "absolute": "/usr/bin/x", "empty": ""})");
    auto settings = platform::Settings::load(folder / "s.json");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->path("tool"), folder / "bin/tool");
    EXPECT_EQ(settings->path("absolute"), "/usr/bin/x");
    EXPECT_EQ(settings->path("empty", "/fallback"), "/fallback");
    EXPECT_EQ(settings->path("missing", "/fallback"), "/fallback");
}

// The default file points killall_path at a recorder, so running it with "-9 lsd" exits 0 and
// stops nothing.
TEST(Settings, TheDevelopmentRestartGoesToTheHarmlessRecorder)
{
    auto settings = platform::Settings::load(std::filesystem::path(QV_SOURCE_DIR) / platform::Settings::kDefaultFile);
    ASSERT_TRUE(settings);
    auto const recorder = settings->path("killall_path");
    EXPECT_EQ(recorder.filename(), "restart-recorder");
    EXPECT_EQ(platform::SpawnLauncher().run(recorder.string(), { "-9", "lsd" }), 0);
}

}

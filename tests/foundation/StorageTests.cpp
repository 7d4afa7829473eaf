/*
 * Tests UserDefaults and SecureStore inside a HandsetFixture, whose own handset folder is where
 * handsetPath resolves. UserDefaults keeps its changes in memory and saves them when the main
 * RunLoop runs its pending work or on synchronize(). SecureStore writes an owner-only credentials
 * file and replaces it only when a value changes. Each test reopens a store through
 * resetForTesting() to show what a later run reads back.
 */
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SecureStore.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace platform;

namespace {

class StorageTest : public ::testing::Test {
protected:
    testing_support::HandsetFixture handset;

    // Returns only the permission bits; if stat fails, the zeroed info gives 0.
    static mode_t modeOf(std::filesystem::path const& path)
    {
        struct stat info { };
        ::stat(path.c_str(), &info);
        return info.st_mode & 0777;
    }
};

TEST_F(StorageTest, DefaultsAreSavedSoonAfterAChangeAndReadBackByTheNextRun)
{
    auto& defaults = UserDefaults::standard();
    defaults.set("ask_winterboard", "1");
    defaults.set("uuid", "0A1B");
    defaults.set("count", 3);
    // Removing a key that is not there does nothing and must not fail.
    defaults.remove("nothing there");
    EXPECT_FALSE(files::exists(handsetPath(UserDefaults::kDefaultFile))) << "saved on the loop, not in set()";

    // The save that set() scheduled runs here, and the file appears only now.
    RunLoop::main().runPending();
    EXPECT_TRUE(files::exists(handsetPath(UserDefaults::kDefaultFile)));

    defaults.remove("uuid");
    ASSERT_TRUE(defaults.synchronize());

    UserDefaults::resetForTesting();
    auto& again = UserDefaults::standard();
    EXPECT_EQ(again.string("ask_winterboard"), "1");
    // The stored text "1" reads as true through boolean().
    EXPECT_TRUE(again.boolean("ask_winterboard"));
    EXPECT_EQ(again.string("uuid"), std::nullopt);
    EXPECT_EQ(*again.object("count")->integer(), 3);
    // count was stored as a number, so string() declines it while object() still gives the integer
    // 3.
    EXPECT_EQ(again.string("count"), std::nullopt) << "a number is not a text";
}

TEST_F(StorageTest, AnUnreadableDefaultsFileIsSetAsideNotOverwritten)
{
    auto const file = handsetPath(UserDefaults::kDefaultFile);
    files::createFolder(file.parent_path());
    // A plist cut off after its first key, which the store cannot read.
    ASSERT_TRUE(files::writeAtomically(file, "<plist><dict><key>token</key>"));

    auto& defaults = UserDefaults::standard();
    EXPECT_EQ(defaults.object("token"), nullptr);
    defaults.set("uuid", "X");
    ASSERT_TRUE(defaults.synchronize());

    // The unreadable file is kept under the same name plus ".unreadable" before the new contents
    // take its place.
    auto aside = files::readFile(file.string() + ".unreadable");
    ASSERT_TRUE(aside);
    EXPECT_EQ(*aside, "<plist><dict><key>token</key>");
}

TEST_F(StorageTest, CredentialsAreKeptInAnOwnerOnlyFileAndSurviveARestart)
{
    auto& store = SecureStore::shared();
    EXPECT_EQ(store.get("token"), std::nullopt);
    ASSERT_TRUE(store.set("token", "abc&123"));
    ASSERT_TRUE(store.set("userID", "7"));
    ASSERT_TRUE(store.set("userIcon", ""));
    ASSERT_TRUE(store.remove("userID"));

    auto const file = handsetPath(SecureStore::kDefaultFile);
    // The file is 0600 and its folder 0700, so only the owner can read or list them.
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(file.parent_path()), 0700u);

    SecureStore::resetForTesting();
    auto& again = SecureStore::shared();
    EXPECT_EQ(again.get("token"), "abc&123");
    EXPECT_EQ(again.get("userID"), std::nullopt);
    // An empty string is stored as an item, so get() returns "" rather than std::nullopt.
    EXPECT_EQ(again.get("userIcon"), "") << "an empty item is still an item";
}

TEST_F(StorageTest, SettingACredentialToWhatItHoldsLeavesTheFileAsItWas)
{
    auto& store = SecureStore::shared();
    ASSERT_TRUE(store.set("token", "abc"));
    ASSERT_TRUE(store.set("userIcon", ""));
    auto const file = handsetPath(SecureStore::kDefaultFile);
    // A file replaced by a new one gets a new inode, so an unchanged inode shows that no write
    // took place.
    auto inodeOf = [&] {
        struct stat info { };
        ::stat(file.c_str(), &info);
        return info.st_ino;
    };
    auto const written = inodeOf();
    EXPECT_TRUE(store.set("token", "abc"));
    EXPECT_TRUE(store.set("userIcon", ""));
    EXPECT_EQ(inodeOf(), written) << "every write replaces the file";
    EXPECT_TRUE(store.set("token", "abd"));
    EXPECT_NE(inodeOf(), written);
    SecureStore::resetForTesting();
    EXPECT_EQ(SecureStore::shared().get("token"), "abd");
}

TEST_F(StorageTest, ReplacingACredentialLeavesNoOtherCopyBehind)
{
    auto& store = SecureStore::shared();
    store.set("token", "first-token");
    store.set("token", "second-token");

    auto const folder = handsetPath(SecureStore::kDefaultFile).parent_path();
    // After two writes the folder holds only the credentials file: no temporary file or earlier
    // copy remains.
    EXPECT_EQ(*files::listFolder(folder), std::vector<std::string> { "quorvalent-credentials.plist" });
    auto text = files::readFile(handsetPath(SecureStore::kDefaultFile));
    EXPECT_EQ(text->find("first-token"), std::string::npos);
}

}

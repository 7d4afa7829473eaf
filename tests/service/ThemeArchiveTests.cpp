/*
 * Signs in to the theme service through a test client and checks the archives its download action
 * leads to: their layout once unpacked, the download count, and the modes and paces that test
 * controls set. The fixture asks for download information, fetches the named address and writes
 * the body into a temporary folder, where unzip, zipinfo or a property-list reader inspect it.
 * Controls under /test/archive and /test/pace change how later downloads are served until another
 * control call changes them again. Tests that need a plain archive afterwards set the mode or pace
 * back themselves.
 */
#include "SignedServiceClient.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/PropertyList.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace service_tests {

using platform::Json;
using testing_support::runShell;
using testing_support::TemporaryFolder;

class ArchiveTest : public ServiceTest {
protected:
    // Every test runs signed in, after the base fixture's own setup.
    void SetUp() override
    {
        ServiceTest::SetUp();
        client->signIn();
    }

    // Downloads the archive that the download information names.
    std::filesystem::path download(std::string const& themeId)
    {
        // This action is what raises the theme's download count, as the first test shows; the
        // archive address is its download field.
        Json info = client->action({ { "action", "user.theme.download" }, { "theme", themeId } });
        auto address = platform::jsonTextOr(info, "download");
        auto result = client->get(address);
        // A failed fetch is reported with the download information but does not stop the test: an
        // empty file is written so a path still comes back.
        EXPECT_TRUE(result && result->status == 200) << info.dump();
        // The file is named after the theme alone, so downloading the same theme again overwrites
        // it; tests that compare two downloads read the first into memory at once.
        std::filesystem::path file = folder / (themeId + ".zip");
        platform::files::writeAtomically(file, result ? result->body : "");
        return file;
    }

    std::string listing(std::filesystem::path const& archive)
    {
        std::filesystem::path output = folder / "listing.txt";
        // zipinfo's output, errors included, lands in listing.txt, which each call overwrites, and
        // is read back, or empty if unreadable.
        runShell("zipinfo '" + archive.string() + "' > '" + output.string() + "' 2>&1");
        return platform::files::readFile(output).value_or("");
    }

    TemporaryFolder folder;
};

TEST_F(ArchiveTest, TheDownloadInformationLeadsToAnArchiveWithOneThemeFolder)
{
    Json before = client->action({ { "action", "user.theme" }, { "theme", "104" } })["theme"];
    Json info = client->action({ { "action", "user.theme.download" }, { "theme", "104" } });
    auto const& theme = info["theme"];
    EXPECT_EQ(theme["id"], "104");
    EXPECT_EQ(theme["name"], "Paper Cranes");
    EXPECT_EQ(theme["category"], "Abstract");
    EXPECT_EQ(theme["created"], before["created"]);
    EXPECT_EQ(theme["creator"]["username"], "glyphs");
    EXPECT_TRUE(theme.contains("description"));
    EXPECT_TRUE(info["download"].get<std::string>().starts_with(service.address() + "/"));
    Json after = client->action({ { "action", "user.theme" }, { "theme", "104" } })["theme"];
    // Counts come as text; only the download action lies between the two reads, and it must add
    // exactly one.
    EXPECT_EQ(std::stoll(after["downloads"].get<std::string>()), std::stoll(before["downloads"].get<std::string>()) + 1);

    auto archive = download("104");
    auto unpacked = folder / "unpacked";
    ASSERT_EQ(runShell("unzip -q '" + archive.string() + "' -d '" + unpacked.string() + "'"), 0);
    auto top = platform::files::listFolder(unpacked);
    ASSERT_TRUE(top);
    // Exactly one top-level entry: the theme folder, named after the theme with .theme added.
    ASSERT_EQ(top->size(), 1u);
    EXPECT_EQ(top->front(), "Paper Cranes.theme");
    auto theme_folder = unpacked / top->front();
    EXPECT_TRUE(platform::files::isFolder(theme_folder / "IconBundles"));
    EXPECT_TRUE(platform::files::isRegularFile(theme_folder / "Wallpaper.png"));
    EXPECT_TRUE(platform::files::isRegularFile(theme_folder / "IconBundles" / "com.apple.mobilesafari-large.png"));
    auto plist = platform::readPropertyList(theme_folder / "Info.plist");
    ASSERT_TRUE(plist) << plist.message;
    ASSERT_TRUE(plist.value->member("Name"));
    EXPECT_EQ(*plist.value->member("Name")->string(), "Paper Cranes");
}

TEST_F(ArchiveTest, ACorruptedArchiveIsTruncatedUntilPutRight)
{
    // Read now, since the corrupt download below overwrites 105.zip.
    auto good = platform::files::readFile(download("105")).value_or("");
    Json control = client->control("/test/archive", { { "theme", "105" }, { "mode", "corrupt" } });
    EXPECT_EQ(control["mode"], "corrupt");
    auto corrupt = download("105");
    EXPECT_LT(platform::files::readFile(corrupt).value_or("").size(), good.size());
    EXPECT_NE(runShell("unzip -tqq '" + corrupt.string() + "' > /dev/null 2>&1"), 0);

    client->control("/test/archive", { { "theme", "105" }, { "mode", "normal" } });
    // Back in normal mode the archive is byte for byte the first one, so the corruption lasts only
    // while the mode is set.
    EXPECT_EQ(platform::files::readFile(download("105")).value_or(""), good);
}

TEST_F(ArchiveTest, APacedArchiveArrivesWholeButSlowlyUntilThePaceStops)
{
    auto const plain = platform::files::readFile(download("104")).value_or("");
    ASSERT_GT(plain.size(), 2000u);
    // Twice the archive's size per second, so a 3000-byte archive takes half a second.
    auto const bytesPerSecond = static_cast<double>(plain.size()) * 2;
    EXPECT_EQ(client->control("/test/pace", { { "bytes_per_second", bytesPerSecond } })["bytes_per_second"], bytesPerSecond);
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(platform::files::readFile(download("104")), plain);
    // Half a second at that pace, a tenth of a second's worth at a time.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(450));

    // A crawl at which the archive would take minutes, far past the
    // client's read time-out: stopped, the pace leaves the next download
    // whole, which it could not be if the crawl went on.
    client->control("/test/pace", { { "bytes_per_second", 1 } });
    EXPECT_EQ(client->control("/test/pace", { { "bytes_per_second", 0 } })["bytes_per_second"], 0);
    EXPECT_EQ(platform::files::readFile(download("104")), plain);
}

// A hold stops an archive after that many bytes, one already under way
// included, until a later pace without it lets it go: a download stands at
// one place for as long as a test needs, and then arrives whole.
TEST_F(ArchiveTest, AHeldArchiveStopsAtItsByteUntilTheHoldIsLetGo)
{
    auto const plain = platform::files::readFile(download("104")).value_or("");
    ASSERT_GT(plain.size(), 2000u);
    // For example 1000 bytes of a 3000-byte archive, at a pace that would send the whole archive
    // in one second.
    std::size_t const holdAt = plain.size() / 3;
    Json const paced = client->control("/test/pace", { { "bytes_per_second", double(plain.size()) }, { "hold_at", double(holdAt) } });
    EXPECT_EQ(paced["hold_at"], holdAt) << paced.dump();

    // Fetched by hand on a thread below, because download() would block until the held archive
    // arrives.
    std::string const address = platform::jsonTextOr(client->action({ { "action", "user.theme.download" }, { "theme", "104" } }), "download");
    std::mutex lock;
    std::string received;
    auto const receivedSize = [&] {
        std::lock_guard guard(lock);
        return received.size();
    };
    // Each chunk is appended under the lock so this thread can watch the count grow; the 60-second
    // read timeout keeps the connection open through the waits below.
    std::thread reader([&] {
        httplib::Client http(service.address());
        http.set_read_timeout(60);
        // The download address begins with the service address, as the first test checks, so
        // cutting that prefix leaves the path to ask for.
        http.Get(address.substr(service.address().size()), [&](char const* data, std::size_t length) {
            std::lock_guard guard(lock);
            received.append(data, length);
            return true;
        });
    });
    // Polls every 20 ms, for at most 30 seconds, until the hold point is reached.
    auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (receivedSize() < holdAt && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Exactly holdAt: the stream stops at that byte, not merely near it.
    EXPECT_EQ(receivedSize(), holdAt);
    // The service asks three more times for the held download and sends
    // nothing (asking again with the same pace tells how often it asked).
    auto const heldTurns = [&] {
        Json const answer = client->control("/test/pace", { { "bytes_per_second", double(plain.size()) }, { "hold_at", double(holdAt) } });
        return answer.value("held_turns", 0.0);
    };
    auto const heldEnd = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (heldTurns() < 3 && std::chrono::steady_clock::now() < heldEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(heldTurns(), 3);
    EXPECT_EQ(receivedSize(), holdAt) << "nothing more goes while held";

    // A pace without hold_at lets the held download go, and join waits for the rest of it.
    client->control("/test/pace", { { "bytes_per_second", 0 } });
    reader.join();
    EXPECT_TRUE(received == plain) << received.size() << " bytes of " << plain.size();
}

TEST_F(ArchiveTest, ALargeArchiveHasTheAskedSizeAndStillOneThemeFolder)
{
    // Large mode pads theme 105's archive to the asked size: 5 gives at least 5 MiB and under 6
    // MiB, and 65 is refused with an error text.
    Json control = client->control("/test/archive", { { "theme", "105" }, { "mode", "large" }, { "megabytes", "5" } });
    ASSERT_EQ(control["mode"], "large") << control.dump();
    auto archive = download("105");
    auto const size = platform::files::readFile(archive).value_or("").size();
    EXPECT_GE(size, 5u * 1024 * 1024);
    EXPECT_LT(size, 6u * 1024 * 1024);
    auto unpacked = folder / "unpacked";
    ASSERT_EQ(runShell("unzip -q '" + archive.string() + "' -d '" + unpacked.string() + "'"), 0);
    EXPECT_EQ(platform::files::listFolder(unpacked)->size(), 1u);
    EXPECT_EQ(client->control("/test/archive", { { "theme", "105" }, { "mode", "large" }, { "megabytes", "65" } }).value("error", ""), "megabytes is 1 to 64");
}

TEST_F(ArchiveTest, DangerousArchivesHoldEntriesThatEscapeTheThemeFolder)
{
    struct Case {
        char const* mode;
        std::vector<std::string> expected;
    };
    // zipinfo lists each entry's permissions and path. The expected texts are paths that leave the
    // theme folder and the lrwx strings of symbolic-link entries.
    Case const cases[] = {
        { "dangerous", { "/tmp/quorvalent-absolute-entry.txt", "Aurora Glass.theme/../../quorvalent-parent-entry.txt", "lrwxrwxrwx" } },
        { "symlink", { "Aurora Glass.theme/Preferences", "lrwx" } },
    };
    for (auto const& entry : cases) {
        SCOPED_TRACE(entry.mode);
        // Each mode replaces the last one for theme 101, and the download overwrites both 101.zip
        // and the listing.
        Json control = client->control("/test/archive", { { "theme", "101" }, { "mode", entry.mode } });
        ASSERT_EQ(control["mode"], entry.mode) << control.dump();
        std::string entries = listing(download("101"));
        for (auto const& expected : entry.expected)
            EXPECT_NE(entries.find(expected), std::string::npos) << expected << " in\n"
                                                                 << entries;
        EXPECT_NE(entries.find("Aurora Glass.theme/Info.plist"), std::string::npos);
    }
}

}

// Faults on the way of a theme pushed to the real program. An archive the
// service was told to spoil ends in the transfer error: the program keeps
// running, nothing is left in the themes folder, nothing is written outside
// it, and WinterBoard's preferences stay as they were. A push host that goes
// away mid-transfer leaves the download to finish into a whole theme, and
// one that comes back gets the program back by itself.

#include "PushedAppFixture.h"

#include "Classes/core/DataSource.h"
#include "Classes/core/TransferQueue.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

namespace files = platform::files;
using e2e_testing::AppProcess;
using e2e_testing::eventually;
using platform::Json;

// Gives the WinterBoard preferences path a short name, used to compare the file before and after
// each spoiled install.
class ArchiveFaults : public e2e_testing::PushedAppFixture {
protected:
    static std::filesystem::path preferences() { return winterBoardPreferences(); }
};

// Each case has the service spoil the theme's archive in its mode, then starts a fresh program,
// pushes the theme and waits up to 60 seconds for that mode's message in the program's log; the
// symlink case is expected to log the same message as the dangerous one.
TEST_F(ArchiveFaults, ASpoiledArchiveEndsInTheTransferErrorAndTouchesNothing)
{
    struct Case {
        char const* mode;
        char const* logged;
    } const cases[] = {
        { "corrupt", "The theme archive cannot be read" },
        { "dangerous", "The theme archive holds an entry that reaches outside its folder" },
        { "symlink", "The theme archive holds an entry that reaches outside its folder" },
        // unzip would stop to ask for its password, with the app waiting.
        { "encrypted", "The theme archive holds an encrypted entry" },
    };
    // Written once before the loop, so every case compares against the same bytes, and a change
    // left by an earlier case also fails the later ones.
    writeWinterBoardPreferences();
    auto const preferencesBefore = files::readFile(preferences());
    // An absolute path and one two folders above the themes folder: the places checked for a file
    // written from outside the theme's own folder.
    std::filesystem::path const outside[] = { "/tmp/quorvalent-absolute-entry.txt", themes().parent_path().parent_path() / "quorvalent-parent-entry.txt" };

    for (auto const& c : cases) {
        SCOPED_TRACE(c.mode);
        auto const made = client->control("/test/archive", Json { { "theme", kThemeID }, { "mode", c.mode } });
        ASSERT_TRUE(made.is_object() && !made.contains("error")) << made.dump();
        std::string const log = std::string(c.mode) + ".txt";

        AppProcess app;
        startApp(app, log);
        ASSERT_TRUE(pushTheme()) << output(log);
        ASSERT_TRUE(eventually([&] { return output(log).find(c.logged) != std::string::npos; }, std::chrono::seconds(60))) << output(log);

        // A wait that times out answers -1, so -1 here means the program is still running after
        // refusing the archive.
        EXPECT_EQ(app.wait(std::chrono::milliseconds(500)), -1) << "the program ended:\n"
                                                                << output(log);
        EXPECT_EQ(themeEntries(), std::vector<std::string> {}) << "something of the refused install is left";
        EXPECT_EQ(files::readFile(preferences()), preferencesBefore);
        for (auto const& path : outside)
            EXPECT_FALSE(std::filesystem::exists(path)) << path;
    }
}

TEST_F(ArchiveFaults, ThePushHostGoingAwayMidTransferLeavesTheDownloadToFinishWhole)
{
    // Each megabyte becomes one Wallpapers/Extra<n>.png of exactly 1 MiB, checked once the theme
    // is installed.
    int const megabytes = 3;
    auto const made = client->control("/test/archive", Json { { "theme", kThemeID }, { "mode", "large" }, { "megabytes", megabytes } });
    ASSERT_TRUE(made.is_object() && !made.contains("error")) << made.dump();
    // At 800000 bytes a second, 3 MiB (3145728 bytes) takes about 3.9 seconds, which leaves the
    // host time to be stopped while the download is still under way.
    client->control("/test/pace", Json { { "bytes_per_second", 800000 } });

    AppProcess app;
    startApp(app, "run.txt");
    ASSERT_TRUE(pushTheme()) << output("run.txt");
    // Polled every 10 ms for a ".quorvalent-download-" entry, the sign that the download has
    // begun, so the host stops during the transfer and not before it.
    ASSERT_TRUE(eventually([&] {
        auto const entries = themeEntries();
        return std::any_of(entries.begin(), entries.end(), [](std::string const& name) { return name.starts_with(".quorvalent-download-"); });
    },
        std::chrono::seconds(30), std::chrono::milliseconds(10)))
        << "the download never began:\n"
        << output("run.txt");
    pushHost.stop();

    ASSERT_TRUE(oneThemeInstalled("run.txt"));
    client->control("/test/pace", Json { { "bytes_per_second", 0 } });

    auto const theme = themes() / themeEntries().front();
    auto const meta = platform::readPropertyList(theme / DataSource::kMetadataFileName);
    ASSERT_TRUE(meta);
    // The installed folder is identified by the ID in its metadata, not by its name.
    EXPECT_EQ(*meta.value->member("GeneratorMeta")->member("ID"), platform::PlistValue(kThemeID));
    for (int part = 0; part < megabytes; ++part) {
        auto const picture = theme / "Wallpapers" / ("Extra" + std::to_string(part) + ".png");
        EXPECT_EQ(files::readFile(picture).value_or("").size(), 1024u * 1024u) << picture;
    }
    EXPECT_EQ(app.wait(std::chrono::milliseconds(500)), -1) << "the program ended:\n"
                                                            << output("run.txt");
}

TEST_F(ArchiveFaults, APushHostThatRestartsGetsTheProgramBackAndAThemePushedThenInstalls)
{
    AppProcess app;
    startApp(app, "run.txt");
    // Waits until the program is listed as a device, so the restart cuts a connection that already
    // exists.
    ASSERT_TRUE(eventually([&] { return !pushHost.devices().empty(); }, std::chrono::seconds(60))) << output("run.txt");

    std::string error;
    ASSERT_TRUE(pushHost.restart(&error)) << error;
    // Nothing reconnects the program here, so a successful push shows that the program found the
    // restarted host by itself.
    ASSERT_TRUE(pushTheme()) << "the program never came back to the host:\n"
                             << output("run.txt");
    ASSERT_TRUE(oneThemeInstalled("run.txt"));
    EXPECT_EQ(app.wait(std::chrono::milliseconds(500)), -1) << "the program ended:\n"
                                                            << output("run.txt");
}

}

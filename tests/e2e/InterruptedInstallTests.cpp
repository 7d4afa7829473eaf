// Kills the real program with SIGKILL while it unpacks a theme pushed from
// the desktop web site, starts it again, and checks what a person would find:
// nothing of the cut-short install, WinterBoard's preferences as they were,
// and the theme installing under its own name when it is pushed again. A
// reinstall killed the same way leaves the installed theme whole and applied.

#include "PushedAppFixture.h"

#include "Classes/core/DataSource.h"
#include "Classes/core/TransferQueue.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <optional>

namespace {

namespace files = platform::files;
using e2e_testing::AppProcess;
using e2e_testing::eventually;
using platform::Json;

class InterruptedInstall : public e2e_testing::PushedAppFixture {
protected:
    static std::filesystem::path preferences() { return winterBoardPreferences(); }

    // The program's bundle, but for an unzip tool that, once the stall file
    // is there, unpacks and then holds on until the program is gone: an
    // unpacking that is still under way when the kill comes, however slowly
    // this process looks on a loaded machine.
    void adjustSettings(Json& settings) override
    {
        std::filesystem::path const bundle = platform::jsonTextOr(settings, "bundle_path");
        auto const stalling = folder / "bundle";
        std::filesystem::create_directories(stalling);
        for (auto const& entry : std::filesystem::directory_iterator(bundle)) {
            if (entry.path().filename() != "unzip")
                std::filesystem::create_symlink(entry.path(), stalling / entry.path().filename());
        }
        auto const tool = stalling / "unzip";
        ASSERT_TRUE(files::writeAtomically(tool,
            "#!/bin/sh\n"
            "program=$PPID\n"
            "'" + (bundle / "unzip").string()
                + "' \"$@\" || exit $?\n"
                  "if [ -e '"
                + stallFile().string() + "' ]; then\n"
                                         "  while kill -0 \"$program\" 2>/dev/null; do sleep 0.05; done\n"
                                         "fi\n"));
        std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
        settings["bundle_path"] = stalling.string();
    }

    std::filesystem::path stallFile() const { return folder / "stall-unzip"; }
    void stallUnpacking() const { ASSERT_TRUE(files::writeAtomically(stallFile(), "")); }

    std::optional<std::filesystem::path> stagingFolder() const
    {
        for (auto const& name : themeEntries()) {
            if (name.starts_with(".quorvalent-staging-"))
                return themes() / name;
        }
        return std::nullopt;
    }

    // Waits until unpacking has begun in a staging folder: the moment for
    // the kill.
    bool unpackingBegins() const
    {
        return eventually([&] {
            auto const staging = stagingFolder();
            return staging && !files::listFolder(*staging).value_or(std::vector<std::string> {}).empty();
        },
            std::chrono::seconds(60), std::chrono::milliseconds(1));
    }
};

TEST_F(InterruptedInstall, AKillWhileUnpackingLeavesNothingAndTheThemeLaterInstallsUnderItsOwnName)
{
    // An archive large enough that the unzip tool is still at work when the
    // kill comes.
    auto const made = client->control("/test/archive", Json { { "theme", kThemeID }, { "mode", "large" }, { "megabytes", 24 } });
    ASSERT_TRUE(made.is_object() && !made.contains("error")) << made.dump();

    auto const entry = writeWinterBoardPreferences();
    auto const preferencesBefore = files::readFile(preferences());

    stallUnpacking();
    {
        AppProcess app;
        startApp(app, "first-run.txt");
        ASSERT_TRUE(pushTheme()) << output("first-run.txt");
        ASSERT_TRUE(unpackingBegins()) << "the unpacking never began:\n"
                                       << output("first-run.txt");
        app.kill(SIGKILL);
    }
    std::filesystem::remove(stallFile());
    auto const leftBehind = themeEntries();
    ASSERT_TRUE(stagingFolder() && std::all_of(leftBehind.begin(), leftBehind.end(), [](std::string const& name) { return name.starts_with("."); }))
        << "the kill did not come in the middle of the install: " << testing::PrintToString(leftBehind);
    ASSERT_TRUE(eventually([&] { return pushHost.devices().empty(); }, std::chrono::seconds(10))) << "the push host still holds the killed handset";

    AppProcess app;
    startApp(app, "second-run.txt");
    // Signed in and identified, so well past the launch.
    ASSERT_TRUE(eventually([&] { return !pushHost.devices().empty(); }, std::chrono::seconds(30))) << output("second-run.txt");
    // The launch deletes what is left off the main loop.
    EXPECT_TRUE(eventually([&] { return themeEntries().empty(); }, std::chrono::seconds(10)))
        << "something of the cut-short install is left: " << testing::PrintToString(themeEntries());
    EXPECT_EQ(files::readFile(preferences()), preferencesBefore);

    ASSERT_TRUE(pushTheme()) << output("second-run.txt");
    ASSERT_TRUE(oneThemeInstalled("second-run.txt"));

    auto const installed = themeEntries().front();
    auto const meta = platform::readPropertyList(themes() / installed / DataSource::kMetadataFileName);
    ASSERT_TRUE(meta);
    auto const* name = meta.value->member("GeneratorMeta")->member("Name");
    ASSERT_TRUE(name && name->string());
    EXPECT_EQ(installed, TransferQueue::folderNameForTitle(*name->string())) << "not a second copy beside a left-over folder";
    EXPECT_EQ(*meta.value->member("GeneratorMeta")->member("ID"), platform::PlistValue(kThemeID));

    // The pushed theme is applied a second after its install, on top of the
    // preferences the kill left alone.
    ASSERT_TRUE(eventually([&] { return files::readFile(preferences()) != preferencesBefore; }, std::chrono::seconds(10)));
    auto const after = platform::readPropertyList(preferences());
    ASSERT_TRUE(after);
    EXPECT_EQ(*after.value->member("SummerBoard"), platform::PlistValue(true));
    auto const* list = after.value->member("Themes")->array();
    ASSERT_TRUE(list && list->size() == 2);
    EXPECT_EQ(*(*list)[0].member("Name"), platform::PlistValue(installed));
    EXPECT_EQ((*list)[1], platform::PlistValue(entry));
}

TEST_F(InterruptedInstall, AKillDuringAReinstallLeavesTheInstalledThemeWholeListedAndApplied)
{
    writeWinterBoardPreferences();
    auto const preferencesBefore = files::readFile(preferences());
    std::string installed;
    std::vector<std::string> installedFiles;
    std::optional<std::string> appliedPreferences;
    auto const listing = [](std::filesystem::path const& folder) {
        std::vector<std::string> names;
        for (auto const& entry : std::filesystem::recursive_directory_iterator(folder))
            names.push_back(std::filesystem::relative(entry.path(), folder).string());
        std::sort(names.begin(), names.end());
        return names;
    };
    {
        AppProcess app;
        startApp(app, "first-run.txt");
        ASSERT_TRUE(pushTheme()) << output("first-run.txt");
        ASSERT_TRUE(eventually([&] { return files::readFile(preferences()) != preferencesBefore; }, std::chrono::seconds(60)))
            << "the first install was never applied:\n"
            << output("first-run.txt");
        ASSERT_EQ(themeEntries().size(), 1u);
        installed = themeEntries().front();
        installedFiles = listing(themes() / installed);
        appliedPreferences = files::readFile(preferences());

        // The same theme again, now large enough that the kill comes while
        // the new copy is unpacked beside the installed one.
        auto const made = client->control("/test/archive", Json { { "theme", kThemeID }, { "mode", "large" }, { "megabytes", 24 } });
        ASSERT_TRUE(made.is_object() && !made.contains("error")) << made.dump();
        stallUnpacking();
        ASSERT_TRUE(pushTheme()) << output("first-run.txt");
        ASSERT_TRUE(unpackingBegins()) << "the reinstall's unpacking never began:\n"
                                       << output("first-run.txt");
        app.kill(SIGKILL);
    }
    std::filesystem::remove(stallFile());
    ASSERT_TRUE(stagingFolder()) << "the kill did not come in the middle of the reinstall: " << testing::PrintToString(themeEntries());
    EXPECT_EQ(listing(themes() / installed), installedFiles) << "the installed copy is untouched";
    EXPECT_EQ(files::readFile(preferences()), appliedPreferences);
    ASSERT_TRUE(eventually([&] { return pushHost.devices().empty(); }, std::chrono::seconds(10))) << "the push host still holds the killed handset";

    AppProcess app;
    startApp(app, "second-run.txt");
    ASSERT_TRUE(eventually([&] { return !pushHost.devices().empty(); }, std::chrono::seconds(30))) << output("second-run.txt");
    EXPECT_EQ(themeEntries(), std::vector<std::string> { installed }) << "only the installed theme, nothing of the cut-short reinstall";
    EXPECT_EQ(listing(themes() / installed), installedFiles);
    auto const meta = platform::readPropertyList(themes() / installed / DataSource::kMetadataFileName);
    ASSERT_TRUE(meta);
    EXPECT_EQ(*meta.value->member("GeneratorMeta")->member("ID"), platform::PlistValue(kThemeID)) << "still listed as installed";
    EXPECT_EQ(files::readFile(preferences()), appliedPreferences) << "still applied as before";
}

}

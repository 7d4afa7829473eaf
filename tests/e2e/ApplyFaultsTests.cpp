// WinterBoard's preferences as the real program may meet them on a handset:
// cut short, or a folder in the file's place. Applying a theme then must not
// overwrite what cannot be read, and the person is told why the theme was
// not applied, whether it was pushed with its apply flag or applied from
// the "Theme Installed" question after an install from its page.

#include "PushedAppFixture.h"

#include "platform/foundation/Files.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace files = platform::files;
using e2e_testing::AppProcess;

class ApplyFaults : public e2e_testing::PushedAppFixture {
protected:
    static constexpr char const* kRefusal = "could not be applied because WinterBoard's settings cannot be read.";

    // The preferences as the fault leaves them; answers what a later look
    // must find unchanged.
    static std::string spoilPreferences(bool cut)
    {
        std::filesystem::remove_all(winterBoardPreferences());
        writeWinterBoardPreferences();
        auto const whole = files::readFile(winterBoardPreferences()).value_or("");
        if (cut) {
            EXPECT_TRUE(files::writeAtomically(winterBoardPreferences(), whole.substr(0, whole.size() / 2)));
            return whole.substr(0, whole.size() / 2);
        }
        std::filesystem::remove(winterBoardPreferences());
        EXPECT_TRUE(files::createFolder(winterBoardPreferences()));
        return "(a folder)";
    }

    static std::string preferencesNow()
    {
        if (files::isFolder(winterBoardPreferences()))
            return "(a folder)";
        return files::readFile(winterBoardPreferences()).value_or("(none)");
    }
};

}

TEST_F(ApplyFaults, AnApplyThatCannotReadWinterBoardsSettingsSaysSoAndLeavesThem)
{
    struct Case {
        char const* name;
        bool cut;
        bool pushed;
    } const cases[] = {
        { "cut to half, pushed with apply", true, true },
        { "a folder in its place, pushed with apply", false, true },
        { "cut to half, applied from the page's install", true, false },
        { "a folder in its place, applied from the page's install", false, false },
    };
    std::string const told = "wait-text 60 " + std::string(kRefusal) + "\nshot refused\npress-alert OK\nexpect-no-text Error\n";
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto const& entry : themeEntries())
            std::filesystem::remove_all(themes() / entry);
        auto const before = spoilPreferences(c.cut);
        std::string const log = std::string(c.pushed ? "pushed-" : "page-") + (c.cut ? "cut" : "folder") + ".txt";

        if (c.pushed) {
            std::ofstream(folder / "script.txt") << told;
            AppProcess app;
            startApp(app, log, { "--script", (folder / "script.txt").string(), "--shots", (folder / "shots").string() });
            ASSERT_TRUE(pushTheme()) << output(log);
            EXPECT_EQ(app.wait(std::chrono::seconds(120)), 0) << output(log);
        } else {
            std::string printed;
            EXPECT_EQ(runScript("wait-text 30 Aurora Glass\n"
                                "open-url quorvalent://theme/"
                              + std::string(kThemeID)
                              + "\n"
                                "wait-text 30 INSTALL\n"
                                "wait-for-quiet 30\n"
                                "tap-text INSTALL\n"
                                "wait-text 60 Apply this theme to your device now?\n"
                                "press-alert Apply\n"
                              + told,
                          printed),
                0)
                << printed;
        }
        EXPECT_EQ(themeEntries().size(), 1u) << "the theme is installed all the same";
        EXPECT_EQ(preferencesNow(), before) << "what cannot be read is not overwritten";
    }
}

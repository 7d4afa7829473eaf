// The real program's start and end as a person meets them: a second copy on
// the same handset, a sign-in that fails as the app opens, and quitting the
// window while the service's answers are still coming in.

#include "PushedAppFixture.h"

#include "platform/foundation/HandsetLock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using e2e_testing::AppProcess;
using e2e_testing::eventually;

namespace {

class LaunchAndQuit : public e2e_testing::PushedAppFixture {
protected:
    std::filesystem::path handsetRoot() const { return folder / "handset"; }

    std::string writeScript(std::string const& name, std::string const& text) const
    {
        auto const file = folder / name;
        std::ofstream(file) << text;
        return file.string();
    }

    int actionsSent(std::string const& action) const
    {
        int count = 0;
        platform::Json const journal = client->journal();
        for (auto const& request : journal["requests"])
            count += fieldOf(request, "action") == action ? 1 : 0;
        return count;
    }
};

}

// Two apps on one handset would each install every pushed theme, the second
// copy as "Name (1)", and both would write WinterBoard's preferences. The
// second start is refused with a message and a status of its own; the first
// goes on and installs the push once; and an app that died (killed, so it
// let go of nothing itself) holds the next start back no longer.
TEST_F(LaunchAndQuit, ASecondAppOnTheSameHandsetIsRefusedAndAPushedThemeInstallsOnce)
{
    writeWinterBoardPreferences();
    AppProcess first;
    startApp(first, "first.txt");
    ASSERT_TRUE(eventually([&] { return platform::HandsetLock::holderOf(handsetRoot()).has_value(); }, std::chrono::seconds(60)))
        << output("first.txt");

    AppProcess second;
    auto const browse = writeScript("browse.txt", "wait-text 60 Browse\n");
    startApp(second, "second.txt", { "--script", browse, "--shots", (folder / "shots").string() });
    EXPECT_EQ(second.wait(std::chrono::seconds(120)), 3) << output("second.txt");
    EXPECT_NE(output("second.txt").find("another Quorvalent"), std::string::npos) << output("second.txt");
    EXPECT_NE(output("second.txt").find(handsetRoot().string()), std::string::npos) << output("second.txt");

    ASSERT_TRUE(pushTheme());
    ASSERT_TRUE(oneThemeInstalled("first.txt"));
    // WinterBoard's preferences name it once, beside the theme they had.
    std::vector<std::string> themes;
    EXPECT_TRUE(eventually([&] {
        themes = e2e_testing::winterBoardThemes();
        return themes.size() == 2;
    },
        std::chrono::seconds(60)))
        << ::testing::PrintToString(themes);
    EXPECT_EQ(std::count_if(themes.begin(), themes.end(), [](std::string const& theme) { return theme.find("(1)") != std::string::npos; }), 0)
        << ::testing::PrintToString(themes);

    first.kill(SIGKILL);
    AppProcess third;
    startApp(third, "third.txt", { "--script", browse, "--shots", (folder / "shots").string() });
    EXPECT_EQ(third.wait(std::chrono::seconds(120)), 0) << output("third.txt");
}

// The session the last run stored signs in as the app opens. When that
// sign-in fails, it is sent once and said once, whatever the failure: the
// list shows that it failed and waits for a tap.
TEST_F(LaunchAndQuit, ASignInThatFailsAsTheAppOpensIsSentOnceAndSaidOnce)
{
    struct Case {
        char const* fault;
        platform::Json control;
        char const* said;
    };
    std::vector<Case> const cases {
        { "500", { { "mode", "500" } }, "could not be read" },
        { "cut answer", {}, "could not be read" },
        { "HTML page", { { "mode", "html" } }, "could not be read" },
        { "no connection", { { "mode", "close" } }, "Could not connect" },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.fault);
        client->control("/test/journal/clear");
        if (test.control.is_null()) {
            client->control("/test/malformed", platform::Json { { "count", 1 } });
        } else {
            platform::Json control = test.control;
            control["count"] = 10;
            control["action"] = "login";
            client->control("/test/fail", control);
        }
        std::string printed;
        int const status = runScript(std::string("wait-text 60 ") + test.said + "\n"
                                                                                "press-alert OK\n"
                                                                                "wait-for-quiet 60\n"
                                                                                "wait-text 30 Loading failed. Tap to retry.\n"
                                                                                "expect-no-text "
                + test.said + "\n",
            printed);
        client->control("/test/fail", platform::Json { { "count", 0 } });
        client->control("/test/malformed", platform::Json { { "count", 0 } });
        EXPECT_EQ(status, 0) << printed;
        EXPECT_EQ(actionsSent("login"), 1) << printed;
    }
}

namespace {

// An X display of the test's own, as a desktop has: Xvfb, ended with the
// test.
class OwnDisplay {
public:
    bool start(std::filesystem::path const& output)
    {
        if (!m_server.start({ "/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1366x768x24", "-nolisten", "tcp", "-noreset" }, output))
            return false;
        // Xvfb writes the number of the display it took on a line.
        return eventually([&] {
            std::string line;
            std::ifstream file(output);
            if (!std::getline(file, line) || file.eof() || line.empty())
                return false;
            m_number = std::atoi(line.c_str());
            return true;
        },
            std::chrono::seconds(30));
    }
    std::string name() const { return ":" + std::to_string(m_number); }

private:
    AppProcess m_server;
    int m_number { -1 };
};

// Loops that keep every core busy while they live, as a loaded desktop is.
class BusyCores {
public:
    BusyCores()
    {
        unsigned const cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned core = 0; core < cores; ++core)
            m_loops.emplace_back([this] {
                while (!m_stop.load(std::memory_order_relaxed)) { }
            });
    }
    ~BusyCores()
    {
        m_stop = true;
        for (auto& loop : m_loops)
            loop.join();
    }

private:
    std::atomic<bool> m_stop { false };
    std::vector<std::thread> m_loops;
};

}

// Quitting with Ctrl+Q while Featured's pictures are still coming in, on a
// machine whose every core is busy: the window goes while answers arrive on
// other threads, and each of those wakes the window's wait. None may reach
// the window once it is going (the display would end the program with an
// error for a window it no longer has): every quit ends with status 0.
TEST_F(LaunchAndQuit, QuittingTheWindowWhileAnswersArriveAlwaysEndsCleanly)
{
    if (!std::filesystem::exists("/usr/bin/Xvfb") || testing_support::runShell("command -v xdotool > /dev/null") != 0)
        GTEST_SKIP() << "Xvfb and xdotool are needed (scripts/install-deps installs them)";
    OwnDisplay display;
    ASSERT_TRUE(display.start(folder / "display.txt")) << output("display.txt");
    ::setenv("DISPLAY", display.name().c_str(), 1);
    ::unsetenv("SDL_VIDEODRIVER");
    auto const started = writeScript("started.txt", "wait-text 60 Browse\nmark started\n");
    // Every answer comes a moment late, so that the list's pictures are
    // still on their way as the quit comes.
    client->control("/test/delay", platform::Json { { "seconds", 0.05 } });
    BusyCores busy;
    constexpr int kQuits = 8;
    for (int quit = 1; quit <= kQuits; ++quit) {
        SCOPED_TRACE("quit " + std::to_string(quit));
        auto const shots = folder / ("shots-" + std::to_string(quit));
        std::string const printed = "window-" + std::to_string(quit) + ".txt";
        AppProcess app;
        ASSERT_TRUE(app.start({ testing_support::quorvalentProgram().string(), "--sign-in", "--settings", settingsFile().string(), "--script", started,
                                  "--shots", shots.string() },
            folder / printed));
        ASSERT_TRUE(eventually([&] { return std::filesystem::exists(shots / "started.mark"); }, std::chrono::seconds(300))) << output(printed);
        // The keys go through the display's test extension, as a keyboard's
        // do, to the window that has the focus.
        ASSERT_EQ(testing_support::runShell("xdotool search --sync --onlyvisible --name '^Quorvalent$' windowfocus --sync"), 0);
        ASSERT_EQ(testing_support::runShell("xdotool key ctrl+q"), 0);
        EXPECT_EQ(app.wait(std::chrono::seconds(300)), 0) << output(printed);
    }
    client->control("/test/delay", platform::Json { { "seconds", 0 } });
}

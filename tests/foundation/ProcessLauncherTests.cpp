#include "platform/foundation/Files.h"
#include "platform/foundation/ProcessLauncher.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using namespace platform;

namespace {

TEST(ProcessLauncher, RunsAProgramWithItsArgumentsAndAnswersItsStatus)
{
    SpawnLauncher launcher;
    testing_support::TemporaryFolder folder;
    auto const file = folder / "name; rm -rf x";

    // The argument holds shell syntax; it must reach the program as it is.
    EXPECT_EQ(launcher.run("/usr/bin/touch", { file.string() }), 0);
    EXPECT_TRUE(files::isRegularFile(file));

    EXPECT_EQ(launcher.run("/bin/sh", { "-c", "exit 3" }), 3);
    EXPECT_EQ(launcher.run("false", {}), 1) << "a bare name is looked up on the path";
    EXPECT_EQ(launcher.run("/bin/sh", { "-c", "kill -TERM $$" }), 128 + 15);
    int const missing = launcher.run("/no/such/program", {});
    EXPECT_TRUE(missing == ProcessLauncher::kCouldNotStart || missing == 127) << missing;
}

// Whether the process still runs: gone, or ended and waiting to be reaped.
bool isRunning(pid_t process)
{
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string pid, name, state;
    if (!(stat >> pid >> name >> state))
        return false;
    return state != "Z" && state != "X";
}

template <typename Condition>
bool waitFor(Condition condition)
{
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A browser may stay open for hours: starting one never waits for it. The
// program below runs until the test, after start() came back, lets it end.
TEST(ProcessLauncher, StartingAProgramComesBackAtOnceAndLeavesItRunning)
{
    SpawnLauncher launcher;
    testing_support::TemporaryFolder folder;
    auto const go = folder / "go";
    auto const done = folder / "done";
    std::string const waitForGo = "while [ ! -e \"$1\" ]; do sleep 0.02; done; touch \"$2\"";
    ASSERT_TRUE(launcher.start("/bin/sh", { "-c", waitForGo, "sh", go.string(), done.string() }));
    EXPECT_FALSE(files::isRegularFile(done));
    std::ofstream(go.string()) << "go";
    EXPECT_TRUE(waitFor([&] { return files::isRegularFile(done); })) << "it ran on after start() came back";

    EXPECT_FALSE(launcher.start("/no/such/program", {}));
    EXPECT_FALSE(launcher.start("no-such-program-on-the-path", {}));
}

TEST(ProcessLauncher, AChildEndsWhenTheAppEnds)
{
    testing_support::TemporaryFolder folder;
    auto const pidFile = folder / "child.pid";
    std::string const script = "echo $$ > '" + pidFile.string() + ".part' && mv '" + pidFile.string() + ".part' '" + pidFile.string() + "' && exec sleep 60";
    char const* argv[] = { QV_LAUNCH_AND_WAIT, "/bin/sh", "-c", script.c_str(), nullptr };
    pid_t app = 0;
    ASSERT_EQ(::posix_spawn(&app, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ), 0);

    pid_t child = 0;
    ASSERT_TRUE(waitFor([&] { return std::ifstream(pidFile) >> child && child > 0; })) << "the child never started";
    EXPECT_TRUE(isRunning(child));

    ::kill(app, SIGKILL);
    int status = 0;
    ::waitpid(app, &status, 0);
    bool const ended = waitFor([&] { return !isRunning(child); });
    if (!ended)
        ::kill(child, SIGKILL);
    EXPECT_TRUE(ended) << "the child outlived the app";
}

TEST(ProcessLauncher, AChildReadsNothingFromTheAppsInput)
{
    testing_support::TemporaryFolder folder;
    auto const output = folder / "read.txt";

    // Give the app an input with something in it, as a terminal would have.
    int input[2];
    ASSERT_EQ(::pipe(input), 0);
    ASSERT_EQ(::write(input[1], "typed at the app\n", 17), 17);
    ::close(input[1]);
    int const savedInput = ::dup(STDIN_FILENO);
    ::dup2(input[0], STDIN_FILENO);
    ::close(input[0]);

    int const status = SpawnLauncher().run("/bin/sh", { "-c", "cat > '" + output.string() + "'" });

    ::dup2(savedInput, STDIN_FILENO);
    ::close(savedInput);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(files::readFile(output), std::string());
}

TEST(ProcessLauncher, TheRecordingLauncherStandsInForTheShared)
{
    auto recorder = std::make_shared<RecordingLauncher>();
    recorder->status = 2;
    ProcessLauncher::replaceForTesting(recorder);
    EXPECT_EQ(ProcessLauncher::shared().run("/usr/bin/killall", { "SpringBoard" }), 2);
    ProcessLauncher::replaceForTesting(nullptr);

    EXPECT_EQ(recorder->calls, (std::vector<RecordingLauncher::Call> { { "/usr/bin/killall", { "SpringBoard" } } }));
}

}

// A program runs with no terminal to ask anything on (unzip asks for a
// password on it), and one that passes its caller's limits is ended with
// whatever it started.
TEST(SpawnLauncherLimits, ProgramsHaveNoTerminalAndEndAtTheirLimits)
{
    testing_support::TemporaryFolder folder;
    platform::SpawnLauncher launcher;
    EXPECT_NE(launcher.run("/bin/sh", { "-c", "exec 3</dev/tty" }), 0) << "the terminal was reachable";

    // A watched run holds the program's process open while it waits; every
    // run, however it ends, lets it go.
    auto const openDescriptors = [] { return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator {}); };
    auto const openBefore = openDescriptors();

    auto const written = folder / "written";
    platform::ProcessLimits bytes;
    bytes.withinLimits = [&] { return platform::files::bytesUnder(folder.path()) <= 1024 * 1024; };
    EXPECT_EQ(launcher.runWithin("/bin/sh", { "-c", "yes > '" + written.string() + "'" }, bytes), platform::ProcessLauncher::kStoppedAtLimit);
    EXPECT_GT(platform::files::bytesUnder(folder.path()), 1024u * 1024u);

    platform::ProcessLimits time;
    time.seconds = 0.2;
    EXPECT_EQ(launcher.runWithin("/bin/sh", { "-c", "sleep 30 & wait" }, time), platform::ProcessLauncher::kStoppedAtLimit);
    EXPECT_EQ(launcher.runWithin("/bin/sh", { "-c", "exit 3" }, time), 3) << "a program within its limits ends as it would";
    EXPECT_EQ(openDescriptors(), openBefore);
}

#include "platform/foundation/Files.h"
#include "platform/foundation/ProcessLauncher.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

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

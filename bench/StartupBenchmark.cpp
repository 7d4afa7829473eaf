// Start-up: from starting the app (headless, against the local theme
// service, with a stored session) to its first shot of Home's Featured list
// written, beside the floor for the same work: a small program that starts
// SDL, draws one frame of the same size with cairo and pango and writes it.
// Both are started as new processes in turns; the time to their "shot" line
// is taken.
#include "BenchmarkMain.h"
#include "DemoSignIn.h"

#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Settings.h"
#include "platform/net/HttpClient.h"
#include "Classes/core/DataSource.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ThemeServiceProcess.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kRepetitions = 11;
constexpr double kGoalSeconds = 0.150;
constexpr double kRatioGoal = 2;
// The first featured theme of the demo catalogue, on Home once the list came.
constexpr char const* kFirstFeatured = "Aurora Glass";

// Starts `arguments` and answers the seconds until it wrote a line starting
// "shot ", or a negative number when it did not within 20 seconds.
double secondsToShot(std::vector<std::string> const& arguments)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (auto const& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    auto const start = std::chrono::steady_clock::now();
    pid_t child = -1;
    int const spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    double seconds = -1;
    std::string output;
    while (spawned == 0) {
        pollfd ready { pipeEnds[0], POLLIN, 0 };
        if (::poll(&ready, 1, 20000) <= 0)
            break;
        char buffer[4096];
        ssize_t const count = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (count <= 0)
            break;
        output.append(buffer, std::size_t(count));
        if (output.starts_with("shot ") || output.find("\nshot ") != std::string::npos) {
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            break;
        }
    }
    ::close(pipeEnds[0]);
    if (spawned == 0) {
        int status = 0;
        ::waitpid(child, &status, 0);
    }
    return seconds;
}

}

int main()
{
    testing_support::TemporaryFolder handset;
    testing_support::TemporaryFolder scratch;
    testing_support::ThemeServiceProcess service;
    std::string error;
    if (!service.start(&error)) {
        std::fprintf(stderr, "startup_bench: the theme service did not start: %s\n", error.c_str());
        return 1;
    }
    // The app's settings: the service's, on our handset root and bundle.
    auto settingsText = platform::files::readFile(service.settingsFile());
    auto settingsJson = settingsText ? platform::parseJsonObject(*settingsText) : std::nullopt;
    if (!settingsJson)
        return 1;
    (*settingsJson)["handset_root"] = handset.path().string();
    (*settingsJson)["bundle_path"] = QV_BUNDLE_DIR;
    (*settingsJson)["screen_height"] = 568;
    (*settingsJson)["screen_scale"] = 2;
    auto const settingsFile = scratch / "settings.json";
    auto const script = scratch / "startup.txt";
    platform::files::writeAtomically(settingsFile, platform::writeJson(*settingsJson));
    platform::files::writeAtomically(script, std::string("wait-for-text 10 ") + kFirstFeatured + "\nshot first\n");

    // Signed in here once, the session the app finds is stored on the handset.
    auto settings = platform::Settings::load(settingsFile, &error);
    if (!settings)
        return 1;
    platform::Settings::install(*settings);
    platform::DeviceLog::shared().setEchoToStandardError(false);
    if (!signInAsDemo()) {
        std::fprintf(stderr, "startup_bench: could not sign in\n");
        return 1;
    }

    std::vector<std::string> const app { QV_APP_BINARY, "--settings", settingsFile.string(), "--headless", "--sign-in", "--script", script.string(),
        "--shots", (scratch / "app-shots").string() };
    std::vector<std::string> const floor { QV_STARTUP_FLOOR_BINARY, (scratch / "floor.png").string() };
    auto const result = compareSideBySide(kRepetitions, [&] { return secondsToShot(app); }, [&] { return secondsToShot(floor); });
    platform::HttpClient::resetSharedForTesting();
    DataSource::resetForTesting();
    if (result.failed) {
        std::fprintf(stderr, "startup_bench: a start did not reach its shot\n");
        return 1;
    }
    reportRow({ "Start-up to the first shot of Home, headless (median of " + std::to_string(kRepetitions) + ")", milliseconds(result.oursMedian()),
        milliseconds(result.floorMedian()), fixed(result.ratio()), "under " + fixed(kGoalSeconds * 1e3, 0) + " ms, at most " + fixed(kRatioGoal),
        result.oursMedian() < kGoalSeconds && result.ratio() <= kRatioGoal });
    return 0;
}

// The app in a window as a person meets it, on a display of its own: Xvfb
// with a 1366 x 768 screen, where the window fits the handset's screen in at
// 768 / 568, about 1.35 pixels a point.
// - Launch, with a stored session against the local theme service, to the
//   first window frame showing Home's Featured list, beside the floor: a bare
//   SDL, cairo and pango program that opens a window of the same size and
//   draws one frame in it. Both start as new processes in turns.
// - The window left alone for 30 seconds once Home has come: the share of a
//   core the app's threads take (each thread's share is printed).
// - Continuous wheel scrolling of the Featured list (xdotool turning the
//   wheel a notch each 8 ms, down and up again): the frames drawn a second,
//   the share of a core the app took meanwhile, and the 95th percentile of
//   the time a frame took to draw and show, as the app's frame log says.
// - The device log that session left: its files' sizes against their limit,
//   how many the app held open, and its longest line (a service's answer
//   logged whole makes a line of many kilobytes).
#include "BenchmarkMain.h"
#include "ChildProcess.h"
#include "DemoSignIn.h"
#include "VirtualDisplay.h"

#include "Classes/core/DataSource.h"
#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Settings.h"
#include "platform/net/HttpClient.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ThemeServiceProcess.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kDisplayWidth = 1366;
constexpr int kDisplayHeight = 768;
constexpr int kLaunchRepetitions = 7;
constexpr double kLaunchRatioGoal = 1.3;
constexpr double kIdleSeconds = 30;
// Half a percent of a percent: what shows as 0.0% of a core.
constexpr double kIdleShareGoal = 0.0005;
constexpr int kWheelCycles = 20;
constexpr int kNotchesEachWay = 15;
constexpr int kNotchMilliseconds = 8;
constexpr double kFramesPerSecondGoal = 60;
constexpr double kScrollingShareGoal = 0.25;
constexpr double kFrame95GoalSeconds = 0.008;
// With the demo's 12 featured themes the first pages hold plenty of rows to
// turn the wheel over.
constexpr int kGeneratedThemes = 988;
constexpr char const* kFirstFeatured = "Aurora Glass";
constexpr char const* kDeviceLogFolder = "/private/var/mobile/Library/Logs/Quorvalent";
constexpr std::uintmax_t kLogFileLimit = 1024 * 1024;
// A line that says what an answer held, not the answer.
constexpr std::size_t kLongestLogLine = 2048;

void pause(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// The processor seconds one thread has used, to the nanosecond (the stat
// file counts in ticks of ten milliseconds, too coarse for an idle window).
double threadProcessorSeconds(std::filesystem::path const& task)
{
    std::ifstream schedule(task / "schedstat");
    double nanoseconds = 0;
    schedule >> nanoseconds;
    return nanoseconds * 1e-9;
}

// Each thread's processor seconds by "name (id)".
std::map<std::string, double> threadSeconds(pid_t process)
{
    std::map<std::string, double> threads;
    auto const tasks = "/proc/" + std::to_string(process) + "/task";
    std::error_code error;
    for (auto const& entry : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream nameFile(entry.path() / "comm");
        std::string name;
        std::getline(nameFile, name);
        threads[name + " (" + entry.path().filename().string() + ")"] = threadProcessorSeconds(entry.path());
    }
    return threads;
}

// The processor seconds of the process's threads now running.
double processorSeconds(pid_t process)
{
    double total = 0;
    for (auto const& [thread, seconds] : threadSeconds(process))
        total += seconds;
    return total;
}

struct Frame {
    double start;
    double seconds;
};

std::vector<Frame> framesLogged(std::filesystem::path const& log)
{
    std::vector<Frame> frames;
    std::ifstream lines(log);
    Frame frame {};
    while (lines >> frame.start >> frame.seconds)
        frames.push_back(frame);
    return frames;
}

// Waits until the window has drawn nothing for a second (at most 20).
void waitUntilStill(std::filesystem::path const& log)
{
    std::size_t frames = framesLogged(log).size();
    for (int waited = 0; waited < 20; ++waited) {
        pause(1);
        std::size_t const now = framesLogged(log).size();
        if (now == frames)
            return;
        frames = now;
    }
}

std::vector<std::string> wheelTurns()
{
    std::vector<std::string> arguments { "/usr/bin/xdotool", "mousemove", std::to_string(kDisplayWidth / 2), std::to_string(kDisplayHeight / 2) };
    for (int cycle = 0; cycle < kWheelCycles; ++cycle) {
        for (char const* button : { "5", "4" }) {
            for (char const* word : { "click", "--repeat" })
                arguments.push_back(word);
            arguments.push_back(std::to_string(kNotchesEachWay));
            arguments.push_back("--delay");
            arguments.push_back(std::to_string(kNotchMilliseconds));
            arguments.push_back(button);
        }
    }
    return arguments;
}

// How many files under `folder` the process holds open.
int openFilesUnder(pid_t process, std::filesystem::path const& folder)
{
    int count = 0;
    std::error_code error;
    for (auto const& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(process) + "/fd", error)) {
        auto const target = std::filesystem::read_symlink(entry.path(), error);
        if (!error && target.string().starts_with(folder.string() + "/"))
            ++count;
    }
    return count;
}

void reportDeviceLog(std::filesystem::path const& folder, int openFiles)
{
    std::uintmax_t largest = 0;
    std::uintmax_t total = 0;
    std::size_t longestLine = 0;
    int files = 0;
    std::error_code error;
    for (auto const& entry : std::filesystem::directory_iterator(folder, error)) {
        ++files;
        largest = std::max(largest, entry.file_size(error));
        total += entry.file_size(error);
        std::ifstream lines(entry.path());
        for (std::string line; std::getline(lines, line);)
            longestLine = std::max(longestLine, line.size());
    }
    bool const holds = files > 0 && largest <= kLogFileLimit && openFiles <= 1 && longestLine <= kLongestLogLine;
    reportRow({ "Device log after the window session",
        fixed(double(total) / 1024, 0) + " KB in " + std::to_string(files) + " files, largest " + fixed(double(largest) / 1024, 0) + " KB, "
            + std::to_string(openFiles) + " open, longest line " + std::to_string(longestLine) + " bytes",
        fixed(double(kLogFileLimit) / 1024, 0) + " KB a file, 1 open, lines up to " + std::to_string(kLongestLogLine) + " bytes", "-",
        "within every bound", holds });
}

std::string percent(double share)
{
    return fixed(share * 100, share < 0.01 ? 3 : 1) + "% of a core";
}

}

int main()
{
    VirtualDisplay display;
    std::string error;
    if (!display.start(kDisplayWidth, kDisplayHeight, &error)) {
        std::fprintf(stderr, "window_bench: %s\n", error.c_str());
        return 1;
    }
    testing_support::TemporaryFolder handset;
    testing_support::TemporaryFolder scratch;
    // The launch against the demo catalogue, as the headless start-up
    // benchmark has it: a larger one only makes the service slower to answer.
    auto launchService = std::make_unique<testing_support::ThemeServiceProcess>();
    if (!launchService->start(&error)) {
        std::fprintf(stderr, "window_bench: the theme service did not start: %s\n", error.c_str());
        return 1;
    }
    auto const settingsFile = scratch / "settings.json";
    auto const script = scratch / "launch.txt";
    platform::files::writeAtomically(script, std::string("wait-for-text 10 ") + kFirstFeatured + "\nsay shown\n");
    if (!prepareSignedInHandset(launchService->settingsFile(), handset.path(), settingsFile, QV_BUNDLE_DIR))
        return 1;

    std::vector<std::string> const app { QV_APP_BINARY, "--settings", settingsFile.string(), "--sign-in", "--script", script.string() };

    auto const launch = compareSideBySide(
        kLaunchRepetitions,
        [&] {
            ChildProcess child;
            double const seconds = child.start(app) ? child.secondsToLine("shown") : -1;
            child.stop();
            return seconds;
        },
        [&] {
            ChildProcess child;
            double const seconds = child.start({ QV_STARTUP_FLOOR_BINARY, "--window" }) ? child.secondsToLine("shown") : -1;
            child.wait();
            return seconds;
        });
    if (launch.failed) {
        std::fprintf(stderr, "window_bench: a launch did not show its first frame\n");
        return 1;
    }
    reportRow({ "Launch to the first window frame showing Featured, 1366x768 Xvfb (median of " + std::to_string(kLaunchRepetitions) + ")",
        milliseconds(launch.oursMedian()), milliseconds(launch.floorMedian()) + " (bare SDL, cairo and pango window)", fixed(launch.ratio()),
        "at most " + fixed(kLaunchRatioGoal), launch.ratio() <= kLaunchRatioGoal });

    // One session for the still window and the wheel, over a catalogue
    // whose first pages have rows enough for the wheel.
    launchService.reset();
    platform::HttpClient::resetSharedForTesting();
    DataSource::resetForTesting();
    testing_support::ThemeServiceProcess::Options options;
    options.generatedThemes = kGeneratedThemes;
    testing_support::ThemeServiceProcess service(options);
    if (!service.start(&error) || !prepareSignedInHandset(service.settingsFile(), handset.path(), settingsFile, QV_BUNDLE_DIR)) {
        std::fprintf(stderr, "window_bench: the theme service did not start: %s\n", error.c_str());
        return 1;
    }
    auto const frameLog = scratch / "frames.txt";
    auto withLog = app;
    withLog.insert(withLog.end(), { "--frame-log", frameLog.string() });
    ChildProcess session;
    if (!session.start(withLog) || session.secondsToLine("shown") < 0) {
        std::fprintf(stderr, "window_bench: the app did not show Home\n");
        return 1;
    }
    waitUntilStill(frameLog);

    auto const threadsBefore = threadSeconds(session.pid());
    double const idleStart = processorSeconds(session.pid());
    std::size_t const idleFramesBefore = framesLogged(frameLog).size();
    pause(kIdleSeconds);
    double const idleShare = (processorSeconds(session.pid()) - idleStart) / kIdleSeconds;
    std::size_t const idleFrames = framesLogged(frameLog).size() - idleFramesBefore;
    for (auto const& [thread, seconds] : threadSeconds(session.pid())) {
        double const used = seconds - (threadsBefore.count(thread) ? threadsBefore.at(thread) : 0);
        if (used > 0)
            std::printf("  idle: thread %s took %.3f%% of a core\n", thread.c_str(), used / kIdleSeconds * 100);
    }
    reportRow({ "Idle window over " + fixed(kIdleSeconds, 0) + " s (" + std::to_string(idleFrames) + " frames drawn)", percent(idleShare),
        "0.0% of a core", "-", "shows as 0.0%", idleShare < kIdleShareGoal });

    std::size_t const framesBefore = framesLogged(frameLog).size();
    double const scrollProcessorStart = processorSeconds(session.pid());
    ChildProcess wheel;
    double scrollSeconds = -1;
    if (wheel.start(wheelTurns()))
        scrollSeconds = secondsSince([&] { wheel.wait(); });
    double const scrollShare = (processorSeconds(session.pid()) - scrollProcessorStart) / scrollSeconds;
    auto const frames = framesLogged(frameLog);
    auto const logFolder = platform::handsetPath(kDeviceLogFolder);
    int const openLogs = openFilesUnder(session.pid(), logFolder);
    session.stop();
    reportDeviceLog(logFolder, openLogs);
    std::vector<double> scrollFrames;
    for (std::size_t index = framesBefore; index < frames.size(); ++index)
        scrollFrames.push_back(frames[index].seconds);
    if (scrollSeconds <= 0 || scrollFrames.empty()) {
        std::fprintf(stderr, "window_bench: the wheel did not scroll the list\n");
        return 1;
    }
    double const framesPerSecond = double(scrollFrames.size()) / scrollSeconds;
    double const frame95 = percentile(scrollFrames, 0.95);
    std::printf("Wheel: %d notches in %.2f s, %zu frames; frame median %.2f ms, 95th percentile %.2f ms\n", 2 * kWheelCycles * kNotchesEachWay,
        scrollSeconds, scrollFrames.size(), median(scrollFrames) * 1e3, frame95 * 1e3);
    std::string const scrolling = "Wheel scrolling Featured, 1366x768 window (scale 1.35): ";
    reportRow({ scrolling + "frames a second", fixed(framesPerSecond, 1), fixed(kFramesPerSecondGoal, 0), fixed(framesPerSecond / kFramesPerSecondGoal),
        "at least 1.00", framesPerSecond >= kFramesPerSecondGoal });
    reportRow({ scrolling + "share of a core", percent(scrollShare), percent(kScrollingShareGoal), fixed(scrollShare / kScrollingShareGoal),
        "under 1.00", scrollShare < kScrollingShareGoal });
    reportRow({ scrolling + "95th percentile frame", milliseconds(frame95), milliseconds(kFrame95GoalSeconds), fixed(frame95 / kFrame95GoalSeconds),
        "under 1.00", frame95 < kFrame95GoalSeconds });

    platform::HttpClient::resetSharedForTesting();
    DataSource::resetForTesting();
    return 0;
}

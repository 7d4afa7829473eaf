// The app in a window as a person meets it, on a display of its own: Xvfb
// with a 1366 x 768 screen, where the window fits the handset's screen in at
// 768 / 568, about 1.35 pixels a point.
// - Launch, with a stored session against the local theme service, to the
//   window frame showing Home's Featured list with all its pictures, beside
//   the floor: startup_floor --window, which does the same visible work with
//   the libraries alone (the same sign-in and featured page over new
//   connections, the same thumbnails and bundle pictures decoded, the rows
//   drawn with cairo and pango straight into a window of the same size, and
//   shown). Both start as new processes in turns. The app runs as a person
//   starts it, without a script; its frame log says when each frame was
//   drawn, and the launch ends with the last frame drawn before the window
//   went still (the network spinner turns while pictures load, so a still
//   window has them all).
// - The window left alone for 30 seconds once Home has come, signed in with
//   its push channel open to the push host as `make run` has it: the share
//   of a core the app's threads take (each thread's share is printed) and
//   how often they woke. The 30 seconds lie within one minute of the clock,
//   since the status bar's clock rightly wakes the app on the minute; the
//   push channel's thread wakes to answer the push host's heartbeat (one
//   each 25 s), which the socket.io protocol asks of every client, and is
//   counted apart; every other thread must sleep.
// - Continuous wheel scrolling of the Featured list (xdotool turning the
//   wheel a notch each 8 ms, down and up again): the processor time a frame
//   cost (the app's processor time while scrolling over the frames it drew;
//   how many it draws follows the input, not the app) and the longest frame
//   (drawn and shown, as the frame log says), beside the floor drawing as
//   many frames of the same rows a notch apart in a window of the same size,
//   each drawing and showing the list's area alone, as the app's window
//   redraws only the list it scrolls (startup_floor --scroll).
// - Two themes downloading slowly with the Transfers screen in front (two
//   spinners turning, the first row's bar moving): the share of a core the
//   app takes, drawing only what changed, beside the same app told to draw
//   every frame whole (--whole-frames), each in a session of its own.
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
#include "tests/support/PushHostProcess.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ThemeServiceProcess.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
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
// The push host's heartbeat (socket.io's default, which it keeps): the
// channel's thread answers each.
constexpr double kHeartbeatSeconds = 25;
// The thread names the app gives its threads (the main one keeps the
// program's name).
constexpr char const* kPushThread = "socket.io";
constexpr int kWheelCycles = 20;
constexpr int kNotchesEachWay = 15;
constexpr int kNotchMilliseconds = 8;
constexpr double kFrameProcessorRatioGoal = 1.3;
constexpr double kLongestFrameGoalSeconds = 1.0 / 60;
// The transfers: archives large and slow enough to be under way through
// the whole measurement.
constexpr int kTransferMegabytes = 24;
constexpr double kTransferBytesPerSecond = 100e3;
constexpr double kTransfersSeconds = 20;
constexpr double kTransfersShareGoal = 0.03;
// A launch has ended when the window has drawn nothing for this long.
constexpr double kStillSeconds = 2;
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

// Each thread's wake-ups so far by "name (id)": every time a thread that
// slept was woken it later gives the processor up again, which the kernel
// counts as a switch.
std::map<std::string, long> threadWakeUps(pid_t process)
{
    std::map<std::string, long> threads;
    auto const tasks = "/proc/" + std::to_string(process) + "/task";
    std::error_code error;
    for (auto const& entry : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream status(entry.path() / "status");
        std::string name;
        long switches = 0;
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("Name:"))
                name = line.substr(line.find_first_not_of(" \t", 5));
            else if (line.starts_with("voluntary_ctxt_switches:"))
                switches += std::stol(line.substr(24));
        }
        threads[name + " (" + entry.path().filename().string() + ")"] = switches;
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

// The end of the last frame drawn once the window, having drawn, has drawn
// nothing for kStillSeconds, in seconds on the monotonic clock; negative
// when it drew nothing within 20 seconds or was not still within 60.
double lastFrameBeforeStill(std::filesystem::path const& log)
{
    auto const began = std::chrono::steady_clock::now();
    auto const waited = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(); };
    std::size_t frames = 0;
    auto stillSince = std::chrono::steady_clock::now();
    while (waited() < 60) {
        pause(0.05);
        auto const now = framesLogged(log);
        if (now.size() != frames) {
            frames = now.size();
            stillSince = std::chrono::steady_clock::now();
        } else if (frames > 0 && std::chrono::duration<double>(std::chrono::steady_clock::now() - stillSince).count() >= kStillSeconds) {
            return now.back().start + now.back().seconds;
        }
        if (frames == 0 && waited() > 20)
            return -1;
    }
    return -1;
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

// The app's settings name the push host's prefix, as the service's
// settings and the push host share it.
bool usePushHost(std::filesystem::path const& settingsFile)
{
    auto text = platform::files::readFile(settingsFile);
    auto settings = text ? platform::parseJsonObject(*text) : std::nullopt;
    if (!settings)
        return false;
    (*settings)["push_prefix"] = testing_support::PushHostProcess::kPrefix;
    return platform::files::writeAtomically(settingsFile, platform::writeJson(*settings));
}

// Waits until the wall clock is a few seconds into a minute, so that the
// idle span that follows holds no change of the status bar's minute. Not
// in the minute's first second: the clock's timer fires a few milliseconds
// after the minute turns, and the frame it draws belongs to the minute
// before the span, not to the span.
void waitForAMinuteToBegin()
{
    for (;;) {
        std::time_t const now = std::time(nullptr);
        std::tm local {};
        localtime_r(&now, &local);
        if (local.tm_sec >= 1 && local.tm_sec + kIdleSeconds < 58)
            return;
        pause(1);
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

// The app's share of a core while two transfers run on the Transfers
// screen, and how many frames it drew a second; negative when it did not
// get there.
std::pair<double, double> transfersShare(std::vector<std::string> app, std::filesystem::path const& folder, bool wholeFrames)
{
    auto const script = folder / "transfers.txt";
    platform::files::writeAtomically(script, std::string("wait-for-text 20 ") + kFirstFeatured + "\n" + "open-url quorvalent://theme/101\nwait-text 20 INSTALL\ntap-text INSTALL\nwait 2\n"
                                                                                                        "open-url quorvalent://theme/102\nwait-text 20 INSTALL\ntap-text INSTALL\nwait 2\n"
                                                                                                        "tap-text Transfers\nwait 2\nsay transfers\n");
    auto const frameLog = folder / (wholeFrames ? "transfers-whole-frames.txt" : "transfers-frames.txt");
    app.insert(app.end(), { "--script", script.string(), "--frame-log", frameLog.string() });
    if (wholeFrames)
        app.push_back("--whole-frames");
    ChildProcess session;
    if (!session.start(app) || session.secondsToLine("transfers", 120) < 0)
        return { -1, -1 };
    pause(1);
    std::size_t const framesBefore = framesLogged(frameLog).size();
    double const start = processorSeconds(session.pid());
    pause(kTransfersSeconds);
    double const share = (processorSeconds(session.pid()) - start) / kTransfersSeconds;
    double const framesPerSecond = double(framesLogged(frameLog).size() - framesBefore) / kTransfersSeconds;
    session.stop();
    return { share, framesPerSecond };
}

int main(int argc, char** argv)
{
    // --launch-only measures the launch alone, for working on it.
    bool const launchOnly = argc > 1 && std::string(argv[1]) == "--launch-only";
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
    std::vector<std::string> const floorSession { settingsFile.string(), DataSource::sharedDataSource().userID(),
        DataSource::sharedDataSource().successToken().value_or(""), QV_BUNDLE_DIR };

    auto const launchLog = scratch / "launch-frames.txt";
    auto const launch = compareSideBySide(
        kLaunchRepetitions,
        [&] {
            platform::files::unlink(launchLog);
            ChildProcess child;
            if (!child.start({ QV_APP_BINARY, "--settings", settingsFile.string(), "--sign-in", "--frame-log", launchLog.string() }))
                return -1.0;
            double const shown = lastFrameBeforeStill(launchLog);
            child.stop();
            return shown < 0 ? -1.0 : shown - child.startedAt();
        },
        [&] {
            ChildProcess child;
            std::vector<std::string> arguments { QV_STARTUP_FLOOR_BINARY, "--window" };
            arguments.insert(arguments.end(), floorSession.begin(), floorSession.end());
            double const seconds = child.start(arguments) && child.secondsToLine("shown ") >= 0 ? child.lastLineNumber() - child.startedAt() : -1;
            child.wait();
            return seconds;
        });
    if (launch.failed) {
        std::fprintf(stderr, "window_bench: a launch did not show its first frame\n");
        return 1;
    }
    reportRow({ "Launch to the window frame showing Featured with its pictures, 1366x768 Xvfb (median of " + std::to_string(kLaunchRepetitions) + ")",
        milliseconds(launch.oursMedian()), milliseconds(launch.floorMedian()) + " (libcurl, libpng, cairo, pango, SDL)", fixed(launch.ratio()),
        "at most " + fixed(kLaunchRatioGoal), launch.ratio() <= kLaunchRatioGoal });
    if (launchOnly)
        return 0;

    // One session for the still window and the wheel, over a catalogue
    // whose first pages have rows enough for the wheel.
    launchService.reset();
    platform::HttpClient::resetSharedForTesting();
    DataSource::resetForTesting();
    testing_support::PushHostProcess pushHost;
    if (!pushHost.start({ "--heartbeat-interval", "25" }, &error)) {
        std::fprintf(stderr, "window_bench: the push host did not start: %s\n", error.c_str());
        return 1;
    }
    testing_support::ThemeServiceProcess::Options options;
    options.pushPort = pushHost.port();
    options.generatedThemes = kGeneratedThemes;
    testing_support::ThemeServiceProcess service(options);
    if (!service.start(&error) || !prepareSignedInHandset(service.settingsFile(), handset.path(), settingsFile, QV_BUNDLE_DIR)
        || !usePushHost(settingsFile)) {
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
    // The push channel is open before the window is left alone.
    if (!testing_support::PushHostProcess::eventually([&] { return !pushHost.devices().empty(); }, 60)) {
        std::fprintf(stderr, "window_bench: the app did not open its push channel\n");
        return 1;
    }
    waitForAMinuteToBegin();

    auto const threadsBefore = threadSeconds(session.pid());
    auto const wakeUpsBefore = threadWakeUps(session.pid());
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
    long wakeUps = 0;
    long heartbeatWakeUps = 0;
    for (auto const& [thread, switches] : threadWakeUps(session.pid())) {
        long const woken = switches - (wakeUpsBefore.count(thread) ? wakeUpsBefore.at(thread) : 0);
        if (woken > 0)
            std::printf("  idle: thread %s woke %ld times\n", thread.c_str(), woken);
        (thread.starts_with(std::string(kPushThread) + " ") ? heartbeatWakeUps : wakeUps) += woken;
    }
    long const heartbeats = long(std::ceil(kIdleSeconds / kHeartbeatSeconds));
    reportRow({ "Idle window over " + fixed(kIdleSeconds, 0) + " s (" + std::to_string(idleFrames) + " frames drawn)", percent(idleShare),
        "0.0% of a core", "-", "shows as 0.0%", idleShare < kIdleShareGoal });
    reportRow({ "Idle window over " + fixed(kIdleSeconds, 0) + " s within a clock minute, push channel open: wake-ups of the app's threads",
        std::to_string(wakeUps) + " (and " + std::to_string(heartbeatWakeUps) + " of the push channel's, answering heartbeats)",
        "0 (at most " + std::to_string(heartbeats) + " heartbeats)", "-", "0", wakeUps == 0 && heartbeatWakeUps <= heartbeats });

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
    double const frame95 = percentile(scrollFrames, 0.95);
    double const longest = *std::max_element(scrollFrames.begin(), scrollFrames.end());
    double const processorPerFrame = scrollShare * scrollSeconds / double(scrollFrames.size());
    std::printf("Wheel: %d notches in %.2f s, %zu frames, %.1f%% of a core; frame median %.2f ms, 95th percentile %.2f ms, longest %.2f ms\n",
        2 * kWheelCycles * kNotchesEachWay, scrollSeconds, scrollFrames.size(), scrollShare * 100, median(scrollFrames) * 1e3, frame95 * 1e3,
        longest * 1e3);

    // The floor draws as many frames, on the same display, once the app has
    // gone, signed in to this session's service.
    ChildProcess floorScroll;
    std::vector<std::string> const floorArguments { QV_STARTUP_FLOOR_BINARY, "--scroll", std::to_string(scrollFrames.size()),
        std::to_string(kNotchesEachWay), settingsFile.string(), DataSource::sharedDataSource().userID(),
        DataSource::sharedDataSource().successToken().value_or(""), QV_BUNDLE_DIR };
    double floorProcessor = -1;
    double floorLongest = -1;
    if (floorScroll.start(floorArguments) && floorScroll.secondsToLine("processor ", 120) >= 0) {
        floorProcessor = floorScroll.lastLineNumber();
        if (floorScroll.secondsToLine("longest ", 10) >= 0)
            floorLongest = floorScroll.lastLineNumber();
    }
    floorScroll.wait();
    if (floorProcessor <= 0 || floorLongest <= 0) {
        std::fprintf(stderr, "window_bench: the scrolling floor did not draw its frames\n");
        return 1;
    }
    std::string const scrolling = "Wheel scrolling Featured, 1366x768 window (scale 1.35), " + std::to_string(scrollFrames.size()) + " frames: ";
    reportRow({ scrolling + "processor time a frame", milliseconds(processorPerFrame), milliseconds(floorProcessor) + " (the same rows, the list's area drawn)",
        fixed(processorPerFrame / floorProcessor), "at most " + fixed(kFrameProcessorRatioGoal), processorPerFrame / floorProcessor <= kFrameProcessorRatioGoal });
    reportRow({ scrolling + "longest frame", milliseconds(longest), milliseconds(floorLongest), fixed(longest / floorLongest),
        "under " + milliseconds(kLongestFrameGoalSeconds) + " (60 Hz)", longest < kLongestFrameGoalSeconds });

    httplib::Client control(service.host(), service.port());
    bool prepared = true;
    for (char const* theme : { "101", "102" }) {
        auto made = control.Post("/test/archive",
            std::string(R"({"theme":")") + theme + R"(","mode":"large","megabytes":)" + std::to_string(kTransferMegabytes) + "}", "application/json");
        prepared = prepared && made && made->status == 200;
    }
    auto paced = control.Post("/test/pace", R"({"bytes_per_second":)" + fixed(kTransferBytesPerSecond, 0) + "}", "application/json");
    if (!prepared || !paced || paced->status != 200) {
        std::fprintf(stderr, "window_bench: the service did not take the transfers' archives\n");
        return 1;
    }
    auto const [wholeShare, wholeRate] = transfersShare({ QV_APP_BINARY, "--settings", settingsFile.string(), "--sign-in" }, scratch.path(), true);
    auto const [share, rate] = transfersShare({ QV_APP_BINARY, "--settings", settingsFile.string(), "--sign-in" }, scratch.path(), false);
    if (share < 0 || wholeShare < 0) {
        std::fprintf(stderr, "window_bench: the app did not show two transfers\n");
        return 1;
    }
    std::printf("Transfers: %.1f frames a second drawn, %.1f with every frame whole\n", rate, wholeRate);
    reportRow({ "Transfers, two running, 1366x768 window: share of a core over " + fixed(kTransfersSeconds, 0) + " s", percent(share),
        percent(wholeShare) + " (every frame drawn whole)", fixed(share / wholeShare), "under " + percent(kTransfersShareGoal),
        share < kTransfersShareGoal });

    platform::HttpClient::resetSharedForTesting();
    DataSource::resetForTesting();
    return 0;
}

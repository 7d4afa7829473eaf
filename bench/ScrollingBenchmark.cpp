// Scrolling Home's Featured list over a catalogue of 1,000 themes from the
// local theme service, from the top to the bottom and back at a finger's
// speed on the manual clock, while the pages and the thumbnails arrive from
// the service. Every frame (the finger's step, the work it brings due, and
// drawing the window at scale 2) is timed; the 95th percentile and the
// longest frame are set against a 60 Hz display's frame budget and against
// 50 ms, the middle of three passes counting (see main). Home's first
// frame is drawn before the finger comes, as the app has shown it by then
// (start-up has its own benchmark). Beside the longest frame's wall time
// its processor time on the main thread is printed, and the frame with the
// most processor time has a row of its own: on a shared machine a long frame
// with little processor time was another program's turn. The image
// memory cache's bytes are followed frame by frame against its budget, and
// the process's peak resident memory is printed beside them. The kernel's
// share of the longest frame is printed too: a stall in a system call (a
// file forced to the disk, say) shows there rather than in our own code.
// A last pass goes down a list of 10,000 themes a screenful a frame, drawn
// at the scale of a 1366 x 768 window (with the picture cache's budget cut
// to that scale, as the window host does), and back, and reads the resident
// memory the process holds once the list has stood still for a moment at
// the end: the cost of what was scrolled past. Each pass sets the heap up as
// the app does at its start.
#include "BenchmarkMain.h"
#include "DemoSignIn.h"

#include "Startup.h"

#include "Classes/core/DataSource.h"
#include "Classes/app/QuorvalentAppDelegate.h"
#include "Classes/app/StdTabBarController.h"
#include "Classes/store/BrowseViewController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/FreedMemory.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/ProcessLauncher.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/graphics/ImageMemoryCache.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ThemeServiceProcess.h"

#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <string_view>
#include <type_traits>
#include <sys/resource.h>
#include <ctime>

namespace {

// With the demo's 12 featured themes the list holds 1,000.
constexpr int kGeneratedThemes = 988;
constexpr std::size_t kFeaturedThemes = 1000;
constexpr double kScale = 2;
constexpr double kFrameBudgetSeconds = 1.0 / 60;
constexpr double kLongestFrameGoalSeconds = 0.050;
// A finger's flick: 300 points in 0.3 s, then lifted and put down again.
constexpr double kStrokePoints = 300;
constexpr int kStrokeFrames = 18;
constexpr int kMostFrames = 20000;
constexpr int kPasses = 3;
// The memory pass: 10,000 themes with the demo's 12.
constexpr int kManyGeneratedThemes = 9988;
constexpr std::size_t kManyFeaturedThemes = 10000;
constexpr double kWindowScale = 768.0 / 568.0;
constexpr double kResidentGoalMegabytes = 120;

struct Run {
    std::vector<double> frames;
    std::vector<double> processorTimes;
    // Of each frame's processor time, what the kernel spent on the main
    // thread's behalf (writing files, mostly).
    std::vector<double> kernelTimes;
    std::size_t mostImageBytes { 0 };
    bool reachedBottom { false };
    bool backAtTop { false };
};

double threadKernelSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) * 1e-6;
}

double threadProcessorSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

class Scroller {
public:
    Scroller(std::shared_ptr<platform::Window> const& window, BrowseViewController& home, Run& run, std::size_t themes, double scale)
        : m_window(*window)
        , m_home(home)
        , m_list(*home.infoTableView())
        , m_driver(window)
        , m_run(run)
        , m_themes(themes)
        , m_scale(scale)
    {
    }

    // Flicks until `done`; answers false when the frames ran out first.
    bool flickUntil(double direction, std::function<bool()> const& done)
    {
        double const top = m_list.convertPoint(m_list.bounds().origin, nullptr).y;
        double const middle = top + m_list.bounds().size.height / 2;
        platform::Point const from { 160, middle + direction * kStrokePoints / 2 };
        while (!done()) {
            if (m_run.frames.size() >= std::size_t(kMostFrames))
                return false;
            if (direction > 0 && atEndOfWhatIsListed() && m_home.featured().hasMore()) {
                showMore();
                continue;
            }
            m_lastPoint = from;
            frame([&] { m_driver.touchDown(from); });
            for (int step = 1; step <= kStrokeFrames && !done(); ++step) {
                platform::Point const at { from.x, from.y - direction * kStrokePoints * step / kStrokeFrames };
                m_lastPoint = at;
                frame([&] { m_driver.touchMove(at); });
            }
            frame([&] { m_driver.touchUp(m_lastPoint); });
        }
        return true;
    }

    bool atBottom()
    {
        double const bottom = m_list.contentOffset().y + m_list.bounds().size.height;
        return !m_home.featured().hasMore() && m_home.featured().count() >= m_themes && bottom >= m_list.contentSize().height - 1;
    }

    bool atTop() { return m_list.contentOffset().y <= 0.5; }

    // Home as it is shown before the finger comes down.
    void drawFirstFrame() { platform::Renderer::render(m_window, m_scale); }

    // A screenful a frame until `done`, asking for more at the end of what
    // is listed; answers false when the frames ran out first.
    bool pageUntil(double direction, std::function<bool()> const& done)
    {
        while (!done()) {
            if (m_run.frames.size() >= std::size_t(kMostFrames))
                return false;
            if (direction > 0 && atEndOfWhatIsListed() && m_home.featured().hasMore()) {
                showMore();
                continue;
            }
            double const height = m_list.bounds().size.height;
            double const lowest = std::max(0.0, m_list.contentSize().height - height);
            double const offset = std::clamp(m_list.contentOffset().y + direction * height, 0.0, lowest);
            frame([&] { m_list.setContentOffset({ 0, offset }); });
        }
        return true;
    }

    bool atEndOfWhatIsListed() { return m_list.contentOffset().y + m_list.bounds().size.height >= m_list.contentSize().height - 1; }

private:
    // A tap on the last row, "Show more...", and frames until the next page
    // has come.
    void showMore()
    {
        int const section = m_list.numberOfSections() - 1;
        platform::IndexPath const last { section, m_list.numberOfRowsInSection(section) - 1 };
        platform::Rect const row = m_list.rectForRowAtIndexPath(last);
        platform::Point const at = m_list.convertPoint({ row.midX(), row.midY() }, nullptr);
        std::size_t const listed = m_home.featured().count();
        frame([&] { m_driver.touchDown(at); });
        for (int held = 0; held < int(platform::TouchDriver::kTapDuration / kFrameBudgetSeconds); ++held)
            frame([] {});
        frame([&] { m_driver.touchUp(at); });
        // The page is the service's to send: between frames the answer is
        // waited for in real time, untimed, so that a slow service on a
        // loaded machine costs neither frames nor the pass its frame limit.
        for (int waited = 0; waited < 6000 && m_home.featured().count() == listed; ++waited) {
            platform::RunLoop::main().runUntil([&] { return m_home.featured().count() != listed; }, 0.05);
            frame([] {});
        }
    }

    // One display frame: time passes, the finger acts, the window is drawn.
    void frame(std::function<void()> const& touch)
    {
        double const processorStart = threadProcessorSeconds();
        double const kernelStart = threadKernelSeconds();
        m_run.frames.push_back(secondsSince([&] {
            platform::TouchDriver::wait(kFrameBudgetSeconds);
            touch();
            platform::Renderer::render(m_window, m_scale);
        }));
        m_run.processorTimes.push_back(threadProcessorSeconds() - processorStart);
        m_run.kernelTimes.push_back(threadKernelSeconds() - kernelStart);
        m_run.mostImageBytes = std::max(m_run.mostImageBytes, platform::ImageMemoryCache::shared()->bytesHeld());
    }

    platform::Window& m_window;
    BrowseViewController& m_home;
    platform::TableView& m_list;
    platform::TouchDriver m_driver;
    Run& m_run;
    std::size_t m_themes;
    double m_scale;
    platform::Point m_lastPoint;
};

// The distinct generated thumbnails the service was asked for.
std::size_t thumbnailsServed(testing_support::ThemeServiceProcess const& service)
{
    httplib::Client control(service.host(), service.port());
    auto answer = control.Get("/test/journal");
    if (!answer || answer->status != 200)
        return 0;
    std::set<std::string> paths;
    auto journal = platform::parseJson(answer->body);
    if (!journal)
        return 0;
    for (auto const& request : (*journal)["requests"]) {
        auto path = platform::jsonTextOr(request, "path");
        if (path.starts_with("/catalogue/generated/"))
            paths.insert(path);
    }
    return paths.size();
}

double peakResidentMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

// What one pass measured, as it goes from the pass to the report.
struct PassFigures {
    double frame95 { 0 };
    double longest { 0 };
    double longestProcessor { 0 };
    double longestKernel { 0 };
    double busiest { 0 };
    double busiestWall { 0 };
    double mostImageBytes { 0 };
    double imageBudget { 0 };
    double peakResidentMegabytes { 0 };
    double residentMegabytes { 0 };
};

// The figures go from the pass to the report as the struct's own bytes:
// both are this program.
static_assert(std::is_trivially_copyable_v<PassFigures>);

bool writeFigures(std::filesystem::path const& file, PassFigures const& figures)
{
    return platform::files::writeAtomically(file, std::string_view(reinterpret_cast<char const*>(&figures), sizeof figures));
}

std::optional<PassFigures> figuresFrom(std::filesystem::path const& file)
{
    auto const bytes = platform::files::readFile(file);
    if (!bytes || bytes->size() != sizeof(PassFigures))
        return std::nullopt;
    PassFigures figures;
    std::memcpy(&figures, bytes->data(), sizeof figures);
    return figures;
}

// What the process holds in memory now.
double residentMegabytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:"))
            return std::stod(line.substr(6)) / 1024;
    }
    return 0;
}

// One pass over a fresh service and handset: down to the 1,000th theme and
// back by finger, or with `many` to the 10,000th and back a screenful a
// frame, its figures written to `resultFile`.
int runPass(std::filesystem::path const& resultFile, bool many)
{
    platform::RunLoop::resetMainForTesting(std::make_shared<platform::ManualClock>());
    // The heap is set up as the app's own start sets it.
    keepFreedPictureMemory();
    testing_support::TemporaryFolder handset;
    testing_support::ThemeServiceProcess::Options options;
    options.generatedThemes = many ? kManyGeneratedThemes : kGeneratedThemes;
    testing_support::ThemeServiceProcess service(options);
    std::string error;
    if (!service.start(&error)) {
        std::fprintf(stderr, "scrolling_bench: the theme service did not start: %s\n", error.c_str());
        return 1;
    }
    auto settings = platform::Settings::load(service.settingsFile(), &error);
    if (!settings)
        return 1;
    settings->handsetRoot = handset.path();
    settings->bundlePath = QV_BUNDLE_DIR;
    settings->screenHeight = 568;
    settings->screenScale = kScale;
    platform::Settings::install(*settings);
    platform::DeviceLog::shared().setEchoToStandardError(false);
    platform::TableView::setStrictUpdates(false);
    if (!signInAsDemo()) {
        std::fprintf(stderr, "scrolling_bench: could not sign in\n");
        return 1;
    }

    auto window = startApplication(std::nullopt);
    auto tabs = QuorvalentAppDelegate::sharedDelegate()->tabBarController();
    auto home = std::dynamic_pointer_cast<BrowseViewController>(tabs->tab2()->viewControllers().front());
    platform::RunLoop::main().runUntil([&] { return home && home->featured().count() > 0; }, 20);
    if (!home || home->featured().count() == 0) {
        std::fprintf(stderr, "scrolling_bench: Home showed no featured themes\n");
        return 1;
    }

    Run run;
    // As the window host has it: the thumbnails' share of memory follows
    // the scale they are shown at.
    if (many)
        platform::ImageMemoryCache::shared()->setShownScale(kWindowScale, platform::Screen::scale());
    Scroller scroller(window, *home, run, many ? kManyFeaturedThemes : kFeaturedThemes, many ? kWindowScale : kScale);
    scroller.drawFirstFrame();
    if (many) {
        run.reachedBottom = scroller.pageUntil(1, [&] { return scroller.atBottom(); });
        run.backAtTop = run.reachedBottom && scroller.pageUntil(-1, [&] { return scroller.atTop(); });
    } else {
        run.reachedBottom = scroller.flickUntil(1, [&] { return scroller.atBottom(); });
        run.backAtTop = run.reachedBottom && scroller.flickUntil(-1, [&] { return scroller.atTop(); });
    }
    // A person who has scrolled back stops: the list stands still a moment
    // before its memory is read, as the app's does once scrolling ends.
    if (many && run.backAtTop)
        platform::TouchDriver::wait(platform::FreedMemory::kQuietSeconds + 0.5);
    std::size_t const served = thumbnailsServed(service);
    if (!run.backAtTop) {
        std::fprintf(stderr, "scrolling_bench: the list did not reach its end and come back within %d frames (%zu themes listed)\n", kMostFrames,
            home->featured().count());
        return 1;
    }

    PassFigures figures;
    figures.frame95 = percentile(run.frames, 0.95);
    auto const longestAt = std::size_t(std::max_element(run.frames.begin(), run.frames.end()) - run.frames.begin());
    figures.longest = run.frames[longestAt];
    figures.longestProcessor = run.processorTimes[longestAt];
    figures.longestKernel = run.kernelTimes[longestAt];
    auto const busiestAt = std::size_t(std::max_element(run.processorTimes.begin(), run.processorTimes.end()) - run.processorTimes.begin());
    figures.busiest = run.processorTimes[busiestAt];
    figures.busiestWall = run.frames[busiestAt];
    figures.mostImageBytes = double(run.mostImageBytes);
    figures.imageBudget = double(platform::ImageMemoryCache::shared()->byteLimit());
    figures.peakResidentMegabytes = peakResidentMegabytes();
    figures.residentMegabytes = residentMegabytes();
    std::printf("Scrolled %zu featured themes and back in %zu frames; %zu generated thumbnails fetched; median frame %.2f ms, 95th percentile %.2f ms, "
                "longest %.2f ms (processor %.2f ms, kernel %.2f ms)\n",
        home->featured().count(), run.frames.size(), served, median(run.frames) * 1e3, figures.frame95 * 1e3, figures.longest * 1e3,
        figures.longestProcessor * 1e3, figures.longestKernel * 1e3);
    std::fflush(stdout);

    window.reset();
    home.reset();
    tabs.reset();
    platform::Window::resetForTesting();
    platform::HttpClient::resetSharedForTesting();
    DataSource::resetForTesting();
    return writeFigures(resultFile, figures) ? 0 : 1;
}

// The middle pass by `figure`.
PassFigures const& medianPass(std::vector<PassFigures> const& passes, double PassFigures::*figure)
{
    std::vector<PassFigures const*> sorted;
    for (auto const& pass : passes)
        sorted.push_back(&pass);
    std::sort(sorted.begin(), sorted.end(), [&](auto const* left, auto const* right) { return left->*figure < right->*figure; });
    return *sorted[sorted.size() / 2];
}

std::string eachPass(std::vector<PassFigures> const& passes, double PassFigures::*figure)
{
    std::string list;
    for (auto const& pass : passes)
        list += (list.empty() ? "" : ", ") + fixed(pass.*figure * 1e3, 1);
    return "passes " + list + " ms";
}

}

// Each pass runs in a process of its own, so that it starts as the app
// does. The frame figures are the middle pass's: these machines are virtual
// and shared, and the host now and then stops our processor for tens of
// milliseconds in the middle of a frame (the main thread's processor clock
// runs on while it is stopped). That lands on one pass's frame, at random;
// a long frame of our own is the same work in every pass and shows in all.
int main(int argc, char** argv)
{
    if (argc == 3 && (std::string_view(argv[1]) == "--pass" || std::string_view(argv[1]) == "--many"))
        return runPass(argv[2], std::string_view(argv[1]) == "--many");

    testing_support::TemporaryFolder results;
    std::vector<PassFigures> passes;
    platform::SpawnLauncher launcher;
    for (int pass = 0; pass < kPasses; ++pass) {
        auto const file = results.path() / ("pass-" + std::to_string(pass) + ".json");
        int const status = launcher.run("/proc/self/exe", { "--pass", file.string() });
        auto figures = status == 0 ? figuresFrom(file) : std::nullopt;
        if (!figures) {
            std::fprintf(stderr, "scrolling_bench: pass %d failed\n", pass + 1);
            return 1;
        }
        passes.push_back(*figures);
    }

    double const frame95 = medianPass(passes, &PassFigures::frame95).frame95;
    reportRow({ "Scrolling 1,000 themes at scale 2 (95th percentile frame, middle of " + std::to_string(kPasses) + " passes)", milliseconds(frame95),
        milliseconds(kFrameBudgetSeconds) + " (60 Hz)", fixed(frame95 / kFrameBudgetSeconds), "under 1.00", frame95 < kFrameBudgetSeconds });
    // The goal reads the wall time a person waits; the processor time and
    // the kernel's share of it are printed beside it.
    auto const& longest = medianPass(passes, &PassFigures::longest);
    reportRow({ "Scrolling 1,000 themes at scale 2 (longest frame, middle of " + std::to_string(kPasses) + " passes)",
        milliseconds(longest.longest) + " (processor " + milliseconds(longest.longestProcessor) + ", kernel " + milliseconds(longest.longestKernel)
            + "; " + eachPass(passes, &PassFigures::longest) + ")",
        milliseconds(kLongestFrameGoalSeconds), fixed(longest.longest / kLongestFrameGoalSeconds), "at most 1.00, wall time",
        longest.longest <= kLongestFrameGoalSeconds });
    auto const& busiest = medianPass(passes, &PassFigures::busiest);
    reportRow({ "Scrolling 1,000 themes at scale 2 (busiest frame, processor time, middle of " + std::to_string(kPasses) + " passes)",
        milliseconds(busiest.busiest) + " (wall " + milliseconds(busiest.busiestWall) + ")", milliseconds(kLongestFrameGoalSeconds),
        fixed(busiest.busiest / kLongestFrameGoalSeconds), "at most 1.00, processor time", busiest.busiest <= kLongestFrameGoalSeconds });
    // Memory is the most any pass held.
    auto const& mostHeld = *std::max_element(passes.begin(), passes.end(), [](auto const& left, auto const& right) { return left.mostImageBytes < right.mostImageBytes; });
    double peakResident = 0;
    for (auto const& pass : passes)
        peakResident = std::max(peakResident, pass.peakResidentMegabytes);
    char held[96];
    std::snprintf(held, sizeof held, "%.1f MB (peak resident %.0f MB)", mostHeld.mostImageBytes / (1024 * 1024), peakResident);
    reportRow({ "Image memory, 1,000 thumbnails and back (most of " + std::to_string(kPasses) + " passes)", held,
        fixed(mostHeld.imageBudget / (1024 * 1024), 0) + " MB budget", fixed(mostHeld.mostImageBytes / mostHeld.imageBudget), "at most 1.00",
        mostHeld.mostImageBytes <= mostHeld.imageBudget });

    auto const manyFile = results.path() / "many.json";
    int const status = launcher.run("/proc/self/exe", { "--many", manyFile.string() });
    auto many = status == 0 ? figuresFrom(manyFile) : std::nullopt;
    if (!many) {
        std::fprintf(stderr, "scrolling_bench: the pass over 10,000 themes failed\n");
        return 1;
    }
    reportRow({ "Resident memory after scrolling 10,000 themes and back at scale 1.35",
        fixed(many->residentMegabytes, 0) + " MB (peak " + fixed(many->peakResidentMegabytes, 0) + " MB)", fixed(kResidentGoalMegabytes, 0) + " MB",
        fixed(many->residentMegabytes / kResidentGoalMegabytes), "at most 1.00", many->residentMegabytes <= kResidentGoalMegabytes });
    return 0;
}

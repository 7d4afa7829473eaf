// My Themes with many themes installed: the app started as a person starts
// it (against the local theme service, with a stored session, its handset
// holding 0, 1,000 or 5,000 installed themes), Home shown; then a tap on My
// Themes and one on Installed, and the time until the Installed rows are
// drawn (into pixels kept from frame to frame, as a window's are): the
// account's lists answered by the service, the installed themes
// read (the launch's own check of the folder included, when it has not
// ended by the tap). Each run is a new process, as the app starts. Beside
// it the floor for the same work, in a new process too: the account's lists
// asked for with the signed post the app makes (libcurl, a new connection)
// while the themes folder is listed and each folder's metadata file read
// with libplist, by as many threads as the app reads it with. The app's
// clock starts at the tap, after its sign-in: the launch's own reading of the
// folder counts only as far as it had not ended by then, where the floor
// counts its whole reading, and the row says so.
#include "BenchmarkMain.h"
#include "DemoSignIn.h"
#include "SignedPost.h"
#include "ThemeFolders.h"

#include "Startup.h"

#include "Classes/app/QuorvalentAppDelegate.h"
#include "Classes/app/StdTabBarController.h"
#include "Classes/core/DataSource.h"
#include "Classes/profiles/MyThemesViewController.h"
#include "Classes/shell/QVSegmentedControl.h"
#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/ProcessLauncher.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ThemeServiceProcess.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr int kRepetitions = 9;
constexpr double kRatioGoal = 1.2;
constexpr int kInstalledCounts[] = { 0, 1000, 5000 };

// One run of the app, in this process: answers the seconds from the tap on
// My Themes to the Installed rows drawn, or a negative number.
double openMyThemes(std::filesystem::path const& settingsFile, int installed)
{
    keepFreedPictureMemory();
    std::string error;
    auto settings = platform::Settings::load(settingsFile, &error);
    if (!settings)
        return -1;
    platform::Settings::install(*settings);
    platform::DeviceLog::shared().setEchoToStandardError(false);
    platform::TableView::setStrictUpdates(false);
    auto window = startApplication(std::nullopt);
    auto tabs = QuorvalentAppDelegate::sharedDelegate()->tabBarController();
    DataSource::sharedDataSource().loginFromSender({});
    platform::RunLoop::main().runUntil([] { return DataSource::sharedDataSource().isLoggedIn(); }, 20);
    // Drawn as a window draws, into pixels of its own that stay from frame
    // to frame.
    double const scale = platform::Screen::scale();
    int const frameWidth = int(std::ceil(window->bounds().width() * scale));
    int const frameHeight = int(std::ceil(window->bounds().height() * scale));
    std::vector<unsigned char> frame(std::size_t(frameWidth) * std::size_t(frameHeight) * 4);
    auto const draw = [&] { platform::Renderer::renderInto(*window, scale, frame.data(), frameWidth, frameHeight, frameWidth * 4); };
    draw();
    auto screen = std::dynamic_pointer_cast<MyThemesViewController>(tabs->tab1()->viewControllers().front());
    if (!screen)
        return -1;
    auto const listed = [&] {
        auto const& table = screen->infoTableView();
        if (!table || table->isHidden() || screen->selectedSegment() != MyThemesViewController::Segment::Installed)
            return false;
        return int(screen->lists().themeCount(MyThemesLists::Installed)) == installed;
    };
    platform::TouchDriver driver(window);
    double const seconds = secondsSince([&] {
        tabs->customTabBarController()->pressTabBarButton(0);
        platform::RunLoop::main().runUntil([&] { return !screen->infoTableView()->isHidden(); }, 20);
        // An instant click, as a mouse gives: the driver's usual held tap
        // would add its tenth of a second to every run.
        driver.tap(*screen->segmentedControl()->buttons()[1], 0);
        platform::RunLoop::main().runUntil(listed, 20);
        draw();
    });
    bool const done = listed();
    if (!done)
        std::fprintf(stderr, "my_themes_bench: %zu of %d installed themes listed after %.1f s\n", screen->lists().themeCount(MyThemesLists::Installed),
            installed, seconds);
    window.reset();
    tabs.reset();
    screen.reset();
    endApplicationDelegate();
    platform::Window::resetForTesting();
    platform::HttpClient::resetSharedForTesting();
    DataSource::resetForTesting();
    return done ? seconds : -1;
}

// The floor, in this process: the account's lists asked for while the
// folder is listed and each metadata file read.
double listAndRead(std::filesystem::path const& settingsFile, std::string const& token, int installed)
{
    std::string error;
    auto const settings = platform::Settings::load(settingsFile, &error);
    if (!settings)
        return -1;
    Service const service { settings->apiBaseURL, settings->clientKey, settings->signingSecret };
    int read = 0;
    bool answered = false;
    double const seconds = secondsSince([&] {
        std::thread asking([&] {
            auto const answer = post(service, { { "action", "my.themes" }, { "list", "both" }, { "start", "1" }, { "max", "20" }, { "t", token } });
            answered = answer.is_object() && answer.contains("created") && answer.contains("liked");
        });
        read = readMetadataFiles(platform::handsetPath(DataSource::kThemesFolder));
        asking.join();
    });
    if (read != installed || !answered)
        std::fprintf(stderr, "my_themes_bench: the floor read %d of %d metadata files, %s\n", read, installed,
            answered ? "the lists answered" : "the lists not answered");
    return read == installed && answered ? seconds : -1;
}

double runChild(std::vector<std::string> const& arguments)
{
    testing_support::TemporaryFolder scratch;
    auto const result = scratch / "seconds.txt";
    std::vector<std::string> withResult = arguments;
    withResult.push_back(result.string());
    platform::SpawnLauncher launcher;
    if (launcher.run("/proc/self/exe", withResult) != 0)
        return -1;
    auto const text = platform::files::readFile(result);
    return text ? std::strtod(text->c_str(), nullptr) : -1;
}

int child(std::string_view side, std::filesystem::path const& settingsFile, std::filesystem::path const& root, std::string const& token,
    int installed, std::filesystem::path const& result)
{
    platform::HandsetRoot::set(root);
    double const seconds = side == "ours" ? openMyThemes(settingsFile, installed) : listAndRead(settingsFile, token, installed);
    if (seconds < 0)
        return 1;
    char text[64];
    std::snprintf(text, sizeof text, "%.9f", seconds);
    return platform::files::writeAtomically(result, text) ? 0 : 1;
}

}

int main(int argc, char** argv)
{
    if (argc == 8 && std::string_view(argv[1]) == "--side")
        return child(argv[2], argv[3], argv[4], argv[5], std::atoi(argv[6]), argv[7]);

    testing_support::TemporaryFolder scratch;
    testing_support::ThemeServiceProcess service;
    std::string error;
    if (!service.start(&error)) {
        std::fprintf(stderr, "my_themes_bench: the theme service did not start: %s\n", error.c_str());
        return 1;
    }
    bool failed = false;
    testing_support::TemporaryFolder handset;
    auto const settingsFile = scratch / "settings.json";
    if (!prepareSignedInHandset(service.settingsFile(), handset.path(), settingsFile, QV_BUNDLE_DIR))
        return 1;
    std::string const token = DataSource::sharedDataSource().successToken().value_or("");
    platform::HttpClient::resetSharedForTesting();
    DataSource::resetForTesting();
    for (int installed : kInstalledCounts) {
        writeThemeFolders(installed, 5000, "A theme installed before");
        // Installed a while before, as on a handset that has them.
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        auto const side = [&](char const* name) {
            return runChild({ "--side", name, settingsFile.string(), handset.path().string(), token, std::to_string(installed) });
        };
        auto const result = compareSideBySide(
            kRepetitions, [&] { return side("ours"); }, [&] { return side("floor"); });
        if (result.failed) {
            std::fprintf(stderr, "my_themes_bench: a run with %d installed failed\n", installed);
            failed = true;
            break;
        }
        reportRow({ "My Themes, tap to Installed rows drawn, " + std::to_string(installed) + " installed (median of " + std::to_string(kRepetitions)
                + ", a new process each)",
            milliseconds(result.oursMedian()) + " (from the tap, after the sign-in; the launch's reading counted as far as it had not ended)",
            milliseconds(result.floorMedian()) + " (lists asked while the folder is listed and each metadata read, "
                + readingThreadsText(std::size_t(installed)) + " as the app)",
            fixed(result.ratio()), installed == 5000 ? "at most " + fixed(kRatioGoal) : "-", installed != 5000 || result.ratio() <= kRatioGoal });
    }
    return failed ? 1 : 0;
}

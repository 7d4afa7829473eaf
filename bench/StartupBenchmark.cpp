// Start-up: from starting the app (headless, against the local theme
// service, with a stored session) to its first shot of Home's Featured list
// written with every picture in, beside the floor for the same visible work
// done with the libraries alone (startup_floor: the same sign-in and
// featured page over new connections, the same thumbnails and bundle
// pictures decoded, the rows drawn with cairo and pango, the PNG written).
// Both are started as new processes in turns. Each says when its picture was
// written, on the monotonic clock; for the app that is the moment its screen
// came to rest with its pictures in, plus its first drawing after that rest
// (the one with every picture in, which decodes the bundle pictures the
// frame shows, as the floor's own decoding is counted) and the writing of
// the shot, so the pauses the script runner makes to be sure of the rest are
// not counted, and neither is the shot's second, warm drawing.
#include "BenchmarkMain.h"
#include "ChildProcess.h"
#include "DemoSignIn.h"

#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Settings.h"
#include "platform/net/HttpClient.h"
#include "Classes/core/DataSource.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ThemeServiceProcess.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRepetitions = 11;
constexpr double kRatioGoal = 1.5;
// The first featured theme of the demo catalogue, on Home once the list came.
constexpr char const* kFirstFeatured = "Aurora Glass";

// Starts `arguments` and answers the seconds from its start to the moment
// its "shot-time" line names, or a negative number when it gave none within
// 20 seconds.
double secondsToShot(std::vector<std::string> const& arguments)
{
    ChildProcess child;
    if (!child.start(arguments))
        return -1;
    double const seconds = child.secondsToLine("shot-time ") < 0 ? -1 : child.lastLineNumber() - child.startedAt();
    child.wait();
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
    auto const settingsFile = scratch / "settings.json";
    auto const script = scratch / "startup.txt";
    platform::files::writeAtomically(script, std::string("wait-for-text 10 ") + kFirstFeatured + "\nshot first\nsay-shot-time\n");
    if (!prepareSignedInHandset(service.settingsFile(), handset.path(), settingsFile, QV_BUNDLE_DIR))
        return 1;

    std::vector<std::string> const app { QV_APP_BINARY, "--settings", settingsFile.string(), "--headless", "--sign-in", "--script", script.string(),
        "--shots", (scratch / "app-shots").string() };
    auto const& signedIn = DataSource::sharedDataSource();
    std::vector<std::string> const floor { QV_STARTUP_FLOOR_BINARY, "--shot", (scratch / "floor.png").string(), settingsFile.string(), signedIn.userID(),
        signedIn.successToken().value_or(""), QV_BUNDLE_DIR };
    auto const result = compareSideBySide(
        kRepetitions, [&] { return secondsToShot(app); }, [&] { return secondsToShot(floor); });
    platform::HttpClient::resetSharedForTesting();
    DataSource::resetForTesting();
    if (result.failed) {
        std::fprintf(stderr, "startup_bench: a start did not reach its shot\n");
        return 1;
    }
    reportRow({ "Start-up to the first shot of Home with its pictures, headless (median of " + std::to_string(kRepetitions) + ")",
        milliseconds(result.oursMedian()), milliseconds(result.floorMedian()) + " (libcurl, libpng, cairo, pango)", fixed(result.ratio()),
        "at most " + fixed(kRatioGoal), result.ratio() <= kRatioGoal });
    return 0;
}

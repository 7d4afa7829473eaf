// quorvalent: the handset application in a desktop window, or headless under
// a script of touches.

#include "Startup.h"
#include "ScriptRunner.h"
#include "WindowHost.h"

#include "Classes/core/DataSource.h"

#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/HandsetLock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/SharedResets.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Caret.h"
#include "platform/ui/LayoutThread.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

using namespace platform;

namespace {

// The exit status of a start refused because another program uses the
// handset root.
constexpr int kHandsetInUse = 3;

struct Options {
    std::filesystem::path settings { Settings::kDefaultFile };
    bool headless { false };
    std::filesystem::path script;
    std::filesystem::path shots { "." };
    std::optional<std::string> openURL;
    bool signIn { false };
    bool shootEveryScreen { false };
    // How long a script's command waits for what it needs to show.
    double patience { 10 };
    std::filesystem::path frameLog;
    bool wholeFrames { false };
    bool verbose { false };
};

void usage()
{
    std::cerr << "usage: quorvalent [--settings FILE] [--headless] [--script FILE] [--shots DIR] [--open-url URL] [--sign-in] [--shoot-every-screen]\n"
                 "                  [--patience SECONDS] [--frame-log FILE] [--whole-frames] [--verbose]\n"
                 "  --sign-in  sign in at launch: with the session a previous run stored, else on the sign-in screen\n"
                 "  --shoot-every-screen  under a script, also shoot every screen, alert and sheet it leads to\n"
                 "  --patience SECONDS  how long a script's command waits for what it needs to show (10)\n"
                 "  --frame-log  in a window, write when each frame was drawn and how long it took to FILE\n"
                 "  --whole-frames  in a window, draw every frame whole, not only where it changed (to measure what that saves)\n"
                 "  --verbose  log every answer of the service and every pushed packet whole, not just its start\n";
}

bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        auto value = [&](std::filesystem::path& into) {
            if (i + 1 >= argc)
                return false;
            into = argv[++i];
            return true;
        };
        if (argument == "--headless") {
            options.headless = true;
        } else if (argument == "--sign-in") {
            options.signIn = true;
        } else if (argument == "--shoot-every-screen") {
            options.shootEveryScreen = true;
        } else if (argument == "--patience") {
            char* end = nullptr;
            if (i + 1 >= argc)
                return false;
            options.patience = std::strtod(argv[++i], &end);
            if (!end || *end || options.patience < 0 || options.patience > 600)
                return false;
        } else if (argument == "--whole-frames") {
            options.wholeFrames = true;
        } else if (argument == "--verbose") {
            options.verbose = true;
        } else if (argument == "--open-url") {
            if (i + 1 >= argc)
                return false;
            options.openURL = argv[++i];
        } else if (argument == "--settings" ? !value(options.settings)
                : argument == "--script"    ? !value(options.script)
                : argument == "--shots"     ? !value(options.shots)
                : argument == "--frame-log" ? !value(options.frameLog)
                                            : true) {
            return false;
        }
    }
    return true;
}

}

int main(int argc, char** argv)
{
    // Made first, these are let go last: the screens that live to the end
    // still cancel their animations' timers and leave the notification
    // centre as the program ends.
    keepFreedPictureMemory();
    RunLoop::main();
    NotificationCenter::shared();
    // A peer that goes away while we write is an error answer on that
    // connection, never a reason to end the app.
    std::signal(SIGPIPE, SIG_IGN);
    Options options;
    if (!parse(argc, argv, options)) {
        usage();
        return 2;
    }
    std::string error;
    auto settings = Settings::load(options.settings, &error);
    if (!settings) {
        std::cerr << "quorvalent: " << error << "\n";
        return 2;
    }
    Settings::install(*settings);
    // Before anything reads or writes the handset's files. Released as the
    // process goes, after everything made from here on has gone.
    static HandsetLock handsetLock;
    if (!handsetLock.acquire(HandsetRoot::get(), &error)) {
        std::cerr << "quorvalent: " << error << "\n";
        return kHandsetInUse;
    }
    DeviceLog::shared().setVerbose(options.verbose);
    // A table update that does not add up is a fault the tests catch; here a
    // person should see the rows reload rather than lose the app.
    TableView::setStrictUpdates(false);
    // A headless run is watched through its shots, which show the same
    // screen the same whenever they are taken: its carets do not blink, its
    // spinners stand still and its status bar shows one time of day.
    if (options.headless) {
        Caret::setBlinks(false);
        ActivityIndicatorView::setTurns(false);
        StatusBar::setFixedTime(StatusBar::kShotTime);
    }
    if (!options.script.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(options.shots, ignored);
    }

    // A failure shows when the window opens, with its reason. The display
    // first, while this is the only thread (see startVideo), then the fonts,
    // which load on a thread of their own while the app starts.
    if (!options.headless)
        WindowHost::startVideo();
    TextMeasurer::startLoadingFonts();
    auto window = startApplication(options.openURL);
    // However the run ends, the delegate goes before the objects that static
    // destruction ends, the application among them; then every worker
    // thread stops and is joined, so none is still decoding or answering
    // while static destruction frees what it would reach. A page's layout
    // given up in a step of the web engine that never looks at the clock
    // is not waited for: it may still read the engine's own static tables,
    // so then the program ends here, with the status it answers, without
    // static destruction.
    int status = 0;
    struct DelegateEnd {
        int const& status;
        ~DelegateEnd()
        {
            endApplicationDelegate();
            stopAllWorkers();
            if (LayoutThread::alive() > 0) {
                std::fflush(nullptr);
                std::_Exit(status);
            }
        }
    } const delegateEnd { status };
    RunLoop::main().runPending();
    TouchDriver driver(window);
    // On the handset the first screen's request signs in, with the stored
    // session or else through the sign-in screen over that screen. A run
    // that says it needs a session asks for one from the screen in front
    // when that screen did not: its sign-in may have failed already, and a
    // second would only fail and say so again.
    if (options.signIn && !DataSource::sharedDataSource().hasAskedForSignIn()) {
        DataSource::sharedDataSource().loginFromSender(std::dynamic_pointer_cast<DataSourceDelegate>(driver.visibleViewController()));
        RunLoop::main().runPending();
    }
    ScriptRunner runner(driver, options.shots, std::cout);
    runner.setShootEveryScreen(options.shootEveryScreen);
    runner.setPatience(options.patience);
    if (options.headless) {
        if (options.script.empty()) {
            RunLoop::main().run();
            return status;
        }
        status = runner.runFile(options.script);
        WindowHost::endApplication();
        return status;
    }

    WindowHost host(window);
    std::FILE* frameLog = options.frameLog.empty() ? nullptr : std::fopen(options.frameLog.c_str(), "w");
    if (frameLog)
        host.setFrameLog(frameLog);
    host.setDrawsWholeFrames(options.wholeFrames);
    if (!host.open())
        return status = 1;
    if (!options.script.empty()) {
        runner.setAfterEachCommand([&host] { host.pumpOnce(true); });
        if (int status = runner.runFile(options.script))
            std::cerr << "quorvalent: the script stopped (status " << status << ")\n";
    }
    // Closing the window ends the application.
    host.run();
    if (frameLog)
        std::fclose(frameLog);
    return 0;
}

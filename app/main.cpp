// quorvalent: the handset application in a desktop window, or headless under
// a script of touches.

#include "Startup.h"
#include "ScriptRunner.h"
#include "WindowHost.h"

#include "Classes/core/DataSource.h"

#include "platform/foundation/DeviceLog.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

#include <csignal>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

using namespace platform;

namespace {

struct Options {
    std::filesystem::path settings { Settings::kDefaultFile };
    bool headless { false };
    std::filesystem::path script;
    std::filesystem::path shots { "." };
    std::optional<std::string> openURL;
    bool signIn { false };
    bool shootEveryScreen { false };
    bool verbose { false };
};

void usage()
{
    std::cerr << "usage: quorvalent [--settings FILE] [--headless] [--script FILE] [--shots DIR] [--open-url URL] [--sign-in] [--shoot-every-screen] [--verbose]\n"
                 "  --sign-in  sign in at launch: with the session a previous run stored, else on the sign-in screen\n"
                 "  --shoot-every-screen  under a script, also shoot every screen, alert and sheet it leads to\n"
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
        } else if (argument == "--verbose") {
            options.verbose = true;
        } else if (argument == "--open-url") {
            if (i + 1 >= argc)
                return false;
            options.openURL = argv[++i];
        } else if (argument == "--settings" ? !value(options.settings) : argument == "--script" ? !value(options.script) : argument == "--shots" ? !value(options.shots) : true) {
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
    DeviceLog::shared().setVerbose(options.verbose);
    // A table update that does not add up is a fault the tests catch; here a
    // person should see the rows reload rather than lose the app.
    TableView::setStrictUpdates(false);
    if (!options.script.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(options.shots, ignored);
    }

    auto window = startApplication(options.openURL);
    RunLoop::main().runPending();
    TouchDriver driver(window);
    // On the handset the first screen's request signs in, with the stored
    // session or else through the sign-in screen over that screen; the
    // stand-in screens ask for nothing, so a run that needs a session says so.
    if (options.signIn) {
        DataSource::sharedDataSource().loginFromSender(std::dynamic_pointer_cast<DataSourceDelegate>(driver.visibleViewController()));
        RunLoop::main().runPending();
    }
    ScriptRunner runner(driver, options.shots, std::cout);
    runner.setShootEveryScreen(options.shootEveryScreen);
    if (options.headless) {
        if (options.script.empty()) {
            RunLoop::main().run();
            return 0;
        }
        int status = runner.runFile(options.script);
        WindowHost::endApplication();
        return status;
    }

    WindowHost host(driver);
    if (!host.open())
        return 1;
    if (!options.script.empty()) {
        runner.setAfterEachCommand([&host] { host.pumpOnce(true); });
        if (int status = runner.runFile(options.script))
            std::cerr << "quorvalent: the script stopped (status " << status << ")\n";
    }
    // Closing the window ends the application.
    host.run();
    return 0;
}

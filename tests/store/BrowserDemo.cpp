// browser_demo ADDRESS: the in-app browser on its own, for a person to try
// in a desktop window (tap links, back, forward, reload), or with
// --shots DIR to write a picture of the page once it is in.

#include "Classes/store/InternetViewController.h"
#include "app/WindowHost.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"

#include <filesystem>
#include <iostream>
#include <string>

using namespace platform;

int main(int argc, char** argv)
{
    if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--shots")) {
        std::cerr << "usage: browser_demo ADDRESS [--shots DIR]\n";
        return 2;
    }
    Settings settings;
    settings.screenHeight = 480;
    settings.screenScale = 1;
    settings.bundlePath = QV_BUNDLE_DIR;
    Settings::install(settings);

    auto browser = std::make_shared<InternetViewController>();
    browser->setLoadWithURL(argv[1]);
    auto window = std::make_shared<Window>(Screen::bounds());
    window->setRootViewController(NavigationController::withRoot(browser));
    window->makeKeyAndVisible();
    TouchDriver driver(window);

    if (argc == 4) {
        RunLoop::main().runUntil([&] { return browser->webView() && !browser->webView()->isLoading(); }, 10);
        RunLoop::main().runUntil([] { return false; }, 1);
        std::filesystem::path const folder = argv[3];
        std::filesystem::create_directories(folder);
        auto file = folder / "browser.png";
        if (!Renderer::writePNG(*window, file))
            return 1;
        std::cout << file.string() << "\n";
        return 0;
    }
    WindowHost host(driver.window());
    if (!host.open())
        return 1;
    host.run();
    return 0;
}

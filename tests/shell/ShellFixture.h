#pragma once

#include "Classes/app/QuorvalentAppDelegate.h"
#include "Classes/core/TransferQueue.h"
#include "tests/support/StandInViewController.h"
#include "Classes/app/StdTabBarController.h"
#include "platform/graphics/FixedTextMeasurer.h"
#include "platform/graphics/ImageRegistry.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SearchBarButtonAppearance.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"
#include "tests/core/CoreFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace shell_testing {

// A screen `height` points high at one pixel a point, whose bundle holds the
// pictures the build drew.
inline void installScreen(int height)
{
    auto settings = platform::Settings::shared();
    settings.screenHeight = height;
    settings.screenScale = 1;
#ifdef QV_BUNDLE_DIR
    settings.bundlePath = QV_BUNDLE_DIR;
#endif
    platform::Settings::install(settings);
    platform::ImageRegistry::resetForTesting();
}

// The application delegate holding `window` and `tabs`, made the shared
// one, with the tabs shown in the window, made key.
inline std::shared_ptr<QuorvalentAppDelegate> showTabsInKeyWindow(std::shared_ptr<platform::Window> const& window, std::shared_ptr<StdTabBarController> const& tabs)
{
    auto app = std::make_shared<QuorvalentAppDelegate>();
    app->setWindow(window);
    app->setTabBarController(tabs);
    QuorvalentAppDelegate::setSharedDelegate(app);
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    return app;
}

// A handset of 320 x 480 points at one pixel a point whose bundle holds the
// pictures the build drew, for controls tested on their own.
class BundleFixture : public core_testing::DataSourceFixture {
protected:
    void SetUp() override
    {
        DataSourceFixture::SetUp();
        installScreen(480);
    }

    static std::shared_ptr<platform::Image> bundleImage(char const* name) { return platform::ImageRegistry::shared().named(name); }
};

// The root tab bar controller with plain pages for My Themes and Browse:
// the shell's tests look at the frame, and the real screens would ask the
// service (and so for a sign-in) as soon as they load.
class TabsWithPlainBrowse : public StdTabBarController {
public:
    std::shared_ptr<platform::ViewController> makeMyThemesPage() override
    {
        return std::make_shared<StandInViewController>("MyThemesViewController", "My Themes");
    }
    std::shared_ptr<platform::ViewController> makeBrowsePage() override
    {
        return std::make_shared<StandInViewController>("BrowseViewController", "Browse");
    }
};

// A handset showing the root tab bar controller in its key window, with the
// application delegate holding both, fixed text metrics and a DataSource
// whose requests are recorded.
class TabsFixture : public core_testing::DataSourceFixture {
protected:
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<StdTabBarController> tabs;
    std::shared_ptr<QuorvalentAppDelegate> app;
    std::unique_ptr<platform::TouchDriver> driver;

    void SetUp() override { setUpScreen(480); }

    void setUpScreen(int height, double textAdvance = 0.5)
    {
        DataSourceFixture::SetUp();
        installScreen(height);
        platform::TextMeasurer::replaceForTesting(std::make_shared<platform::FixedTextMeasurer>(textAdvance));
        prepareHandset();
        window = std::make_shared<platform::Window>(platform::Screen::bounds());
        tabs = makeTabs();
        app = showTabsInKeyWindow(window, tabs);
        driver = std::make_unique<platform::TouchDriver>(window);
    }

    void TearDown() override
    {
        driver.reset();
        QuorvalentAppDelegate::setSharedDelegate(nullptr);
        DataSourceFixture::TearDown();
    }

    // What a fixture needs in place before the tabs load (a session, say).
    virtual void prepareHandset() { }
    virtual std::shared_ptr<StdTabBarController> makeTabs() { return std::make_shared<TabsWithPlainBrowse>(); }

    std::shared_ptr<QVTabBarController> const& bar() const { return tabs->customTabBarController(); }

    // Signed in as "kim" with no avatar, so that no account button goes to
    // the network.
    void signInWithoutAvatar()
    {
        source().loginWithUsername("kim", "hunter2");
        answer(sent.back(), R"({"success":"TOKEN-1","userID":"42","username":"kim","usericon":"","syncapps":"1","syncapps_asked":"1"})");
        sent.clear();
    }

    // The middle of tab button `index` on screen.
    static platform::Point tabButtonCentre(int index)
    {
        static constexpr double kCentres[] = { 53, 160, 266 };
        return { kCentres[index], platform::Screen::bounds().height() - 25 };
    }

    // The ids of the themes the transfer queue holds, in its order.
    static std::vector<std::string> queuedIDs()
    {
        std::vector<std::string> ids;
        for (auto const& job : TransferQueue::shared().transferList())
            ids.push_back(platform::jsonTextOr(job, "id"));
        return ids;
    }
};

}

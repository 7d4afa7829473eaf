#pragma once

#include "Classes/app/QuorvalentAppDelegate.h"
#include "Classes/core/TransferQueue.h"
#include "Classes/app/StdTabBarController.h"
#include "tests/support/StandInViewController.h"
#include "platform/graphics/FixedTextMeasurer.h"
#include "platform/graphics/ImageRegistry.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SearchBarButtonAppearance.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"
#include "tests/core/CoreFixture.h"
#include "tests/core/HandsetThemes.h"
#include "tests/shell/ScreenFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace app_testing {

using shell_testing::installScreen;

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
class TabsFixture : public shell_testing::WindowFixture {
protected:
    std::shared_ptr<StdTabBarController> tabs;
    std::shared_ptr<QuorvalentAppDelegate> app;

    void SetUp() override { setUpScreen(480); }

    void setUpScreen(int height, double textAdvance = 0.5)
    {
        setUpWindow(height, textAdvance);
        tabs = makeTabs();
        app = showTabsInKeyWindow(window, tabs);
        driver = std::make_unique<platform::TouchDriver>(window);
    }

    void TearDown() override
    {
        driver.reset();
        QuorvalentAppDelegate::setSharedDelegate(nullptr);
        WindowFixture::TearDown();
    }

    virtual std::shared_ptr<StdTabBarController> makeTabs() { return std::make_shared<TabsWithPlainBrowse>(); }

    std::shared_ptr<QVTabBarController> const& bar() const { return tabs->customTabBarController(); }

    // The middle of tab button `index` on screen.
    static platform::Point tabButtonCentre(int index)
    {
        static constexpr double kCentres[] = { 53, 160, 266 };
        return { kCentres[index], platform::Screen::bounds().height() - 25 };
    }
};

}

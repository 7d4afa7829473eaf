#pragma once

#include "Classes/shell/Navigator.h"
#include "Classes/shell/QVTabBarController.h"
#include "Classes/shell/QVViewController.h"
#include "platform/foundation/Settings.h"
#include "platform/graphics/FixedTextMeasurer.h"
#include "platform/graphics/ImageRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"
#include "tests/core/CoreFixture.h"
#include "tests/support/StandInViewController.h"
#include "tests/support/TestPaths.h"

#include <functional>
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
    settings.bundlePath = testing_support::bundleDir();
#endif
    platform::Settings::install(settings);
    platform::ImageRegistry::resetForTesting();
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

// The navigator of a test of one screen: it writes down every page the
// screen asks for ("theme 101", "profile 77", "web http://...", "comments
// 101", "profile comments 77", "builder", "builder 5", "content sources 2",
// "category 4 Dark", "search") and answers with a plain stand-in titled with
// what was asked, unless the test gives `makePage` for the pages it wants
// real. Its root is a plain tab bar controller shaped as the app's: the
// screen's stack is the tab in front, and the first tab, over whose screen
// the sign-in shows after a sign-out, holds a stand-in.
class RecordingNavigator final : public Navigator {
public:
    using PageMaker = std::function<std::shared_ptr<platform::ViewController>(std::string const& asked)>;

    std::vector<std::string> asked;
    int tabResets = 0;
    // Where each install's thumbnail set off from.
    std::vector<platform::Rect> installFlights;
    // The page for what was asked, or null for a stand-in.
    PageMaker makePage;

    explicit RecordingNavigator(std::shared_ptr<platform::Window> window)
        : m_window(std::move(window))
    {
        m_firstTab->pushViewController(std::make_shared<StandInViewController>("MyThemesViewController", "My Themes"), false);
        m_tabs->setViewControllers({ m_firstTab, m_stack });
        m_tabs->setSelectedIndex(1);
    }

    std::shared_ptr<platform::NavigationController> const& stack() const { return m_stack; }
    std::shared_ptr<platform::TabBarController> const& tabs() const { return m_tabs; }

    std::shared_ptr<platform::ViewController> makeThemePage(std::string const& themeID) override { return page("theme " + themeID); }
    std::shared_ptr<platform::ViewController> makeProfilePage(std::string const& userID) override { return page("profile " + userID); }
    std::shared_ptr<platform::ViewController> makeWebPage(std::string const& address) override { return page("web " + address); }
    std::shared_ptr<platform::ViewController> makeCommentsPage(std::string const& themeID) override { return page("comments " + themeID); }
    std::shared_ptr<platform::ViewController> makeProfileCommentsPage(std::string const& userID) override
    {
        return page("profile comments " + userID);
    }
    std::shared_ptr<platform::ViewController> makeBuilderPage(std::optional<std::string> const& themeID) override
    {
        return page(themeID ? "builder " + *themeID : "builder");
    }
    std::shared_ptr<platform::ViewController> makeContentSourcesPage(std::vector<ContentSource> const& sources) override
    {
        return page("content sources " + std::to_string(sources.size()));
    }
    std::shared_ptr<platform::ViewController> makeCategoryPage(std::string const& categoryID, std::string const& categoryName) override
    {
        return page("category " + categoryID + " " + categoryName);
    }
    std::shared_ptr<platform::ViewController> makeSearchPage() override { return page("search"); }

    std::shared_ptr<platform::TabBarController> rootTabBar() override { return m_tabs; }
    std::shared_ptr<QVTabBarController> customTabBar() override { return m_bar; }
    std::shared_ptr<platform::Window> window() override { return m_window; }
    void animateInstall(std::shared_ptr<platform::Image>, platform::Rect const& rect) override { installFlights.push_back(rect); }
    std::shared_ptr<platform::ViewController> signInPresenter() override { return m_firstTab->topViewController(); }
    // As the app's tabs do after a sign-out: back to the first screen,
    // which starts over for the next account.
    void resetTabs() override
    {
        ++tabResets;
        m_firstTab->popToRootViewController(true);
        m_stack->popToRootViewController(true);
        auto const& screens = m_stack->viewControllers();
        if (auto root = screens.empty() ? nullptr : std::dynamic_pointer_cast<QVViewController>(screens.front()))
            root->startOverForNextAccount();
    }

private:
    std::shared_ptr<platform::ViewController> page(std::string what)
    {
        asked.push_back(what);
        if (makePage) {
            if (auto made = makePage(what))
                return made;
        }
        return std::make_shared<StandInViewController>(what, what);
    }

    std::shared_ptr<platform::Window> m_window;
    std::shared_ptr<platform::NavigationController> m_firstTab { std::make_shared<platform::NavigationController>() };
    std::shared_ptr<platform::NavigationController> m_stack { std::make_shared<platform::NavigationController>() };
    std::shared_ptr<platform::TabBarController> m_tabs { std::make_shared<platform::TabBarController>() };
    std::shared_ptr<QVTabBarController> m_bar { std::make_shared<QVTabBarController>() };
};

// A handset `height` points high at one pixel a point, with fixed text
// metrics, a DataSource whose requests are recorded, a window the size of
// its screen and the finger on it; what the window shows is the deriving
// fixture's.
class WindowFixture : public core_testing::DataSourceFixture {
protected:
    std::shared_ptr<platform::Window> window;
    std::unique_ptr<platform::TouchDriver> driver;

    void setUpWindow(int height, double textAdvance)
    {
        DataSourceFixture::SetUp();
        installScreen(height);
        platform::TextMeasurer::replaceForTesting(std::make_shared<platform::FixedTextMeasurer>(textAdvance));
        prepareHandset();
        window = std::make_shared<platform::Window>(platform::Screen::bounds());
    }

    // Shows `root` in the window, made key, and puts the finger on it.
    void showInKeyWindow(std::shared_ptr<platform::ViewController> const& root)
    {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        driver = std::make_unique<platform::TouchDriver>(window);
    }

    void TearDown() override
    {
        driver.reset();
        DataSourceFixture::TearDown();
    }

    // What a fixture needs in place before its screens load (a session, say).
    virtual void prepareHandset() { }
};

// One screen on a 320 x 480 handset, in its key window inside a navigation
// stack, with the recording navigator: no app delegate and no app tabs, so a
// screen's test builds only the screen's own folder and those below it.
class ScreenFixture : public WindowFixture {
protected:
    std::shared_ptr<RecordingNavigator> navigator;

    void SetUp() override { setUpScreen(480); }

    void setUpScreen(int height, double textAdvance = 0.5)
    {
        setUpWindow(height, textAdvance);
        navigator = std::make_shared<RecordingNavigator>(window);
        Navigator::setCurrent(navigator);
        showInKeyWindow(navigator->tabs());
    }

    void TearDown() override
    {
        Navigator::setCurrent({});
        navigator.reset();
        WindowFixture::TearDown();
    }

    // Pushes `screen` over what the stack shows (the first is its root) and
    // lets it appear.
    void show(std::shared_ptr<platform::ViewController> const& screen)
    {
        navigator->stack()->pushViewController(screen, false);
        platform::TouchDriver::wait(0.5);
    }

    std::shared_ptr<platform::ViewController> topPage() const { return navigator->stack()->topViewController(); }
    // What is presented over the stack (an editor, a share sheet), or null.
    std::shared_ptr<platform::ViewController> presented() const { return navigator->tabs()->presentedViewController(); }
};

}

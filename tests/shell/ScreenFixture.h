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
#include "tests/core/HandsetThemes.h"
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
// screen's stack is the tab in front (where the app has Browse), and the
// first tab (where the app has My Themes), over whose screen the sign-in
// shows, holds a stand-in until a test puts a screen there.
class RecordingNavigator final : public Navigator {
public:
    using PageMaker = std::function<std::shared_ptr<platform::ViewController>(std::string const& asked)>;

    std::vector<std::string> asked;
    int tabResets = 0;
    // Where each install's thumbnail set off from, and the picture it
    // carried (null for none).
    std::vector<platform::Rect> installFlights;
    std::vector<std::shared_ptr<platform::Image>> installPictures;
    // The page for what was asked, or null for a stand-in.
    PageMaker makePage;

    // `firstScreen` is the first tab's screen, a stand-in when null.
    explicit RecordingNavigator(std::shared_ptr<platform::Window> window, std::shared_ptr<platform::ViewController> firstScreen = nullptr)
        : m_window(std::move(window))
    {
        if (!firstScreen)
            firstScreen = std::make_shared<StandInViewController>("MyThemesViewController", "My Themes");
        m_firstTab->pushViewController(std::move(firstScreen), false);
        m_tabs->setViewControllers({ m_firstTab, m_stack });
        m_tabs->setSelectedIndex(1);
        // The bar chooses Browse's button as it loads, as at the app's start,
        // before it may choose a tab.
        m_bar->view();
        m_barChoices->tabs = m_tabs;
        m_bar->setTabBarDelegate(m_barChoices);
    }

    std::shared_ptr<platform::NavigationController> const& stack() const { return m_stack; }
    // The first tab, whose screen the sign-in form shows over.
    std::shared_ptr<platform::NavigationController> const& firstTab() const { return m_firstTab; }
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
    void animateInstall(std::shared_ptr<platform::Image> picture, platform::Rect const& rect) override
    {
        installFlights.push_back(rect);
        installPictures.push_back(std::move(picture));
    }
    std::shared_ptr<platform::ViewController> signInPresenter() override { return m_firstTab->topViewController(); }
    // As the app's tabs do after a sign-out: each tab back to its first
    // screen, which starts over for the next account, and the screen's tab
    // (where the app has Browse) in front.
    void resetTabs() override
    {
        ++tabResets;
        for (auto const& tab : { m_firstTab, m_stack }) {
            tab->popToRootViewController(true);
            auto const& screens = tab->viewControllers();
            if (auto root = screens.empty() ? nullptr : std::dynamic_pointer_cast<QVViewController>(screens.front()))
                root->startOverForNextAccount();
        }
        m_tabs->setSelectedIndex(1);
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
    // A button chosen on the drawn bar brings its tab to the front, as on the
    // app's tabs; there is no Transfers tab here.
    struct BarChoices final : QVTabBarDelegate {
        std::weak_ptr<platform::TabBarController> tabs;
        void tabBarButtonPressedWithIndex(int index) override
        {
            auto shown = tabs.lock();
            if (shown && index >= 0 && std::size_t(index) < shown->viewControllers().size())
                shown->setSelectedIndex(std::size_t(index));
        }
    };
    std::shared_ptr<BarChoices> m_barChoices { std::make_shared<BarChoices>() };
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

    // The ids of the themes the transfer queue holds, in its order.
    static std::vector<std::string> queuedIDs() { return core_testing::queuedIDs(); }

    // Signed in as "kim" with no avatar, so that no account button goes to
    // the network.
    void signInWithoutAvatar()
    {
        source().loginWithUsername("kim", "hunter2");
        answer(sent.back(), R"({"success":"TOKEN-1","userID":"42","username":"kim","usericon":"","syncapps":"1","syncapps_asked":"1"})");
        sent.clear();
    }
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
        navigator = std::make_shared<RecordingNavigator>(window, makeFirstTabScreen());
        Navigator::setCurrent(navigator);
        showInKeyWindow(navigator->tabs());
    }

    void TearDown() override
    {
        Navigator::setCurrent({});
        navigator.reset();
        WindowFixture::TearDown();
    }

    // The screen of the navigator's first tab, made behind the tab in front
    // as the app makes My Themes; null for a stand-in.
    virtual std::shared_ptr<platform::ViewController> makeFirstTabScreen() { return nullptr; }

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

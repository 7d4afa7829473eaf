#pragma once

#include "Classes/core/DataSourceDelegate.h"
#include "Classes/core/TransferIndicator.h"
#include "Classes/shell/Navigator.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Window;
}
class StdTabBarController;

// The application delegate, which holds the window, the root tab bar
// controller and the pending deep link. It starts the app, takes the
// addresses given to it, tells the service whether the handset is connected,
// and flies a theme's thumbnail into the Transfers tab. Once it is the shared
// delegate, it stands between the model and the tab bars (the transfer
// queue's badge and blink), and it is the navigator through which the
// screens open each other's pages and the sign-in finds its screen.
class QuorvalentAppDelegate : public platform::ApplicationDelegate,
                              public DataSourceDelegate,
                              public TransferIndicator,
                              public Navigator,
                              public std::enable_shared_from_this<QuorvalentAppDelegate> {
public:
    static constexpr char const* kThemeRootFolder = "/private/var/mobile/Library/SummerBoard/";

    static std::shared_ptr<QuorvalentAppDelegate> sharedDelegate();
    static void setSharedDelegate(std::shared_ptr<QuorvalentAppDelegate> delegate);

    // What the main interface file holds: a screen-sized window and the root
    // tab bar controller, made when not given already.
    void loadMainInterface();

    bool didFinishLaunching(platform::Application&) override;
    bool openURL(platform::Application&, std::string const& url) override;
    void didBecomeActive(platform::Application&) override;
    void willResignActive(platform::Application&) override;
    void willTerminate(platform::Application&) override;

    // Answers whether the address was ours (or the Facebook client's).
    bool handleOpenURL(std::string const& url);
    void animateInstall(std::shared_ptr<platform::Image> image, platform::Rect const& rect) override;

    std::shared_ptr<platform::Window> const& window() const { return m_window; }
    void setWindow(std::shared_ptr<platform::Window> window) { m_window = std::move(window); }
    std::shared_ptr<StdTabBarController> const& tabBarController() const { return m_tabBarController; }
    void setTabBarController(std::shared_ptr<StdTabBarController> controller) { m_tabBarController = std::move(controller); }
    // The lower-cased deep link waiting to be opened.
    std::optional<std::string> const& pendingURL() const { return m_pendingURL; }
    void setPendingURL(std::optional<std::string> url) { m_pendingURL = std::move(url); }

    // The model's view of the tab bars, passed on to whichever root tab bar
    // controller is in place at the time.
    void setTransferBadge(std::string const& number) override;
    void flashTransfers() override;

    // The navigator's pages come from whichever root tab bar controller is
    // in place, and are null while there is none.
    std::shared_ptr<platform::ViewController> makeThemePage(std::string const& themeID) override;
    std::shared_ptr<platform::ViewController> makeProfilePage(std::string const& userID) override;
    std::shared_ptr<platform::ViewController> makeWebPage(std::string const& address) override;
    std::shared_ptr<platform::ViewController> makeCommentsPage(std::string const& themeID) override;
    std::shared_ptr<platform::ViewController> makeProfileCommentsPage(std::string const& userID) override;
    std::shared_ptr<platform::ViewController> makeBuilderPage(std::optional<std::string> const& themeID) override;
    std::shared_ptr<platform::ViewController> makeContentSourcesPage(std::vector<ContentSource> const& contentSources) override;
    std::shared_ptr<platform::ViewController> makeCategoryPage(std::string const& categoryID, std::string const& categoryName) override;
    std::shared_ptr<platform::ViewController> makeSearchPage() override;
    std::shared_ptr<platform::TabBarController> rootTabBar() override;
    std::shared_ptr<QVTabBarController> customTabBar() override;
    std::shared_ptr<platform::Window> window() override { return m_window; }
    std::shared_ptr<platform::ViewController> signInPresenter() override;
    void resetTabs() override;

private:
    std::shared_ptr<platform::Window> m_window;
    std::shared_ptr<StdTabBarController> m_tabBarController;
    std::optional<std::string> m_pendingURL;
};

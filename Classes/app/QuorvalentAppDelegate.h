#pragma once

#include "Classes/core/DataSourceDelegate.h"
#include "Classes/core/TransferIndicator.h"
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
// addresses given to it and tells the service whether the handset is
// connected. Once it is the shared delegate, it stands between the model and the tab
// bars (the transfer queue's badge and blink), and its root tab bar
// controller is the navigator through which the screens open each other's
// pages and the sign-in finds its screen.
class QuorvalentAppDelegate : public platform::ApplicationDelegate,
                              public DataSourceDelegate,
                              public TransferIndicator,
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

    std::shared_ptr<platform::Window> const& window() const { return m_window; }
    void setWindow(std::shared_ptr<platform::Window> window) { m_window = std::move(window); }
    std::shared_ptr<StdTabBarController> const& tabBarController() const { return m_tabBarController; }
    // The shared delegate's tabs are the current navigator.
    void setTabBarController(std::shared_ptr<StdTabBarController> controller);
    // The lower-cased deep link waiting to be opened.
    std::optional<std::string> const& pendingURL() const { return m_pendingURL; }
    void setPendingURL(std::optional<std::string> url) { m_pendingURL = std::move(url); }

    // The model's view of the tab bars, passed on to whichever root tab bar
    // controller is in place at the time.
    void setTransferBadge(std::string const& number) override;
    void flashTransfers() override;

private:
    std::shared_ptr<platform::Window> m_window;
    std::shared_ptr<StdTabBarController> m_tabBarController;
    std::optional<std::string> m_pendingURL;
};

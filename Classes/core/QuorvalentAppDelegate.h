/*
 * Declares plain accessors over three held values. Each setter moves its argument in without
 * checks, so a null window or controller is kept as given. A newly made delegate holds none of the
 * three until the app sets them.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Window;
}
class StdTabBarController;

// The application delegate, through which any screen reaches the window, the
// root tab bar controller and the pending deep link.
class QuorvalentAppDelegate {
public:
    // Returns the delegate set last, or makes one when none is held.
    static std::shared_ptr<QuorvalentAppDelegate> sharedDelegate();
    static void setSharedDelegate(std::shared_ptr<QuorvalentAppDelegate> delegate);

    std::shared_ptr<platform::Window> const& window() const { return m_window; }
    void setWindow(std::shared_ptr<platform::Window> window) { m_window = std::move(window); }
    std::shared_ptr<StdTabBarController> const& tabBarController() const { return m_tabBarController; }
    void setTabBarController(std::shared_ptr<StdTabBarController> controller) { m_tabBarController = std::move(controller); }
    // nullopt means no deep link is waiting.
    std::optional<std::string> const& pendingURL() const { return m_pendingURL; }
    void setPendingURL(std::optional<std::string> url) { m_pendingURL = std::move(url); }

private:
    std::shared_ptr<platform::Window> m_window;
    std::shared_ptr<StdTabBarController> m_tabBarController;
    std::optional<std::string> m_pendingURL;
};

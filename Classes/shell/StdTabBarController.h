#pragma once

#include "QVTabBarController.h"

#include "platform/ui/TabBarController.h"

#include <memory>

namespace platform {
class NavigationController;
}

// The root tab bar controller: My Themes, Browse and Transfers.
class StdTabBarController : public platform::TabBarController {
public:
    // The navigation controller of the first tab.
    std::shared_ptr<platform::NavigationController> const& tab1() const { return m_tab1; }

    // Puts every tab back to its first screen.
    void resetAllTabs();

    // The bar that other screens badge, blink and animate.
    std::shared_ptr<QVTabBarController> const& customTabBarController() const { return m_customTabBarController; }

private:
    std::shared_ptr<platform::NavigationController> m_tab1;
    std::shared_ptr<QVTabBarController> m_customTabBarController { std::make_shared<QVTabBarController>() };
};

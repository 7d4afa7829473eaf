#pragma once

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

private:
    std::shared_ptr<platform::NavigationController> m_tab1;
};

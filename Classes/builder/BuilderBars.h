#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <vector>

// The builder's own bars: the tab bar at its foot, with the Icons and
// Backgrounds tabs, and the search bar over the Icons grid. Their buttons
// only tell; the builder decides.
class BuilderBars {
public:
    static constexpr int kTabBarTag = 5;
    static constexpr int kSearchBarTag = 10;
    static constexpr double kSearchBarHeight = 45;

    // The tab bar at `frame`: its two buttons (the Icons tab selected, both
    // disabled until the applications are in) go into `buttons` and call
    // `pressed` while `owner` lives.
    static std::shared_ptr<platform::View> makeTabBar(platform::Rect const& frame, std::weak_ptr<void> const& owner,
        std::function<void(platform::Button&)> const& pressed, std::vector<std::shared_ptr<platform::Button>>& buttons);
    static std::shared_ptr<platform::SearchBar> makeSearchBar(double width, std::weak_ptr<platform::SearchBarDelegate> const& delegate);
    // Every search bar of the application takes this look from now on, the
    // store's search included.
    static void setSearchCancelAppearance();
};

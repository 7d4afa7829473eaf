/*
 * Builds the theme builder's bars. The first is a tab bar view of two image tabs, Icons and
 * Backgrounds, tagged 0 and 1. They are appended to the caller's vector and reported back through
 * the pressed callback. The second is a tagged search bar on a stretched dark field. The last
 * setting is the look of the search cancel button, set on the shared appearance rather than on any
 * one bar. Tabs start disabled with Icons selected, so the caller must enable them.
 */
#include "BuilderBars.h"

#include "platform/graphics/ImageRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/SearchBarButtonAppearance.h"

using namespace platform;

namespace {

std::shared_ptr<Image> bundleImage(char const* name) { return ImageRegistry::shared().named(name); }

}

// The buttons vector is appended to and never cleared. The owner is the weak target of each tap.
std::shared_ptr<View> BuilderBars::makeTabBar(Rect const& frame, std::weak_ptr<void> const& owner, std::function<void(Button&)> const& pressed,
    std::vector<std::shared_ptr<Button>>& buttons)
{
    auto tabBar = std::make_shared<View>(frame);
    tabBar->setTag(kTabBarTag);
    auto background = std::make_shared<ImageView>(bundleImage("builderTabBar.png"));
    background->setFrame({ 0, 0, frame.width(), frame.height() });
    tabBar->addSubview(background);

    struct TabLook {
        double x;
        char const* normal;
        char const* selected;
    };
    // The tabs sit at x 40 and 180, each 100 points wide and as tall as the bar.
    TabLook const looks[] = {
        { 40, "builderTabBarIcons.png", "builderTabBarIconsSelected.png" },
        { 180, "builderTabBarBackgrounds.png", "builderTabBarBackgroundsSelected.png" },
    };
    for (int tag = 0; tag < 2; ++tag) {
        auto button = std::make_shared<Button>(Rect { looks[tag].x, 0, 100, frame.height() });
        button->setTag(tag);
        button->setImage(bundleImage(looks[tag].normal), Normal);
        button->setImage(bundleImage(looks[tag].selected), Selected);
        // A selected tab keeps its selected picture while pressed, instead of falling back to the
        // normal one.
        button->setImage(bundleImage(looks[tag].selected), Selected | Highlighted);
        // The Icons tab shows first.
        button->setSelected(tag == 0);
        // Tabs wait for the applications; the builder can still be cancelled.
        button->setEnabled(false);
        // The callback is copied into each tap handler; an empty callback makes taps do nothing.
        button->addTarget(owner, TouchUpInside, [pressed](Control& control) {
            if (pressed)
                pressed(static_cast<Button&>(control));
        });
        tabBar->addSubview(button);
        buttons.push_back(button);
    }
    return tabBar;
}

std::shared_ptr<SearchBar> BuilderBars::makeSearchBar(double width, std::weak_ptr<SearchBarDelegate> const& delegate)
{
    // The bar spans the given width at the fixed search bar height, with its origin at zero.
    auto searchBar = std::make_shared<SearchBar>(Rect { 0, 0, width, kSearchBarHeight });
    searchBar->setPlaceholder("Search apps...");
    searchBar->setBackgroundImage(bundleImage("builderSearchBackground.png"));
    searchBar->setSearchIconImage(bundleImage("builderSearchIcon.png"));
    // The field's picture is a rounded end on each side of a middle that
    // stretches.
    if (auto field = bundleImage("builderSearchField.png"))
        searchBar->setSearchFieldBackgroundImage(field->stretchable(15, 15));
    // Typed text must read on the dark field.
    searchBar->searchField().setTextColor(Color::white(0.9));
    searchBar->setDelegate(delegate);
    searchBar->setTag(kSearchBarTag);
    return searchBar;
}

void BuilderBars::setSearchCancelAppearance()
{
    auto& appearance = SearchBarButtonAppearance::shared();
    if (auto normal = bundleImage("builderSearchCancel.png"))
        appearance.setBackgroundImage(normal->stretchable(6, 6), Normal);
    if (auto pressed = bundleImage("builderSearchCancelPressed.png"))
        appearance.setBackgroundImage(pressed->stretchable(6, 6), Highlighted);
    appearance.setTitleColor(Color::whiteColor(), Normal);
    appearance.setTitleFont(Font::boldSystem(12));
}

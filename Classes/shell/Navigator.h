#pragma once

#include "Classes/core/Records.h"
#include "platform/foundation/SharedResets.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace platform {
class TabBarController;
class ViewController;
class Window;
}
class QVTabBarController;

// How a screen reaches what lies outside its own folder: the pages of the
// store, the profiles and the builder, which never include each other, and
// the window and tab bars the app puts together. The app's root tab bar
// controller stands behind it once the app delegate that holds it is the
// shared one; until then there is no navigator and a screen's button to
// another does nothing. A screen's test puts a recording one in its place.
class Navigator {
public:
    virtual ~Navigator() = default;

    // A theme's page, a user's profile (an empty id is the signed-in user's
    // own), the in-app browser on an address, the comments on a theme or on
    // a profile's wall, and the builder, on a new theme without an id.
    virtual std::shared_ptr<platform::ViewController> makeThemePage(std::string const& themeID) = 0;
    virtual std::shared_ptr<platform::ViewController> makeProfilePage(std::string const& userID) = 0;
    virtual std::shared_ptr<platform::ViewController> makeWebPage(std::string const& address) = 0;
    virtual std::shared_ptr<platform::ViewController> makeCommentsPage(std::string const& themeID) = 0;
    virtual std::shared_ptr<platform::ViewController> makeProfileCommentsPage(std::string const& userID) = 0;
    virtual std::shared_ptr<platform::ViewController> makeBuilderPage(std::optional<std::string> const& themeID) = 0;
    // The content sources a theme credits, one category's list, and the
    // search.
    virtual std::shared_ptr<platform::ViewController> makeContentSourcesPage(std::vector<ContentSource> const& contentSources) = 0;
    virtual std::shared_ptr<platform::ViewController> makeCategoryPage(std::string const& categoryID, std::string const& categoryName) = 0;
    virtual std::shared_ptr<platform::ViewController> makeSearchPage() = 0;

    // The root tab bar controller, over whose bar sheets rise and which
    // presents what is shared.
    virtual std::shared_ptr<platform::TabBarController> rootTabBar() = 0;
    // The drawn bar that screens badge, blink and choose tabs on.
    virtual std::shared_ptr<QVTabBarController> customTabBar() = 0;
    // The window, over whose whole area progress overlays lie.
    virtual std::shared_ptr<platform::Window> window() = 0;
    // Flies `image` from `rect` (window coordinates) into the Transfers tab.
    virtual void animateInstall(std::shared_ptr<platform::Image> image, platform::Rect const& rect) = 0;
    // The screen in front of the first tab, over which the sign-in shows
    // after a sign-out; null when there is none.
    virtual std::shared_ptr<platform::ViewController> signInPresenter() = 0;
    // Every tab back at its first screen, as after a sign-out.
    virtual void resetTabs() = 0;

    static std::shared_ptr<Navigator> current() { return slot().lock(); }
    static void setCurrent(std::weak_ptr<Navigator> navigator) { slot() = std::move(navigator); }

private:
    static std::weak_ptr<Navigator>& slot()
    {
        static std::weak_ptr<Navigator> navigator;
        [[maybe_unused]] static bool const entered = (platform::registerReset(platform::ResetStage::State, "Navigator", [] { slot().reset(); }), true);
        return navigator;
    }
};

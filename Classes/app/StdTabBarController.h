#pragma once

#include "Classes/shell/Navigator.h"
#include "Classes/shell/QVTabBarController.h"

#include "Classes/core/DataSourceDelegate.h"
#include "Classes/core/Records.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"

#include <memory>
#include <optional>
#include <string>

// The window's root: three tabs (My Themes, Browse, Transfers), each a
// navigation stack, chosen on the drawn bar that lies over the system's own.
// It gives pushed screens their back button, puts every tab back after a
// sign-out, and opens a waiting deep link once somebody is signed in. It is
// also the navigator: it makes every page one folder's screen opens in
// another, so a new page is a line in Navigator and one method here. The app
// delegate makes the tabs in place the current navigator.
class StdTabBarController : public platform::TabBarController,
                            public QVTabBarDelegate,
                            public platform::TabBarControllerDelegate,
                            public platform::NavigationControllerDelegate,
                            public DataSourceDelegate,
                            public Navigator {
public:
    static constexpr double kSelectedBackgroundWidth = TabBarLayout::kSelectedBackgroundWidth;

    StdTabBarController();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // The My Themes, Browse and Transfers stacks.
    std::shared_ptr<platform::NavigationController> const& tab1() const { return m_tab1; }
    std::shared_ptr<platform::NavigationController> const& tab2() const { return m_tab2; }
    std::shared_ptr<platform::NavigationController> const& tab3() const { return m_tab3; }
    void setTab1(std::shared_ptr<platform::NavigationController> tab) { m_tab1 = std::move(tab); }
    void setTab2(std::shared_ptr<platform::NavigationController> tab) { m_tab2 = std::move(tab); }
    void setTab3(std::shared_ptr<platform::NavigationController> tab) { m_tab3 = std::move(tab); }

    // The bar that other screens badge, blink and animate.
    std::shared_ptr<QVTabBarController> const& customTabBarController() const { return m_customTabBarController; }
    void setCustomTabBarController(std::shared_ptr<QVTabBarController> bar) { m_customTabBarController = std::move(bar); }

    void tabBarButtonPressedWithIndex(int index) override;
    // Puts every tab back to its first screen and selects Browse.
    void resetTabs() override;
    // The custom back button's action.
    void popNavController();

    void willShowViewController(platform::NavigationController& navigation, std::shared_ptr<platform::ViewController> const& screen,
        bool animated) override;
    void didSelectViewController(platform::TabBarController&, std::shared_ptr<platform::ViewController> const&) override { }

    // The back button's title for a previous screen's title: at most 11
    // characters, then "...".
    static std::string backButtonTitle(std::string const& previousTitle);

    // The pages a deep link or a screen's own button opens; an empty user
    // id is the signed-in user's own profile.
    std::shared_ptr<platform::ViewController> makeThemePage(std::string const& themeID) override;
    std::shared_ptr<platform::ViewController> makeProfilePage(std::string const& userID) override;
    // The in-app browser on a web address.
    std::shared_ptr<platform::ViewController> makeWebPage(std::string const& address) override;
    // The content sources a theme credits (its record's "contentsources").
    std::shared_ptr<platform::ViewController> makeContentSourcesPage(std::vector<ContentSource> const& contentSources) override;
    // The My Themes and Browse tabs' first screens; a test's tabs may put
    // plain screens there.
    virtual std::shared_ptr<platform::ViewController> makeMyThemesPage();
    virtual std::shared_ptr<platform::ViewController> makeBrowsePage();
    // The store's other pages: one category's list, a theme's comments and
    // the search.
    std::shared_ptr<platform::ViewController> makeCategoryPage(std::string const& categoryID, std::string const& categoryName) override;
    std::shared_ptr<platform::ViewController> makeCommentsPage(std::string const& themeID) override;
    // The comments on a user's profile wall.
    std::shared_ptr<platform::ViewController> makeProfileCommentsPage(std::string const& userID) override;
    std::shared_ptr<platform::ViewController> makeSearchPage() override;
    // The theme builder, on a new theme without an id.
    std::shared_ptr<platform::ViewController> makeBuilderPage(std::optional<std::string> const& themeID) override;

    // What the screens reach through the navigator besides pages: these
    // tabs, their drawn bar, the window they show in (null until shown), the
    // first tab's screen for the sign-in, and the install's flight.
    std::shared_ptr<platform::TabBarController> rootTabBar() override;
    std::shared_ptr<QVTabBarController> customTabBar() override { return m_customTabBarController; }
    std::shared_ptr<platform::Window> window() override;
    std::shared_ptr<platform::ViewController> signInPresenter() override;
    void animateInstall(std::shared_ptr<platform::Image> image, platform::Rect const& rect) override;

private:
    void routePendingURL();

    std::shared_ptr<platform::NavigationController> m_tab1 { std::make_shared<platform::NavigationController>() };
    std::shared_ptr<platform::NavigationController> m_tab2 { std::make_shared<platform::NavigationController>() };
    std::shared_ptr<platform::NavigationController> m_tab3 { std::make_shared<platform::NavigationController>() };
    std::shared_ptr<QVTabBarController> m_customTabBarController { std::make_shared<QVTabBarController>() };
};

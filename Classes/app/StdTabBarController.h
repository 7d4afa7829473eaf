#pragma once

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
// sign-out, and opens a waiting deep link once somebody is signed in.
class StdTabBarController : public platform::TabBarController,
                            public QVTabBarDelegate,
                            public platform::TabBarControllerDelegate,
                            public platform::NavigationControllerDelegate,
                            public DataSourceDelegate {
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
    void resetAllTabs();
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
    virtual std::shared_ptr<platform::ViewController> makeThemePage(std::string const& themeID);
    virtual std::shared_ptr<platform::ViewController> makeProfilePage(std::string const& userID);
    // The in-app browser on a web address.
    virtual std::shared_ptr<platform::ViewController> makeWebPage(std::string const& address);
    // The content sources a theme credits (its record's "contentsources").
    virtual std::shared_ptr<platform::ViewController> makeContentSourcesPage(std::vector<ContentSource> const& contentSources);
    // The My Themes and Browse tabs' first screens.
    virtual std::shared_ptr<platform::ViewController> makeMyThemesPage();
    virtual std::shared_ptr<platform::ViewController> makeBrowsePage();
    // The store's other pages: one category's list, a theme's comments and
    // the search.
    virtual std::shared_ptr<platform::ViewController> makeCategoryPage(std::string const& categoryID, std::string const& categoryName);
    virtual std::shared_ptr<platform::ViewController> makeCommentsPage(std::string const& themeID);
    // The comments on a user's profile wall.
    virtual std::shared_ptr<platform::ViewController> makeProfileCommentsPage(std::string const& userID);
    virtual std::shared_ptr<platform::ViewController> makeSearchPage();
    // The theme builder, on a new theme without an id.
    virtual std::shared_ptr<platform::ViewController> makeBuilderPage(std::optional<std::string> const& themeID);

private:
    void routePendingURL();

    std::shared_ptr<platform::NavigationController> m_tab1 { std::make_shared<platform::NavigationController>() };
    std::shared_ptr<platform::NavigationController> m_tab2 { std::make_shared<platform::NavigationController>() };
    std::shared_ptr<platform::NavigationController> m_tab3 { std::make_shared<platform::NavigationController>() };
    std::shared_ptr<QVTabBarController> m_customTabBarController { std::make_shared<QVTabBarController>() };
};

#include "StdTabBarController.h"

#include "QuorvalentAppDelegate.h"

#include "Classes/builder/DesignerViewController.h"
#include "Classes/core/DataSource.h"
#include "Classes/profiles/MyThemesViewController.h"
#include "Classes/profiles/ProfileViewerController.h"
#include "Classes/shell/QVBarButton.h"
#include "Classes/shell/TabBarLayout.h"
#include "Classes/shell/TransfersViewController.h"
#include "Classes/store/BrowseByCategory.h"
#include "Classes/store/BrowseSearchController.h"
#include "Classes/store/BrowseViewController.h"
#include "Classes/store/CommentsViewController.h"
#include "Classes/store/ContentFromViewController.h"
#include "Classes/store/InternetViewController.h"
#include "Classes/store/ThemeViewerController.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/ImageRegistry.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextRange.h"

#include <algorithm>

using namespace platform;

namespace {

constexpr char const* kThemePrefix = "quorvalent://theme/";
constexpr char const* kUserPrefix = "quorvalent://user/";
constexpr std::size_t kBackTitleLimit = 11;
constexpr double kBackButtonMinimumTitleWidth = 30;
constexpr double kBackButtonMaximumTitleWidth = 70;

std::shared_ptr<NavigationController> const& stackAt(StdTabBarController const& tabs, std::size_t index)
{
    return index == 0 ? tabs.tab1() : index == 1 ? tabs.tab2() : tabs.tab3();
}

}

StdTabBarController::StdTabBarController() = default;

// What the main interface file would connect: the three stacks as the tabs,
// each telling this controller about the screens it shows.
void StdTabBarController::loadView()
{
    setViewControllers({ m_tab1, m_tab2, m_tab3 });
    // Browse is the tab shown first. Chosen before the tabs' view loads, it
    // is the only stack whose screen is built now: the others are built
    // when they are first shown, and start-up does not wait for them.
    setSelectedIndex(1);
    TabBarController::loadView();
    auto self = std::static_pointer_cast<StdTabBarController>(shared_from_this());
    for (auto const& tab : { m_tab1, m_tab2, m_tab3 })
        tab->setDelegate(std::weak_ptr<NavigationControllerDelegate>(self));
}

void StdTabBarController::viewDidLoad()
{
    TabBarController::viewDidLoad();
    auto self = std::static_pointer_cast<StdTabBarController>(shared_from_this());
    setDelegate(std::weak_ptr<TabBarControllerDelegate>(self));

    m_customTabBarController->setTabBarDelegate(std::weak_ptr<QVTabBarDelegate>(self));
    // The bar stands at the bottom of this controller's view, which is the
    // screen below the status bar.
    Rect area = view()->bounds();
    // Asking for the bar's view loads it, and loading it chooses Browse. A
    // bar already loaded (badged before the tabs were shown) chooses it here.
    bool barWasLoaded = m_customTabBarController->isViewLoaded();
    m_customTabBarController->view()->setFrame({ 0, area.height() - QVTabBarController::kHeight, area.width(), QVTabBarController::kHeight });
    if (barWasLoaded)
        m_customTabBarController->pressTabBarButton(1);
    tabBar().setFrame({ 0, area.height(), area.width(), 0 });
    if (auto container = tabBar().superview())
        container->addSubview(m_customTabBarController->view());

    m_tab1->pushViewController(makeMyThemesPage(), false);
    m_tab2->pushViewController(makeBrowsePage(), false);
    m_tab2->navigationBar().setShadowImage(ImageRegistry::shared().named("profileSeparator.png"));
    m_tab3->pushViewController(std::make_shared<TransfersViewController>(), false);
}

void StdTabBarController::tabBarButtonPressedWithIndex(int index)
{
    double left = TabBarLayout::kSelectedBackgroundLefts[index == 0 ? 0 : index == 1 ? 1 : 2];
    m_customTabBarController->selectedStateBG()->setFrame({ left, 0, kSelectedBackgroundWidth, QVTabBarController::kHeight });
    if (index >= 0 && std::size_t(index) == selectedIndex()) {
        if (auto const& stack = stackAt(*this, selectedIndex()))
            stack->popToRootViewController(true);
    }
    if (index >= 0)
        setSelectedIndex(std::size_t(index));
}

void StdTabBarController::resetAllTabs()
{
    for (auto const& tab : { m_tab1, m_tab2, m_tab3 }) {
        tab->popToRootViewController(true);
        auto const& screens = tab->viewControllers();
        if (auto root = screens.empty() ? nullptr : std::dynamic_pointer_cast<QVViewController>(screens.front()))
            root->startOverForNextAccount();
    }
    m_customTabBarController->pressTabBarButton(1);
}

void StdTabBarController::popNavController()
{
    if (auto const& stack = stackAt(*this, selectedIndex()))
        stack->popViewController(true);
}

std::string StdTabBarController::backButtonTitle(std::string const& previousTitle)
{
    auto const kept = TextRange::fittingByteOffset(previousTitle, kBackTitleLimit);
    if (kept == previousTitle.size())
        return previousTitle;
    return previousTitle.substr(0, kept) + "...";
}

void StdTabBarController::willShowViewController(NavigationController& navigation, std::shared_ptr<ViewController> const& screen, bool)
{
    auto const& stack = navigation.viewControllers();
    if (stack.size() < 2 || !screen)
        return;
    auto button = std::make_shared<QVBarButton>("Back", 60);
    button->setBackButton();
    Font font = button->titleLabel().font();
    // A shown screen without a title keeps the plain "Back".
    if (!stack.back()->navigationItem().title().empty()) {
        std::string title = backButtonTitle(stack[stack.size() - 2]->navigationItem().title());
        button->setTitle(title);
        double width = std::clamp(TextMeasurer::shared().widthOf(title, font), kBackButtonMinimumTitleWidth, kBackButtonMaximumTitleWidth);
        button->setFrame({ 0, 0, width + 30, QVBarButton::buttonHeight });
    }
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    button->addTarget(weakSelf, TouchUpInside, [weakSelf](Control&) {
        if (auto self = std::static_pointer_cast<StdTabBarController>(weakSelf.lock()))
            self->popNavController();
    });
    screen->navigationItem().setLeftBarButtonItem(std::make_shared<BarButtonItem>(button));
}

void StdTabBarController::viewDidAppear(bool animated)
{
    TabBarController::viewDidAppear(animated);
    routePendingURL();
}

// A deep link waits with the application delegate until somebody is signed
// in; then it opens on the tab in front (Browse, when Transfers is).
void StdTabBarController::routePendingURL()
{
    auto app = QuorvalentAppDelegate::sharedDelegate();
    if (!DataSource::sharedDataSource().isLoggedIn() || !app->pendingURL())
        return;
    std::string link = *app->pendingURL();
    if (selectedIndex() == 2)
        m_customTabBarController->tabBarButtonPressed(*m_customTabBarController->button2());

    std::shared_ptr<ViewController> page;
    if (link.find(kThemePrefix) != std::string::npos)
        page = makeThemePage(removingEvery(link, kThemePrefix));
    else if (link.find(kUserPrefix) != std::string::npos)
        page = makeProfilePage(removingEvery(link, kUserPrefix));
    if (page) {
        if (selectedIndex() == 0)
            m_tab1->pushViewController(page, true);
        else if (selectedIndex() == 1)
            m_tab2->pushViewController(page, true);
    }
    app->setPendingURL(std::nullopt);
}

std::shared_ptr<ViewController> StdTabBarController::makeThemePage(std::string const& themeID)
{
    auto page = std::make_shared<ThemeViewerController>();
    page->setThemeID(themeID);
    return page;
}

std::shared_ptr<ViewController> StdTabBarController::makeProfilePage(std::string const& userID)
{
    auto page = std::make_shared<ProfileViewerController>();
    page->setUserID(userID);
    return page;
}

std::shared_ptr<ViewController> StdTabBarController::makeWebPage(std::string const& address)
{
    auto page = std::make_shared<InternetViewController>();
    page->setLoadWithURL(address);
    return page;
}

std::shared_ptr<ViewController> StdTabBarController::makeContentSourcesPage(std::vector<ContentSource> const& contentSources)
{
    auto page = std::make_shared<ContentFromViewController>();
    page->setThemeList(contentSources);
    return page;
}

std::shared_ptr<ViewController> StdTabBarController::makeMyThemesPage()
{
    return std::make_shared<MyThemesViewController>();
}

std::shared_ptr<ViewController> StdTabBarController::makeBrowsePage()
{
    return std::make_shared<BrowseViewController>();
}

std::shared_ptr<ViewController> StdTabBarController::makeCategoryPage(std::string const& categoryID, std::string const& categoryName)
{
    auto page = std::make_shared<BrowseByCategory>();
    page->setCategoryID(categoryID);
    page->setCategoryName(categoryName);
    return page;
}

std::shared_ptr<ViewController> StdTabBarController::makeCommentsPage(std::string const& themeID)
{
    auto page = std::make_shared<CommentsViewController>();
    page->setThemeID(themeID);
    return page;
}

std::shared_ptr<ViewController> StdTabBarController::makeProfileCommentsPage(std::string const& userID)
{
    auto page = std::make_shared<CommentsViewController>();
    page->setUserID(userID);
    return page;
}

std::shared_ptr<ViewController> StdTabBarController::makeSearchPage()
{
    auto page = std::make_shared<BrowseSearchController>();
    page->setIsStandalone(false);
    return page;
}

std::shared_ptr<ViewController> StdTabBarController::makeBuilderPage(std::optional<std::string> const& themeID)
{
    if (themeID)
        return std::make_shared<DesignerViewController>(*themeID);
    return std::make_shared<DesignerViewController>();
}

/*
 * Builds the window's root of three navigation stacks under a drawn tab bar, and serves as the
 * navigator that makes every page the screens push. loadView gives the base class the stacks and
 * makes this object their delegate. viewDidLoad then lays the drawn bar over the system bar, which
 * it squeezes to zero height, and pushes each stack's first screen. The drawn bar's presses come
 * back through tabBarButtonPressedWithIndex. Each push gets a back button in
 * willShowViewController. Each appearance checks the application delegate for a waiting deep link.
 * Delegates are held weakly, so this controller must be owned by a shared_ptr before loadView
 * runs.
 */
#include "StdTabBarController.h"

#include "QuorvalentAppDelegate.h"

#include "Classes/builder/BuilderPage.h"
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
#include "platform/ui/Animator.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyframeAnimation.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenUpdates.h"
#include "platform/ui/TextRange.h"
#include "platform/ui/Window.h"

#include <algorithm>

using namespace platform;

namespace {

constexpr char const* kThemePrefix = "quorvalent://theme/";
constexpr char const* kUserPrefix = "quorvalent://user/";
// A title counts as fitting when its fitted offset reaches its end.
constexpr std::size_t kBackTitleLimit = 11;
// The measured title width is clamped to this range before the button's fixed 30 points are added.
constexpr double kBackButtonMinimumTitleWidth = 30;
constexpr double kBackButtonMaximumTitleWidth = 70;

// Index 0 gives My Themes, 1 gives Browse, and any other value gives Transfers. The result is a
// reference to the member itself, and it may be null if a setter cleared that stack.
std::shared_ptr<NavigationController> const& stackAt(StdTabBarController const& tabs, std::size_t index)
{
    return index == 0 ? tabs.tab1() : index == 1 ? tabs.tab2()
                                                 : tabs.tab3();
}

}

StdTabBarController::StdTabBarController() = default;

// What the main interface file would connect: the three stacks as the tabs,
// each telling this controller about the screens it shows.
void StdTabBarController::loadView()
{
    // The stacks must be given before the base class loads its view, because the base class builds
    // the selected tab from them.
    setViewControllers({ m_tab1, m_tab2, m_tab3 });
    // Browse is the tab shown first. Chosen before the tabs' view loads, it
    // is the only stack whose screen is built now: the others are built
    // when they are first shown, and start-up does not wait for them.
    setSelectedIndex(1);
    TabBarController::loadView();
    // shared_from_this requires an owning shared_ptr, and the stacks keep only a weak reference
    // back, so they do not keep their owner alive.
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
    // The drawn bar is kHeight tall and sits flush with the bottom edge, at y = area height minus
    // kHeight across the full width.
    m_customTabBarController->view()->setFrame({ 0, area.height() - QVTabBarController::kHeight, area.width(), QVTabBarController::kHeight });
    if (barWasLoaded)
        m_customTabBarController->pressTabBarButton(1);
    // The system bar keeps its place in the hierarchy but gets zero height at the bottom edge, so
    // only the drawn bar is seen. If the system bar has no container, the drawn bar is not added
    // at all.
    tabBar().setFrame({ 0, area.height(), area.width(), 0 });
    if (auto container = tabBar().superview())
        container->addSubview(m_customTabBarController->view());

    // Each first screen is pushed without animation, since nothing is shown yet.
    m_tab1->pushViewController(makeMyThemesPage(), false);
    m_tab2->pushViewController(makeBrowsePage(), false);
    m_tab2->navigationBar().setShadowImage(ImageRegistry::shared().named("profileSeparator.png"));
    m_tab3->pushViewController(std::make_shared<TransfersViewController>(), false);
}

void StdTabBarController::tabBarButtonPressedWithIndex(int index)
{
    // Indices 0 and 1 take their own background positions; every other value, negative ones
    // included, takes the third.
    double left = TabBarLayout::kSelectedBackgroundLefts[index == 0 ? 0 : index == 1 ? 1
                                                                                     : 2];
    m_customTabBarController->selectedStateBG()->setFrame({ left, 0, kSelectedBackgroundWidth, QVTabBarController::kHeight });
    // Pressing the tab already shown sends its stack back to the first screen, animated.
    if (index >= 0 && std::size_t(index) == selectedIndex()) {
        if (auto const& stack = stackAt(*this, selectedIndex()))
            stack->popToRootViewController(true);
    }
    // A negative index moves the highlight but leaves the selection unchanged.
    if (index >= 0)
        setSelectedIndex(std::size_t(index));
}

void StdTabBarController::resetTabs()
{
    // Each stack is popped with animation, and its first screen is told to start over only if it
    // is a QVViewController. An empty stack is skipped.
    for (auto const& tab : { m_tab1, m_tab2, m_tab3 }) {
        tab->popToRootViewController(true);
        auto const& screens = tab->viewControllers();
        if (auto root = screens.empty() ? nullptr : std::dynamic_pointer_cast<QVViewController>(screens.front()))
            root->startOverForNextAccount();
    }
    // Browse is chosen through the drawn bar, so its highlight moves along with the selection.
    m_customTabBarController->pressTabBarButton(1);
}

void StdTabBarController::popNavController()
{
    // Pops whichever stack is selected; any index above 1 pops Transfers.
    if (auto const& stack = stackAt(*this, selectedIndex()))
        stack->popViewController(true);
}

std::string StdTabBarController::backButtonTitle(std::string const& previousTitle)
{
    // "Transfers" (9 bytes) fits and comes back whole; a longer title keeps its fitted start
    // followed by "...".
    auto const kept = TextRange::fittingByteOffset(previousTitle, kBackTitleLimit);
    if (kept == previousTitle.size())
        return previousTitle;
    return previousTitle.substr(0, kept) + "...";
}

void StdTabBarController::willShowViewController(NavigationController& navigation, std::shared_ptr<ViewController> const& screen, bool)
{
    auto const& stack = navigation.viewControllers();
    // The root screen gets no back button, because there is nowhere to go back to.
    if (stack.size() < 2 || !screen)
        return;
    auto button = std::make_shared<QVBarButton>("Back", 60);
    button->setBackButton();
    Font font = button->titleLabel().font();
    // A shown screen without a title keeps the plain "Back".
    if (!stack.back()->navigationItem().title().empty()) {
        std::string title = backButtonTitle(stack[stack.size() - 2]->navigationItem().title());
        button->setTitle(title);
        // A title measuring 50 gives an 80-point button, one measuring 10 gives 60 (clamped to 30
        // + 30), and one measuring 120 gives 100 (clamped to 70 + 30).
        double width = std::clamp(TextMeasurer::shared().widthOf(title, font), kBackButtonMinimumTitleWidth, kBackButtonMaximumTitleWidth);
        button->setFrame({ 0, 0, width + 30, QVBarButton::buttonHeight });
    }
    // The button lives in the screen's navigation item, so a strong capture would tie this
    // controller's lifetime to the screen's. Once the controller is gone, a tap does nothing.
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    button->addTarget(weakSelf, TouchUpInside, [weakSelf](Control&) {
        if (auto self = std::static_pointer_cast<StdTabBarController>(weakSelf.lock()))
            self->popNavController();
    });
    screen->navigationItem().setLeftBarButtonItem(std::make_shared<BarButtonItem>(button));
}

void StdTabBarController::viewDidAppear(bool animated)
{
    // Runs on every appearance and also from the application delegate's handleOpenURL, so a link
    // that arrives while signed out is tried again later.
    TabBarController::viewDidAppear(animated);
    routePendingURL();
}

// A deep link waits with the application delegate until somebody is signed
// in; then it opens on the tab in front (Browse, when Transfers is).
void StdTabBarController::routePendingURL()
{
    // sharedDelegate makes a delegate if none is set, so app is never null here.
    auto app = QuorvalentAppDelegate::sharedDelegate();
    // Nothing is cleared on this path, so the link keeps waiting for a later sign-in.
    if (!DataSource::sharedDataSource().isLoggedIn() || !app->pendingURL())
        return;
    std::string link = *app->pendingURL();
    // Pressing the drawn bar's second button moves the highlight as well as the selection.
    if (selectedIndex() == 2)
        m_customTabBarController->tabBarButtonPressed(*m_customTabBarController->button2());

    std::shared_ptr<ViewController> page;
    if (link.find(kThemePrefix) != std::string::npos)
        page = makeThemePage(removingEvery(link, kThemePrefix));
    else if (link.find(kUserPrefix) != std::string::npos)
        page = makeProfilePage(removingEvery(link, kUserPrefix));
    // A link with neither prefix gives no page. If the selection is still Transfers, the page is
    // not pushed.
    if (page) {
        if (selectedIndex() == 0)
            m_tab1->pushViewController(page, true);
        else if (selectedIndex() == 1)
            m_tab2->pushViewController(page, true);
    }
    // Once someone is signed in, every waiting link is cleared, whether or not it opened, so an
    // unknown link is not retried.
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
    // The :: reaches the free function; without it, lookup would find this member and call itself.
    return ::makeBuilderPage(themeID);
}

std::shared_ptr<TabBarController> StdTabBarController::rootTabBar()
{
    // Returns this same object as the base tab bar controller, sharing its ownership.
    return std::static_pointer_cast<TabBarController>(shared_from_this());
}

std::shared_ptr<Window> StdTabBarController::window()
{
    // Asking for the view would load the tabs; tabs not yet loaded are in no
    // window.
    return isViewLoaded() ? view()->window() : nullptr;
}

std::shared_ptr<ViewController> StdTabBarController::signInPresenter()
{
    // Sign-in is shown over whatever screen tops My Themes, or nowhere if that stack is missing.
    return m_tab1 ? m_tab1->topViewController() : nullptr;
}

// The thumbnail moves along a curve into the Transfers tab, shrinking as it
// goes, then fades and leaves the window, so that installs do not pile up
// transparent views over the screens.
void StdTabBarController::animateInstall(std::shared_ptr<Image> image, Rect const& rect)
{
    auto shownIn = window();
    // Tabs not yet in a window get no flight.
    if (!shownIn)
        return;
    // On taller screens, both the flight's end and the landed rectangle drop by the same shift.
    double extra = Screen::bounds().height() > TabBarLayout::kShortScreenHeight ? TabBarLayout::kTallScreenShift : 0;
    auto thumb = std::make_shared<ImageView>(rect);
    thumb->setImage(std::move(image));
    thumb->setContentMode(ContentMode::ScaleAspectFill);
    thumb->setClipsToBounds(true);
    shownIn->addSubview(thumb);

    Path path;
    auto const iconSide = TabBarLayout::kIconThumbnailSide;
    // Each axis is checked on its own. When only the width equals the icon side, x starts at the
    // fixed icon start while y keeps the rectangle's own value.
    path.moveTo({ rect.width() == iconSide ? TabBarLayout::kIconThumbnailStart.x : rect.x(),
        rect.height() == iconSide ? TabBarLayout::kIconThumbnailStart.y : rect.y() });
    path.quadCurveTo(TabBarLayout::kFlightControlPoint, TabBarLayout::kFlightEnd + Point { 0, extra });
    auto move = std::make_shared<KeyframeAnimation>("position");
    move->path = path;
    move->calculationMode = CalculationMode::Paced;
    // The layer's own position is never moved. Without the forwards fill and the kept animation,
    // the thumbnail would jump back to its start after the 1-second flight.
    move->fillMode = FillMode::Forwards;
    move->removedOnCompletion = false;
    move->duration = 1.0;

    Rect shrunk = TabBarLayout::kLandedThumbnail;
    shrunk.origin.y += extra;
    auto resize = std::make_shared<BasicAnimation>("bounds");
    resize->from = thumb->bounds();
    resize->to = shrunk;
    resize->duration = 1.0;
    resize->timingFunction = TimingFunction::easeIn();
    // The model bounds are set to the end size at once, so the size stays put when the resize
    // animation ends.
    thumb->setBounds(shrunk);

    thumb->layer().addAnimation(move, "moveAnimate");
    thumb->layer().addAnimation(resize, "resizeAnimate");

    Animator::begin("fadeOutThumb");
    // The fade starts at 1.1 seconds, just after the 1.0-second flight, and lasts 0.4, so the
    // thumbnail is gone at about 1.5 seconds.
    Animator::setDelay(1.1);
    Animator::setDuration(0.4);
    std::weak_ptr<View> weakThumb = thumb;
    // The flight is one movement from its start until the thumbnail has gone.
    auto hold = std::make_shared<std::shared_ptr<void>>(ScreenUpdates::holdMovement());
    // The window keeps the thumbnail, and the weak capture leaves removal to whoever still holds
    // it. Resetting the shared hold ends the movement, even if the thumbnail is already gone.
    Animator::setCompletion([weakThumb, hold](bool) {
        if (auto faded = weakThumb.lock())
            faded->removeFromSuperview();
        hold->reset();
    });
    thumb->setAlpha(0);
    Animator::commit();
}

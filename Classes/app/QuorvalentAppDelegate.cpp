#include "QuorvalentAppDelegate.h"

#include "StdTabBarController.h"

#include "Classes/core/AppSync.h"
#include "Classes/core/DataSource.h"
#include "Classes/core/SignOutHook.h"
#include "Classes/core/SocketClient.h"
#include "Classes/core/ThemeFolders.h"
#include "Classes/core/TransferQueue.h"
#include "Classes/shell/AlertPrompts.h"
#include "Classes/shell/TabBarLayout.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/SharedSlot.h"
#include "platform/foundation/Text.h"
#include "platform/social/FacebookClient.h"
#include "platform/ui/Animator.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyframeAnimation.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenUpdates.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

std::shared_ptr<QVTabBarController> customTabBarOf(std::shared_ptr<StdTabBarController> const& tabs)
{
    return tabs ? tabs->customTabBarController() : nullptr;
}

}

std::shared_ptr<QuorvalentAppDelegate> QuorvalentAppDelegate::sharedDelegate()
{
    auto const& slot = SharedSlot<QuorvalentAppDelegate>::held();
    if (!slot)
        setSharedDelegate(std::make_shared<QuorvalentAppDelegate>());
    return slot;
}

// The shared delegate is the one the model reaches the tab bars through, and
// the screens each other's pages.
void QuorvalentAppDelegate::setSharedDelegate(std::shared_ptr<QuorvalentAppDelegate> delegate)
{
    TransferIndicator::setCurrent(delegate);
    Navigator::setCurrent(delegate);
    SharedSlot<QuorvalentAppDelegate>::held() = std::move(delegate);
}

void QuorvalentAppDelegate::loadMainInterface()
{
    if (!m_window)
        m_window = std::make_shared<Window>(Screen::bounds());
    if (!m_tabBarController)
        m_tabBarController = std::make_shared<StdTabBarController>();
}

bool QuorvalentAppDelegate::didFinishLaunching(Application&)
{
    // A folder that is there already, or cannot be made, is passed over.
    // The handset has the folders above them; a fresh handset root here may
    // not, so those are made too.
    files::createFolder(handsetPath(kThemeRootFolder), 0755, true);
    files::createFolder(handsetPath(DataSource::kThemesFolder), 0755, true);
    ThemeFolders::removeLeftovers();
    // Which themes are installed, known before a theme's page offers to
    // install one again; read off the main loop.
    DataSource::sharedDataSource().scanInstalledThemesInBackground();
    // What a rewrite of WinterBoard's preferences (or of our own) cut short
    // by the app's end left beside them.
    files::removeInterruptedWrites(handsetPath(TransferQueue::kWinterBoardPreferences).parent_path());
    // The model asks its questions as alerts from here on.
    Prompts::setCurrent(std::make_shared<AlertPrompts>());
    // Signing out of the app signs out of the Facebook session it opened.
    SignOutHook::setCurrent([] { FacebookClient::shared().closeAndClearTokenInformation(); });
    // The themes the desktop web site pushes join the same queue.
    SocketClient::setPushedThemeHandler([](std::string const& themeID, std::string const& title, std::string const& thumbnail, bool apply) {
        TransferQueue::shared().transferThemeWithID(themeID, title, thumbnail, apply);
    });

    setSharedDelegate(shared_from_this());

    loadMainInterface();
    m_window->setBackgroundColor(Color::black());
    m_window->setRootViewController(m_tabBarController);
    m_window->makeKeyAndVisible();
    // Once the window shows, so that an apply that cannot be made yet is
    // said over it.
    TransferQueue::shared().applyPendingPushedThemes();
    return true;
}

bool QuorvalentAppDelegate::openURL(Application&, std::string const& url)
{
    return handleOpenURL(url);
}

bool QuorvalentAppDelegate::handleOpenURL(std::string const& url)
{
    // The links are ASCII; lower-casing only that leaves other text as it was.
    std::string link = asciiLowercased(url);
    // Containment, not a prefix: a link may come inside other text.
    if (link.find("quorvalent://theme/") == std::string::npos && link.find("quorvalent://user/") == std::string::npos)
        return FacebookClient::shared().handleOpenURL(url);
    m_pendingURL = link;
    if (m_tabBarController)
        m_tabBarController->viewDidAppear(false);
    return true;
}

void QuorvalentAppDelegate::setTransferBadge(std::string const& number)
{
    if (auto bar = customTabBarOf(m_tabBarController))
        bar->setBadgeNumber(number);
}

void QuorvalentAppDelegate::flashTransfers()
{
    if (auto bar = customTabBarOf(m_tabBarController))
        bar->flashTransfersIcon();
}

std::shared_ptr<ViewController> QuorvalentAppDelegate::signInPresenter()
{
    if (!m_tabBarController || !m_tabBarController->tab1())
        return nullptr;
    return m_tabBarController->tab1()->topViewController();
}

void QuorvalentAppDelegate::resetTabs()
{
    if (m_tabBarController)
        m_tabBarController->resetAllTabs();
}

std::shared_ptr<ViewController> QuorvalentAppDelegate::makeThemePage(std::string const& themeID)
{
    return m_tabBarController ? m_tabBarController->makeThemePage(themeID) : nullptr;
}

std::shared_ptr<ViewController> QuorvalentAppDelegate::makeProfilePage(std::string const& userID)
{
    return m_tabBarController ? m_tabBarController->makeProfilePage(userID) : nullptr;
}

std::shared_ptr<ViewController> QuorvalentAppDelegate::makeWebPage(std::string const& address)
{
    return m_tabBarController ? m_tabBarController->makeWebPage(address) : nullptr;
}

std::shared_ptr<ViewController> QuorvalentAppDelegate::makeCommentsPage(std::string const& themeID)
{
    return m_tabBarController ? m_tabBarController->makeCommentsPage(themeID) : nullptr;
}

std::shared_ptr<ViewController> QuorvalentAppDelegate::makeProfileCommentsPage(std::string const& userID)
{
    return m_tabBarController ? m_tabBarController->makeProfileCommentsPage(userID) : nullptr;
}

std::shared_ptr<ViewController> QuorvalentAppDelegate::makeBuilderPage(std::optional<std::string> const& themeID)
{
    return m_tabBarController ? m_tabBarController->makeBuilderPage(themeID) : nullptr;
}

std::shared_ptr<ViewController> QuorvalentAppDelegate::makeContentSourcesPage(std::vector<ContentSource> const& contentSources)
{
    return m_tabBarController ? m_tabBarController->makeContentSourcesPage(contentSources) : nullptr;
}

std::shared_ptr<ViewController> QuorvalentAppDelegate::makeCategoryPage(std::string const& categoryID, std::string const& categoryName)
{
    return m_tabBarController ? m_tabBarController->makeCategoryPage(categoryID, categoryName) : nullptr;
}

std::shared_ptr<ViewController> QuorvalentAppDelegate::makeSearchPage()
{
    return m_tabBarController ? m_tabBarController->makeSearchPage() : nullptr;
}

std::shared_ptr<TabBarController> QuorvalentAppDelegate::rootTabBar()
{
    return m_tabBarController;
}

std::shared_ptr<QVTabBarController> QuorvalentAppDelegate::customTabBar()
{
    return customTabBarOf(m_tabBarController);
}

void QuorvalentAppDelegate::didBecomeActive(Application&)
{
    auto& source = DataSource::sharedDataSource();
    if (source.syncApps())
        AppSync::shared().initiateSync();
    SocketClient::sharedInstance().setApplicationActive(true);
    if (source.isLoggedIn()) {
        source.sendConnectedStatus(true);
        SocketClient::sharedInstance().connect();
    } else {
        // A stored session whose sign-in found no service is tried again.
        source.resumeStoredSession();
    }
    FacebookClient::shared().handleDidBecomeActive();
}

void QuorvalentAppDelegate::willResignActive(Application&)
{
    SocketClient::sharedInstance().setApplicationActive(false);
    if (DataSource::sharedDataSource().isLoggedIn())
        DataSource::sharedDataSource().sendConnectedStatus(false);
}

void QuorvalentAppDelegate::willTerminate(Application&)
{
    if (DataSource::sharedDataSource().isLoggedIn())
        DataSource::sharedDataSource().sendConnectedStatus(false);
    // The channel's thread ends here, while everything it uses still lives,
    // rather than when the program's statics are torn down around it.
    SocketClient::sharedInstance().disconnect();
}

// The thumbnail moves along a curve into the Transfers tab, shrinking as it
// goes, then fades and leaves the window, so that installs do not pile up
// transparent views over the screens.
void QuorvalentAppDelegate::animateInstall(std::shared_ptr<Image> image, Rect const& rect)
{
    if (!m_window)
        return;
    double extra = Screen::bounds().height() > TabBarLayout::kShortScreenHeight ? TabBarLayout::kTallScreenShift : 0;
    auto thumb = std::make_shared<ImageView>(rect);
    thumb->setImage(std::move(image));
    thumb->setContentMode(ContentMode::ScaleAspectFill);
    thumb->setClipsToBounds(true);
    m_window->addSubview(thumb);

    Path path;
    auto const iconSide = TabBarLayout::kIconThumbnailSide;
    path.moveTo({ rect.width() == iconSide ? TabBarLayout::kIconThumbnailStart.x : rect.x(),
        rect.height() == iconSide ? TabBarLayout::kIconThumbnailStart.y : rect.y() });
    path.quadCurveTo(TabBarLayout::kFlightControlPoint, TabBarLayout::kFlightEnd + Point { 0, extra });
    auto move = std::make_shared<KeyframeAnimation>("position");
    move->path = path;
    move->calculationMode = CalculationMode::Paced;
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
    thumb->setBounds(shrunk);

    thumb->layer().addAnimation(move, "moveAnimate");
    thumb->layer().addAnimation(resize, "resizeAnimate");

    Animator::begin("fadeOutThumb");
    Animator::setDelay(1.1);
    Animator::setDuration(0.4);
    std::weak_ptr<View> weakThumb = thumb;
    // The flight is one movement from its start until the thumbnail has gone.
    auto hold = std::make_shared<std::shared_ptr<void>>(ScreenUpdates::holdMovement());
    Animator::setCompletion([weakThumb, hold](bool) {
        if (auto faded = weakThumb.lock())
            faded->removeFromSuperview();
        hold->reset();
    });
    thumb->setAlpha(0);
    Animator::commit();
}

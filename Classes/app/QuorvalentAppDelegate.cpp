#include "QuorvalentAppDelegate.h"

#include "StdTabBarController.h"

#include "Classes/core/AppSync.h"
#include "Classes/core/DataSource.h"
#include "Classes/core/SignOutHook.h"
#include "Classes/core/SocketClient.h"
#include "Classes/core/ThemeFolders.h"
#include "Classes/core/TransferQueue.h"
#include "Classes/shell/AlertPrompts.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/SharedSlot.h"
#include "platform/foundation/Text.h"
#include "platform/social/FacebookClient.h"
#include "platform/ui/Screen.h"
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
// its tabs are the navigator through which the screens open each other's
// pages.
void QuorvalentAppDelegate::setSharedDelegate(std::shared_ptr<QuorvalentAppDelegate> delegate)
{
    TransferIndicator::setCurrent(delegate);
    Navigator::setCurrent(delegate ? delegate->m_tabBarController : nullptr);
    SharedSlot<QuorvalentAppDelegate>::held() = std::move(delegate);
}

void QuorvalentAppDelegate::setTabBarController(std::shared_ptr<StdTabBarController> controller)
{
    m_tabBarController = std::move(controller);
    if (SharedSlot<QuorvalentAppDelegate>::held().get() == this)
        Navigator::setCurrent(m_tabBarController);
}

void QuorvalentAppDelegate::loadMainInterface()
{
    if (!m_window)
        m_window = std::make_shared<Window>(Screen::bounds());
    if (!m_tabBarController)
        setTabBarController(std::make_shared<StdTabBarController>());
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
        TransferQueue::shared().transferPushedThemeWithID(themeID, title, thumbnail, apply);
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

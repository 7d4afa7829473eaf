/*
 * Base page for the app's screens: it lays the screen-sized background and, unless
 * m_hideDefaultButtons is set, an account button on the left of the navigation bar and a Build
 * button on the right. The account button opens an action sheet anchored on the root tab bar, and
 * actionSheetDidDismiss acts on the chosen title: sign out, open the profile, or sync applications
 * for staff. Pages are pushed on the navigation controller, and the builder is presented, through
 * pages that Navigator::current() makes. addLoadingLook places a spinner and a loading label in
 * the middle of a list's area.
 */
#include "QVViewController.h"

#include "QVAccountBarButton.h"
#include "QVBarButton.h"
#include "Navigator.h"
#include "QVNavigationBar.h"

#include "Classes/core/AppSync.h"
#include "Classes/core/DataSource.h"
#include "platform/foundation/Lifetime.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/TableView.h"
#include "platform/graphics/ImageRegistry.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"

#include <algorithm>

using namespace platform;

namespace {

constexpr char const* kSignOut = "Sign Out";
constexpr char const* kViewProfile = "View Profile";
constexpr char const* kSyncApplications = "Sync Applications";
constexpr char const* kCancel = "Cancel";
constexpr double kBuildButtonWidth = 60;

}

void QVViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    auto& images = ImageRegistry::shared();
    // Tall screens take the 568h picture. If no picture is found, the view keeps its own
    // background.
    if (auto pattern = images.named(Screen::isTall() ? "background-568h.png" : "background.png"))
        view()->setBackgroundPattern(pattern);
    // Older systems draw the bar picture themselves (QVNavigationBar).
    if (auto navigation = navigationController(); navigation && QVNavigationBar::isFirmwareOS5())
        navigation->navigationBar().setBackgroundImage(images.named("navBar.png"));
    // The flag must be set before the view loads; setting it later does not remove buttons already
    // added.
    if (!m_hideDefaultButtons)
        addDefaultButtons();
}

void QVViewController::addDefaultButtons()
{
    std::weak_ptr<ViewController> weakSelf = weak_from_this();

    m_accountButton = std::make_shared<QVAccountBarButton>(Rect {});
    // weakAction binds the method to this page, so the buttons do not keep it alive.
    m_accountButton->addTarget(weakSelf, TouchUpInside, weakAction(*this, &QVViewController::profileAction));
    navigationItem().setLeftBarButtonItem(std::make_shared<BarButtonItem>(m_accountButton));

    auto build = std::make_shared<QVBarButton>("Build", kBuildButtonWidth);
    build->addTarget(weakSelf, TouchUpInside, weakAction(*this, &QVViewController::builderAction));
    navigationItem().setRightBarButtonItem(std::make_shared<BarButtonItem>(build));
}

std::shared_ptr<TabBarController> QVViewController::rootTabBarController()
{
    auto navigator = Navigator::current();
    // Without a current navigator this is null, and showFromRootTabBar falls back to the page's
    // own view.
    return navigator ? navigator->rootTabBar() : nullptr;
}

bool QVViewController::signedInAsStaff()
{
    auto const& name = DataSource::sharedDataSource().userName();
    auto const& staff = Settings::shared().staffUsernames;
    // An empty user name never counts as staff, whatever the staff list holds.
    return !name.empty() && std::find(staff.begin(), staff.end(), name) != staff.end();
}

void QVViewController::profileAction()
{
    // Staff see View Profile and then Sync Applications; others see only View Profile. Sign Out
    // and Cancel are added by the sheet itself.
    std::vector<std::string> others { kViewProfile };
    if (signedInAsStaff())
        others.emplace_back(kSyncApplications);
    // The sheet holds this page only weakly as its delegate.
    auto self = std::dynamic_pointer_cast<QVViewController>(shared_from_this());
    auto sheet = std::make_shared<ActionSheet>("", std::weak_ptr<ActionSheetDelegate>(self), kCancel, kSignOut, std::move(others));
    sheet->setTag(kAccountSheetTag);
    sheet->setCancelButtonOnlyCloses(true);
    showFromRootTabBar(*sheet, view());
}

void QVViewController::showFromRootTabBar(ActionSheet& sheet, std::shared_ptr<View> const& fallback)
{
    // The sheet anchors on the root tab bar when there is one, and on the given view otherwise.
    std::shared_ptr<View> anchor = fallback;
    if (auto tabs = rootTabBarController())
        anchor = tabs->tabBar().shared_from_this();
    sheet.showFromTabBar(anchor);
}

// Entries are told apart by their titles, not their places: without the
// staff entry, "Cancel" sits where "Sync Applications" would be.
void QVViewController::actionSheetDidDismiss(ActionSheet& sheet, int index)
{
    // Sheets with any other tag are left alone.
    if (sheet.tag() != kAccountSheetTag)
        return;
    std::string const entry = sheet.buttonTitleAtIndex(index);
    if (entry == kSignOut) {
        auto& source = DataSource::sharedDataSource();
        // The page is made the data source's delegate before signOut, so it hears the outcome.
        source.setDelegate(asSender(*this));
        source.signOut();
    } else if (entry == kViewProfile) {
        if (auto navigator = Navigator::current())
            pushPage(navigator->makeProfilePage(""));
    } else if (entry == kSyncApplications) {
        // Cancel matches no branch and so does nothing.
        AppSync::shared().bundleSync();
    }
}

void QVViewController::builderAction()
{
    auto navigator = Navigator::current();
    // The builder is shown modally in a navigation controller of its own instead of being pushed.
    if (auto builder = navigator ? navigator->makeBuilderPage(std::nullopt) : nullptr)
        present(NavigationController::withRoot(builder), true);
}

void QVViewController::viewThemeWithID(std::string const& themeID)
{
    if (auto navigator = Navigator::current())
        pushPage(navigator->makeThemePage(themeID));
}

void QVViewController::pushPage(std::shared_ptr<ViewController> const& page)
{
    // Does nothing when the page is not in a navigation stack or no page was made.
    if (auto navigation = navigationController(); navigation && page)
        navigation->pushViewController(page, true);
}

QVViewController::LoadingLook QVViewController::addLoadingLook(View& view, Rect const& list)
{
    LoadingLook look;
    look.spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorView::Style::White);
    // A 20 × 20 spinner, centred across the list and 30 points above its middle. For a list at {0,
    // 0, 320, 400} it sits at (150, 170), and the label below starts at y = 200.
    look.spinner->setFrame({ list.x() + list.width() / 2 - 10, list.y() + list.height() / 2 - 30, 20, 20 });
    look.spinner->setHidesWhenStopped(true);
    view.addSubview(look.spinner);
    // The label spans the whole screen width, not only the list, so the centred text lines up with
    // the screen.
    look.label = std::make_shared<Label>(Rect { 0, list.y() + list.height() / 2, Screen::bounds().width(), 20 });
    look.label->setText(kLoadingText);
    look.label->setTextAlignment(TextAlignment::Center);
    look.label->setFont(Font::boldSystem(14));
    look.label->setTextColor(Color::lightGray());
    look.label->setBackgroundColor(Color::clear());
    view.addSubview(look.label);
    return look;
}

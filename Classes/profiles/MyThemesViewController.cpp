#include "MyThemesViewController.h"

#include "Classes/core/DataSource.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Screen.h"

using namespace platform;

void MyThemesViewController::viewDidLoad()
{
    QVViewController::viewDidLoad();
    setTitle("My Themes");
    auto self = std::dynamic_pointer_cast<MyThemesViewController>(shared_from_this());
    Rect const screen = Screen::bounds();
    buildList({ 0, 44, screen.width(), screen.height() - 156 });
    buildSegments({ std::string("Created"), std::string("Installed"), std::string("Liked") }, true);

    DataSource::sharedDataSource().setDelegate(std::weak_ptr<DataSourceDelegate>(self));
    m_lists.clearAccount();
    // The screen is made at launch, behind Home: the installed themes are
    // read as it is first opened (the queue's flag starts set), not here.

    std::weak_ptr<MyThemesViewController> weakSelf = self;
    NotificationCenter::shared().addObserver(std::weak_ptr<void>(self), kCreatedThemeNotification, [weakSelf](Notification const&) {
        if (auto screen = weakSelf.lock())
            screen->didCreateNewTheme();
    });

    showLoadingState();
    // The tab's screen is made at launch, behind Home, which signs in with
    // the stored session by itself; asking now would sign in a second time.
    if (DataSource::sharedDataSource().isLoggedIn())
        askForBothFirstPages();
    else
        m_firstPagesUnsent = true;
}

// An install finished while another tab was in front shows up here.
void MyThemesViewController::viewWillAppear(bool animated)
{
    RefreshableThemeList::viewWillAppear(animated);
    auto& queue = TransferQueue::shared();
    if (queue.shouldUpdateInstalled()) {
        rereadInstalled();
        if (selectedSegment() == Segment::Installed)
            showSegment();
        queue.setShouldUpdateInstalled(false);
    }
    queue.setDelegate(std::dynamic_pointer_cast<TransferQueueDelegate>(shared_from_this()));
}

// What could not be asked signed out is asked on coming into view: signed
// in by then, or, the first time, to start the sign-in from here. A sign-in
// turned down is not offered again each time the screen shows.
void MyThemesViewController::viewDidAppear(bool animated)
{
    RefreshableThemeList::viewDidAppear(animated);
    bool const firstTime = !m_hasAppeared;
    m_hasAppeared = true;
    if (m_firstPagesUnsent && (firstTime || DataSource::sharedDataSource().isLoggedIn()))
        askForBothFirstPages();
}

// The Transfers screen may have taken the queue's delegate slot already; it
// keeps it.
void MyThemesViewController::viewWillDisappear(bool animated)
{
    RefreshableThemeList::viewWillDisappear(animated);
    auto& queue = TransferQueue::shared();
    if (queue.delegate().get() == static_cast<TransferQueueDelegate*>(this))
        queue.setDelegate({});
}

// --- Segments ---

MyThemesViewController::Segment MyThemesViewController::selectedSegment() const
{
    if (!m_segmentedControl)
        return Segment::Created;
    switch (m_segmentedControl->selectedSegmentIndex()) {
    case 1:
        return Segment::Installed;
    case 2:
        return Segment::Liked;
    default:
        return Segment::Created;
    }
}

// --- Answers and events ---

void MyThemesViewController::didGetMyThemes(ThemeLists const& lists)
{
    showLists(lists);
}

void MyThemesViewController::didGetLoginResponse(bool success, std::optional<std::string> const&)
{
    if (success)
        startOver();
}

void MyThemesViewController::didCreateNewTheme()
{
    startOver();
}

void MyThemesViewController::startOver()
{
    if (!m_infoTableView)
        return;
    forgetAccountsLists();
    askForBothFirstPages();
    showLoadingState();
}

// Created shows again, with the installed themes as they are and nothing of
// the account's lists until they are asked for.
void MyThemesViewController::forgetAccountsLists()
{
    m_infoTableView->setHidden(true);
    m_lists.clearAccount();
    rereadInstalled();
    m_infoTableView->reloadData();
    m_segmentedControl->setSelectedSegmentIndex(0);
}

// The next account's lists are asked for as the tab next shows, once it has
// signed in.
void MyThemesViewController::startOverForNextAccount()
{
    if (!m_infoTableView)
        return;
    forgetAccountsLists();
    m_infoTableView->setContentOffset({ 0, 0 });
    showLoadingState();
    m_firstPagesUnsent = true;
}

void MyThemesViewController::reloadTransferList()
{
    rereadInstalled();
    if (selectedSegment() == Segment::Installed)
        showSegment();
}

// The installed rows are redrawn with the list they now read, so that no
// row stands for a record that has gone; the account's lists wait for the
// answer.
void MyThemesViewController::reloadTableViewDataSource()
{
    rereadInstalled();
    if (selectedSegment() == Segment::Installed)
        m_infoTableView->reloadData();
    askForBothFirstPages();
}

void MyThemesViewController::askForBothFirstPages()
{
    m_firstPagesUnsent = !DataSource::sharedDataSource().getMyThemes(
        asSender(*this), ThemeListPage::kFirstPage, ThemeListPage::kPageSize, 0);
}

void MyThemesViewController::askForPage(std::string const& page)
{
    auto request = m_lists.nextPageRequest(selectedSegment());
    if (!request)
        return;
    DataSource::sharedDataSource().getMyThemes(
        asSender(*this), page, ThemeListPage::kPageSize, request->typeOfThemes);
}

// The registry's list shows at once; the folder is checked on a worker for
// what changed behind the registry's back (a theme copied in by hand), and
// the rows follow when it did.
void MyThemesViewController::rereadInstalled()
{
    auto& data = DataSource::sharedDataSource();
    m_lists.setInstalled(data.installedThemeRecords());
    std::weak_ptr<MyThemesViewController> weakSelf = std::dynamic_pointer_cast<MyThemesViewController>(shared_from_this());
    data.checkInstalledThemesInBackground([weakSelf](bool changed) {
        auto self = weakSelf.lock();
        if (!self || !changed)
            return;
        self->m_lists.setInstalled(DataSource::sharedDataSource().installedThemeRecords());
        if (self->selectedSegment() == Segment::Installed && self->m_infoTableView)
            self->showSegment();
    });
}

std::string MyThemesViewController::dateLineAt(std::size_t row, Theme const&)
{
    return m_lists.dateLine(selectedSegment(), row);
}

// --- Row buttons ---

// On Installed the removed theme's row goes; elsewhere the row stays and its
// install button installs again.
void MyThemesViewController::didRemoveInstalledTheme(std::string const& themeID)
{
    if (selectedSegment() == Segment::Installed)
        removeThemeFromList(List::Installed, themeID);
    else
        reloadTransferList();
}

/*
 * Loads a user's followers, or the users that user follows, through the shared data source and
 * shows them in a swipable table. viewDidLoad builds the list hidden behind a spinner and a label,
 * then asks for the first page; each answer or failure goes into the paged list, and showList
 * swaps the loading look for the table. The table holds one row per user, a single empty or
 * failure row when none are held, and an extra "Show more..." row while another page exists. A tap
 * on a user pushes that user's profile; a tap on the failure row or on "Show more..." asks again.
 */
#include "ProfileFollowersController.h"

#include "Classes/core/DataSource.h"
#include "Classes/shell/Navigator.h"
#include "Classes/shell/NoResultsCell.h"
#include "Classes/shell/SwipableCell.h"
#include "Classes/shell/lists/ThemeListPage.h"
#include "Classes/shell/lists/ThemeRow.h"
#include "platform/graphics/ImageRegistry.h"
#include "platform/ui/Screen.h"

using namespace platform;

namespace {

// The status bar, the navigation bar and the tab bar.
constexpr double kTableHeightReserve = 112;

}

ProfileFollowersController::ProfileFollowersController()
{
    setHideDefaultButtons(true);
}

// Like listFor and emptyTextFor, any type other than kFollowersType reads as following.
std::string ProfileFollowersController::titleFor(std::string const& followType)
{
    return followType == kFollowersType ? "Followers" : "Following";
}

std::string ProfileFollowersController::listFor(std::string const& followType)
{
    return followType == kFollowersType ? "followers" : "following";
}

std::string ProfileFollowersController::emptyTextFor(std::string const& followType)
{
    return followType == kFollowersType ? "Nobody follows me yet." : "I'm not following anyone yet.";
}

// --- Loading ---

void ProfileFollowersController::viewDidLoad()
{
    QVViewController::viewDidLoad();
    setTitle(titleFor(m_followType));
    // Drops whatever a previous load held before the first page is asked for.
    m_users.clear();
    auto self = std::static_pointer_cast<ProfileFollowersController>(shared_from_this());
    // The shared data source holds the page only weakly.
    DataSource::sharedDataSource().setDelegate(std::weak_ptr<DataSourceDelegate>(self));

    Rect const screen = Screen::bounds();
    // The list's height leaves room for the bars above and below it.
    m_infoTableView = ThemeRow::makeList({ 0, 0, screen.width(), screen.height() - kTableHeightReserve }, self);
    view()->addSubview(m_infoTableView);
    auto loading = addLoadingLook(m_infoTableView->frame());
    m_isLoading = loading.spinner;
    m_isLoading2 = loading.label;
    // The spinner and its label stay above the list until showList hides them.
    view()->sendSubviewToBack(*m_infoTableView);
    m_infoTableView->setHidden(true);

    askForPage(ThemeListPage::kFirstPage);
    m_isLoading->startAnimating();
}

void ProfileFollowersController::askForPage(std::string const& page)
{
    // The paged list is told a request is on its way before it is sent.
    m_users.startLoading();
    auto self = std::static_pointer_cast<ProfileFollowersController>(shared_from_this());
    DataSource::sharedDataSource().getFollowersOfUser(m_userID, m_followType, page, ThemeListPage::kPageSize, self);
}

void ProfileFollowersController::viewDidAppear(bool animated)
{
    QVViewController::viewDidAppear(animated);
    // The shared data source has one delegate, which other pages also set, so the page takes it
    // back each time it appears.
    DataSource::sharedDataSource().setDelegate(asSender(*this));
    if (auto selected = m_infoTableView ? m_infoTableView->indexPathForSelectedRow() : std::nullopt)
        m_infoTableView->deselectRowAtIndexPath(*selected, true);
}

// --- Answers ---

// An answer without a list in it is no page: it arrives as
// didFailGettingFollowers, and what is held stays.
void ProfileFollowersController::didGetFollowers(Page<User> const& page)
{
    m_users.receive(page);
    showList();
}

void ProfileFollowersController::didFailGettingFollowers()
{
    m_users.fail();
    showList();
}

void ProfileFollowersController::showList()
{
    // An answer that comes before the view has loaded changes only the held list.
    if (!m_infoTableView)
        return;
    m_infoTableView->hideVisibleBackView(false);
    m_isLoading->stopAnimating();
    m_isLoading2->setHidden(true);
    m_infoTableView->setHidden(false);
    m_infoTableView->setScrollEnabled(true);
    m_infoTableView->reloadData();
    // Separators show only when users are listed, so the single empty row has no line under it.
    m_infoTableView->setSeparatorColor(userCount() > 0 ? Color::black() : Color::clear());
}

// --- Table ---

std::size_t ProfileFollowersController::userCount() const
{
    return m_users.count();
}

bool ProfileFollowersController::hasMore() const
{
    return m_users.hasMore();
}

bool ProfileFollowersController::isShowMoreRow(IndexPath const& indexPath) const
{
    // With no users the empty row sits at 0, so "Show more..." is row 1; otherwise it follows the
    // last user, e.g. 25 users with more to come put it at row 25.
    return hasMore() && std::size_t(indexPath.row) == std::max<std::size_t>(userCount(), 1);
}

int ProfileFollowersController::numberOfRowsInSection(TableView&, int)
{
    // At least one row, for the empty text, plus one while more exist: 0 users and no more give 1
    // row, 25 users and more give 26.
    return int(std::max<std::size_t>(userCount(), 1)) + (hasMore() ? 1 : 0);
}

double ProfileFollowersController::heightForRowAtIndexPath(TableView&, IndexPath const&)
{
    // The empty row fills the list less kEmptyRowInset: a 368-point list gives a 288-point row.
    if (userCount() == 0)
        return m_infoTableView->frame().height() - kEmptyRowInset;
    return QVSwipeableTableViewCell::kRowHeight;
}

std::shared_ptr<TableViewCell> ProfileFollowersController::cellForRowAtIndexPath(TableView& table, IndexPath const& indexPath)
{
    // After a failure the row offers to try again; otherwise it says the list is empty for this
    // type.
    if (userCount() == 0)
        return NoResultsCell::dequeue(table, m_users.hasFailed() ? kLoadFailedTapText : emptyTextFor(m_followType));
    return userCell(table, indexPath);
}

// Each row keeps to its own index, so a row never shows another user's
// avatar while its own loads.
std::shared_ptr<TableViewCell> ProfileFollowersController::userCell(TableView& table, IndexPath const& indexPath)
{
    std::string const identifier = "Cell-" + std::to_string(indexPath.row);
    auto cell = std::dynamic_pointer_cast<SwipableCell>(table.dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        cell = std::make_shared<SwipableCell>(TableViewCellStyle::Default, identifier, true);
        // Only a new cell needs its delegate and its table; a dequeued one has them from before.
        cell->setCellDelegate(std::dynamic_pointer_cast<SwipableCellDelegate>(shared_from_this()));
        cell->setTableView(m_infoTableView);
    }
    // Every row hides the date and never swipes; the thumbnail picture frames the avatar.
    cell->dateLabel()->setHidden(true);
    cell->setDisableSwiping(true);
    cell->thumbnailImageView()->setImage(ImageRegistry::shared().named("viewThemeThumbnail.png"));
    if (isShowMoreRow(indexPath)) {
        ThemeRow::showMore(*cell, m_users.hasFailed());
        return cell;
    }

    // A row past the held users yields null, and its name and picture fall back to empty.
    auto const* user = m_users.at(std::size_t(indexPath.row));
    auto const& avatar = cell->themeImageView();
    cell->thumbnailImageView()->setHidden(false);
    cell->thumbnailImageView()->setFrame({ 7, 6, 47, 47 });
    avatar->setHidden(false);
    avatar->setBorderRadius(3);
    avatar->setSizeForDisplay(true);
    avatar->setFrame({ 9, 8, kAvatarSide, kAvatarSide });
    avatar->setBackgroundColor(Color::clear());
    cell->setTitle(user ? user->username : std::string {}, "");
    cell->themeNameLabel()->setFrame({ 70, 10, 195, 40 });
    cell->themeNameLabel()->setTextAlignment(TextAlignment::Left);
    cell->chevron()->setHidden(false);
    cell->loadMore()->stopAnimating();
    // Retina screens ask for twice the side, 86 instead of 43, so the avatar stays sharp.
    double const side = DataSource::sharedDataSource().isRetinaScreen() ? 2 * kAvatarSide : kAvatarSide;
    avatar->setPathToNetworkImage(user ? user->icon : std::string {}, Size { side, side });
    return cell;
}

void ProfileFollowersController::didSelectRowAtIndexPath(TableView&, IndexPath const& indexPath)
{
    if (userCount() == 0) {
        // With nothing held only the failure row reacts: it brings back the loading look and asks
        // for the first page anew.
        if (m_users.hasFailed() && !isShowMoreRow(indexPath)) {
            m_infoTableView->setHidden(true);
            m_isLoading2->setHidden(false);
            m_isLoading->startAnimating();
            askForPage(ThemeListPage::kFirstPage);
        }
        return;
    }
    if (isShowMoreRow(indexPath)) {
        loadNextPage(indexPath);
        return;
    }
    auto const* user = m_users.at(std::size_t(indexPath.row));
    // A row without an id would open one's own profile instead.
    std::string const userID = user ? user->id : std::string {};
    if (userID.empty())
        return;
    // Without a current navigator the tap does nothing.
    if (auto navigator = Navigator::current())
        pushPage(navigator->makeProfilePage(userID));
}

void ProfileFollowersController::loadNextPage(IndexPath const& indexPath)
{
    // Asks only when the row agrees to start loading; otherwise no request is sent.
    if (!ThemeRow::startLoadingMore(*m_infoTableView, indexPath))
        return;
    // The list itself names the page that follows the last one received.
    askForPage(m_users.nextPageText());
}

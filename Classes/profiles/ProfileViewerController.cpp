/*
 * Shows one user's profile in a grouped table of two sections. Section zero has seven rows: rows
 * 0, 2, 4 and 6 hold the header, bio, themes and comments, and the odd rows between them are thin
 * separators. Section one holds the web site. viewDidLoad builds the table and a PageRequest whose
 * closure calls askForProfile. The data source answers through didGetProfileInfo or
 * didFailGettingProfileInfo, and until m_infoLoaded is set both sections report no rows. Follows
 * and posted comments change the counts in the shared m_userData in place instead of asking again,
 * and each change of title or enabled state builds a new right bar button.
 */
#include "ProfileViewerController.h"

#include "ProfileEdit.h"
#include "ProfileFollowersController.h"
#include "ProfileThemesViewer.h"

#include "Classes/core/DataSource.h"
#include "Classes/shell/QVAccountBarButton.h"
#include "Classes/shell/QVBarButton.h"
#include "Classes/shell/Navigator.h"
#include "Classes/shell/WebAddress.h"
#include "Classes/shell/lists/CommentBadge.h"
#include "Classes/shell/lists/GroupedRowPictures.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OutsideNumber.h"
#include "platform/foundation/UTF8.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextView.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cstdlib>

using namespace platform;

namespace {

// Every row that is not a separator is dequeued under this one identifier, so a cell may come back
// for any other row kind; resetElements in profileCell clears what its last row showed.
constexpr char const* kProfileCell = "Cell";
// The status bar, the navigation bar and the tab bar.
constexpr double kTableHeightReserve = 112;
// Row indexes in section zero; any other row falls to the Separator case in rowKind, so changing
// one of these or kSectionZeroRows moves the separators too.
constexpr int kHeaderRow = 0;
constexpr int kBioRow = 2;
constexpr int kThemesRow = 4;
constexpr int kCommentsRow = 6;
constexpr int kSectionZeroRows = 7;

// Each "%" followed by two hex digits becomes the byte they spell, so "a%20b" becomes "a b", while
// a "%" without two hex digits after it stays as typed. If the decoded bytes are not valid UTF-8,
// the whole undecoded text is returned, so one bad escape keeps every escape in the text.
std::string percentDecoded(std::string const& text)
{
    std::string decoded;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '%' && at + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[at + 1]))
            && std::isxdigit(static_cast<unsigned char>(text[at + 2]))) {
            decoded += char(std::strtol(text.substr(at + 1, 2).c_str(), nullptr, 16));
            at += 2;
            continue;
        }
        decoded += text[at];
    }
    return isValidUTF8(decoded) ? decoded : text;
}

// The part of an address before its query or fragment.
std::string beforeQuery(std::string const& text)
{
    // With neither "?" nor "#" present, find_first_of gives npos and the whole text is kept;
    // "a/b?x#y" gives "a/b".
    return text.substr(0, text.find_first_of("?#"));
}

// The host of an authority ("user@host:port", "[::1]:80").
std::string hostOf(std::string authority)
{
    // Only the last "@" counts, so "a@b@host" leaves "host". A bracketed literal keeps its colons,
    // and with no "]" everything after "[" is kept; otherwise the host runs up to the first colon,
    // so "host:80" gives "host".
    if (auto at = authority.rfind('@'); at != std::string::npos)
        authority.erase(0, at + 1);
    if (authority.starts_with('[')) {
        auto close = authority.find(']');
        return close == std::string::npos ? authority.substr(1) : authority.substr(1, close - 1);
    }
    return authority.substr(0, authority.find(':'));
}

}

ProfileViewerController::ProfileViewerController()
{
    setHideDefaultButtons(true);
}

bool ProfileViewerController::isOwnProfile() const
{
    // An empty id counts as one's own page. viewDidLoad then fills in the signed-in id, and from
    // then on the comparison decides.
    return m_userID.empty() || m_userID == DataSource::sharedDataSource().userID();
}

// --- Loading ---

void ProfileViewerController::viewDidLoad()
{
    QVViewController::viewDidLoad();
    auto self = std::static_pointer_cast<ProfileViewerController>(shared_from_this());
    Rect const screen = Screen::bounds();
    // The table is the screen's size less the 112 points reserved for the bars, and this page is
    // handed to it.
    m_infoTableView = GroupedRowPictures::makeTable({ 0, 0, screen.width(), screen.height() - kTableHeightReserve }, self);
    view()->addSubview(m_infoTableView);
    std::weak_ptr<ProfileViewerController> weakSelf = self;
    // The closure holds the page weakly, so the request the page owns does not keep it alive; it
    // gives false once the page is gone.
    m_request = std::make_unique<PageRequest>(*view(), m_infoTableView->frame(), [weakSelf] {
        auto page = weakSelf.lock();
        return page && page->askForProfile();
    });

    *m_userData = User {};
    // Decided while m_userID may still be empty, so an empty id is replaced by the signed-in
    // user's id before any request uses it.
    bool const own = isOwnProfile();
    if (own)
        m_userID = DataSource::sharedDataSource().userID();
    setTitle(own ? "My Profile" : "Profile");
    // The page does not ask for the profile again, so a comment the user
    // put on this wall is counted into what it shows.
    NotificationCenter::shared().addObserver(std::weak_ptr<void>(self), DataSource::kPostedCommentNotification, [weakSelf](Notification const& posted) {
        // any_cast on a pointer gives null when the notification carries another type, so such
        // notifications are ignored. So is a comment on another user's wall, or one posted before
        // the profile has loaded.
        auto const* comment = std::any_cast<DataSource::PostedComment>(&posted.object);
        auto page = weakSelf.lock();
        if (!page || !comment || comment->userID.empty() || comment->userID != page->m_userID || !page->m_infoLoaded)
            return;
        page->m_userData->commentCount = records::countChangedBy(page->m_userData->commentCount, 1);
        page->m_infoTableView->reloadData();
    });
    // With m_infoLoaded still false this shows an empty table while the request is out.
    m_infoTableView->reloadData();
    m_request->send();
}

bool ProfileViewerController::askForProfile()
{
    auto self = std::static_pointer_cast<ProfileViewerController>(shared_from_this());
    auto& source = DataSource::sharedDataSource();
    // The page makes itself the data source's delegate again on every ask, since the answers come
    // back through its did… methods.
    source.setDelegate(std::weak_ptr<DataSourceDelegate>(self));
    return isOwnProfile() ? source.getMyProfile(self) : source.getUserProfile(self, m_userID);
}

void ProfileViewerController::viewWillAppear(bool animated)
{
    QVViewController::viewWillAppear(animated);
    if (!m_infoTableView)
        return;
    // Clears the row left selected when a pushed page (themes, comments or web site) is popped.
    if (auto selected = m_infoTableView->indexPathForSelectedRow())
        m_infoTableView->deselectRowAtIndexPath(*selected, true);
}

// --- The user's actions ---

void ProfileViewerController::followUser()
{
    // Unfollowing needs confirmation through the sheet, which actionSheetDidDismiss acts on;
    // following is asked for at once.
    if (m_userData->followed) {
        auto self = std::static_pointer_cast<ProfileViewerController>(shared_from_this());
        auto sheet = std::make_shared<ActionSheet>("", std::weak_ptr<ActionSheetDelegate>(self), "Cancel", "Unfollow");
        sheet->setTag(kUnfollowSheetTag);
        sheet->setCancelButtonOnlyCloses(true);
        showFromRootTabBar(*sheet, view());
        return;
    }
    // Same title but disabled, so the button cannot be tapped again until didFinishSettingFollow
    // or didFailSettingFollow enables it.
    setFollowButton(m_userData->followed, false);
    auto self = std::static_pointer_cast<ProfileViewerController>(shared_from_this());
    // Nobody signed in: no answer will come, so the button must not wait.
    if (!DataSource::sharedDataSource().setFollowing(true, m_userID, self))
        didFailSettingFollow();
}

void ProfileViewerController::actionSheetDidDismiss(ActionSheet& sheet, int index)
{
    QVViewController::actionSheetDidDismiss(sheet, index);
    // The base class sees every dismissal first. Only the destructive button of the unfollow sheet
    // goes on, and Cancel or another sheet's dismissal stops here.
    if (sheet.tag() != kUnfollowSheetTag || index != sheet.destructiveButtonIndex())
        return;
    setFollowButton(m_userData->followed, false);
    auto self = std::static_pointer_cast<ProfileViewerController>(shared_from_this());
    if (!DataSource::sharedDataSource().setFollowing(false, m_userID, self))
        didFailSettingFollow();
}

void ProfileViewerController::editProfile()
{
    auto editor = NavigationController::withRoot(makeProfileEditor());
    // Held weakly, so profileChanged can dismiss the editor's stack without keeping it alive.
    m_editor = editor;
    present(editor, true);
}

std::shared_ptr<ViewController> ProfileViewerController::makeProfileEditor()
{
    auto editor = std::make_shared<ProfileEdit>();
    // The editor gets the same shared User, not a copy, so its edits change what this page holds.
    editor->setUserData(m_userData);
    editor->setDelegate(std::weak_ptr<ProfileEditDelegate>(std::static_pointer_cast<ProfileViewerController>(shared_from_this())));
    return editor;
}

void ProfileViewerController::viewFollowers(Button& button)
{
    auto list = std::make_shared<ProfileFollowersController>();
    list->setUserID(m_userID);
    // The followers button asks for type "1"; any other tag, the following button, asks for "2".
    list->setFollowType(button.tag() == ProfileFollowersButton::kFollowersTag ? "1" : "2");
    pushPage(list);
}

// --- Answers ---

void ProfileViewerController::didGetProfileInfo(User const& user)
{
    *m_userData = user;
    // The bio row's height is worked out once per answer and kept for rowHeight.
    m_descriptionHeight = bioRowHeight(m_userData->bio);
    if (isOwnProfile()) {
        setRightButton("Edit", kEditWidth, &ProfileViewerController::editProfile, true);
        // The editor may have put a new picture at the same address.
        m_userData->icon = QVAccountBarButton::freshAddress(m_userData->icon);
    } else {
        setFollowButton(m_userData->followed, true);
    }
    // Set before the request is handed the table, so numberOfRowsInSection already reports the
    // rows.
    m_infoLoaded = true;
    m_request->answered(m_infoTableView.get());
}

void ProfileViewerController::didFailGettingProfileInfo()
{
    // A failure after the profile loaded, or before viewDidLoad made the request, is ignored.
    if (m_infoLoaded || !m_request)
        return;
    m_request->failed();
}

// The page does not ask for the profile again after a follow change, so the
// user's own follow is counted into the followers shown.
void ProfileViewerController::didFinishSettingFollow()
{
    // The answer does not say which way the follow went. followUser and actionSheetDidDismiss left
    // the stored state unchanged while disabling the button, so the new state is its opposite.
    // Followers go up by one on a follow and down by one on an unfollow.
    bool const followed = !m_userData->followed;
    setFollowButton(followed, true);
    m_userData->followers = records::countChangedBy(m_userData->followers, followed ? 1 : -1);
    if (m_infoTableView && m_infoLoaded)
        m_infoTableView->reloadData();
}

void ProfileViewerController::didFailSettingFollow()
{
    // Re-enables the button with the state it had before the tap.
    setFollowButton(m_userData->followed, true);
}

void ProfileViewerController::profileChanged()
{
    // The editor is presented over the whole tab bar, not over this page.
    if (auto editor = m_editor.lock())
        editor->dismiss(true);
    // Unset so the table empties until the new answer. If the view has not loaded, viewDidLoad
    // will ask later.
    m_infoLoaded = false;
    if (!m_infoTableView)
        return;
    m_infoTableView->reloadData();
    m_request->send();
}

// --- Bar button ---

void ProfileViewerController::setFollowButton(bool followed, bool enabled)
{
    // The state is kept in the shared user record, which didFinishSettingFollow flips.
    m_userData->followed = followed;
    if (followed)
        setRightButton("Unfollow", kUnfollowWidth, &ProfileViewerController::followUser, enabled);
    else
        setRightButton("Follow", kFollowWidth, &ProfileViewerController::followUser, enabled);
}

// Builds a new button on each call. The target holds the page weakly and calls `action` only while
// the page is alive.
void ProfileViewerController::setRightButton(std::string const& title, double width, void (ProfileViewerController::*action)(), bool enabled)
{
    auto button = std::make_shared<QVBarButton>(title, width);
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    button->addTarget(weakSelf, TouchUpInside, [weakSelf, action](Control&) {
        if (auto self = std::static_pointer_cast<ProfileViewerController>(weakSelf.lock()))
            (self.get()->*action)();
    });
    button->setEnabled(enabled);
    navigationItem().setRightBarButtonItem(std::make_shared<BarButtonItem>(button));
}

std::shared_ptr<QVBarButton> ProfileViewerController::barButton()
{
    auto const& item = navigationItem().rightBarButtonItem();
    // Null when there is no right item or its custom view is not a QVBarButton.
    return item ? std::dynamic_pointer_cast<QVBarButton>(item->customView()) : nullptr;
}

// --- Table ---

ProfileViewerController::RowKind ProfileViewerController::rowKind(IndexPath const& indexPath)
{
    // Any row in section one is the web site. In section zero, row 3, for example, matches no case
    // and is a Separator.
    if (indexPath.section == 1)
        return RowKind::Website;
    switch (indexPath.row) {
    case kHeaderRow:
        return RowKind::Header;
    case kBioRow:
        return RowKind::Bio;
    case kThemesRow:
        return RowKind::Themes;
    case kCommentsRow:
        return RowKind::Comments;
    default:
        return RowKind::Separator;
    }
}

bool ProfileViewerController::hasWebsite() const
{
    return !m_userData->website.empty();
}

int ProfileViewerController::numberOfRowsInSection(TableView&, int section)
{
    if (!m_infoLoaded)
        return 0;
    if (section == 0)
        return kSectionZeroRows;
    // Section one has its single row only when the user has a web site.
    return hasWebsite() ? 1 : 0;
}

// Heights in points: header 80, separator 2, themes 44, comments 50, bio the cached height, and
// the web site 55 after the switch.
double ProfileViewerController::rowHeight(IndexPath const& indexPath) const
{
    switch (rowKind(indexPath)) {
    case RowKind::Header:
        return 80;
    case RowKind::Separator:
        return 2;
    case RowKind::Bio:
        return m_descriptionHeight;
    case RowKind::Themes:
        return 44;
    case RowKind::Comments:
        return 50;
    case RowKind::Website:
        break;
    }
    return 55;
}

double ProfileViewerController::heightForRowAtIndexPath(TableView&, IndexPath const& indexPath)
{
    return rowHeight(indexPath);
}

std::shared_ptr<View> ProfileViewerController::viewForHeaderInSection(TableView&, int)
{
    return std::make_shared<View>();
}

std::shared_ptr<View> ProfileViewerController::viewForFooterInSection(TableView&, int)
{
    return std::make_shared<View>();
}

std::shared_ptr<TableViewCell> ProfileViewerController::cellForRowAtIndexPath(TableView& table, IndexPath const& indexPath)
{
    if (rowKind(indexPath) == RowKind::Separator)
        return GroupedRowPictures::separatorCell(table);
    return profileCell(table, indexPath);
}

std::shared_ptr<TableViewCell> ProfileViewerController::profileCell(TableView& table, IndexPath const& indexPath)
{
    double const height = rowHeight(indexPath);
    double const width = Screen::bounds().width();
    // Background holders are added only when a cell is created, sized to the row it was first made
    // for.
    auto cell = std::dynamic_pointer_cast<ProfileViewerCell>(table.dequeueReusableCellWithIdentifier(kProfileCell));
    if (!cell) {
        auto self = std::static_pointer_cast<ProfileViewerController>(shared_from_this());
        cell = std::make_shared<ProfileViewerCell>(TableViewCellStyle::Default, kProfileCell, std::weak_ptr<ProfileViewerCellDelegate>(self));
        cell->setClipsToBounds(true);
        GroupedRowPictures::addBackgroundHolders(*cell, { width, height });
    }
    // Blue is set again on every cell because showHeader turns selection off on whichever cell
    // shows the header.
    cell->setSelectionStyle(TableViewCellSelectionStyle::Blue);
    showRowPosition(*cell, indexPath);
    cell->resetElements();
    switch (rowKind(indexPath)) {
    case RowKind::Header:
        showHeader(*cell);
        break;
    case RowKind::Bio:
        showBio(*cell, height);
        break;
    case RowKind::Themes:
        showCountRow(*cell, "Themes", m_userData->themeCount);
        break;
    case RowKind::Comments:
        showCountRow(*cell, "Comments", m_userData->commentCount);
        break;
    case RowKind::Website:
        showWebsite(*cell);
        break;
    case RowKind::Separator:
        break;
    }
    cell->setNeedsDisplay();
    return cell;
}

void ProfileViewerController::showRowPosition(ProfileViewerCell& cell, IndexPath const& indexPath)
{
    // The web-site row stands alone in its section.
    auto const position = GroupedRowPictures::positionOf(indexPath.row, indexPath.section == 1 ? 1 : kSectionZeroRows);
    RowKind const kind = rowKind(indexPath);
    // Exactly the rows didSelectRowAtIndexPath acts on are shown as ones that open.
    bool const opens = kind == RowKind::Themes || kind == RowKind::Comments || kind == RowKind::Website;
    GroupedRowPictures::show(cell, position, { 0, 0, Screen::bounds().width(), rowHeight(indexPath) }, opens);
}

void ProfileViewerController::showHeader(ProfileViewerCell& cell)
{
    cell.setSelectionStyle(TableViewCellSelectionStyle::None);
    cell.thumbContainer()->setHidden(false);
    cell.thumbnail()->setHidden(false);
    // Asks for 112 pixels on a retina screen and 56 otherwise, so the picture matches the screen's
    // pixel density.
    double const side = DataSource::sharedDataSource().isRetinaScreen() ? 112 : 56;
    cell.thumbnail()->setPathToNetworkImage(m_userData->icon, Size { side, side });
    cell.userTitle()->setHidden(false);
    cell.userTitle()->setText(m_userData->username);
    cell.followersButton()->setHidden(false);
    cell.followersButton()->setTitle(m_userData->followers);
    cell.followingButton()->setHidden(false);
    cell.followingButton()->setTitle(m_userData->following);
    std::string const location = m_userData->location;
    // Without a location the name sits at y 23; with one it moves up to 14 to leave room for the
    // location below.
    if (location.empty()) {
        cell.userTitle()->setFrame({ 86, 23, 95, 26 });
        return;
    }
    cell.userLocation()->setHidden(false);
    cell.userLocation()->setText(location);
    cell.userTitle()->setFrame({ 86, 14, 95, 26 });
}

void ProfileViewerController::showBio(ProfileViewerCell& cell, double height)
{
    auto const& bio = cell.descriptionLabel();
    bio->setHidden(false);
    // The 5 taken off matches the 5 that bioRowHeight adds to the fitted text.
    bio->setFrame({ 13, 2, kBioWidth, height - 5 });
    std::string const given = m_userData->bio;
    // An empty bio shows an italic placeholder instead.
    bio->setFont(given.empty() ? Font::italicSystem(15) : Font::system(15));
    bio->setText(given.empty() ? "No bio available." : given);
}

void ProfileViewerController::showCountRow(ProfileViewerCell& cell, char const* title, std::string const& given)
{
    // The badge shows the count as a number, with 0 when integerFromText gives no value.
    // CommentBadge::frameFor sees the raw text and the width of that number, and the badge is
    // shown only when it returns a frame.
    std::string const count = std::to_string(integerFromText<long>(given).value_or(0));
    auto const& badge = cell.badge();
    if (auto frame = CommentBadge::frameFor(given, TextMeasurer::shared().widthOf(count, badge->titleLabel().font()))) {
        badge->setHidden(false);
        badge->setTitle(count);
        badge->setFrame(*frame);
    }
    cell.titleLabel()->setFrame({ 25, 0, 100, 40 });
    cell.titleLabel()->setHidden(false);
    cell.titleLabel()->setText(title);
    cell.accessory()->setHidden(false);
}

void ProfileViewerController::showWebsite(ProfileViewerCell& cell)
{
    cell.detailTitleLabel()->setFrame({ 20, 8, 284, 35 });
    cell.detailTitleLabel()->setHidden(false);
    cell.detailTitleLabel()->setText(websiteText(m_userData->website));
}

void ProfileViewerController::didSelectRowAtIndexPath(TableView&, IndexPath const& indexPath)
{
    auto navigator = Navigator::current();
    // Without a current navigator, no row opens anything.
    if (!navigator)
        return;
    switch (rowKind(indexPath)) {
    case RowKind::Themes: {
        auto themes = std::make_shared<ProfileThemesViewer>();
        // A record without its id still lists the user the page was opened on.
        themes->setUserID(m_userData->id.empty() ? m_userID : m_userData->id);
        themes->setUsesTrash(isOwnProfile());
        pushPage(themes);
        break;
    }
    case RowKind::Comments:
        pushPage(navigator->makeProfileCommentsPage(m_userID));
        break;
    case RowKind::Website:
        // Addresses that opensWebsite rejects do nothing when tapped.
        if (opensWebsite(m_userData->website))
            pushPage(navigator->makeWebPage(m_userData->website));
        break;
    default:
        break;
    }
}

// --- Helpers ---

int ProfileViewerController::heightOfCellWithTitle(std::string const& bio)
{
    // No bio measures 0, which bioRowHeight turns into max(44, 5) = 44.
    if (bio.empty())
        return 0;
    TextView measuring;
    measuring.setFont(Font::system(15));
    measuring.setText(bio);
    // The unbounded height lets the text wrap to its full height at 284 points wide; the result is
    // truncated to an int.
    return int(measuring.sizeThatFits({ kBioWidth, FLT_MAX }).height);
}

double ProfileViewerController::bioRowHeight(std::string const& bio)
{
    // A fitted height of 60 gives a 65-point row; one of 20 gives 44.
    return std::max(kMinimumBioHeight, double(heightOfCellWithTitle(bio) + 5));
}

std::string ProfileViewerController::websiteText(std::string const& website)
{
    std::string const withScheme = WebAddress::addressFor(website);
    if (withScheme != website || website.empty())
        return percentDecoded(beforeQuery(website));
    std::string rest = website.substr(website.find(':') + 1);
    if (!rest.starts_with("//"))
        return percentDecoded(beforeQuery(rest));
    rest.erase(0, 2);
    auto const pathStart = rest.find_first_of("/?#");
    std::string const host = hostOf(rest.substr(0, pathStart));
    std::string const path = pathStart == std::string::npos ? std::string {} : beforeQuery(rest.substr(pathStart));
    return host + percentDecoded(path);
}

bool ProfileViewerController::opensWebsite(std::string const& website)
{
    // The check runs on the address addressFor gives, not on the stored text.
    return WebAddress::opensAddress(WebAddress::addressFor(website));
}

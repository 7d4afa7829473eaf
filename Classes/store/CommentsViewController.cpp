/*
 * Lists the comments on a theme, or on a user's profile when no theme ID is set, in a plain table
 * laid out by row arithmetic: row 0 holds the "New comment..." field, and each comment then takes
 * a separator row and a comment row. viewDidLoad builds the table and a PageRequest whose closure
 * calls askForComments on the shared DataSource. The didGet...Comments answers append to
 * m_comments, set m_infoLoaded and hand the table to the request. A posted comment is put first in
 * m_comments at once, and its two rows are inserted after a short delay.
 */
#include "CommentsViewController.h"

#include "Classes/shell/lists/GroupedRowPictures.h"

#include "Classes/core/DataSource.h"
#include "Classes/shell/Navigator.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageRegistry.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextView.h"

#include <cmath>

using namespace platform;

namespace {

// Separate reuse identifiers keep field cells and comment cells in their own pools, so a dequeued
// cell always has the subviews its builder added.
constexpr char const* kNewCommentCell = "NewComment";
constexpr char const* kCommentCell = "Cell";
// Tag of the ImageView inside a comment cell's background view; commentCell finds the picture
// again by this tag each time a reused cell is filled.
constexpr int kBackgroundImageTag = 2;
// The status bar, the navigation bar and the tab bar.
constexpr double kTableHeightReserve = 112;

}

CommentsViewController::CommentsViewController()
{
    setHideDefaultButtons(true);
}

void CommentsViewController::viewDidLoad()
{
    QVViewController::viewDidLoad();
    setTitle("Comments");
    auto self = std::static_pointer_cast<CommentsViewController>(shared_from_this());
    Rect const screen = Screen::bounds();

    // The table is sized from the whole screen rather than this view, with kTableHeightReserve
    // taken off its height.
    m_infoTableView = std::make_shared<TableView>(Rect { 0, 0, screen.width(), screen.height() - kTableHeightReserve }, TableViewStyle::Plain);
    m_infoTableView->setDataSource(std::weak_ptr<TableViewDataSource>(self));
    m_infoTableView->setDelegate(std::weak_ptr<TableViewDelegate>(self));
    m_infoTableView->setBackgroundColor(Color::clear());
    m_infoTableView->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    m_infoTableView->setContentInset({ .top = 10, .bottom = 10 });
    view()->addSubview(m_infoTableView);

    // This screen owns the request, so the closure holds only a weak pointer; once the screen is
    // gone the closure returns false without asking the service.
    std::weak_ptr<CommentsViewController> weakSelf = self;
    m_request = std::make_unique<PageRequest>(*view(), m_infoTableView->frame(), [weakSelf] {
        auto screen = weakSelf.lock();
        return screen && screen->askForComments();
    });

    // The list starts empty, and the DataSource delegate is set before the request is sent, so the
    // first answer lands here and is appended to an empty list.
    m_comments.clear();
    DataSource::sharedDataSource().setDelegate(std::weak_ptr<DataSourceDelegate>(self));
    m_request->send();
}

bool CommentsViewController::askForComments()
{
    auto self = asSender(*this);
    auto& source = DataSource::sharedDataSource();
    // A non-empty theme ID takes precedence, and the user ID is used only otherwise; either way
    // only the first page of kPageSize comments is asked for.
    if (!m_themeID.empty())
        return source.getThemeComments(self, m_themeID, kFirstPage, kPageSize);
    return source.getProfileComments(self, m_userID, kFirstPage, kPageSize);
}

// --- Rows ---

int CommentsViewController::rowCount() const
{
    // Before the first answer there are 0 rows, and an empty list has 3 (field, separator,
    // no-comments row); otherwise there are 2n + 1, e.g. 4 comments give rows 0 to 8.
    if (!m_infoLoaded)
        return 0;
    if (m_comments.empty())
        return 3;
    return int(m_comments.size()) * 2 + 1;
}

int CommentsViewController::numberOfRowsInSection(TableView&, int)
{
    return rowCount();
}

bool CommentsViewController::isLastRow(int row) const
{
    return row == rowCount() - 1;
}

Comment const* CommentsViewController::record(int row) const
{
    // Only even rows from 2 onward hold comments, and row 2k maps to index k - 1, e.g. row 6 to
    // comment 2. Row 0, separators and the empty list's row 2 give null.
    if (row < 2 || row % 2 != 0)
        return nullptr;
    std::size_t const index = std::size_t(row / 2 - 1);
    return index < m_comments.size() ? &m_comments[index] : nullptr;
}

double CommentsViewController::heightForRowAtIndexPath(TableView&, IndexPath const& indexPath)
{
    int const row = indexPath.row;
    if (!m_infoLoaded)
        return 0;
    // Separators are checked before row 0 and the empty case, so odd rows are separator height
    // even in an empty list.
    if (row % 2 == 1)
        return kSeparatorRowHeight;
    if (row == 0)
        return kNewCommentRowHeight;
    if (m_comments.empty())
        return kEmptyRowHeight;
    // The height is the fixed chrome plus the post's text measured at kPostViewWidth, the width
    // showComment lays it out at. The last row gets kLastRowExtra more, for its bottom picture.
    std::string const text = record(row) ? record(row)->post : std::string {};
    // The text's height inside the post's text view, its padding left out.
    double const textHeight = text.empty() ? 0 : TextView::fittingSize(text, Font::system(13), kPostViewWidth).height - 2 * TextView::kPadding;
    return kCommentChromeHeight + textHeight + (isLastRow(row) ? kLastRowExtra : 0);
}

std::shared_ptr<TableViewCell> CommentsViewController::cellForRowAtIndexPath(TableView& table, IndexPath const& indexPath)
{
    int const row = indexPath.row;
    if (row % 2 == 1)
        return GroupedRowPictures::separatorCell(table);
    if (row == 0)
        return newCommentCell(table);
    return commentCell(table, row);
}

std::shared_ptr<TableViewCell> CommentsViewController::newCommentCell(TableView& table)
{
    // A dequeued field cell is returned as it is, because its field and delegate were set when it
    // was built.
    if (auto cell = table.dequeueReusableCellWithIdentifier(kNewCommentCell))
        return cell;
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, kNewCommentCell);
    cell->setClipsToBounds(true);
    auto top = ImageRegistry::shared().named("viewThemeCellTop.png");
    cell->setBackgroundView(std::make_shared<ImageView>(top ? top->stretchable(0, 9) : nullptr));
    cell->setOpaque(false);
    cell->setBackgroundColor(Color::clear());
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);

    auto field = std::make_shared<TextField>(Rect { 14, 10, 291, 30 });
    field->setFont(Font::system(14));
    field->setPlaceholder(kNewCommentPlaceholder);
    field->setBorderStyle(TextBorderStyle::RoundedRect);
    field->setReturnKeyType(ReturnKeyType::Send);
    field->setDelegate(std::dynamic_pointer_cast<TextFieldDelegate>(shared_from_this()));
    cell->contentView()->addSubview(field);
    return cell;
}

std::shared_ptr<TableViewCell> CommentsViewController::commentCell(TableView& table, int row)
{
    double const width = Screen::bounds().width();
    // The table's own height calculation, floored to whole points, sizes the background picture
    // below.
    double const height = std::floor(heightForRowAtIndexPath(table, IndexPath::forRow(row, 0)));
    auto cell = std::dynamic_pointer_cast<CommentsTableViewCell>(table.dequeueReusableCellWithIdentifier(kCommentCell));
    // Background views are built once per cell. On reuse only the picture's image and frame are
    // reset below, because the new row may have a different height or be the last one.
    if (!cell) {
        cell = std::make_shared<CommentsTableViewCell>(TableViewCellStyle::Default, kCommentCell);
        cell->setClipsToBounds(true);
        auto background = std::make_shared<View>(Rect { 0, 0, width, height });
        auto picture = std::make_shared<ImageView>(Rect { 0, 0, width, height });
        picture->setTag(kBackgroundImageTag);
        background->addSubview(picture);
        cell->setBackgroundView(background);
    }
    // The tag records the row for viewProfile, which uses it only when the cell's current row
    // cannot be found.
    cell->viewProfileButton()->setTag(row);
    cell->setDelegate(std::dynamic_pointer_cast<CommentsTableViewCellDelegate>(shared_from_this()));

    if (auto picture = std::dynamic_pointer_cast<ImageView>(cell->backgroundView()->viewWithTag(kBackgroundImageTag))) {
        auto& images = ImageRegistry::shared();
        auto bottom = images.named("viewThemeCellBottom.png");
        // The last row gets a stretchable version of the bottom picture; every other comment row
        // gets the middle picture.
        picture->setImage(isLastRow(row) ? (bottom ? bottom->stretchable(0, 12) : nullptr) : images.named("viewThemeCellMiddle.png"));
        picture->setFrame({ 0, 0, width, height });
    }

    // A null record here means the empty list's row 2, which shows the no-comments label instead
    // of a comment.
    if (auto const* comment = record(row))
        showComment(*cell, *comment);
    else
        showNoComments(*cell);
    return cell;
}

void CommentsViewController::showNoComments(CommentsTableViewCell& cell)
{
    // Every text is cleared and the comment's views hidden, since a reused cell may still show an
    // earlier comment.
    cell.user()->setText({});
    cell.post()->setText({});
    cell.date()->setText({});
    cell.icon()->setHidden(true);
    cell.iconContainer()->setHidden(true);
    cell.viewProfileButton()->setHidden(true);
    cell.nocomments()->setHidden(false);
}

void CommentsViewController::showComment(CommentsTableViewCell& cell, Comment const& comment)
{
    cell.nocomments()->setHidden(true);
    cell.icon()->setHidden(false);
    cell.iconContainer()->setHidden(false);
    cell.viewProfileButton()->setHidden(false);
    // The icon is asked for at twice the size on a retina screen: 68 against 34.
    double const side = DataSource::sharedDataSource().isRetinaScreen() ? 68 : 34;
    cell.icon()->setPathToNetworkImage(comment.userIcon, Size { side, side });
    cell.user()->setText(comment.username);
    cell.date()->setText(comment.posted);
    auto const& post = cell.post();
    post->setText(comment.post);
    // The frame's height is measured at kPostViewWidth, the same width heightForRowAtIndexPath
    // measures at, so the text fits its row.
    post->setFrame({ kPostLeft, kPostTop, kPostViewWidth, TextView::fittingSize(post->text(), post->font(), kPostViewWidth).height });
}

// --- The user's actions ---

bool CommentsViewController::textFieldShouldBeginEditing(TextField&)
{
    auto editor = std::make_shared<CommentsPostViewController>();
    editor->setDelegate(std::dynamic_pointer_cast<CommentsPostViewControllerDelegate>(shared_from_this()));
    // The editor gets the same theme-first choice as askForComments, so the comment goes where
    // this list reads from.
    if (!m_themeID.empty())
        editor->setThemeID(m_themeID);
    else
        editor->setUserID(m_userID);
    present(NavigationController::withRoot(editor), true);
    // Returning false keeps the field from starting to edit. The editor is presented animated,
    // inside its own navigation controller.
    return false;
}

void CommentsViewController::viewProfile(Button& sender)
{
    // The button's tag was the row when the cell was last filled; a post
    // since then has moved every comment down by two rows.
    int const row = rowOfView(sender).value_or(sender.tag());
    // A null record, as for the no-comments row, or no current navigator ends the tap with no page
    // pushed.
    auto const* comment = record(row);
    auto navigator = Navigator::current();
    if (!comment || !navigator)
        return;
    // A comment posted here names no user: the page then shows the
    // signed-in user's own profile, which is its author's.
    pushPage(navigator->makeProfilePage(comment->user));
}

std::optional<int> CommentsViewController::rowOfView(View& view)
{
    // Walks up from the view to the first enclosing table cell and asks the table for that cell's
    // current index path; if the table no longer holds the cell, there is no row.
    for (auto ancestor = view.superview(); ancestor; ancestor = ancestor->superview()) {
        if (auto cell = std::dynamic_pointer_cast<TableViewCell>(ancestor)) {
            if (auto indexPath = m_infoTableView->indexPathForCell(*cell))
                return indexPath->row;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// --- Answers ---

void CommentsViewController::didGetThemeComments(Page<Comment> const& page)
{
    // Answers are appended, not replacing what is there. The profile answer also comes through
    // here.
    m_comments.insert(m_comments.end(), page.items.begin(), page.items.end());
    m_infoLoaded = true;
    m_request->answered(m_infoTableView.get());
}

void CommentsViewController::didFailGettingComments()
{
    // A failure is ignored once the list has loaded, or before viewDidLoad has made the request.
    if (m_infoLoaded || !m_request)
        return;
    m_request->failed();
}

void CommentsViewController::didGetProfileComments(Page<Comment> const& page)
{
    didGetThemeComments(page);
}

void CommentsViewController::finishPostingComment(std::string const& text, std::string const& commentID)
{
    auto& source = DataSource::sharedDataSource();
    // The new comment is built locally: it has no user ID, takes the signed-in user's name and
    // icon from the DataSource, and shows kJustNow as its date.
    Comment comment { .id = commentID, .user = {}, .username = source.userName(), .userIcon = source.userIcon(), .posted = kJustNow, .post = text };
    // Put first, it takes rows 1 and 2, and every older comment moves down two rows.
    m_comments.insert(m_comments.begin(), std::move(comment));
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    // The table update waits kInsertDelay on the main run loop; through the weak pointer, nothing
    // happens if the screen is gone by then.
    RunLoop::main().after(kInsertDelay, weakSelf, [weakSelf] {
        if (auto self = std::static_pointer_cast<CommentsViewController>(weakSelf.lock()))
            self->finishPostingComment2();
    });
}

void CommentsViewController::finishPostingComment2()
{
    std::vector<IndexPath> const rows { IndexPath::forRow(1, 0), IndexPath::forRow(2, 0) };
    // A single comment means the list was empty, so its separator and no-comments rows 1 and 2 are
    // replaced in one batch, keeping 3 rows. Otherwise two rows are inserted, e.g. 3 becoming 5 on
    // a second comment.
    if (m_comments.size() == 1) {
        m_infoTableView->beginUpdates();
        m_infoTableView->deleteRowsAtIndexPaths(rows, TableViewRowAnimation::Top);
        m_infoTableView->insertRowsAtIndexPaths(rows, TableViewRowAnimation::Top);
        m_infoTableView->endUpdates();
        return;
    }
    m_infoTableView->insertRowsAtIndexPaths(rows, TableViewRowAnimation::Top);
}

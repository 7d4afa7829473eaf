/*
 * Shows the shared transfer queue in a one-section table, reading the queue afresh on every call.
 * The screen takes the queue's delegate slot each time it appears, and the queue then calls
 * reloadTransferList and updateProgress. An empty queue shows one placeholder row that fills most
 * of the table. Swiping a transfer row narrows that cell, and committing the delete cancels the
 * transfer in the queue before the table is updated to match.
 */
#include "TransfersViewController.h"

#include "NoResultsCell.h"
#include "TransfersTableCellView.h"

#include "Classes/core/Records.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Screen.h"

using namespace platform;

namespace {

// Separate identifiers keep the two cell classes in separate reuse pools. If a dequeued cell is of
// the wrong class, the cast yields null and a new cell is made.
constexpr char const* kTransferCell = "TransferCell";
constexpr char const* kNoResultsCell = "NoResultsCell";
constexpr double kNarrowingDuration = 0.15;

TransferQueue& queue()
{
    return TransferQueue::shared();
}

}

TransfersViewController::TransfersViewController()
{
    setTitle("Transfers");
}

void TransfersViewController::viewDidLoad()
{
    QVViewController::viewDidLoad();
    setTitle("Transfers");

    Rect const screen = Screen::bounds();
    // The table is the screen height less 112; a 480-point screen gives a 368-point table.
    m_infoTableView = std::make_shared<TableView>(Rect { 0, 0, screen.width(), screen.height() - kTableHeightReserve }, TableViewStyle::Plain);
    // shared_from_this needs the controller to be owned by a shared_ptr before viewDidLoad runs.
    // The table is given only weak pointers, so it does not keep the controller alive.
    auto self = std::dynamic_pointer_cast<TransfersViewController>(shared_from_this());
    m_infoTableView->setDelegate(std::weak_ptr<TableViewDelegate>(self));
    m_infoTableView->setDataSource(std::weak_ptr<TableViewDataSource>(self));
    m_infoTableView->setSeparatorStyle(TableViewCellSeparatorStyle::SingleLine);
    m_infoTableView->setSeparatorColor(Color::black());
    m_infoTableView->setBackgroundColor(Color::clear());
    m_infoTableView->setShowsVerticalScrollIndicator(true);
    m_infoTableView->setScrollIndicatorInsets({ 0, 0, 2, 0 });
    view()->addSubview(m_infoTableView);
    // Sent to the back so that any other subviews of the view stay in front of the list.
    view()->sendSubviewToBack(*m_infoTableView);
}

// My Themes takes the queue's slot while it shows; whichever screen came
// last holds it.
void TransfersViewController::viewWillAppear(bool animated)
{
    QVViewController::viewWillAppear(animated);
    // Takes the delegate slot before reloading, so the reload and any later reports reflect the
    // queue as it stands.
    queue().setDelegate(std::dynamic_pointer_cast<TransferQueueDelegate>(shared_from_this()));
    m_infoTableView->reloadData();
}

void TransfersViewController::reloadTransferList()
{
    // Before the view loads there is no table, so the call is dropped; viewWillAppear reloads the
    // table anyway.
    if (m_infoTableView)
        m_infoTableView->reloadData();
}

// Only the first row downloads; a report while it is scrolled away or while
// the list is empty has nowhere to go.
void TransfersViewController::updateProgress(double progress)
{
    if (!m_infoTableView || !hasTransfers())
        return;
    if (auto cell = transferCellAt(*m_infoTableView, IndexPath::forRow(0, 0)))
        cell->progressBar()->setProgress(float(progress));
}

// --- The table ---

bool TransfersViewController::hasTransfers()
{
    return queue().transferCount() > 0;
}

int TransfersViewController::numberOfRowsInSection(TableView&, int)
{
    // The placeholder needs a row of its own: 3 transfers give 3 rows, and 0 transfers give 1.
    return hasTransfers() ? int(queue().transferCount()) : 1;
}

double TransfersViewController::heightForRowAtIndexPath(TableView& table, IndexPath const&)
{
    // The placeholder row is the table's height less 80, so a 368-point table gives a 288-point
    // row.
    return hasTransfers() ? TransfersTableCellView::kRowHeight : table.frame().height() - kEmptyRowReserve;
}

// Keeps the plain table from ruling lines under the last row.
std::shared_ptr<View> TransfersViewController::viewForFooterInSection(TableView&, int)
{
    return std::make_shared<View>();
}

std::shared_ptr<TableViewCell> TransfersViewController::cellForRowAtIndexPath(TableView& table, IndexPath const& indexPath)
{
    if (!hasTransfers())
        return emptyCell(table);
    return transferCell(table, indexPath.row);
}

std::shared_ptr<TableViewCell> TransfersViewController::emptyCell(TableView& table)
{
    auto cell = std::dynamic_pointer_cast<NoResultsCell>(table.dequeueReusableCellWithIdentifier(kNoResultsCell));
    if (!cell)
        cell = std::make_shared<NoResultsCell>(TableViewCellStyle::Default, kNoResultsCell);
    cell->noResultsLabel()->setText(kEmptyText);
    cell->setNeedsDisplay();
    // Once empty, the list keeps clear separators for as long as it lives.
    table.setSeparatorColor(Color::clear());
    return cell;
}

std::shared_ptr<TableViewCell> TransfersViewController::transferCell(TableView& table, int row)
{
    auto cell = std::dynamic_pointer_cast<TransfersTableCellView>(table.dequeueReusableCellWithIdentifier(kTransferCell));
    if (!cell) {
        cell = std::make_shared<TransfersTableCellView>(TableViewCellStyle::Default, kTransferCell);
        // Set only when the cell is made; reused cells keep this setting.
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    }
    // A list that shrank without telling the table reads as a blank row
    // until the next reload.
    auto const transfer = queue().transferAt(std::size_t(row));
    cell->themeNameLabel()->setText(transfer.title);
    cell->themeImageView()->setPathToNetworkImage(transfer.thumb);
    cell->themeImageView()->setHidden(false);
    // A reused cell may still be narrowed from an earlier swipe, so it is put back to the resting
    // layout first.
    restLayout(*cell);
    cell->showWaitingForSignIn(queue().isWaitingForSignIn());
    // Only row 0 shows the current progress; the others show 0. The bar is set without animating,
    // so a reused cell does not slide from its old value.
    cell->progressBar()->setProgressWithoutAnimating(row == 0 ? float(queue().currentTransferProgress()) : 0.0f);
    return cell;
}

std::shared_ptr<TransfersTableCellView> TransfersViewController::transferCellAt(TableView& table, IndexPath const& indexPath)
{
    // Null when the row is off screen or holds the placeholder cell, because the cast fails.
    return std::dynamic_pointer_cast<TransfersTableCellView>(table.cellForRowAtIndexPath(indexPath));
}

void TransfersViewController::restLayout(TransfersTableCellView& cell)
{
    cell.showRestingLayout();
    // Passes false where the narrowing passes true.
    cell.progressBar()->setFullWidth(TransfersTableCellView::kFullWidth, false);
}

// --- Swipe to delete ---

void TransfersViewController::willBeginEditingRowAtIndexPath(TableView& table, IndexPath const& indexPath)
{
    // canEditRowAtIndexPath always says yes, so the placeholder row is turned away here instead.
    if (!hasTransfers())
        return;
    auto cell = transferCellAt(table, indexPath);
    if (!cell)
        return;
    Animator::animate(kNarrowingDuration, [&] { cell->showNarrowedLayout(); });
    // The frames animate over 0.15 seconds, while the bar's width goes through its own call with
    // true.
    cell->progressBar()->setFullWidth(TransfersTableCellView::kNarrowFullWidth, true);
}

void TransfersViewController::didEndEditingRowAtIndexPath(TableView& table, IndexPath const& indexPath)
{
    if (!hasTransfers())
        return;
    if (auto cell = transferCellAt(table, indexPath))
        restLayout(*cell);
}

void TransfersViewController::commitEditingStyle(TableView& table, TableViewCellEditingStyle, IndexPath const& indexPath)
{
    if (!hasTransfers())
        return;
    if (auto cell = transferCellAt(table, indexPath))
        restLayout(*cell);
    // The queue must shrink before the table changes, so that the row count the table reads
    // matches the change it is told about.
    queue().cancelTransferAtIndex(std::size_t(indexPath.row));
    // The last cancel leaves the row count at 1, now the placeholder, so that row is reloaded
    // rather than deleted. For example, one transfer that is cancelled leaves a count of 0,
    // numberOfRowsInSection still answers 1, and the row fades. Cancelling one of 3 leaves 2 rows,
    // and the row is deleted.
    if (!hasTransfers())
        table.reloadRowsAtIndexPaths({ indexPath }, TableViewRowAnimation::Fade);
    else
        table.deleteRowsAtIndexPaths({ indexPath }, TableViewRowAnimation::None);
}

/*
 * Shows several theme lists behind a segmented control, one at a time. m_lists holds every
 * segment's pages, and shownListSegment, given by a subclass, picks the one the table reads. The
 * subclass calls buildSegments after building the list. Answers go through showLists, which merges
 * the pages and reveals the table, and segment taps call showSegment to reload with the chosen
 * list. Row buttons are passed to MyThemesRowActions, and removeThemeFromList and rowShowsTheme
 * let it update and ask about the rows.
 */
#include "SegmentedThemeList.h"

#include "Classes/shell/lists/ThemeRow.h"

#include <utility>

using namespace platform;

namespace {

constexpr int kListSection = 0;

}

void SegmentedThemeList::buildSegments(std::vector<QVSegmentedControl::Item> items, bool usesTrash)
{
    auto self = std::dynamic_pointer_cast<SegmentedThemeList>(shared_from_this());
    // The control and the row actions hold the page weakly, so they do not keep it alive.
    m_segmentedControl = std::make_shared<QVSegmentedControl>(std::move(items), std::weak_ptr<QVSegmentedControlDelegate>(self), false);
    view()->addSubview(m_segmentedControl);
    m_myThemesRowActions = std::make_shared<MyThemesRowActions>(
        m_rowActions, std::weak_ptr<QVViewController>(self), std::weak_ptr<MyThemesRowActionsDelegate>(self), usesTrash);
}

void SegmentedThemeList::segmentAction(Button&)
{
    showSegment();
}

// While the first answer is awaited the list stays hidden; choosing a
// segment only ends the loading look.
void SegmentedThemeList::showSegment()
{
    if (!m_infoTableView)
        return;
    m_infoTableView->hideVisibleBackView(false);
    m_isLoading->stopAnimating();
    m_isLoading2->setHidden(true);
    m_infoTableView->reloadData();
    ThemeRow::keepOffsetWithinList(*m_infoTableView);
    // Separator lines show only when the list has themes; an empty list shows its text without
    // lines.
    m_infoTableView->setSeparatorColor(shownList().hasThemes() ? Color::black() : Color::clear());
}

void SegmentedThemeList::showLists(ThemeLists const& lists)
{
    // Runs even before the table exists; merging keeps the pages already loaded.
    dataSourceDidFinishLoadingNewData();
    m_lists.merge(lists);
    if (!m_infoTableView)
        return;
    showSegment();
    m_infoTableView->setScrollEnabled(true);
    m_infoTableView->setHidden(false);
}

// --- Row buttons ---

// Likes and unlikes carry the segment the row was on.
void SegmentedThemeList::cellButtonPressedWithTag(int tag, IndexPath const& indexPath)
{
    auto* theme = shownList().themeAt(std::size_t(indexPath.row));
    // Nothing happens outside the list section, for a row with no theme, or before buildSegments
    // has made the row actions.
    if (indexPath.section != kListSection || !theme || !m_myThemesRowActions)
        return;
    int const segment = int(m_segmentedControl->selectedSegmentIndex());
    m_myThemesRowActions->pressRowButton(tag, *theme, shownListSegment(), { m_infoTableView, indexPath, installRectTop(), segment });
}

// The row slides out; the last one gives way to the empty text instead.
void SegmentedThemeList::removeThemeFromList(List list, std::string const& themeID)
{
    auto const row = m_lists.removeTheme(list, themeID);
    // If the theme was not found, nothing changes. If it left a list that is not on show, only
    // m_lists changes.
    if (!row || shownListSegment() != list || !m_infoTableView)
        return;
    // After removing the last theme, row 0 is reloaded rather than deleted, since the row for the
    // empty text takes its place.
    if (!shownList().hasThemes())
        m_infoTableView->reloadRowsAtIndexPaths({ IndexPath::forRow(0, kListSection) }, TableViewRowAnimation::Fade);
    else
        m_infoTableView->deleteRowsAtIndexPaths({ IndexPath::forRow(int(*row), kListSection) }, TableViewRowAnimation::Right);
}

bool SegmentedThemeList::rowShowsTheme(int row, std::string const& themeID)
{
    // Negative rows are turned away before the cast to size_t, which would make them huge.
    return row >= 0 && ThemeRowActions::recordHasID(std::as_const(shownList()).themeAt(std::size_t(row)), themeID);
}

#include "ProfileThemesViewer.h"

#include "Classes/core/DataSource.h"
#include "platform/ui/Screen.h"

using namespace platform;

namespace {

// The status bar, the navigation bar, the segmented control and the tab bar.
constexpr double kTableHeightReserve = 156;

}

ProfileThemesViewer::ProfileThemesViewer()
{
    setHideDefaultButtons(true);
}

// --- Loading ---

void ProfileThemesViewer::viewDidLoad()
{
    QVViewController::viewDidLoad();
    setTitle("Themes");
    Rect const screen = Screen::bounds();
    buildList({ 0, QVSegmentedControl::kHeight, screen.width(), screen.height() - kTableHeightReserve });
    m_infoTableView->setHidden(true);
    buildSegments({ std::string("Created"), std::string("Liked") }, m_usesTrash);

    DataSource::sharedDataSource().setDelegate(asSender(*this));
    m_lists.clearAccount();
    showLoadingState();
    askForPage(ThemeListPage::kFirstPage);
}

// A first page (the view's own, or a pull) asks for both lists; "Show
// more..." for the next page of the one shown.
void ProfileThemesViewer::askForPage(std::string const& page)
{
    std::string const list = page == ThemeListPage::kFirstPage ? "both" : shownSegment() == Created ? "created"
                                                                                                    : "liked";
    DataSource::sharedDataSource().getThemesOfUser(
        m_userID, list, page, ThemeListPage::kPageSize, asSender(*this));
}

std::string ProfileThemesViewer::emptyText() const
{
    return shownSegment() == Created ? "I haven't created any themes yet." : "I haven't liked any themes yet.";
}

ThemeListPage const& ProfileThemesViewer::themesOf(Segment segment) const
{
    return m_lists.list(listOf(segment));
}

ProfileThemesViewer::Segment ProfileThemesViewer::shownSegment() const
{
    return m_segmentedControl && m_segmentedControl->selectedSegmentIndex() == Liked ? Liked : Created;
}

// --- Answers ---

void ProfileThemesViewer::didGetUserThemes(ThemeLists const& lists)
{
    showLists(lists);
}

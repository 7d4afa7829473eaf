/*
 * Loads one category's themes into the shared refreshable list: the first page is asked for as the
 * view loads, later pages go through askForPage, and each answer goes to showPage.
 */
#include "BrowseByCategory.h"

#include "Classes/core/DataSource.h"
#include "platform/ui/Screen.h"

using namespace platform;

BrowseByCategory::BrowseByCategory()
{
    setHideDefaultButtons(true);
}

void BrowseByCategory::viewDidLoad()
{
    QVViewController::viewDidLoad();
    setTitle(m_categoryName);
    Rect const screen = Screen::bounds();
    buildList({ 0, 0, screen.width(), screen.height() - 112 });
    m_infoTableView->setHidden(true);
    // The data source is pointed at this screen before the first request, so its answer arrives
    // here.
    DataSource::sharedDataSource().setDelegate(asSender(*this));
    showLoadingState();
    askForPage(ThemeListPage::kFirstPage);
}

void BrowseByCategory::askForPage(std::string const& page)
{
    DataSource::sharedDataSource().getBrowseCategory(
        asSender(*this), m_categoryID, page, ThemeListPage::kPageSize);
}

void BrowseByCategory::didGetBrowseCategory(Page<Theme> const& page)
{
    showPage(page);
}

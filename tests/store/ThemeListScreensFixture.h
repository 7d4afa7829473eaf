#pragma once

#include "BrowseFixture.h"

#include "Classes/store/BrowseByCategory.h"
#include "Classes/store/BrowseSearchController.h"
#include "Classes/shell/NoResultsCell.h"
#include "platform/ui/NavigationController.h"

#include <memory>
#include <string>

namespace store_testing {

// Home with the category screen or the search screen pushed over it, as a
// person opens them.
class ThemeListScreensFixture : public BrowseFixture {
protected:
    // Categories, then the row "Dark" (id 4).
    std::shared_ptr<BrowseByCategory> openCategory()
    {
        EXPECT_TRUE(driver->tapText("Categories"));
        answer(lastSent("charts.categories"), R"({"result":[{"id":"4","name":"Dark"}]})");
        EXPECT_TRUE(driver->tapText("Dark"));
        platform::TouchDriver::wait(0.5);
        return std::dynamic_pointer_cast<BrowseByCategory>(navigation()->topViewController());
    }

    std::shared_ptr<BrowseSearchController> openSearch()
    {
        EXPECT_TRUE(driver->tap(*home->segmentedControl()->buttons()[3]));
        platform::TouchDriver::wait(0.5);
        return std::dynamic_pointer_cast<BrowseSearchController>(navigation()->topViewController());
    }

    // Types `text` into the search field and presses the keyboard's Search.
    void search(BrowseSearchController& screen, std::string const& text)
    {
        if (!screen.sBar()->isFirstResponder()) {
            EXPECT_TRUE(driver->tap(*screen.sBar()->searchFieldView()));
        }
        driver->type(text);
        driver->pressReturn();
        platform::TouchDriver::wait(0.5);
    }

    static int rows(RefreshableThemeList& screen) { return screen.infoTableView()->numberOfRowsInSection(0); }
    static std::string emptyRowText(RefreshableThemeList& screen)
    {
        auto cell = std::dynamic_pointer_cast<NoResultsCell>(screen.infoTableView()->cellForRowAtIndexPath(platform::IndexPath::forRow(0, 0)));
        return cell ? cell->noResultsLabel()->text() : "(no empty row)";
    }
    static double emptyRowHeight(RefreshableThemeList& screen)
    {
        return screen.infoTableView()->rectForRowAtIndexPath(platform::IndexPath::forRow(0, 0)).height();
    }

    // A finger's pull that ends with the list `y` points past its top.
    static void pullTo(RefreshableThemeList& screen, double y)
    {
        auto& table = *screen.infoTableView();
        screen.scrollViewWillBeginDragging(table);
        table.setContentOffset({ 0, y }, false);
        screen.scrollViewDidScroll(table);
        screen.scrollViewDidEndDragging(table, true);
    }
};

}

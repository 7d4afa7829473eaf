#pragma once

#include "EmptyFooterList.h"
#include "ThemeListPage.h"
#include "ThemeRowActions.h"

#include "Classes/shell/QVSwipeableTableView.h"
#include "Classes/shell/QVSwipeableTableViewCell.h"
#include "Classes/shell/QVViewController.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshHeaderView.h"

#include <memory>
#include <optional>
#include <string>

// A theme list in one section that pages like Home's lists and reloads its
// first page when pulled down past the header: the base of the category and
// search screens, which say what to ask for and what an empty list reads.
class RefreshableThemeList : public QVViewController,
                             public QVSwipeableTableViewDelegate,
                             public SwipableCellDelegate,
                             public EmptyFooterList {
public:
    // How far the list is pulled down before letting go reloads it, and how
    // far the header stays open meanwhile.
    static constexpr double kRefreshPull = 65;
    static constexpr double kRefreshOpen = 60;
    static constexpr double kRefreshDelay = 0.5;
    // What an empty list reads after its page failed to come.
    static constexpr char const* kLoadFailedText = "Loading failed. Pull down to retry.";

    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Table.
    int numberOfSectionsInTableView(platform::TableView&) override { return 1; }
    int numberOfRowsInSection(platform::TableView&, int section) override;
    double heightForRowAtIndexPath(platform::TableView&, platform::IndexPath const& indexPath) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table, platform::IndexPath const& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView&, platform::IndexPath const& indexPath) override;
    void didSwipeCellAtIndexPath(QVSwipeableTableView&, platform::IndexPath const& indexPath) override;
    void cellButtonPressedWithTag(int tag, platform::IndexPath const& indexPath) override;
    void didFailSettingLike(int row, int section) override;
    // The list shows again, as it was, so that a pull or "Show more..." can
    // ask once more.
    void didFailGettingThemeList() override;

    // Pull-to-refresh.
    void scrollViewWillBeginDragging(platform::ScrollView&) override;
    void scrollViewDidScroll(platform::ScrollView&) override;
    void scrollViewDidEndDragging(platform::ScrollView&, bool willDecelerate) override;
    void showReloadAnimationAnimated(bool animated);
    // Asks the first page again.
    virtual void reloadTableViewDataSource();
    void dataSourceDidFinishLoadingNewData();

    // What tests look at.
    std::shared_ptr<QVSwipeableTableView> const& infoTableView() const { return m_infoTableView; }
    std::shared_ptr<platform::RefreshHeaderView> const& refreshHeaderView() const { return m_refreshHeaderView; }
    std::shared_ptr<platform::ActivityIndicatorView> const& isLoading() const { return m_isLoading; }
    std::shared_ptr<platform::Label> const& isLoading2() const { return m_isLoading2; }
    std::shared_ptr<ThemeRowActions> const& rowActions() const { return m_rowActions; }
    ThemeListPage const& resultThemes() const { return m_resultThemes; }
    bool reloading() const { return m_reloading; }

protected:
    // The table at `frame`, the header above its first row, the loading
    // look and the row actions; the table starts not scrollable.
    void buildList(platform::Rect const& frame);
    void showLoadingState();
    // The display step after an answer: the header closes, the page joins
    // the held list and the list shows.
    void showPage(Page<Theme> const& page);
    void emptyResults();

    // The list the table shows: the one held here, or one of several that
    // a screen with segments switches between.
    virtual ThemeListPage& shownList() { return m_resultThemes; }
    // Whether an empty list with a further page keeps its "Show more..."
    // row under the empty text.
    virtual bool keepsShowMoreWhenEmpty() const { return false; }
    // New rows' first button: the like, or the trash of one's own lists.
    virtual bool rowsHideTrash() const { return true; }
    // The line under a theme's name at `row`.
    virtual std::string dateLineAt(std::size_t row, Theme const& theme);

    // Asks for `page` of what the screen lists.
    virtual void askForPage(std::string const& page) = 0;
    virtual std::string emptyText() const = 0;
    virtual double emptyRowInset() const = 0;
    // Where the list sits below the window's top, for the install flight.
    virtual double installRectTop() const = 0;
    // Whether an empty list shows its one row with the empty text.
    virtual bool showsEmptyRow() const { return true; }
    // The last list asked for failed, and the empty row says so.
    bool loadFailed() const { return m_loadFailed; }

    std::shared_ptr<QVSwipeableTableView> m_infoTableView;
    std::shared_ptr<platform::RefreshHeaderView> m_refreshHeaderView;
    std::shared_ptr<platform::ActivityIndicatorView> m_isLoading;
    std::shared_ptr<platform::Label> m_isLoading2;
    std::shared_ptr<ThemeRowActions> m_rowActions;
    ThemeListPage m_resultThemes;

private:
    bool isShowMoreRow(platform::IndexPath const& indexPath);
    // The loading look gives way to the list as it is held now.
    void showList();
    std::shared_ptr<platform::TableViewCell> themeCell(platform::TableView& table, platform::IndexPath const& indexPath);
    void loadNextPage(platform::IndexPath const& indexPath);

    bool m_checkForRefresh { false };
    bool m_reloading { false };
    // The last page asked for failed; an empty list says so instead of
    // reading as empty.
    bool m_loadFailed { false };
};

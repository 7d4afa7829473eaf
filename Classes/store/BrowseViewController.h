#pragma once

#include "BrowseAdvertBanner.h"

#include "Classes/shell/lists/ThemeListPage.h"
#include "Classes/shell/lists/ThemeRowActions.h"

#include "Classes/shell/QVSegmentedControl.h"
#include "Classes/shell/QVSwipeableTableView.h"
#include "Classes/shell/QVSwipeableTableViewCell.h"
#include "Classes/shell/QVViewController.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Home, the Browse tab's root: the Featured list (under a banner of two
// adverts), the Popular list and the categories, switched by the segmented
// control, whose fourth segment opens the search. Theme rows swipe open to
// like, share, install, comments and the theme page.
class BrowseViewController : public QVViewController,
                             public QVSwipeableTableViewDelegate,
                             public SwipableCellDelegate,
                             public QVSegmentedControlDelegate,
                             public platform::TableViewDataSource,
                             public platform::TableViewDelegate {
public:
    enum Segment { Featured = 0,
        Popular = 1,
        Categories = 2,
        Search = 3 };
    static constexpr double kAdvertRowHeight = BrowseAdvertBanner::kRowHeight;
    static constexpr double kEmptyRowInset = 70;
    // Where the list sits below the window's top, for the install flight.
    static constexpr double kInstallRectTop = 128;
    static constexpr char const* kLoaded = "loaded";
    static constexpr char const* kFeaturedEmptyText = "No themes are featured.\n\nQuorvalent or your Internet\nconnection may be experiencing issues.";
    static constexpr char const* kPopularEmptyText = "No themes are popular.\n\nQuorvalent or your Internet\nconnection may be experiencing issues.";
    static constexpr char const* kCategoriesEmptyText = "No categories found.\n\nQuorvalent or your Internet\nconnection may be experiencing issues.";

    BrowseViewController();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // The segmented control's touch, or "loaded" after an answer.
    void segmentAction(platform::Button& segment) override;
    void segmentAction(std::string const& reason);

    // Table.
    int numberOfSectionsInTableView(platform::TableView&) override { return 2; }
    int numberOfRowsInSection(platform::TableView&, int section) override;
    double heightForRowAtIndexPath(platform::TableView&, platform::IndexPath const& indexPath) override;
    double heightForFooterInSection(platform::TableView&, int section) override;
    std::shared_ptr<platform::View> viewForFooterInSection(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table, platform::IndexPath const& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView&, platform::IndexPath const& indexPath) override;
    void didSwipeCellAtIndexPath(QVSwipeableTableView&, platform::IndexPath const& indexPath) override;
    void cellButtonPressedWithTag(int tag, platform::IndexPath const& indexPath) override;
    void didPressAdvert(int index);

    // Answers.
    void didGetBrowseFeatured(FeaturedThemes const& featured) override;
    void didGetBrowsePopular(Page<Theme> const& page) override;
    void didGetBrowseCategories(std::vector<Category> const& categories) override;
    // The list says so; a tap on it or on its segment asks again, and a new
    // sign-in starts over on Featured. A failed next page says so in its "Show more..." row.
    void didFailGettingBrowseFeatured() override;
    void didFailGettingBrowsePopular() override;
    void didFailGettingBrowseCategories() override;
    void didGetLoginResponse(bool success, std::optional<std::string> const& message) override;
    void startOverForNextAccount() override;
    void didFailSettingLike(int row, int section) override;

    // What tests and the other screens look at.
    std::shared_ptr<QVSwipeableTableView> const& infoTableView() const { return m_infoTableView; }
    std::shared_ptr<QVSegmentedControl> const& segmentedControl() const { return m_segmentedControl; }
    std::shared_ptr<platform::ActivityIndicatorView> const& isLoading() const { return m_isLoading; }
    std::shared_ptr<platform::Label> const& isLoading2() const { return m_isLoading2; }
    std::shared_ptr<ThemeRowActions> const& rowActions() const { return m_rowActions; }
    std::size_t lastSelectedSegmentIndex() const { return m_lastSelectedSegmentIndex; }
    ThemeListPage const& featured() const { return m_featured; }
    ThemeListPage const& popular() const { return m_popular; }
    std::vector<Theme> const& adverts() const { return m_adverts; }
    bool loadFailed(Segment segment) const { return m_loadFailed[segment]; }

private:
    void showLoadingState();
    void showList();
    void keepOffsetWithinList();
    void askForFirstPage(std::size_t segment);
    void listFailed(Segment segment);
    void forgetLists();
    // Every sign-in starts Home over on Featured, also one made while
    // another screen was the one told of it (after a session ended).
    void signedIn();
    // The held Featured or Popular list; null for any other segment.
    ThemeListPage* heldList(std::size_t segment);
    ThemeListPage* shownThemeList() { return heldList(m_lastSelectedSegmentIndex); }
    // Themes, or categories on Categories.
    std::size_t shownCount();
    bool showsMoreRow();
    bool isShowMoreRow(platform::IndexPath const& indexPath);
    bool hasAdvertRow() const;
    Theme* shownTheme(std::size_t row);
    std::shared_ptr<platform::TableViewCell> emptyCell(platform::TableView& table);
    std::shared_ptr<platform::TableViewCell> categoryCell(platform::TableView& table, std::size_t row);
    std::shared_ptr<platform::TableViewCell> themeCell(platform::TableView& table, platform::IndexPath const& indexPath);
    void loadNextPage(platform::IndexPath const& indexPath);
    void rememberOffset();

    std::shared_ptr<QVSwipeableTableView> m_infoTableView;
    std::shared_ptr<QVSegmentedControl> m_segmentedControl;
    std::shared_ptr<platform::ActivityIndicatorView> m_isLoading;
    std::shared_ptr<platform::Label> m_isLoading2;
    std::shared_ptr<ThemeRowActions> m_rowActions;
    std::size_t m_lastSelectedSegmentIndex { 0 };
    // Each segment's place in the one table: where it was scrolled to, and
    // which segment's rows the table shows now.
    std::array<platform::Point, 3> m_segmentOffsets {};
    std::optional<std::size_t> m_tableSegment;
    ThemeListPage m_featured;
    ThemeListPage m_popular;
    std::vector<Category> m_categoryList;
    std::vector<Theme> m_adverts;
    // Per segment: its last request failed, and nothing is out for it.
    std::array<bool, Search> m_loadFailed {};
    // The sign-in for which Home last started over.
    std::optional<std::uint64_t> m_startedOverAtSignIn;
};

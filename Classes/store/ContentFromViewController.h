#pragma once

#include "Classes/shell/lists/GroupedRowPictures.h"
#include "ThemeViewerCell.h"

#include "Classes/shell/QVViewController.h"
#include "Classes/core/Records.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <string>
#include <vector>

// "Sources": the content sources a theme credits, one grouped row each with
// the source's name and "by" its creator, separated by thin rows. A tap
// opens the source's web address in the in-app browser. The rows are the
// theme page's cells with all but their title, subtitle and chevron hidden.
class ContentFromViewController : public QVViewController,
                                  public ThemeViewerCellDelegate,
                                  public platform::TableViewDataSource,
                                  public platform::TableViewDelegate {
public:
    enum class Position { Single,
        Top,
        Middle,
        Bottom };
    // The row pictures' views, by tag.
    static constexpr int kBackgroundImageTag = GroupedRowPictures::kBackgroundImageTag;
    static constexpr int kSelectedBackgroundImageTag = GroupedRowPictures::kSelectedBackgroundImageTag;
    static constexpr char const* kSourceCell = "SourceCell";
    static constexpr char const* kSeparator = GroupedRowPictures::kSeparatorCell;

    ContentFromViewController();

    // The width of the row pictures: the screen's, as it was when the last
    // Sources list was made.
    static double screenWidth() { return s_screenWidth; }

    // The theme's content sources, before the view loads.
    void setThemeList(std::vector<ContentSource> list) { m_themeList = std::move(list); }
    std::vector<ContentSource> const& themeList() const { return m_themeList; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    std::shared_ptr<platform::TableView> const& infoTableView() const { return m_infoTableView; }

    // 2n - 1 rows for n sources: source k in row 2k, separators between.
    static int rowCountFor(int sources);
    static Position positionOf(int row, int rowCount);
    static double heightOf(int row, int rowCount);

    int numberOfRowsInSection(platform::TableView&, int section) override;
    double heightForRowAtIndexPath(platform::TableView&, platform::IndexPath const& indexPath) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table, platform::IndexPath const& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView&, platform::IndexPath const& indexPath) override;

private:
    int sourceCount() const;
    std::shared_ptr<platform::TableViewCell> sourceCell(platform::TableView& table, int row);
    void showSource(ThemeViewerCell& cell, int row);

    static inline double s_screenWidth = 0;

    std::vector<ContentSource> m_themeList;
    std::shared_ptr<platform::TableView> m_infoTableView;
};

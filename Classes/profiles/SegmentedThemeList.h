#pragma once

#include "MyThemesLists.h"
#include "MyThemesRowActions.h"

#include "Classes/shell/QVSegmentedControl.h"
#include "Classes/shell/lists/RefreshableThemeList.h"

#include <memory>
#include <string>
#include <vector>

// An account's theme lists under segments, one shown at a time: My Themes
// and a profile's themes. Both page, merge and show their lists the same
// way, and their rows' first button takes a theme off one's own list after
// a sheet.
class SegmentedThemeList : public RefreshableThemeList, public QVSegmentedControlDelegate, public MyThemesRowActionsDelegate {
public:
    void segmentAction(platform::Button& segment) override;

    // Row buttons and what they did.
    void cellButtonPressedWithTag(int tag, platform::IndexPath const& indexPath) override;
    void removeThemeFromList(List list, std::string const& themeID) override;
    bool rowShowsTheme(int row, std::string const& themeID) override;

    // What tests look at.
    std::shared_ptr<QVSegmentedControl> const& segmentedControl() const { return m_segmentedControl; }
    std::shared_ptr<MyThemesRowActions> const& myThemesRowActions() const { return m_myThemesRowActions; }
    MyThemesLists const& lists() const { return m_lists; }

protected:
    // The segments across the top and the row actions; `usesTrash`: one's
    // own lists. After the list is built.
    void buildSegments(std::vector<QVSegmentedControl::Item> items, bool usesTrash);
    // Which of the lists the chosen segment shows.
    virtual MyThemesLists::Segment shownListSegment() const = 0;
    ThemeListPage& shownList() override { return m_lists.list(shownListSegment()); }
    // An empty page that says there is more still leads to the next one.
    bool keepsShowMoreWhenEmpty() const override { return true; }

    // The chosen segment's list on show again, its open row closed.
    void showSegment();
    // An answer's pages join the lists and the list shows.
    void showLists(ThemeLists const& lists);

    std::shared_ptr<QVSegmentedControl> m_segmentedControl;
    std::shared_ptr<MyThemesRowActions> m_myThemesRowActions;
    MyThemesLists m_lists;
};

#pragma once

#include "Classes/shell/QVSegmentedControl.h"
#include "Classes/store/RefreshableThemeList.h"
#include "Classes/store/ThemeListPage.h"

#include <memory>
#include <string>

// One user's themes, page by page: those the user created and those the user
// liked, chosen with two segments. On one's own lists the rows' first button
// takes a theme off the list (after a sheet); on another user's it likes or
// unlikes the theme for the signed-in user.
class ProfileThemesViewer : public RefreshableThemeList, public QVSegmentedControlDelegate {
public:
    enum Segment { Created = 0, Liked = 1 };
    static constexpr double kEmptyRowInset = 124;
    // The segmented control lies between the navigation bar and the list.
    static constexpr double kInstallRectTop = 128;

    ProfileThemesViewer();

    // Both before the view loads.
    void setUserID(std::string userID) { m_userID = std::move(userID); }
    std::string const& userID() const { return m_userID; }
    void setUsesTrash(bool usesTrash) { m_usesTrash = usesTrash; }
    bool usesTrash() const { return m_usesTrash; }

    void viewDidLoad() override;

    void segmentAction(platform::Button& segment) override;
    void cellButtonPressedWithTag(int tag, platform::IndexPath const& indexPath) override;
    void actionSheetDidDismiss(platform::ActionSheet& sheet, int index) override;

    void didGetUserThemes(Json const& answer) override;

    // The two lists as they stand, the shown one included.
    ThemeListPage const& themesOf(Segment segment) const;
    Segment shownSegment() const { return m_shown; }
    std::shared_ptr<QVSegmentedControl> const& segmentedControl() const { return m_segmentedControl; }

protected:
    void askForPage(std::string const& page) override;
    std::string emptyText() const override;
    double emptyRowInset() const override { return kEmptyRowInset; }
    double installRectTop() const override { return kInstallRectTop; }
    bool rowsHideTrash() const override { return !m_usesTrash; }

private:
    ThemeListPage& storedList(Segment segment) { return segment == Created ? m_created : m_liked; }
    void keepShownList();
    void showSegment();
    void removeTheme(Segment segment, std::string const& themeID);

    std::string m_userID;
    bool m_usesTrash { false };
    std::shared_ptr<QVSegmentedControl> m_segmentedControl;
    // The list base shows (its result list) is the chosen segment's; the
    // other one waits here, and the shown one is put back before a switch.
    ThemeListPage m_created;
    ThemeListPage m_liked;
    Segment m_shown { Created };
    // What a removal sheet is about, taken when its button was pressed.
    std::string m_removingThemeID;
    int m_removingRow { 0 };
};

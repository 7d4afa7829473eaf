#pragma once

#include "SegmentedThemeList.h"

#include <memory>
#include <string>

// One user's themes, page by page: those the user created and those the user
// liked, chosen with two segments. On one's own lists the rows' first button
// takes a theme off the list (after a sheet); on another user's it likes or
// unlikes the theme for the signed-in user.
class ProfileThemesViewer : public SegmentedThemeList {
public:
    enum Segment { Created = 0,
        Liked = 1 };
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

    void didGetUserThemes(ThemeLists const& lists) override;

    // The two lists as they stand, the shown one included.
    ThemeListPage const& themesOf(Segment segment) const;
    Segment shownSegment() const;

protected:
    void askForPage(std::string const& page) override;
    std::string emptyText() const override;
    double emptyRowInset() const override { return kEmptyRowInset; }
    double installRectTop() const override { return kInstallRectTop; }
    bool rowsHideTrash() const override { return !m_usesTrash; }
    MyThemesLists::Segment shownListSegment() const override { return listOf(shownSegment()); }

private:
    static MyThemesLists::Segment listOf(Segment segment) { return segment == Created ? MyThemesLists::Created : MyThemesLists::Liked; }

    std::string m_userID;
    bool m_usesTrash { false };
};

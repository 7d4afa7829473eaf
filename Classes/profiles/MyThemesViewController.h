#pragma once

#include "SegmentedThemeList.h"

#include "Classes/core/TransferQueue.h"

#include <memory>
#include <optional>
#include <string>

// The My Themes tab's first screen: the signed-in user's Created and Liked
// themes, page by page from the service, and the themes installed on the
// handset, one list at a time under three segments. It follows sign-ins,
// themes the builder saves and the transfer queue's installs.
class MyThemesViewController : public SegmentedThemeList, public TransferQueueDelegate {
public:
    using Segment = MyThemesLists::Segment;

    // Posted by the builder once the service took a new theme.
    static constexpr char const* kCreatedThemeNotification = "QVAccount_CreatedTheme";
    // The list's top in the window, for the install flight: the status and
    // navigation bars and the segments above it.
    static constexpr double kInstallRectTop = 44 + 44 + 40;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    Segment selectedSegment() const;

    // Answers and events.
    void didGetMyThemes(ThemeLists const& lists) override;
    void didGetLoginResponse(bool success, std::optional<std::string> const& message) override;
    void startOverForNextAccount() override;
    void didCreateNewTheme();
    void reloadTransferList() override;
    void reloadTableViewDataSource() override;
    // "Remove" on the Reinstall sheet.
    void didRemoveInstalledTheme(std::string const& themeID) override;

protected:
    void askForPage(std::string const& page) override;
    std::string emptyText() const override { return MyThemesLists::emptyText(selectedSegment()); }
    double emptyRowInset() const override { return MyThemesLists::kEmptyRowInset; }
    double installRectTop() const override { return kInstallRectTop; }
    MyThemesLists::Segment shownListSegment() const override { return selectedSegment(); }
    bool rowsHideTrash() const override { return false; }
    std::string dateLineAt(std::size_t row, Theme const& theme) override;

private:
    // Back to Created with the loading look, asking both first pages again.
    void startOver();
    void forgetAccountsLists();
    void askForBothFirstPages();
    void rereadInstalled();

    // The first pages were not asked because nobody was signed in yet.
    bool m_firstPagesUnsent { false };
    bool m_hasAppeared { false };
};
